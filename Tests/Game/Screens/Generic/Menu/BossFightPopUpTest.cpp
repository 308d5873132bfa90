/*
 * Runs the boss popup on a boss event whose clock the tests move by hand. A test usually starts
 * the event, opens the popup and steps it until it stands still, then reads the popup's objects
 * and the event's record, which the popup itself changes when it opens or when a fight is pressed.
 * The event lives in its own world with its own registry, while the screens belong to the popup
 * fixture, so the two have to be joined at the start and taken apart in the right order at the
 * end.
 */
#include "Game/Screens/Generic/Menu/BossFightPopUp.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Objects/UI/RewardItem.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Game/Screens/Popups/MenuPopupData.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Support/BossEventWorld.h"
#include "Tests/Game/Screens/Popups/PopupFixture.h"

#include <gtest/gtest.h>

using namespace json_spirit;

namespace
{
// The boss popup over the shipped sheets and texts, on a boss event's manager at 09:00.
class BossFightPopUpTest : public PopupTest
{
protected:
    BossFightPopUpTest()
    {
        // The popup is built on the boss world's registry, not on the app's, so that registry
        // borrows the app's textures, input, transitions and fonts.
        CGameSystemPointers& registry = boss.world.registry;
        registry.m_pTextureManager = services.app.m_pTextureManager;
        registry.m_pInput = services.app.m_pInput;
        registry.m_pTransitions = services.app.m_pTransitions;
        registry.m_pFontManager = services.app.m_pFontManager;
    }
    ~BossFightPopUpTest() override
    {
        // The popups point into boss.world.registry, and boss is destroyed before the base fixture
        // is. The screens therefore go first, while the registry still exists, and a new parent
        // takes the place of the old one for the base fixture.
        parent->DestroyScreenTree();
        parent = new PopupParent();
        // The specials manager is a singleton and outlives the test, so a money modifier left in
        // it would change the rewards of later tests.
        CSpecialsManager::GetInstance()->ClearSpecials();
    }

    CBossFightPopUp* OpenPopup()
    {
        const SBossFightPopUpData data("boss_week", true);
        auto* popup = Open(new CBossFightPopUp(&boss.world.registry), &data);
        // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. The
        // popup is returned even if it never came to rest.
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
    // Calls the popup's handler directly, so a test needs no tap position and no input frame.
    void Press(CBossFightPopUp& popup, CBaseButton* button)
    {
        SButtonCB callback;
        popup.ButtonPressed(button, callback);
    }
    // Rewards "r0" are these.
    void Reward(const mObject& reward)
    {
        // Begins with a new copy of the default data each time, so only "r0" differs and nothing
        // stays from an earlier call. Call it before boss.Start, so that the event starts on these
        // rewards.
        mObject data = BossDataJson();
        data["rewardSelectors"].get_obj()["r0"] = reward;
        boss.Settings(data);
    }

    BossEventWorld boss;
};
} // namespace

TEST_F(BossFightPopUpTest, TheFirstOpeningOpensTheAttackWindowOnce)
{
    boss.Start({SBossEventSpec{}});
    CBossFightPopUp* popup = OpenPopup();
    // The week's start plus nine hours in milliseconds, which is where the event's clock stands
    // when the test begins.
    const uint64_t nine = static_cast<uint64_t>(BossWeekStartMs + 9 * BossHourMs);
    EXPECT_EQ(boss.Record().SeenTime, nine);
    EXPECT_EQ(boss.Record().StartTime, nine);
    EXPECT_TRUE(popup->IsFightEnabled());
    EXPECT_FALSE(popup->GetWaitingText()->IsVisible());
    // The first popup is removed before the clock moves, so the second opening is a new one. This
    // parent gets another popup, so it takes the app's pointers, which the destructor's parent
    // does without.
    parent->DestroyScreenTree();
    parent = new PopupParent();
    parent->CopyPointers(services.app);

    boss.At(10);
    OpenPopup();
    EXPECT_EQ(boss.Record().SeenTime, nine) << "a second opening changes nothing";
    EXPECT_EQ(boss.Record().StartTime, nine);
}

TEST_F(BossFightPopUpTest, WaitingDisablesFightUntilARefreshAfterTheWait)
{
    SBossEventSpec spec;
    // Two attacks, so that winning the first leaves another to wait for.
    spec.attacks = {"a0", "a1"};
    boss.Start({spec});
    // The window opens at 09:00 and the attack is won at 10:00, yet the next one opens at 13:00:
    // the wait runs four hours from the window's start, not from the win.
    boss.bosses.OpenAttackWindow();
    boss.At(10);
    boss.bosses.AwardCurrentAttack(); // the next attack opens at 13:00
    CBossFightPopUp* popup = OpenPopup();
    EXPECT_FALSE(popup->IsFightEnabled());
    EXPECT_TRUE(popup->GetFightButton()->IsDisabled());
    EXPECT_TRUE(popup->GetWaitingText()->IsVisible());
    EXPECT_EQ(boss.Record().SeenTime, 0u) << "a waiting attack is not opened";

    boss.At(13, 1);
    // Moving the clock does not change the popup by itself; it has to refresh during its frames.
    // The limit of 64 * 61 = 3904 frames makes a popup that never refreshes fail the checks below
    // instead of looping forever.
    for (int32_t frame = 0; frame < 64 * 61 && !popup->IsFightEnabled(); ++frame)
        Frame();
    EXPECT_TRUE(popup->IsFightEnabled());
    EXPECT_FALSE(popup->GetFightButton()->IsDisabled());
    EXPECT_FALSE(popup->GetWaitingText()->IsVisible());
}

TEST_F(BossFightPopUpTest, RewardItemsInTheirRow)
{
    struct SCase
    {
        const char* name;
        mObject reward;
        float modifier;
        // Amounts and positions run in parallel, one entry per item from left to right, with the
        // money first. Items stand 80 apart around the centre: a single one at 0, three at -80, 0
        // and 80.
        std::vector<int32_t> amounts;
        std::vector<float> xs;
    };
    const SCase cases[] = {
        {"500 zedezo money at x2", mObject{{"ZedezoMoney", 500}}, 2.0f, {1000}, {0.0f}},
        {"money and two agents",
         mObject{{"ZedezoMoney", 50},
                 {"Agents", mArray{mObject{{"Type", "MeerkatSpy"}, {"Amount", 2}},
                                   mObject{{"Type", "AngrySquirrel"}, {"Amount", 1}}}}},
         1.0f,
         {50, 2, 1},
         {-80.0f, 0.0f, 80.0f}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The agents named in the second reward need a tower definition with an icon before the
        // event starts.
        for (const char* agent : {"MeerkatSpy", "AngrySquirrel"})
            boss.world.DefineTower({.name = agent, .agent = true, .extra = R"(, "FE_Avatar": "agents_icon")"});
        Reward(c.reward);
        SSpecial special;
        special.type = CSpecialsManager::ZedezoMoneyModify;
        special.modifier = c.modifier;
        // The modifier applies to the money, so 500 at x2 shows 1000. The specials are not cleared
        // between the cases: the second adds 1.0 for the same type and expects 50, not 100, so the
        // newer modifier must win.
        CSpecialsManager::GetInstance()->AddSpecial(special, CSpecialsManager::ZedezoMoneyModify);
        boss.Record().EventID.clear(); // the event starts afresh, on these rewards
        boss.Start({SBossEventSpec{}});
        CBossFightPopUp* popup = OpenPopup();
        // ASSERT, because the loop below indexes the items by the expected count.
        ASSERT_EQ(popup->GetRewardItems().size(), c.amounts.size());
        for (size_t i = 0; i < c.amounts.size(); ++i)
        {
            EXPECT_EQ(popup->GetRewardItems()[i]->GetAmount(), c.amounts[i]);
            EXPECT_EQ(popup->GetRewardItems()[i]->GetX(), c.xs[i]);
        }
        parent->DestroyScreenTree();
        parent = new PopupParent();
        parent->CopyPointers(services.app);
    }
}

TEST_F(BossFightPopUpTest, TheBossLook)
{
    SBossEventSpec spec;
    // The boss is named with a capital here, while its picture and text keys use the name in lower
    // case.
    spec.bosses = {"Vurizodivuzido"};
    boss.Start({spec});
    CBossFightPopUp* popup = OpenPopup();
    ASSERT_NE(popup->GetBossPicture()->GetSpriteInfo(), nullptr);
    EXPECT_EQ(popup->GetBossPicture()->GetSpriteInfo()->name, "vurizodivuzido_image");
    EXPECT_EQ(popup->GetInfoText()->GetText(), boss.Text("LOC_BOSS_INFO_vurizodivuzido"));
    const std::string title = boss.Text("LOC_BOSS_NAME_vurizodivuzido");
    // A search and not an equality, so the title may hold more than the boss's name.
    EXPECT_NE(popup->GetTitleText()->GetText().find(title), std::string::npos);
    EXPECT_EQ(popup->GetTitleText()->GetTopColour(), CRGBA(255, 105, 50, 255));
    EXPECT_EQ(popup->GetDifficultyText()->GetText(), boss.world.texts->GetText(1123u)) << "map_a is a beginner track";
    EXPECT_FALSE(popup->GetTimeText()->GetText().empty());
}

// boss.Start is not called, so the popup finds no event: it logs this once and makes no fight
// button, but it must still be possible to close it.
TEST_F(BossFightPopUpTest, WithoutAnEventOnlyTheCloseButtonStands)
{
    CBossFightPopUp* popup = OpenPopup();
    EXPECT_EQ(log.Count("Boss event no longer exists!"), 1u);
    EXPECT_EQ(popup->GetFightButton(), nullptr);
    ASSERT_NE(popup->GetCloseButton(), nullptr);
    Press(*popup, popup->GetCloseButton());
    // Closing takes some frames; the parent must then have been told of it exactly once.
    for (int32_t frame = 0; frame < 320 && !IsDead(*popup); ++frame)
        Frame();
    EXPECT_EQ(parent->closed.size(), 1u);
}

TEST_F(BossFightPopUpTest, EachFightCountsAnAttempt)
{
    boss.Start({SBossEventSpec{}});
    CBossFightPopUp* popup = OpenPopup();
    Press(*popup, popup->GetFightButton());
    // The popup stays usable after the first press, and each press adds one to the attempts.
    Press(*popup, popup->GetFightButton());
    EXPECT_EQ(boss.Record().BossAttempt, 2);

    // The packet is made from the registry alone, without the popup. Type 5 is BossGame,
    // difficulty 2 matches Hard.mode, and the boss file comes after the map's.
    const std::unique_ptr<SGameScreenPacket> packet = CBossFightPopUp::MakeBossGamePacket(boss.world.registry);
    EXPECT_EQ(packet->gameType, 5);
    EXPECT_EQ(packet->difficulty, 2);
    EXPECT_EQ(packet->bossType, static_cast<int32_t>(PuffetType::Vortex));
    EXPECT_EQ(packet->modeFiles, (std::vector<std::string>{"Default/Default.mode", "Difficulty/Hard.mode",
                                                          "Maps/map_a.mode", "Modes/Boss.mode"}));
}
