/*
 * Checks how the manager's single list of specials, keyed by type code, is filled and read.
 * ApplySubscriptionSpecials throws out what the list held and rebuilds it from the profile's
 * booster and reward multiplier and from the active events, unless a reload is pending. Lookups
 * then read the list through GetSpecial, which can be empty, or GetModifier, which falls back to a
 * default for the type. The tests share one manager instance, so each begins with a fresh
 * ProfileRegistry before touching it. The later tests also set a fake clock, which decides how
 * long a pending reload may hold the rebuild back.
 */
#include "Game/Managers/SpecialsManager.h"

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Support/FakeWMFileClient.h"
#include "Support/ProfileRegistry.h"
#include "Support/WebApiFixture.h"

#include <gtest/gtest.h>

TEST(SpecialsManager, ModifiersWithoutSpecials)
{
    ProfileRegistry world; // empties the list
    CSpecialsManager* specials = CSpecialsManager::GetInstance();
    // With no entry in the list the answer depends on the code: 1 for 101, 111 and 300, so
    // multiplying by it changes nothing, and 0 for the others here.
    const std::pair<uint32_t, float> cases[] = {{101, 1.0f}, {111, 1.0f}, {112, 0.0f}, {113, 0.0f}, {150, 0.0f},
                                                {153, 0.0f}, {200, 0.0f}, {203, 0.0f}, {206, 0.0f}, {300, 1.0f}};
    for (const auto& [code, modifier] : cases)
        EXPECT_EQ(specials->GetModifier(code), modifier) << code;

    SSpecial offer;
    offer.type = 112;
    offer.modifier = 2.5f;
    offer.ids = {"MeerkatSpy"};
    specials->AddSpecial(offer, 112);
    EXPECT_EQ(specials->GetModifier(112), 2.5f);
    offer.modifier = 3.0f;
    // Adding under a code already present replaces the entry: the modifier becomes 3.0, not 5.5,
    // and ids still holds one name.
    specials->AddSpecial(offer, 112);
    ASSERT_TRUE(specials->GetSpecial(112).has_value());
    EXPECT_EQ(specials->GetSpecial(112)->modifier, 3.0f);
    EXPECT_EQ(specials->GetSpecial(112)->ids, std::vector<std::string>{"MeerkatSpy"});
    specials->RemoveSpecial(112);
    EXPECT_FALSE(specials->GetSpecial(112).has_value());
    // Once removed, the code answers with its default again rather than the last modifier.
    EXPECT_EQ(specials->GetModifier(112), 0.0f);
}

TEST(SpecialsManager, SubscriptionSpecialsFollowTheProfile)
{
    struct Case
    {
        const char* name;
        bool booster;
        int32_t multiplier;    // reward multiplier, running for an hour when above 1
        float modifier;        // of special 101; 0 for none
    };
    // The modifier is the product of both sources: 1.5 for the booster times 2 gives 3.0, and
    // without the booster 1 times 3 gives 3.0.
    const Case cases[] = {
        {"nothing owned", false, 1, 0.0f},
        {"the booster", true, 1, 1.5f},
        {"the booster and a reward multiplier", true, 2, 3.0f},
        {"a reward multiplier", false, 3, 3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProfileRegistry world;
        CSpecialsManager* specials = CSpecialsManager::GetInstance();
        SSpecial old;
        old.modifier = 5.0f;
        // Leftovers from an earlier state: 5.0 is above every expected result, so it would show if
        // the rebuild kept the larger value or multiplied onto the old one.
        specials->AddSpecial(old, CSpecialsManager::ZedezoMoneyModify);
        specials->AddSpecial(old, 113);
        if (c.booster)
            world.Profile().AddPremiumUpgrade(CSpecialsManager::BoosterSubscription, true);
        world.Profile().AddRewardZedezoMoneyMultiplier(c.multiplier, 1);

        specials->ApplySubscriptionSpecials();
        EXPECT_FALSE(specials->GetSpecial(113).has_value());
        const std::optional<SSpecial> money = specials->GetSpecial(CSpecialsManager::ZedezoMoneyModify);
        // Asks for the entry itself, because GetModifier(101) would answer 1 both for no special
        // and for one with modifier 1.
        ASSERT_EQ(money.has_value(), c.modifier != 0.0f);
        if (money)
        {
            EXPECT_EQ(money->modifier, c.modifier);
            EXPECT_EQ(money->icon, "mm_multiplier_icon.json");
        }
    }
}

TEST(SpecialsManager, WaitsForAPendingReload)
{
    ProfileRegistry world;
    CSpecialsManager* specials = CSpecialsManager::GetInstance();
    world.Profile().AddPremiumUpgrade(CSpecialsManager::BoosterSubscription, true);
    SSpecial tile;
    specials->AddSpecial(tile, 150);
    // While this flag is set, applying must leave the list alone: the old tile stays, and the
    // booster's money special is not added yet.
    specials->m_bReloadPending = true;
    specials->ApplySubscriptionSpecials();
    EXPECT_TRUE(specials->GetSpecial(150).has_value());
    EXPECT_FALSE(specials->GetSpecial(CSpecialsManager::ZedezoMoneyModify).has_value());
    // The flag has to be cleared first, or the next call would again return with the list
    // unchanged.
    specials->m_bReloadPending = false;

    // Without a registry only the list's own specials go.
    specials->Init(nullptr, "ZLT5");
    // With no registry there is no profile to read, so tile 150 is dropped and the booster owned
    // above adds nothing.
    specials->ApplySubscriptionSpecials();
    EXPECT_FALSE(specials->GetSpecial(150).has_value());
    EXPECT_FALSE(specials->GetSpecial(CSpecialsManager::ZedezoMoneyModify).has_value());
}

namespace
{
// In milliseconds. The fixture's clock and the events' start and end all derive from this value,
// so the events are active whenever the test is run.
constexpr uint64_t SpecialsNow = 1'700'000'000'000;

json_spirit::mObject SpecialElement(const std::string& type, const std::string& id, const json_spirit::mObject& metadata)
{
    // Active from one second before the test's now until one hour after it.
    return json_spirit::mObject{{"type", type},         {"id", id},
                                {"start", SpecialsNow - 1000}, {"end", SpecialsNow + 3'600'000},
                                {"rewards", json_spirit::mArray()}, {"metadata", metadata}};
}

json_spirit::mObject DoubleMoney(const char* text = "LOC_DOUBLE")
{
    return json_spirit::mObject{{"Modifier", 2}, {"type", "ZedezoMoneyModify"}, {"Text", text}};
}

// The event list and the server's clock of a specials test: the device's clock, not synced.
struct SpecialsWorld
{
    // Runs after all members are built, so the clock is set before a test loads its events.
    SpecialsWorld() { web.utcNow = static_cast<int64_t>(SpecialsNow); }
    void Load(const json_spirit::mArray& list) { events.LoadSpecialEventList(list); }

    WebApiFixture web;
    ProfileRegistry world;
    CZLT5SpecialEvents events;
    // Refers to the shared manager, so two SpecialsWorld objects alive at once work on the same
    // list.
    CSpecialsManager& specials = *CSpecialsManager::GetInstance();
};
} // namespace

TEST(SpecialsManager, TypeCodesAndTheDisplayRule)
{
    // Names are matched by exact case, and an unknown or empty name gives 0.
    const std::pair<const char*, int32_t> codes[] = {
        {"ZedezoMoneyModify", 101}, {"TokensModify", 111}, {"ProAgent", 112},  {"IAPSale", 113},
        {"MixNMatch", 153},         {"PromoQRVMenu", 203}, {"PromoZLT6", 206}, {"promoqrvmenu", 0},
        {"", 0},
    };
    for (const auto& [type, code] : codes)
        EXPECT_EQ(CSpecialsManager::GetSpecialTypeFromString(type), code) << type;

    SpecialsWorld w;
    w.world.Profile().AddPremiumUpgrade(CSpecialsManager::BoosterSubscription, true);
    w.specials.ApplySubscriptionSpecials();
    ASSERT_TRUE(w.specials.GetSpecial(101));
    EXPECT_EQ(w.specials.GetSpecial(101)->modifier, 1.5f);
    EXPECT_FALSE(CSpecialsManager::IsDisplayedSpecial(*w.specials.GetSpecial(101))) << "below 2";
    // Lifts the modifier from 1.5 to 1.5 * 2 = 3.0, which passes the threshold of 2 for being
    // displayed.
    w.world.Profile().AddRewardZedezoMoneyMultiplier(2, 1);
    w.specials.ApplySubscriptionSpecials();
    EXPECT_EQ(w.specials.GetSpecial(101)->modifier, 3.0f);
    EXPECT_EQ(w.specials.GetDisplayedSpecials().size(), 1u);
}

TEST(SpecialsManager, EventSpecialsFromTheActiveEvents)
{
    SpecialsWorld w;
    w.world.Profile().AddPremiumUpgrade(CSpecialsManager::BoosterSubscription, true);
    // Each element tries one rule: a modifier combined with the booster, ids given as flags, a
    // second promo that must lose to the first, two seasonal modes at once, and a Modifier that is
    // not a number.
    w.Load(json_spirit::mArray{
        SpecialElement("zlt5_multiplyMM", "double", DoubleMoney()),
        SpecialElement("zlt5_promo", "promo_1",
                       json_spirit::mObject{{"type", "PromoQRVMenu"}, {"Text", "ignored"},
                                            {"ids", json_spirit::mObject{{"b", true}, {"a", true}, {"c", false}}}}),
        SpecialElement("zlt5_promo", "promo_2", json_spirit::mObject{{"type", "PromoTZN"}, {"Text", "second"}}),
        SpecialElement("zlt5_mixnmatch", "mix",
                       json_spirit::mObject{{"type", "MixNMatch"},
                                            {"Mix_N_Match_Optional_Settings",
                                             json_spirit::mObject{{"HalloweenMode", true}, {"ChristmasMode", true}}}}),
        SpecialElement("zlt5_proAgent", "unreadable", json_spirit::mObject{{"type", "ProAgent"}, {"Modifier", "x"}}),
    });
    w.specials.ApplySubscriptionSpecials(); // offline: rebuilt at once
    EXPECT_FALSE(w.specials.m_bReloadPending);

    const std::optional<SSpecial> money = w.specials.GetSpecial(101);
    ASSERT_TRUE(money);
    // The event's 2 multiplies the booster's 1.5, giving 3.0; neither replaces the other.
    EXPECT_EQ(money->modifier, 3.0f) << "2 over the booster's 1.5";
    EXPECT_EQ(money->text, "") << "displayed, so no Text";
    const std::optional<SSpecial> promo = w.specials.GetSpecial(203);
    ASSERT_TRUE(promo);
    // The promo takes its text from its type, not from the event's Text.
    EXPECT_EQ(promo->text, "LOC_GUI_Free1");
    EXPECT_EQ(promo->icon, "quarry_town_icon.json");
    // Only keys set to true become ids, so c is left out; the JSON object is a sorted map, which
    // puts a before b.
    EXPECT_EQ(promo->ids, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(w.specials.GetSpecial(204)) << "the first promo only";
    const std::optional<SSpecial> mix = w.specials.GetSpecial(153);
    ASSERT_TRUE(mix);
    // With both seasonal modes on, the Halloween icon is chosen over the Christmas one.
    EXPECT_EQ(mix->icon, "trick_or_treat_icon.json");
    EXPECT_TRUE(mix->hasTimer);
    EXPECT_EQ(mix->endTime, SpecialsNow + 3'600'000);
    EXPECT_EQ(w.specials.GetModifier(112), 0.0f) << "an unreadable metadata adds nothing";

    // Offline twice in a row: the event special is back each time and the latch ends clear.
    w.specials.ApplySubscriptionSpecials();
    // Still 3.0: the second pass starts from an emptied list instead of multiplying onto the first
    // result.
    EXPECT_EQ(w.specials.GetModifier(101), 3.0f);
    EXPECT_FALSE(w.specials.m_bReloadPending);

    // Without the booster the event's own text is kept when it is not displayed.
    SpecialsWorld plain;
    plain.Load(json_spirit::mArray{SpecialElement(
        "zlt5_multiplyMM", "small", json_spirit::mObject{{"Modifier", 1.5}, {"type", "ZedezoMoneyModify"}, {"Text", "LOC_X"}})});
    // Called directly, so only the events are read; 1.5 stays below the display threshold of 2.
    plain.specials.LoadSpecialsFromEvents();
    ASSERT_TRUE(plain.specials.GetSpecial(101));
    EXPECT_EQ(plain.specials.GetSpecial(101)->text, "LOC_X");
}

// A refresh that never answers holds the tiles back for 30 s of the device clock, no longer.
TEST(SpecialsManager, ARefreshThatNeverAnswersEndsTheWaitAfterThirtySeconds)
{
    SpecialsWorld w;
    auto client = std::make_shared<CFakeWMFileClient>();
    // The implementation is global, so the previous one is kept to be put back at the end.
    const std::shared_ptr<IWMFileClientImpl> previous = WMFileClient::SetImplementation(client);
    WMSKUSettings::GetInstance()->Reset();
    int32_t appID = 9, skuID = 902;
    ASSERT_TRUE(WMSKUSettings::GetInstance()->Init(&w.world.registry, appID, skuID, {"1.0-linux", "Default"},
                                                   "Assets", {}));
    // The rest depends on this download being under way, since that is what makes applying wait
    // instead of rebuilding at once.
    ASSERT_TRUE(WMSKUSettings::GetInstance()->IsDownloading());
    w.Load(json_spirit::mArray{SpecialElement("zlt5_multiplyMM", "double", DoubleMoney())});

    w.specials.ApplySubscriptionSpecials();
    EXPECT_TRUE(w.specials.m_bReloadPending);
    // One millisecond short of the limit, where the wait must still hold and 101 still answers its
    // default of 1.
    w.web.utcNow += CSpecialsManager::ReloadWaitMS - 1;
    w.specials.ProcessReloadWait();
    EXPECT_TRUE(w.specials.m_bReloadPending);
    EXPECT_EQ(w.specials.GetModifier(101), 1.0f);
    // Now exactly ReloadWaitMS has passed, which is already enough to end the wait.
    w.web.utcNow += 1;
    w.specials.ProcessReloadWait();
    EXPECT_FALSE(w.specials.m_bReloadPending);
    // This profile has no booster, so the event's 2 stands unmultiplied.
    EXPECT_EQ(w.specials.GetModifier(101), 2.0f) << "from the loaded list";

    // The settings are shared with other tests too, so they are reset before the earlier client
    // returns.
    WMSKUSettings::GetInstance()->Reset();
    WMFileClient::SetImplementation(previous);
}
