/*
 * Tests the tower almanac: which towers get a card, which card the deck opens on, how a card turns
 * into its upgrade levels, how the level-up is bought, and when the screen closes over a running
 * game. The fixture builds on the local store, selling one product and passing finished purchases
 * to the grants object, which changes the profile. A press on the unlock button notes the centred
 * tower as pending in the profile, and the store's outcome, delivered by DeliverOutcomes, either
 * grants its levels or clears the note. Cards turn over several frames, so taps wait until a card
 * is no longer busy.
 */
#include "Game/Screens/Generic/Menu/TowerInfoScreen.h"

#include "Game/Application/GameServiceReactions.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Objects/UI/TowerInfoItem.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Screens/Generic/Menu/TowerUpgradeItem.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Tests/Game/Screens/Generic/Menu/StoreShopFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class TowerInfoScreenTest : public StoreShopTest
{
protected:
    TowerInfoScreenTest()
    {
        StartStore(R"([{"id": "zlt5towerlevelup", "price": "0.99"}])", &grants);
        store.Process();
        // All four towers share the same gateways, and only VuduzuVod is hidden while locked. With
        // two towers unlocked below, a new profile shows three cards: the two unlocked ones and
        // SniperZedezo, locked but in view.
        for (const char* tower : {"ZodaZuzeve", "VuduzuVod", "TackTower", "SniperZedezo"})
            p.DefineTower({.name = tower,
                           .gatewaysA = R"([{"Rank": 0, "XP": 100}])",
                           .gatewaysB = R"([{"Rank": 0, "XP": 100}, {"Rank": 0, "XP": 900}])",
                           .hideWhenLocked = std::string(tower) == "VuduzuVod"});
        p.Profile().SetViewedScreenHelp(CTowerInfoScreen::ScreenName);
        p.Profile().UnlockTower(TowerType::ZodaZuzeve);
        p.Profile().UnlockTower(TowerType::TackTower);
    }

    // Runs one more frame after the popup has come to rest, so the deck has been processed at
    // least once before a test reads it.
    CTowerInfoScreen* OpenAlmanac(const STowerInfoScreenData* data = nullptr)
    {
        auto* almanac = Open(new CTowerInfoScreen(&p.registry), data);
        EXPECT_TRUE(RunUntil(*almanac, CPopupScreenBase::POPUP_STATIC));
        Frame();
        return almanac;
    }
    void CloseAlmanac(CTowerInfoScreen* almanac)
    {
        almanac->ClosePopup();
        RunUntilGone(*parent, CTowerInfoScreen::ScreenName);
    }
    // The tower types in card order, so one comparison checks both which towers are shown and
    // their order.
    static std::vector<uint64_t> Types(const CTowerInfoScreen& almanac)
    {
        std::vector<uint64_t> types;
        for (const CTowerInfoItem* card : almanac.GetTowerCards())
            types.push_back(card->GetTowerType());
        return types;
    }

    // Declared ahead of the grants, which are built from it; members are initialised in the order
    // they are declared.
    bool saveProfile = false;
    CGameServiceReactions grants{p.registry, nullptr, saveProfile};
};
} // namespace

// A tower hidden while locked has no card; a type without a card centres the first; a tower
// unlocked since the last visit is revealed once and the deck opens on it.
TEST_F(TowerInfoScreenTest, TheDeckShowsTheKnownTowersAndRevealsANewOneOnce)
{
    STowerInfoScreenData data;
    data.towerType = TowerType::VuduzuVod;
    CTowerInfoScreen* almanac = OpenAlmanac(&data);
    EXPECT_EQ(Types(*almanac), (std::vector<uint64_t>{TowerType::ZodaZuzeve, TowerType::TackTower,
                                                      TowerType::SniperZedezo}));
    // The tack tower was unlocked and never shown: revealed, and the deck opens on it.
    EXPECT_EQ(almanac->GetCentredTowerCard()->GetTowerType(), TowerType::TackTower);
    EXPECT_TRUE(p.Profile().HasViewedTowerUnlock("LOC_TackTower_TOWER"));
    // This tower is unlocked too, but only the one that was revealed is marked as seen.
    EXPECT_FALSE(p.Profile().HasViewedTowerUnlock("LOC_ZodaZuzeve_TOWER"));
    CloseAlmanac(almanac);

    p.Profile().UnlockTower(TowerType::VuduzuVod);
    almanac = OpenAlmanac(&data);
    EXPECT_EQ(Types(*almanac).size(), 4u);
    // The same request now finds a card, and the tower is also newly unlocked, so both reasons
    // point to it.
    EXPECT_EQ(almanac->GetCentredTowerCard()->GetTowerType(), TowerType::VuduzuVod);
    CloseAlmanac(almanac);

    data.towerType = TowerType::TackTower;
    almanac = OpenAlmanac(&data);
    // Nothing is new on this third visit, so the requested tower alone decides where the deck
    // opens.
    EXPECT_EQ(almanac->GetCentredTowerCard()->GetTowerType(), TowerType::TackTower);
}

// "openUpgrades" turns the centred tower into its four levels at once; there "UnlockTower" does
// nothing, and a tap turns back to the towers.
TEST_F(TowerInfoScreenTest, OpenUpgradesShowsTheLevelsWhereTheLevelUpCannotBeBought)
{
    // Marked as seen so that no reveal gets in the way of the upgrades.
    p.Profile().SetViewedTowerUnlock("LOC_TackTower_TOWER");
    // Opens path 0 at level 0 only, so on the first card padlock 0 is gone and padlock 1 remains.
    p.Profile().UnlockTowerLevelUp(TowerType::TackTower, 0, 0);
    STowerInfoScreenData data;
    data.towerType = TowerType::TackTower;
    data.openUpgrades = true;
    CTowerInfoScreen* almanac = OpenAlmanac(&data);
    Frame();
    ASSERT_TRUE(almanac->IsShowingUpgrades());
    ASSERT_EQ(almanac->GetUpgradeCards().size(), 4u);
    const CTowerUpgradeItem& first = *almanac->GetUpgradeCards()[0];
    EXPECT_FALSE(first.GetPadlock(0)->IsVisible());
    EXPECT_TRUE(first.GetPadlock(1)->IsVisible());
    EXPECT_EQ(almanac->GetUpgradeCards()[3]->GetLevel(), 3u);

    Answer(*almanac, CTowerInfoScreen::UnlockName);
    EXPECT_EQ(p.Profile().pendingLevelUpTower, 0u);
    DeliverOutcomes(*almanac);
    // No loading screen after the store's frame confirms that the press started no purchase.
    EXPECT_EQ(almanac->FindChildScreen(CTransitionScreen::ScreenName), nullptr);

    // The limit of 64 frames keeps a card that never comes to rest from hanging the test; the
    // check after the tap fails instead.
    for (int32_t i = 0; i < 64 && almanac->GetUpgradeCards()[0]->IsBusy(); ++i)
        Frame();
    almanac->ItemTapped(almanac->GetUpgradesDeck(), 0);
    EXPECT_FALSE(almanac->IsShowingUpgrades());
}

// The tower card buys the level-up for its tower behind the loading screen; a cancelled
// purchase or a store that is not ready forgets the tower, so no later level-up lands on it.
TEST_F(TowerInfoScreenTest, TheLevelUpIsBoughtForTheCentredTowerAndForgottenWhenNotBought)
{
    p.Profile().SetViewedTowerUnlock("LOC_TackTower_TOWER");
    STowerInfoScreenData data;
    data.towerType = TowerType::TackTower;
    CTowerInfoScreen* almanac = OpenAlmanac(&data);
    Answer(*almanac, CTowerInfoScreen::UnlockName);
    // The tower is noted at the press, before the store answers, because the product itself names
    // no tower.
    EXPECT_EQ(p.Profile().pendingLevelUpTower, TowerType::TackTower);
    DeliverOutcomes(*almanac);
    EXPECT_TRUE(almanac->IsPurchaseFinished());
    // One purchase opens both paths at all four levels, eight in all.
    for (uint32_t path = 0; path < 2; ++path)
        for (uint32_t level = 0; level < 4; ++level)
            EXPECT_TRUE(p.Profile().IsTowerLevelUpUnlocked(TowerType::TackTower, path, level));
    EXPECT_EQ(p.Profile().pendingLevelUpTower, 0u);

    // The tap of the press's own touch does not turn the card; the next one does.
    for (int32_t i = 0; i < 200 && almanac->GetCentredTowerCard()->IsBusy(); ++i)
        Frame();
    almanac->ItemTapped(almanac->GetTowersDeck(), almanac->GetTowersDeck()->GetCentredIndex());
    EXPECT_FALSE(almanac->IsShowingUpgrades());
    almanac->ItemTapped(almanac->GetTowersDeck(), almanac->GetTowersDeck()->GetCentredIndex());
    ASSERT_TRUE(almanac->IsShowingUpgrades());
    Answer(*almanac, CTowerInfoScreen::UnlockName);
    EXPECT_EQ(p.Profile().pendingLevelUpTower, 0u) << "a press on the upgrades deck buys nothing";
    for (int32_t i = 0; i < 64 && almanac->GetUpgradeCards()[0]->IsBusy(); ++i)
        Frame();
    almanac->ItemTapped(almanac->GetUpgradesDeck(), 0);
    ASSERT_FALSE(almanac->IsShowingUpgrades());

    // The cancelled outcome is asked of the store directly, so the next two lines set by hand what
    // a press would have left behind: a running transaction and a pending tower.
    store.Purchase("zlt5towerlevelup", ePurchaseOutcome::Cancelled);
    almanac->TransactionStarted();
    p.Profile().pendingLevelUpTower = TowerType::TackTower;
    DeliverOutcomes(*almanac);
    EXPECT_TRUE(almanac->IsPurchaseFinished());
    EXPECT_EQ(p.Profile().pendingLevelUpTower, 0u);

    // Without a network the press must leave no tower pending, even for a moment that a later
    // purchase could pick up.
    services.app.SetReachability(0);
    Answer(*almanac, CTowerInfoScreen::UnlockName);
    EXPECT_EQ(p.Profile().pendingLevelUpTower, 0u);
}

// Over a game the almanac closes at a round's end, except in endless games and boss fights.
TEST_F(TowerInfoScreenTest, OverAGameItClosesAtARoundsEndUnlessTheGameIsEndlessOrABoss)
{
    struct SCase
    {
        int32_t mode;
        int32_t type;
        bool closes;
    };
    // The second and third cases each change one field of the first, so the mode and the game type
    // are each shown to keep the almanac open by themselves.
    for (const SCase& c : {SCase{CGameProfile::Standard, StandardGame, true},
                           SCase{CGameProfile::Vuraravori, StandardGame, false},
                           SCase{CGameProfile::Standard, BossGame, false}})
    {
        // The game record is set before the almanac opens over it.
        record.m_Mode = c.mode;
        record.m_GameType = c.type;
        STowerInfoScreenData data;
        data.fromMainMenu = false;
        data.gameScreen = &game;
        CTowerInfoScreen* almanac = OpenAlmanac(&data);
        EXPECT_TRUE(game.IsOverlayPaused());
        p.events.SendEvent(new CRoundEndedEvent(3));
        // No frame runs between the event and this check, so the almanac has to react while the
        // event is being sent.
        EXPECT_EQ(almanac->GetPopupState() != CPopupScreenBase::POPUP_STATIC, c.closes) << c.mode << " " << c.type;
        // In the first case the almanac is already on its way out, so closing it again must do no
        // harm; in every case the game's pause ends with it.
        CloseAlmanac(almanac);
        EXPECT_FALSE(game.IsOverlayPaused());
    }
}
