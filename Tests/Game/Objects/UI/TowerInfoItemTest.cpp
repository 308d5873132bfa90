/*
 * Checks how a tower card presents the player's progress: padlock, tier pips, unlock button, skin
 * icon and the animations for new unlocks. A test writes the profile first and then builds a card,
 * and builds another to see a later change. The gap between tiers unlocked and tiers already seen
 * decides which pips wait for a pop, and playing the animations closes that gap in the profile.
 * The attention wiggles draw on one static budget shared by the cards, so the fixture resets it
 * around each test.
 */
#include "CardWorld.h"

#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/UI/TowerInfoItem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Support/TestJson.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{
constexpr uint64_t Tower = TowerType::TackTower;

// Tower cards of the shipped Spur Wheel over the player's profile; the portrait is a sprite.
class TowerInfoItemTest : public CardWorld
{
protected:
    // The budget is static and outlives a card, so it is reset before and after: a test neither
    // inherits a spent budget nor leaves one behind.
    TowerInfoItemTest() { CTowerInfoItem::ResetAttentionWiggles(); }
    ~TowerInfoItemTest() override { CTowerInfoItem::ResetAttentionWiggles(); }

    // Unlocks the tower with the first tiers of each path and the counts already seen.
    void Progress(std::array<int32_t, 2> tiers, std::array<int32_t, 2> seen)
    {
        Profile().UnlockTower(Tower);
        for (uint32_t path = 0; path < 2; ++path)
        {
            // Tiers count from 0, so a count of 3 unlocks 0, 1 and 2. With a seen count of 2, tier
            // index 2 is the new one.
            for (int32_t tier = 0; tier < tiers[path]; ++tier)
                Profile().UnlockTowerLevelUp(Tower, path, static_cast<uint32_t>(tier));
            Profile().SetTowerLevelSeen(Tower, path, seen[path]);
        }
    }
    std::unique_ptr<CTowerInfoItem> Card(CBasePositionableObject* highlight = nullptr)
    {
        // The field follows the newest portrait, so after several calls it belongs to the card
        // made last.
        portrait = new CSprite(ui.Frame("upgrades_popup", "tacktower_avatar"), false, 0.0f, -50.0f);
        return std::make_unique<CTowerInfoItem>(
            portrait, highlight, Tower, registry.m_pTowerFactory->GetTowerInfo(Tower), ui.Font("oetztype_20"),
            Panel(), &registry, nullptr, &ui.transitions);
    }
    static int32_t VisiblePips(const CTowerInfoItem& card)
    {
        int32_t shown = 0;
        for (int32_t path = 0; path < 2; ++path)
            for (int32_t tier = 0; tier < CTowerInfoItem::TiersPerPath; ++tier)
                shown += card.GetPip(path, tier)->IsVisible() ? 1 : 0;
        return shown;
    }

    CSprite* portrait = nullptr;
};
} // namespace

TEST_F(TowerInfoItemTest, ALockedTowerShowsItsPadlockDimmedAndNoPipsOrUnlockButton)
{
    // A tier is unlocked while the tower itself is not, which shows that the lock wins: no pip
    // appears despite the tier.
    Profile().UnlockTowerLevelUp(Tower, 0, 0);
    std::unique_ptr<CTowerInfoItem> card = Card();
    EXPECT_TRUE(card->GetPadlock()->IsVisible());
    EXPECT_EQ(VisiblePips(*card), 0);
    EXPECT_FALSE(card->GetUnlockButton()->IsVisible());
    EXPECT_TRUE(card->GetUnlockButton()->IsDisabled());
    EXPECT_NEAR(portrait->GetAlpha(AllCorners), 0.5f, 0.01f);
    EXPECT_EQ(card->GetNameText()->GetText(), registry.m_pTowerFactory->GetTowerName(Tower));
}

TEST_F(TowerInfoItemTest, TheUnlockButtonFollowsTheTiersLeftAndTheStore)
{
    // The pip count is the sum of both paths: 2 + 1 = 3 and 4 + 4 = 8. With tiers left, the store
    // setting decides on the button; with none left, the button gives way to the text even though
    // purchases are enabled.
    const struct
    {
        std::array<int32_t, 2> tiers;
        bool purchases;
        int32_t pips;
        bool button, enabled, allUnlocked;
    } cases[] = {{{2, 1}, false, 3, false, false, false},
                 {{2, 1}, true, 3, true, true, false},
                 {{4, 4}, true, 8, false, false, true}}; // the profile only gains tiers
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pips);
        SCOPED_TRACE(c.purchases);
        // Seen equals unlocked here, so no pip is held back for a pop and the count is right as
        // soon as the card is built.
        Progress(c.tiers, c.tiers);
        store.m_bPurchasesEnabled = c.purchases;
        std::unique_ptr<CTowerInfoItem> card = Card();
        EXPECT_FALSE(card->GetPadlock()->IsVisible());
        EXPECT_EQ(VisiblePips(*card), c.pips);
        EXPECT_EQ(card->GetUnlockButton()->IsVisible(), c.button);
        EXPECT_EQ(!card->GetUnlockButton()->IsDisabled(), c.enabled);
        EXPECT_EQ(card->GetAllUnlockedText()->IsVisible(), c.allUnlocked);
    }
}

TEST_F(TowerInfoItemTest, ANewTierWaitsForItsPopGrowsInAQuarterAndIsSeenFromThenOn)
{
    // Path 0 has nothing new, while path 1 has three tiers and two seen. The card therefore starts
    // with 2 + 2 = 4 pips and holds back the pip at index 2.
    Progress({2, 3}, {2, 2});
    std::unique_ptr<CTowerInfoItem> card = Card();
    EXPECT_EQ(VisiblePips(*card), 4);
    CSprite& pip = *card->GetPip(1, 2);
    EXPECT_FALSE(pip.IsVisible()) << "tier 3 of path 1 waits for its pop";
    EXPECT_TRUE(card->IsTierUnlockPending());

    // The seen counts are written as soon as the animations are started, not when the pop ends, so
    // leaving the screen halfway does not bring the pop back.
    card->PlayUnlockAnimations();
    EXPECT_EQ(Profile().GetTowerLevelSeen(Tower, 0), 2);
    EXPECT_EQ(Profile().GetTowerLevelSeen(Tower, 1), 3);
    EXPECT_TRUE(pip.IsVisible());
    float previous = -1.0f;
    // The pop starts running in the card's first frame and grows for 0.25 s from there.
    for (int frame = 0; frame < 16; ++frame)
    {
        // Sixteen frames are one for the pop to start and fifteen for its growth, 15 / 60 = 0.25
        // s. Only the width grows; the height stays at 1 throughout.
        Step(*card);
        EXPECT_GE(pip.GetScale().x, previous);
        EXPECT_EQ(pip.GetScale().y, 1.0f);
        previous = pip.GetScale().x;
    }
    EXPECT_NEAR(pip.GetScale().x, 1.0f, 1e-4f) << "full width after 0.25 s";
    // Two more frames let the finished pop close down and its burst appear.
    Step(*card);
    Step(*card);
    ASSERT_NE(card->GetPipEmitter(), nullptr);
    EXPECT_EQ(card->GetPipEmitter()->GetParticles().size(), CTowerInfoItem::PipBurst);
    EXPECT_FALSE(card->IsTierPopRunning());

    card->PlayUnlockAnimations();
    Step(*card);
    EXPECT_FALSE(card->IsTierPopRunning()) << "each tier pops once";
    EXPECT_EQ(pip.GetScale().x, 1.0f);
}

TEST_F(TowerInfoItemTest, TwoNewTiersPopThirtyFiveHundredthsApart)
{
    // One new tier on each path. The first pop runs from 0 to 0.25 s and the second from 0.35 to
    // 0.6 s, so the looks at 0.3, 0.5 and 0.8 s find the second pip waiting, growing and finished.
    Progress({2, 2}, {1, 1});
    std::unique_ptr<CTowerInfoItem> card = Card();
    card->PlayUnlockAnimations();
    CSprite& first = *card->GetPip(0, 1);
    CSprite& second = *card->GetPip(1, 1);
    Run(*card, 0.3f);
    EXPECT_NEAR(first.GetScale().x, 1.0f, 1e-4f);
    EXPECT_EQ(second.GetScale().x, 0.0f) << "still waiting its turn";
    Run(*card, 0.2f);
    EXPECT_GT(second.GetScale().x, 0.0f);
    Run(*card, 0.3f);
    EXPECT_NEAR(second.GetScale().x, 1.0f, 1e-4f);
    EXPECT_FALSE(card->IsTierPopRunning());
}

TEST_F(TowerInfoItemTest, APendingUnlockOpensThePadlockOnceWithABurst)
{
    Progress({0, 0}, {0, 0});
    std::unique_ptr<CTowerInfoItem> card = Card();
    // The profile already has the tower unlocked; it is this mark that makes the card show the
    // padlock about to open.
    card->MarkTowerUnlockPending();
    EXPECT_TRUE(card->GetPadlockUnlocking()->IsVisible());
    card->PlayUnlockAnimations();
    ASSERT_NE(card->GetPadlockEmitter(), nullptr);
    EXPECT_EQ(card->GetPadlockEmitter()->GetParticles().size(), CTowerInfoItem::PadlockBurst);
    Run(*card, 1.5f);
    EXPECT_FALSE(card->GetPadlockUnlocking()->IsVisible()) << "hidden once its animation stops";
    EXPECT_FALSE(card->GetUnlockFlare()->IsVisible());
    // The particle count staying at a single burst shows that the second call did not open the
    // padlock again.
    card->PlayUnlockAnimations();
    EXPECT_EQ(card->GetPadlockEmitter()->GetParticles().size(), CTowerInfoItem::PadlockBurst);
}

TEST_F(TowerInfoItemTest, SixHighlightedCardsShareFiveWigglesARun)
{
    Progress({1, 1}, {1, 1});
    std::vector<std::unique_ptr<CTowerInfoItem>> cards;
    for (int i = 0; i < 6; ++i)
        cards.push_back(Card(new CBasePositionableObject()));
    EXPECT_EQ(CTowerInfoItem::GetRemainingAttentionWiggles(), 5);
    // Twelve seconds of frames, long enough for the budget to run out. The transitions are shared
    // by the cards, so they advance once a frame, before the cards are processed.
    for (int frame = 0; frame < 60 * 12; ++frame)
    {
        ui.transitions.Process(Frame60);
        now.deltaSeconds = Frame60;
        for (const std::unique_ptr<CTowerInfoItem>& card : cards)
            card->Process(now);
        ASSERT_GE(CTowerInfoItem::GetRemainingAttentionWiggles(), 0);
    }
    EXPECT_EQ(CTowerInfoItem::GetRemainingAttentionWiggles(), 0);
    for (const std::unique_ptr<CTowerInfoItem>& card : cards)
    {
        card->Process(now);
        EXPECT_NEAR(card->GetScale().x, 1.0f, 1e-4f) << "no wiggle once the budget is spent";
    }
    // A card built after the budget is spent must not start wiggling either, since the count is
    // not kept per card.
    std::unique_ptr<CTowerInfoItem> later = Card(new CBasePositionableObject());
    EXPECT_FALSE(later->IsWiggling()) << "the budget is the run's, not the screen's";
}

TEST_F(TowerInfoItemTest, AnOwnedSkinOfTheTowerShowsItsIcon)
{
    Progress({1, 0}, {1, 0});
    // Two skins for different towers. The icon needs both conditions, a skin that is owned and one
    // whose RequiresTower is this card's tower, and the three looks below add them step by step.
    registry.m_pTowerSkins->RebuildCache(
        ParseJson(
            R"([{"ID": "zlt5_towerskin_bombtower_military", "RequiresTower": "BombTower", "SmallIcon": "a"},
                      {"ID": "zlt5_towerskin_zodazuzeve_medieval", "RequiresTower": "TackTower", "SmallIcon": "b"}])")
            .get_array(),
        true);
    EXPECT_EQ(Card()->GetSkinIcon(), nullptr) << "the skin is not owned";
    Profile().AddPremiumUpgrade("zlt5_towerskin_bombtower_military", true);
    EXPECT_EQ(Card()->GetSkinIcon(), nullptr) << "the owned skin is another tower's";
    Profile().AddPremiumUpgrade("zlt5_towerskin_zodazuzeve_medieval", true);
    std::unique_ptr<CTowerInfoItem> card = Card();
    ASSERT_NE(card->GetSkinIcon(), nullptr);
    EXPECT_EQ(card->GetSkinIcon()->GetScale(), CVec2(1.25f, 1.25f));
}
