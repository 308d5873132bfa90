#include "Game/Managers/SpecialsManager.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

TEST(SpecialsManager, ModifiersWithoutSpecials)
{
    ProfileRegistry world; // empties the list
    CSpecialsManager* specials = CSpecialsManager::GetInstance();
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
    specials->AddSpecial(offer, 112);
    ASSERT_TRUE(specials->GetSpecial(112).has_value());
    EXPECT_EQ(specials->GetSpecial(112)->modifier, 3.0f);
    EXPECT_EQ(specials->GetSpecial(112)->ids, std::vector<std::string>{"MeerkatSpy"});
    specials->RemoveSpecial(112);
    EXPECT_FALSE(specials->GetSpecial(112).has_value());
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
        specials->AddSpecial(old, CSpecialsManager::ZedezoMoneyModify);
        specials->AddSpecial(old, 113);
        if (c.booster)
            world.Profile().AddPremiumUpgrade(CSpecialsManager::BoosterSubscription, true);
        world.Profile().AddRewardZedezoMoneyMultiplier(c.multiplier, 1);

        specials->ApplySubscriptionSpecials();
        EXPECT_FALSE(specials->GetSpecial(113).has_value());
        const std::optional<SSpecial> money = specials->GetSpecial(CSpecialsManager::ZedezoMoneyModify);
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
    specials->m_bReloadPending = true;
    specials->ApplySubscriptionSpecials();
    EXPECT_TRUE(specials->GetSpecial(150).has_value());
    EXPECT_FALSE(specials->GetSpecial(CSpecialsManager::ZedezoMoneyModify).has_value());
    specials->m_bReloadPending = false;

    // Without a registry only the list's own specials go.
    specials->Init(nullptr, "ZLT5");
    specials->ApplySubscriptionSpecials();
    EXPECT_FALSE(specials->GetSpecial(150).has_value());
    EXPECT_FALSE(specials->GetSpecial(CSpecialsManager::ZedezoMoneyModify).has_value());
}
