/*
 * Checks the reward type from its JSON form to the player's profile and the screen. ReadFromJSON
 * turns an object into amounts and counts per tower id, Add merges two rewards, and AwardToProfile
 * pays one out and sends the events that go with it. The last tests look at the two ways a reward
 * is shown, as a sentence from the localised texts and as a row of icons with amounts. Every test
 * builds its own ProfileRegistry, and those that name towers call DefineTowers first, because a
 * tower without a definition is treated as no tower.
 */
#include "Game/Profile/GameRewardData.h"
#include "BuildPaths.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Profile/ProfileEvents.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "IAP/StoreInterface.h"
#include "Loc/Loc.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"
#include "Support/SheetFixture.h"
#include "Support/TestFont.h"
#include "Support/TestJson.h"
#include "skyloc/LocCompiler.h"

#include <gtest/gtest.h>

#include <functional>

using namespace json_spirit;

namespace
{

// Definitions for the agents and towers the rewards below name; Pontoon has none.
void DefineTowers(ProfileRegistry& world)
{
    for (const char* name :
         {"MeerkatSpy", "MeerkatSpyPro", "TribalTurtle", "TribalTurtlePro", "Wexmoor", "BananaFarm"})
    {
        // BananaFarm alone gets false, which gives the tests a tower that is no agent. The name is
        // wrapped in a std::string because comparing two const char pointers would compare
        // addresses and not letters.
        STestTowerDefinition definition{name, std::string(name) != "BananaFarm"};
        // Sets the experience needed for the first rank to 100. The tests below lean on this
        // number: 100 and 150 earn the Pro form, 99 does not.
        definition.gatewaysA = R"([{"Rank": 1, "XP": 100}])";
        world.DefineTower(definition);
    }
}

// MeerkatSpy is listed twice on purpose of the expected sum: its 2 and 1 have to come out as one
// entry of 3. Both the reading test and the text test use this reward.
const char* const FullReward = R"({"ZedezoMoney": 150, "Tokens": 5, "MultiplyZedezoMoney_Multiplier": 2,
    "MultiplyZedezoMoney_Hours": 48, "SpecialItem": "PuffetScrambler",
    "Agents": [{"Type": "MeerkatSpy", "Amount": 2}, {"Type": "Wexmoor", "Amount": 1},
               {"Type": "MeerkatSpy", "Amount": 1}],
    "Towers": [{"Type": "BananaFarm", "Amount": 3}]})";
} // namespace

TEST(GameRewardData, ReadsRewardObjects)
{
    struct Case
    {
        const char* name;
        const char* json;
        std::function<void(CGameRewardData&)> expected; // from a default reward
        const char* logged;                             // or null
        bool empty;
    };
    // A bad part costs only itself: "five" for the tokens is logged while the money of 10 beside
    // it is still read, and an unknown tower is skipped while the next entry counts. Negative
    // numbers are not carried over, and 99999999999 is cut to INT32_MAX instead of wrapping.
    const Case cases[] = {
        {"every key", FullReward,
         [](CGameRewardData& r)
         {
             r.ZedezoMoney = 150;
             r.Tokens = 5;
             r.MultiplyZedezoMoney_Multiplier = 2;
             r.MultiplyZedezoMoney_Hours = 48;
             // Item 0 is a real item; a reward without one holds -1. A test for "no item" must
             // therefore not compare with 0.
             r.SpecialItem = 0;
             r.Agents = {{TowerType::MeerkatSpy, 3}, {TowerType::Wexmoor, 1}};
             r.Towers = {{TowerType::BananaFarm, 3}};
         },
         nullptr, false},
        {"no keys", "{}", [](CGameRewardData&) {}, nullptr, true},
        {"a name that is no tower",
         R"({"Agents": [{"Type": "Catapult", "Amount": 1}, {"Type": "Wexmoor", "Amount": 2}]})",
         [](CGameRewardData& r) {
             r.Agents = {{TowerType::Wexmoor, 2}};
         },
         "JSON Error : CGameRewardData : Agents names 'Catapult', which is no tower", false},
        {"a tower without a definition", R"({"Towers": [{"Type": "Pontoon", "Amount": 1}]})",
         [](CGameRewardData&) {}, "Towers names 'Pontoon', which is no tower", true},
        {"negative amounts", R"({"ZedezoMoney": -50, "Tokens": -1, "MultiplyZedezoMoney_Hours": -5,
             "Agents": [{"Type": "Wexmoor", "Amount": -2}]})",
         [](CGameRewardData& r) {
             // The amount of -2 becomes 0 but the entry stays in the map. IsEmpty still has to
             // answer true, so it can't go by whether the map has entries.
             r.Agents = {{TowerType::Wexmoor, 0}};
         },
         nullptr, true},
        {"a value of the wrong type", R"({"Tokens": "five", "ZedezoMoney": 10})",
         [](CGameRewardData& r) { r.ZedezoMoney = 10; },
         "JSON Error : CGameRewardData : Error reading property", false},
        {"an entry without an amount", R"({"Towers": [{"Type": "BananaFarm"}]})", [](CGameRewardData&) {},
         "Towers holds an entry without \"Type\" or \"Amount\"", true},
        {"an unknown special item", R"({"SpecialItem": "Jetpack"})", [](CGameRewardData&) {},
         "no special item is named 'Jetpack'", true},
        {"amounts beyond 32 bits", R"({"ZedezoMoney": 99999999999})",
         [](CGameRewardData& r) { r.ZedezoMoney = INT32_MAX; }, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProfileRegistry world;
        DefineTowers(world);
        // Starts listening after the towers are defined and before the reward is read, so the
        // messages looked for below come from the reading.
        LogCapture log;
        // Doubling is allowed here, yet the 150 of the first row stays 150: it also takes a store
        // that cannot sell, as the next test shows.
        const CGameRewardData read =
            CGameRewardData::ReadFromJSON(ParseJsonObject(c.json), &world.registry, true);
        // Built from a default reward and changed by the row, so every field the row does not
        // mention is checked against its default.
        CGameRewardData expected;
        c.expected(expected);
        EXPECT_EQ(read.ZedezoMoney, expected.ZedezoMoney);
        EXPECT_EQ(read.Tokens, expected.Tokens);
        EXPECT_EQ(read.MultiplyZedezoMoney_Multiplier, expected.MultiplyZedezoMoney_Multiplier);
        EXPECT_EQ(read.MultiplyZedezoMoney_Hours, expected.MultiplyZedezoMoney_Hours);
        EXPECT_EQ(read.SpecialItem, expected.SpecialItem);
        EXPECT_EQ(read.Agents, expected.Agents);
        EXPECT_EQ(read.Towers, expected.Towers);
        EXPECT_EQ(read.IsEmpty(), c.empty);
        // Null means that the row says nothing about the log, not that the log has to be empty.
        if (c.logged)
        {
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }
}

// Doubling needs three things at once: a store, purchases switched off in it, and a caller that
// allows it. The first row has them all and gets 150 * 2 = 300; each other row takes one away and
// keeps 150. The tokens stay at 5 throughout, so the doubling is for money alone.
TEST(GameRewardData, MoneyIsDoubledWhileTheStoreCannotSell)
{
    struct Case
    {
        bool store, purchasesEnabled, applyDoubling;
        int32_t money;
    };
    const Case cases[] = {{true, false, true, 300},
                          {true, true, true, 150},
                          {true, false, false, 150},
                          {false, false, true, 150}};
    for (const Case& c : cases)
    {
        ProfileRegistry world;
        CStoreInterface store;
        store.m_bPurchasesEnabled = c.purchasesEnabled;
        world.registry.m_pStore = c.store ? &store : nullptr;
        const CGameRewardData read = CGameRewardData::ReadFromJSON(
            ParseJsonObject(R"({"ZedezoMoney": 150, "Tokens": 5})"), &world.registry, c.applyDoubling);
        EXPECT_EQ(read.ZedezoMoney, c.money);
        EXPECT_EQ(read.Tokens, 5);
    }
}

TEST(GameRewardData, SumsRewards)
{
    CGameRewardData chest;
    chest.ZedezoMoney = 100;
    chest.MultiplyZedezoMoney_Multiplier = 2;
    chest.MultiplyZedezoMoney_Hours = 24;
    chest.Agents = {{TowerType::Wexmoor, 1}};
    CGameRewardData prize;
    prize.ZedezoMoney = INT32_MAX;
    prize.Tokens = 7;
    prize.MultiplyZedezoMoney_Multiplier = 3;
    prize.MultiplyZedezoMoney_Hours = 12;
    prize.SpecialItem = 0;
    prize.Agents = {{TowerType::Wexmoor, 2}, {TowerType::MeerkatSpy, 1}};
    prize.Towers = {{TowerType::BananaFarm, 4}};

    // Each field has its own way of merging. Money stops at the limit, since 100 + INT32_MAX would
    // overflow; the larger multiplier wins, 3 over 2, while the hours add up to 24 + 12 = 36;
    // counts for the same tower are summed, 1 + 2 = 3 for Wexmoor.
    chest.Add(prize);
    EXPECT_EQ(chest.ZedezoMoney, INT32_MAX);
    EXPECT_EQ(chest.Tokens, 7);
    EXPECT_EQ(chest.MultiplyZedezoMoney_Multiplier, 3);
    EXPECT_EQ(chest.MultiplyZedezoMoney_Hours, 36);
    EXPECT_EQ(chest.SpecialItem, 0);
    EXPECT_EQ(chest.Agents,
              (std::map<uint64_t, int32_t>{{TowerType::MeerkatSpy, 1}, {TowerType::Wexmoor, 3}}));
    EXPECT_EQ(chest.Towers, (std::map<uint64_t, int32_t>{{TowerType::BananaFarm, 4}}));

    CGameRewardData nothing;
    // Two missing items of -1 must stay -1; treating the field as an amount to be summed would
    // give -2.
    nothing.Add(CGameRewardData());
    EXPECT_TRUE(nothing.IsEmpty());
    EXPECT_EQ(nothing.SpecialItem, -1);
    prize.Add(chest); // a special item already there stays
    EXPECT_EQ(prize.SpecialItem, 0);
}

TEST(GameRewardData, AwardsEverythingToTheProfile)
{
    ProfileRegistry world;
    DefineTowers(world);
    CPlayerProfileV1& profile = world.Profile();
    SSpecial event;
    event.modifier = 3.0f;
    // Puts a modifier of 3 in force before the award, so the 100 earned below arrives as 300.
    CSpecialsManager::GetInstance()->AddSpecial(event, CSpecialsManager::ZedezoMoneyModify);
    profile.ZedezoMoney = 1000;
    profile.Tokens = 10;
    profile.TowerXP["MeerkatSpy"] = 100.0f; // earned its Pro form
    // One point short of the rank's 100, so this agent has to arrive in its plain form.
    profile.TowerXP["TribalTurtle"] = 99.0f;
    ReceivedEvents<CZedezoMoneyEarned> earned(world.events);
    ReceivedEvents<CZedezoMoneyUpdated> money(world.events);
    ReceivedEvents<CTokensUpdated> tokens(world.events);

    CGameRewardData reward;
    reward.ZedezoMoney = 100;
    reward.Tokens = 5;
    reward.MultiplyZedezoMoney_Multiplier = 2;
    reward.MultiplyZedezoMoney_Hours = 48;
    reward.SpecialItem = 0;
    reward.Agents = {{TowerType::MeerkatSpy, 2}, {TowerType::TribalTurtle, 1}};
    // MeerkatSpy stands in both lists to show the difference: the two from the agents become
    // MeerkatSpyPro, the one from the towers stays MeerkatSpy.
    reward.Towers = {{TowerType::BananaFarm, 1}, {TowerType::MeerkatSpy, 1}};
    // The order inside matters. Money is credited under the modifier of 3 already in force, 1000 +
    // 300 = 1300, and the reward's own multiplier of 2 takes over afterwards. Applying the
    // multiplier first would change what the same reward pays.
    reward.AwardToProfile(&profile, &world.registry);

    EXPECT_EQ(profile.ZedezoMoney, 1300u); // earned money takes the special in force
    EXPECT_EQ(profile.Tokens, 15u);
    // Counts the 5 that were awarded and not the 10 written straight into the field above.
    EXPECT_EQ(profile.TotalTokensEarned, 5u);
    EXPECT_EQ(profile.SpecialItems, 1u);
    EXPECT_EQ(profile.RewardZedezoMoneyMultiplier, 2);
    // The server clock runs in milliseconds and the end is kept in seconds, hence the division; 48
    // hours add 172800.
    EXPECT_EQ(profile.RewardZedezoMoneyMultiplierEnd, world.clock.serverTimeMs / 1000 + 48 * 3600);
    // Agents come as their Pro form once earned; towers come as they are.
    EXPECT_EQ(profile.TowerInventory,
              (std::map<std::string, uint32_t>{
                  {"BananaFarm", 1}, {"MeerkatSpy", 1}, {"MeerkatSpyPro", 2}, {"TribalTurtle", 1}}));
    ASSERT_EQ(earned.events.size(), 1u);
    // The earned event carries the amount after the modifier, while the updated event below
    // carries the new total.
    EXPECT_EQ(earned.events[0].m_amount, 300u);
    ASSERT_EQ(money.events.size(), 1u);
    EXPECT_EQ(money.events[0].m_zedezoMoney, 1300);
    ASSERT_EQ(tokens.events.size(), 1u);
    EXPECT_EQ(tokens.events[0].m_tokens, 15u);
    // The specials follow the new multiplier.
    EXPECT_EQ(CSpecialsManager::GetInstance()->GetModifier(CSpecialsManager::ZedezoMoneyModify), 2.0f);

    // A reward of tokens alone announces tokens alone.
    CGameRewardData tokensOnly;
    tokensOnly.Tokens = 1;
    tokensOnly.AwardToProfile(&profile, &world.registry);
    // The listeners are not emptied between the two awards, so the counts are running ones: money
    // stays at 1 and tokens go from 1 to 2.
    EXPECT_EQ(money.events.size(), 1u);
    EXPECT_EQ(tokens.events.size(), 2u);
}

TEST(GameRewardData, ProAgentsOnlyForAgentsThatEarnedThem)
{
    ProfileRegistry world;
    DefineTowers(world);
    world.Profile().TowerXP["MeerkatSpy"] = 150.0f;
    // Enough experience for the rank, but on a tower that is no agent, so its id has to come back
    // unchanged.
    world.Profile().TowerXP["BananaFarm"] = 150.0f;
    EXPECT_EQ(CGameRewardData::GetProAgentIfUnlocked(TowerType::MeerkatSpy, &world.registry),
              TowerType::MeerkatSpyPro);
    // A Pro id passed in comes back as it is, so calling this twice does no harm.
    EXPECT_EQ(CGameRewardData::GetProAgentIfUnlocked(TowerType::MeerkatSpyPro, &world.registry),
              TowerType::MeerkatSpyPro);
    EXPECT_EQ(CGameRewardData::GetProAgentIfUnlocked(TowerType::TribalTurtle, &world.registry),
              TowerType::TribalTurtle);
    EXPECT_EQ(CGameRewardData::GetProAgentIfUnlocked(TowerType::BananaFarm, &world.registry),
              TowerType::BananaFarm);
    // Without a registry there is no experience to look up, and the id is returned as given.
    EXPECT_EQ(CGameRewardData::GetProAgentIfUnlocked(TowerType::MeerkatSpy, nullptr), TowerType::MeerkatSpy);
}

TEST(GameRewardData, DescribesRewardsInTheShippedTexts)
{
    ProfileRegistry world;
    DefineTowers(world);
    ASSERT_TRUE(world.UseShippedTexts());

    const CGameRewardData reward =
        CGameRewardData::ReadFromJSON(ParseJsonObject(FullReward), &world.registry, false);
    // The last argument chooses between the short text, with money and tokens, and the full one.
    // The full text adds agents, towers and the multiplier, whose 48 hours are told as 2 days.
    EXPECT_EQ(CGameRewardData::GetRewardText(reward, &world.registry, false), "150 zedezo money, 5 tokens");
    EXPECT_EQ(CGameRewardData::GetRewardText(reward, &world.registry, true),
              "150 zedezo money, 5 tokens, 3x Meerkat Spies, 1x Wexmoor, 3x Fig Groves, "
              "2-day zedezo money multiplier");
    CGameRewardData agentOnly;
    agentOnly.Agents = {{TowerType::TribalTurtlePro, 1}};
    // The short text of a reward that holds just an agent is empty, so a caller that shows it
    // needs an answer for that case.
    EXPECT_EQ(CGameRewardData::GetRewardText(agentOnly, &world.registry, false), "");
    EXPECT_EQ(CGameRewardData::GetRewardText(agentOnly, &world.registry, true), "1x Tribal Turtle Pro");

    LogCapture log;
    world.registry.m_pLoc = nullptr;
    EXPECT_EQ(CGameRewardData::GetRewardText(reward, &world.registry, true), "");
    EXPECT_TRUE(log.Contains("No localisation to describe a reward with"));
}

TEST(GameRewardData, ShowsEachAmountAsAnIconOverItsText)
{
    // In force before the sheet is written and loaded, so both steps work at the same quality; it
    // is declared first and thus outlives the textures.
    ScopedQuality quality{QUALITY_LOW};
    ProfileRegistry world;
    SheetWriter sheets{world.t};
    sheets.ListedSheet("shared_sheet", 64, 64,
                       R"(<Cell name="zedezo_money_icon_shared" x="0" y="0" w="28" h="28"/>)"
                       R"(<Cell name="tokens_icon_shared" x="28" y="0" w="28" h="28"/>)"
                       R"(<Cell name="mm_multiplier_icon_shared" x="0" y="28" w="28" h="28"/>)");
    CTextureLoader loader{world.t.io.get()};
    CTextureManager textures{&loader, world.t.io.get()};
    textures.LoadTextureXMLFile("Assets/Textures/SpriteInfo.xml", false);
    CFontManager fonts{&textures, world.t.io.get()};
    STestFont::Write(world.t, "boxes");
    SLocalisedFontInfo boxes;
    boxes.name = boxes.file = "boxes";
    fonts.SetLocalisedFonts({boxes});
    world.registry.m_pTextureManager = &textures;
    // A sprite on the display gives back a pointer to its sprite info and not a name, so this map
    // turns the pointer into the cell it came from. The pointers belong to the texture manager,
    // which lives until the end of the test.
    std::map<const SSpriteInfo*, std::string> iconNames;
    for (const char* icon : {"zedezo_money_icon_shared", "tokens_icon_shared", "mm_multiplier_icon_shared"})
        iconNames[textures.GetSpriteInfoPtr("shared_sheet", icon)] = icon;

    struct Shown
    {
        std::string icon;
        float x;
        std::string text;
    };
    struct Case
    {
        const char* name;
        std::function<void(CGameRewardData&)> reward;
        std::vector<Shown> shown;
    };
    // Icons are laid out around the centre, 60 apart: one sits at 0, three at -60, 0 and 60. A
    // multiplier needs both a factor and hours to be shown, so the last row yields nothing.
    const Case cases[] = {
        {"nothing", [](CGameRewardData&) {}, {}},
        {"tokens, centred", [](CGameRewardData& r) { r.Tokens = 5; }, {{"tokens_icon_shared", 0.0f, "5"}}},
        {"all three in a row",
         [](CGameRewardData& r)
         {
             r.ZedezoMoney = 200;
             r.Tokens = 5;
             r.MultiplyZedezoMoney_Multiplier = 2;
             r.MultiplyZedezoMoney_Hours = 48;
         },
         {{"zedezo_money_icon_shared", -60.0f, "$200"},
          {"tokens_icon_shared", 0.0f, "5"},
          {"mm_multiplier_icon_shared", 60.0f, "x2"}}},
        {"a multiplier without hours shows nothing",
         [](CGameRewardData& r) { r.MultiplyZedezoMoney_Multiplier = 3; },
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CGameRewardData reward;
        c.reward(reward);
        std::unique_ptr<CBasePositionableObject> display(
            CGameRewardData::CreateRewardDisplay(0.5f, reward, &world.registry, fonts.GetFont("boxes")));
        // A reward with nothing to show still gives an object, one without icons, so the caller
        // has no null to handle in that case.
        ASSERT_NE(display, nullptr);
        // The scale sits on the root alone. The children keep their unscaled places, which is why
        // the offsets below are 60 and not 30.
        EXPECT_EQ(display->GetScale(), CVec2(0.5f, 0.5f));
        std::vector<Shown> shown;
        for (const CBasePositionableObject& child : display->GetChildren())
        {
            // Children are expected in pairs, icon first and its text after it. A text is credited
            // to the latest icon, so adding the texts before the icons would break this loop even
            // if the picture looked the same.
            if (const auto* sprite = dynamic_cast<const CSprite*>(&child))
            {
                EXPECT_LT(sprite->GetY(), 0.0f); // icons above their texts
                shown.push_back({iconNames[sprite->GetSpriteInfo()], sprite->GetX(), ""});
            }
            else if (const auto* text = dynamic_cast<const CTextObject*>(&child); text && !shown.empty())
            {
                EXPECT_EQ(text->GetX(), shown.back().x);
                EXPECT_GT(text->GetY(), 0.0f);
                shown.back().text = text->GetText();
            }
        }
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // same number.
        ASSERT_EQ(shown.size(), c.shown.size());
        for (size_t i = 0; i < shown.size(); ++i)
        {
            EXPECT_EQ(shown[i].icon, c.shown[i].icon);
            EXPECT_EQ(shown[i].x, c.shown[i].x);
            EXPECT_EQ(shown[i].text, c.shown[i].text);
        }
        display->DestroyChildren();
    }
}
