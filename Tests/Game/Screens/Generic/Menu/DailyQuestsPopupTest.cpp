/*
 * Shows the quest popup with small quest tables written by each test, and checks its cards, the
 * collecting of rewards, the swapping of quests and the save on closing. Stored progress goes into
 * the profile first; OpenQuests then writes the table, loads the manager and opens the popup,
 * which gets one card for each of three slots. Tests then tap or call a card, run frames and
 * compare the card with the profile. The popup works on the quest world's registry, which borrows
 * its services from the base fixture.
 */
#include "Game/Screens/Generic/Menu/DailyQuestsPopup.h"

#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/DailyQuests/DailyQuest.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/DailyQuestInfoPanel.h"
#include "Game/Objects/UI/ScissorObject.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/QuestWorld.h"
#include "Tests/Game/Screens/Popups/PopupFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The day number the quest world starts on. Stored progress is dated from it, so PopupDay is a
// quest dealt today and PopupDay - 3 one dealt three days ago.
constexpr int32_t PopupDay = 20000;

// Builds one table entry as JSON text. The id goes in unescaped, so it must hold no quotes or
// backslashes. RewardedQuest("a", 50, true, 100) gives a long quest with target 50 that pays 100.
std::string RewardedQuest(const std::string& id, int32_t target, bool isLong, int32_t money)
{
    return R"({"_ID": ")" + id + R"(", "Type": "Earn", "Target": )" + std::to_string(target) + R"(, "Long": )" +
           (isLong ? "true" : "false") + R"(, "Reward": {"ZedezoMoney": )" + std::to_string(money) + "}}";
}

// The texts a card holds, depth first.
std::vector<std::string> TextsUnder(const CBasePositionableObject& object)
{
    std::vector<std::string> texts;
    // The lambda calls itself, so it needs a declared type: a lambda held by auto could not name
    // itself in its own capture. A node's own text goes in before those of its children.
    const std::function<void(const CBasePositionableObject&)> walk = [&](const CBasePositionableObject& node)
    {
        if (const auto* text = dynamic_cast<const CTextObject*>(&node))
            texts.push_back(text->GetText());
        for (const CBasePositionableObject& child : node.GetChildren())
            walk(child);
    };
    walk(object);
    return texts;
}

// The quest popup over the shipped sheets and texts, with its own quest manager on a fixed clock.
class DailyQuestsPopupTest : public PopupTest
{
protected:
    DailyQuestsPopupTest() : quests(PopupDay)
    {
        CGameSystemPointers& registry = quests.world.registry;
        registry.m_pLoc = services.app.m_pLoc;
        registry.m_pTextureManager = services.app.m_pTextureManager;
        registry.m_pInput = services.app.m_pInput;
        registry.m_pTransitions = services.app.m_pTransitions;
        registry.m_pFontManager = services.app.m_pFontManager;
    }
    ~DailyQuestsPopupTest() override
    {
        // The quests member is destroyed before the base fixture, so the popup, which uses its
        // registry and quest manager, has to go here first. The new parent stands in for the
        // destroyed tree.
        parent->DestroyScreenTree();
        parent = new PopupParent();
        quests.world.registry.m_pLoc = nullptr;
    }

    CDailyQuestsPopup* OpenQuests(const std::vector<std::string>& table)
    {
        quests.WriteQuestTable(table);
        // The random state is fixed after loading and before the popup opens, so that the same
        // quests are dealt on each run.
        quests.Load().SetRandomState(1);
        auto* popup = Open(new CDailyQuestsPopup(&quests.world.registry), nullptr);
        // EXPECT is used because ASSERT returns without a value, which a function returning a
        // pointer cannot do.
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
    void Frames(int32_t count)
    {
        for (int32_t k = 0; k < count; ++k)
            Frame();
    }

    QuestWorld quests;
};
} // namespace

TEST_F(DailyQuestsPopupTest, CardsShowProgressCupsAndRewards)
{
    // The stored count of 7 is above the target of 5. The card caps it, so the label reads "5 / 5"
    // and the bar stops at its full length.
    quests.world.Profile().QuestProgress = {{"over", false, PopupDay, 7}};
    CDailyQuestsPopup* popup = OpenQuests({RewardedQuest("over", 5, false, 100), RewardedQuest("a", 50, true, 100),
                                           RewardedQuest("b", 50, false, 100)});
    const std::vector<CDailyQuestInfoPanel*>& cards = popup->GetPanels();
    ASSERT_EQ(cards.size(), 3u);
    // A 320-point screen: cards from -(320 / 4), 90 apart.
    EXPECT_FLOAT_EQ(cards[0]->GetY(), -80.0f);
    EXPECT_FLOAT_EQ(cards[1]->GetY(), 10.0f);
    EXPECT_FLOAT_EQ(cards[2]->GetY(), 100.0f);

    CDailyQuestInfoPanel& over = *cards[0];
    EXPECT_EQ(over.GetQuest()->GetId(), "over");
    EXPECT_EQ(over.GetProgressLabel()->GetText(), "5 / 5");
    EXPECT_FLOAT_EQ(over.GetClip()->GetScaledW(), over.GetBarLength()) << "a full bar";
    EXPECT_FLOAT_EQ(over.GetCup()->GetX(), -159.0f) << "silver";
    // The long quest is looked up by its kind, so the check does not depend on the slot it was
    // dealt into.
    CDailyQuestInfoPanel* gold = nullptr;
    for (CDailyQuestInfoPanel* card : cards)
        if (card->GetQuest()->IsLong())
            gold = card;
    ASSERT_NE(gold, nullptr);
    EXPECT_FLOAT_EQ(gold->GetCup()->GetX(), -158.0f);
    EXPECT_FALSE(over.GetCollectButton()->IsDisabled()) << "complete and not claimed";
    EXPECT_TRUE(cards[1]->GetCollectButton()->IsDisabled());
    EXPECT_EQ(over.GetCollectButtonName(), "Collect_over");
    EXPECT_LE(over.GetTitleLabel()->GetScaledW(), CDailyQuestInfoPanel::TitleWidth + 0.01f);

    // The booster adds half and the multiplier then applies to the result: 100 * 1.5 = 150, and
    // 150 * 2 = 300.
    struct SCase
    {
        bool booster;
        int32_t multiplier;
        const char* shown;
    } cases[] = {{false, 1, "$100"}, {true, 1, "$150"}, {true, 2, "$300"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.shown);
        CPlayerProfileV1& profile = quests.world.Profile();
        // The list is emptied in each pass, so that a booster from the case before does not carry
        // over.
        profile.PremiumUpgrades.clear();
        if (c.booster)
            profile.PremiumUpgrades.push_back(CSpecialsManager::BoosterSubscription);
        profile.RewardZedezoMoneyMultiplier = c.multiplier;
        // The end time is in seconds and the server clock in milliseconds, hence the division. An
        // hour ahead keeps the multiplier running.
        profile.RewardZedezoMoneyMultiplierEnd = quests.world.clock.serverTimeMs / 1000 + 3600;
        // A separate card is built after the profile is set up, so each case gets reward icons
        // made from its own values.
        CDailyQuestInfoPanel card(&transitions, over.GetQuest(), nullptr, nullptr, nullptr, &quests.world.registry);
        ASSERT_EQ(card.GetRewardIcons().size(), 1u);
        const std::vector<std::string> texts = TextsUnder(*card.GetRewardIcons()[0]);
        EXPECT_EQ(texts, std::vector<std::string>{c.shown});
        card.DestroyChildren();
    }
}

TEST_F(DailyQuestsPopupTest, CollectingAQuestThatStaysSlamsWithoutABounce)
{
    // The quest has reached its target of 5 and was dealt today, so it can be collected but does
    // not run out, and the claim leaves it in its slot.
    quests.world.Profile().QuestProgress = {{"done", false, PopupDay, 5}};
    CDailyQuestsPopup* popup =
        OpenQuests({RewardedQuest("done", 5, false, 20), RewardedQuest("a", 50, false, 10), RewardedQuest("b", 50, false, 10)});
    CDailyQuestInfoPanel& card = *popup->GetPanels()[0];
    const uint32_t before = quests.world.Profile().ZedezoMoney;
    Frames(30);
    ASSERT_TRUE(card.GetCollectButton()->GetScreenCentre());
    Tap(*card.GetCollectButton()->GetScreenCentre());
    // Two frames are enough for the tap to take effect. The money and the claimed mark are there
    // at once, while the card is still collecting, so neither waits for the animation.
    Frames(2);
    EXPECT_TRUE(card.IsCollecting());
    EXPECT_EQ(quests.world.Profile().ZedezoMoney, before + 20);
    EXPECT_TRUE(card.GetQuest()->m_bClaimed);
    Frames(3 * 64);
    EXPECT_EQ(card.GetCollectTextObject()->GetText(), "Collected");
    EXPECT_TRUE(card.GetCollectButton()->IsDisabled());
    EXPECT_TRUE(transitions.IsPaused(card.GetWindowBounce())) << "the quest stays: no bounce";
    EXPECT_FALSE(card.IsCollecting()) << "the tick ended the collecting";
    EXPECT_EQ(card.GetQuest()->GetId(), "done");
    EXPECT_EQ(card.GetPendingQuest(), nullptr);
    // The money collected counts toward the earning quests, whose cards show it at once.
    for (size_t slot : {1u, 2u})
        EXPECT_EQ(popup->GetPanels()[slot]->GetProgressLabel()->GetText(), "20 / 50") << slot;
}

TEST_F(DailyQuestsPopupTest, AReplacedQuestWaitsForTheBounceBeforeItShows)
{
    // Finished days ago: its claim lets it run out and deals another quest in its slot.
    quests.world.Profile().QuestProgress = {{"old", false, PopupDay - 3, 5}};
    CDailyQuestsPopup* popup = OpenQuests({RewardedQuest("old", 5, false, 20), RewardedQuest("a", 50, false, 10),
                                           RewardedQuest("b", 50, false, 10), RewardedQuest("c", 50, false, 10)});
    CDailyQuestInfoPanel& card = *popup->GetPanels()[0];
    ASSERT_EQ(card.GetQuest()->GetId(), "old");
    // The reward is collected by a direct call, with no tap. The replacement is known as soon as
    // the call returns, but it is held as pending.
    card.CollectReward();
    ASSERT_NE(card.GetPendingQuest(), nullptr);
    // The id is copied because the card later takes up the pending quest, and the name is still
    // needed after that.
    const std::string replacement = card.GetPendingQuest()->GetId();
    EXPECT_NE(replacement, "old");
    Frames(10);
    EXPECT_EQ(card.GetQuest()->GetId(), "old") << "waits while collecting";
    Frames(5 * 64);
    EXPECT_FALSE(card.IsCollecting());
    EXPECT_EQ(card.GetQuest()->GetId(), replacement);
    EXPECT_EQ(card.GetCollectButtonName(), "Collect_" + replacement);
}

TEST_F(DailyQuestsPopupTest, TimeLeftRefreshesEveryMinuteAndClosingSaves)
{
    CDailyQuestsPopup* popup =
        OpenQuests({RewardedQuest("a", 50, false, 10), RewardedQuest("b", 50, false, 10), RewardedQuest("c", 50, false, 10)});
    CDailyQuestInfoPanel& card = *popup->GetPanels()[0];
    const std::string shown = card.GetTimeLeftLabel()->GetText();
    // The hour changes the text that is due, so a label that stays the same proves that no refresh
    // has happened yet. The first run is 1,920 frames and both together 3,904; at 64 frames a
    // second that is 30 and 61 seconds, on either side of the minute.
    quests.nowMs += 3'600'000;
    Frames(64 * 30);
    EXPECT_EQ(card.GetTimeLeftLabel()->GetText(), shown) << "not every frame";
    Frames(64 * 31);
    EXPECT_NE(card.GetTimeLeftLabel()->GetText(), shown);

    // The change is marked by hand because nothing is collected here. The save spacing is passed
    // before the writes are counted, so that the save on closing is not held back and the count
    // rises by exactly one.
    quests.Quests().m_bProgressChanged = true;
    quests.PassSaveSpacing();
    const uint64_t writes = quests.world.Profile().GetSavedWriteCount();
    ASSERT_TRUE(popup->GetCloseButton()->GetScreenCentre());
    Tap(*popup->GetCloseButton()->GetScreenCentre());
    for (int32_t k = 0; k < 320 && !IsDead(*popup); ++k)
        Frame();
    EXPECT_TRUE(IsDead(*popup));
    // The screen system ends the closed popup.
    parent->DestroyScreenTree();
    parent = new PopupParent();
    EXPECT_EQ(quests.world.Profile().GetSavedWriteCount(), writes + 1) << "saved with nothing collected";
    EXPECT_FALSE(quests.Quests().m_bProgressChanged);
    // The profile started without stored progress, so these three entries are the quests dealt
    // into the slots.
    EXPECT_EQ(quests.world.Profile().QuestProgress.size(), 3u);
}
