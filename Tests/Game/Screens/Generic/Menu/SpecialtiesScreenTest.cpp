#include "Game/Screens/Generic/Menu/SpecialtiesScreen.h"

#include "BuildPaths.h"
#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Screens/Generic/Menu/SpecialtyBuildingItem.h"
#include "Game/Screens/MainMenu/MainMenuScreen.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "IAP/StoreInterface.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
constexpr const char* SpecialtiesTestLand = "SpecialtyLand.json";
constexpr const char* SpecialtiesTestDart = "DartTrainingFacility.json";
constexpr const char* SpecialtiesTestTack = "TackResearchCenter.json";
constexpr const char* SpecialtiesTestRifle = "RifleRange.json";

// Returns the whole text of a definition from the source tree's content folder. A file that cannot
// be opened gives an empty string, not an error, so a renamed definition shows up later as a
// missing or odd card.
std::string SpecialtiesTestShipped(const std::string& name)
{
    std::ifstream source(std::string(SKYRALLY_SOURCE_DIR) + "/Content/JSON/SpecialtyDefinitions/" + name);
    // The empty braces make the end-of-stream iterator, so the string takes everything up to the
    // end, line breaks included.
    return std::string(std::istreambuf_iterator<char>(source), {});
}

// The village as the specialties screen sees it: it counts the refreshes of its specialty plot.
class SpecialtiesTestVillage : public CMainMenuScreen
{
public:
    explicit SpecialtiesTestVillage(CGameSystemPointers* pointers) : CMainMenuScreen(pointers) {}
    // Goes straight to the base screen's start and so leaves out whatever the main menu does in
    // its own; the other empty overrides keep its frames and buildings out of the tests as well.
    void Start() override { CBaseScreen::Start(); }
    void Process(const GameTime&) override {}
    void ProcessInput(const GameTime&) override {}
    // Only counts, so a test can tell one refresh from several after a purchase or a switch.
    void RefreshSpecialtyBuilding() override { ++refreshes; }
    void BuildBuildings() override {}
    void DrawBuildings() override {}
    int32_t refreshes = 0;
};

// The specialties screen over the shipped land and three shipped buildings (their towers defined,
// the Longsight's hidden while locked), opened over a village, with the shipped texts; the help
// counts as seen.
class SpecialtiesScreenTest : public EndOfGameTest
{
protected:
    // The members are initialised before this body runs, so the village already exists, holding
    // the address of a registry that is filled in only here.
    SpecialtiesScreenTest()
    {
        parent->m_pFileIO = p.t.io.get();
        parent->m_pStore = &store;
        parent->m_pEventManager = &p.events;
        p.registry.m_pStore = &store;
        p.registry.m_pTextureManager = services.app.m_pTextureManager;
        p.registry.m_pFontManager = &fonts;
        p.registry.m_pSpecialtyFactory = &specialties;
        p.registry.DistributeSystemPointers();
        // The definitions are written before any screen opens, and a test that wants a different
        // one overwrites the file before it calls OpenScreen.
        for (const char* building : {SpecialtiesTestLand, SpecialtiesTestDart, SpecialtiesTestTack, SpecialtiesTestRifle})
            p.t.folder.Write(TestFileIO::AssetFolder() + CSpecialtyFactory::SpecialtyFolder + building,
                             SpecialtiesTestShipped(building));
        // One tower for each of the three buildings. Only the last is hidden while locked, which
        // is what takes the rifle range out of the deck on a new profile.
        p.DefineTower({.name = "ZodaZuzeve"});
        p.DefineTower({.name = "TackTower"});
        p.DefineTower({.name = "SniperZedezo", .hideWhenLocked = true});
        // The order of this list is the order of the cards: with all of them shown, the rifle
        // range comes fourth and is found at index 3.
        p.t.folder.Write(TestFileIO::AssetFolder() + CSpecialtiesScreen::ShopFile,
                         R"({"SpecialtyItems": [{"Type": "SpecialtyLand.json"}, {"Type": "DartTrainingFacility.json"},
                             {"Type": "TackResearchCenter.json", "Offset": [0, 3]}, {"Type": "RifleRange.json"}]})");
        EXPECT_TRUE(p.UseShippedTexts());
        p.registry.m_pLoc = p.texts.get();
        p.Profile().SetViewedScreenHelp(CSpecialtiesScreen::ScreenName);
        // The sums in the tests start from this amount: 2,000 less 250 for the land and 400 for a
        // building leaves 1,350, and 2,000 less 1,800 for a third tier leaves 200.
        p.Profile().ZedezoMoney = 2000;
        UseShops(false, true);
        // Added without the automatic start, so the next line starts the village by hand and it is
        // running before a screen opens over it.
        parent->AddChildScreen(village, nullptr, CBaseScreen::ADD_NO_AUTO_START, -1.0f);
        village->Start();
    }
    ~SpecialtiesScreenTest() override
    {
        // The screens go first, while the store and the specialty factory still stand: members of
        // this class are destroyed right after this body, before the base fixture's own teardown.
        parent->DestroyScreenTree();
        parent = new PopupParent();
        // The registry belongs to the base fixture and outlives the factory, so it must not keep a
        // pointer to it.
        p.registry.m_pSpecialtyFactory = nullptr;
        p.registry.m_pTextureManager = nullptr;
        p.registry.m_pFontManager = nullptr;
    }

    // Opens a new screen over the village and runs frames until the popup has come to rest. The
    // check is an EXPECT because an ASSERT cannot be used in a function that returns a value, so a
    // failed opening still hands the screen back.
    CSpecialtiesScreen* OpenScreen()
    {
        auto* screen = new CSpecialtiesScreen(&p.registry);
        screen->m_ScreenTable = table;
        Open(screen, nullptr, village);
        EXPECT_TRUE(RunUntil(*screen, CPopupScreenBase::POPUP_STATIC));
        return screen;
    }
    // Closes by the screen's own close button and waits until the village no longer has the
    // screen. The pointer must not be used afterwards; open another screen instead.
    void CloseScreen(CSpecialtiesScreen* screen)
    {
        PressButton(*screen, screen->GetCloseButton());
        EXPECT_TRUE(RunUntilGone(*village, CSpecialtiesScreen::ScreenName));
    }
    // Brings the named building to the middle of the deck. An ASSERT that fails here leaves only
    // this helper, and the calling test carries on with whatever card is centred.
    void Centre(CSpecialtiesScreen& screen, const std::string& name)
    {
        const int32_t index = screen.FindBuilding(name);
        ASSERT_GE(index, 0) << name;
        // Scroll positions run negative, one unit for each card: index 2 is centred at -2.0. The
        // frames that follow let the deck come to rest there.
        screen.GetBuildingDeck()->SetScrollPosition(-static_cast<float>(index));
        for (int i = 0; i < 30; ++i)
            Frame();
        ASSERT_EQ(screen.GetBuildingDeck()->GetCentredIndex(), index);
    }
    void Settle()
    {
        for (int i = 0; i < 60; ++i)
            Frame();
    }
    // Opens the tier deck of the centred building and centres a tier card.
    void OpenTiers(CSpecialtiesScreen& screen, int32_t tier)
    {
        // Tapping the centred card is what turns the deck to its tiers, so the building has to be
        // centred before this is called. Tiers count from 0, so 3 is the fourth card.
        screen.ItemTapped(screen.GetBuildingDeck(), screen.GetBuildingDeck()->GetCentredIndex());
        Settle();
        ASSERT_TRUE(screen.IsTierDeckShown());
        screen.GetTierDeck()->SetScrollPosition(-static_cast<float>(tier));
        Settle();
        ASSERT_EQ(screen.GetTierDeck()->GetCentredIndex(), tier);
    }

    // A tap on a button of the name, as the popup hears it.
    template <typename Popup> void Press(Popup& popup, const std::string& name)
    {
        // A loose button that shares only its name with the real one. The press therefore reaches
        // the screen even when the real button is hidden or disabled, and a refused purchase tests
        // the handler's own conditions.
        CSpriteButton button(&input, name, nullptr, false, 0.0f, 0.0f);
        PressButton(popup, &button);
    }
    template <typename Popup> void PressButton(Popup& popup, CBaseButton* button)
    {
        ASSERT_NE(button, nullptr);
        SButtonCB tap;
        tap.event = BUTTON_EVENT_TAPPED;
        popup.ButtonPressed(button, tap);
    }

    CStoreInterface store;
    CSpecialtyFactory specialties;
    // Not deleted here: the constructor hands it to the parent's screen tree, which the destructor
    // takes down.
    SpecialtiesTestVillage* village = new SpecialtiesTestVillage(&p.registry);
};
} // namespace

TEST_F(SpecialtiesScreenTest, ANewProfilePricesTheLandAndGreysEveryOtherBuilding)
{
    CSpecialtiesScreen* screen = OpenScreen();
    ASSERT_EQ(screen->GetBuildingCount(), 3) << "the Longsight is hidden while locked";
    EXPECT_EQ(screen->FindBuilding(SpecialtiesTestRifle), -1);
    const CSpecialtyBuildingItem* land = screen->GetBuilding(0);
    EXPECT_TRUE(land->IsLand());
    EXPECT_TRUE(land->GetBuyFrontButton()->IsVisible());
    EXPECT_EQ(land->GetPrice()->GetText(), "$250");
    // Indices 1 and 2 are the dart and tack buildings; their buy buttons stay in view but
    // disabled, with the price still shown.
    for (int32_t index = 1; index < 3; ++index)
    {
        const CSpecialtyBuildingItem* building = screen->GetBuilding(index);
        SCOPED_TRACE(building->GetName());
        EXPECT_TRUE(building->GetBuyFrontButton()->IsDisabled());
        EXPECT_FALSE(building->GetStateButton()->IsVisible());
        EXPECT_EQ(building->GetPrice()->GetText(), "$400");
    }
    // A building before the land buys nothing.
    Centre(*screen, SpecialtiesTestDart);
    Press(*screen, CSpecialtyBuildingItem::BuyFrontName);
    // The money would cover the 400, so it is the missing land that stops the purchase.
    EXPECT_EQ(p.Profile().ZedezoMoney, 2000u);

    // The list of cards is looked at again only after the screen has been closed and reopened.
    p.Profile().UnlockTower(TowerType::SniperZedezo);
    CloseScreen(screen);
    EXPECT_EQ(OpenScreen()->FindBuilding(SpecialtiesTestRifle), 3) << "shown once its tower is unlocked";
}

TEST_F(SpecialtiesScreenTest, TheLandThenTheFirstBuildingWhichBecomesActiveWhileASecondDoesNot)
{
    // Has to exist before the first press, or the land's purchase would not be among the three
    // events counted below.
    ReceivedEvents<SSpecialityBuildingPurchasedEvent> purchases(p.events);
    CSpecialtiesScreen* screen = OpenScreen();
    Press(*screen, CSpecialtyBuildingItem::BuyFrontName);
    EXPECT_EQ(p.Profile().ZedezoMoney, 1750u);
    EXPECT_TRUE(p.Profile().HasSpecialty(SpecialtiesTestLand));
    EXPECT_TRUE(p.Profile().GetSpecialtyBuildings().empty()) << "the land is never active";
    // The land's card stays in the open deck without its buy button and drops out when the screen
    // is next opened.
    EXPECT_FALSE(screen->GetBuilding(0)->GetBuyFrontButton()->IsVisible());
    CloseScreen(screen);

    screen = OpenScreen();
    ASSERT_EQ(screen->GetBuildingCount(), 2) << "the land's card is gone";
    EXPECT_TRUE(p.Profile().GetSpecialtyBuildings().empty());
    // With the land gone the dart building has moved from index 1 to 0, which is why the cards are
    // looked up by name.
    Centre(*screen, SpecialtiesTestDart);
    Press(*screen, CSpecialtyBuildingItem::BuyFrontName);
    EXPECT_EQ(p.Profile().ZedezoMoney, 1350u);
    EXPECT_EQ(p.Profile().GetSpecialtyLevel(SpecialtiesTestDart), 1);
    EXPECT_EQ(p.Profile().GetSpecialtyBuildings(), std::vector<std::string>{SpecialtiesTestDart});
    Centre(*screen, SpecialtiesTestTack);
    Press(*screen, CSpecialtyBuildingItem::BuyFrontName);
    EXPECT_EQ(p.Profile().GetSpecialtyLevel(SpecialtiesTestTack), 1);
    // The tack building is owned at level 1, but the first building keeps the active place.
    EXPECT_EQ(p.Profile().GetSpecialtyBuildings(), std::vector<std::string>{SpecialtiesTestDart});
    ASSERT_EQ(purchases.events.size(), 3u);
    // Event 0 is the land's, so the two buildings are at 1 and 2.
    EXPECT_EQ(purchases.events[1].m_relatedTower, TowerType::ZodaZuzeve);
    EXPECT_EQ(purchases.events[1].m_level, 1);
    EXPECT_EQ(purchases.events[2].m_relatedTower, TowerType::TackTower);
    // One refresh for each purchase; opening the screen twice and closing it once add none.
    EXPECT_EQ(village->refreshes, 3);
}

TEST_F(SpecialtiesScreenTest, StateSwitchesTheOtherBuildingOffAndTellsTheVillageOnce)
{
    p.Profile().AddSpecialty(SpecialtiesTestLand);
    p.Profile().AddSpecialty(SpecialtiesTestDart);
    p.Profile().AddSpecialty(SpecialtiesTestTack);
    p.Profile().SetSpecialtyActive(SpecialtiesTestDart, true);
    CSpecialtiesScreen* screen = OpenScreen();
    EXPECT_EQ(screen->GetCentredBuilding()->GetName(), SpecialtiesTestDart) << "the deck opens on the active one";
    EXPECT_EQ(screen->GetCentredBuilding()->GetStateLabel()->GetText(), "On");
    Centre(*screen, SpecialtiesTestTack);
    Press(*screen, CSpecialtyBuildingItem::StateName);
    EXPECT_EQ(p.Profile().GetSpecialtyBuildings(), std::vector<std::string>{SpecialtiesTestTack});
    // Two buildings changed state, the dart off and the tack on, yet the village is told once for
    // the press.
    EXPECT_EQ(village->refreshes, 1);
    EXPECT_EQ(screen->GetBuilding(screen->FindBuilding(SpecialtiesTestDart))->GetStateLabel()->GetText(), "Off");
    EXPECT_TRUE(screen->GetCentredBuilding()->GetLightOn()->IsVisible());
    Press(*screen, CSpecialtyBuildingItem::StateName);
    EXPECT_TRUE(p.Profile().GetSpecialtyBuildings().empty()) << "switching the active one off leaves none";
}

TEST_F(SpecialtiesScreenTest, TierCardsAtLevelTwoAndBuyBackAlwaysBuysTheNextTier)
{
    p.Profile().AddSpecialty(SpecialtiesTestLand);
    p.Profile().AddSpecialty(SpecialtiesTestDart);
    p.Profile().SetSpecialtyLevel(SpecialtiesTestDart, 2);
    CSpecialtiesScreen* screen = OpenScreen();
    Centre(*screen, SpecialtiesTestDart);
    const CSpecialtyBuildingItem* building = screen->GetCentredBuilding();
    // Level 2 lights pips 0 and 1 and leaves 2 and 3 dark.
    for (size_t pip = 0; pip < 4; ++pip)
        EXPECT_EQ(building->GetPip(pip)->IsVisible(), pip < 2) << pip;
    OpenTiers(*screen, 3);
    EXPECT_TRUE(screen->GetNegativeText()->IsVisible());
    EXPECT_EQ(screen->GetNegativeText()->GetText(), "Pin Tossers cost 5 percent more.");
    // One row for each tier at level 2: tiers 0 and 1 are owned and keep their price on show,
    // while 2 and 3 have a padlock and a buy button.
    const struct
    {
        bool owned;
        bool padlock;
        bool buyShown;
        const char* price;
    } rows[] = {{true, false, false, "$400"}, {true, false, false, "$900"}, {false, true, true, "$1,800"},
                {false, true, true, "$3,600"}};
    for (int32_t tier = 0; tier < 4; ++tier)
    {
        SCOPED_TRACE(tier);
        const CSpecialtyBuildingUpgradeItem* card = screen->GetTierCard(tier);
        EXPECT_EQ(card->GetOwnedLabel()->IsVisible(), rows[tier].owned);
        EXPECT_EQ(card->GetPadlock()->IsVisible(), rows[tier].padlock);
        EXPECT_EQ(card->GetBuyBackButton()->IsVisible(), rows[tier].buyShown);
        EXPECT_EQ(card->GetPrice()->GetText(), rows[tier].price);
    }
    const CSpecialtyBuildingUpgradeItem* third = screen->GetTierCard(2);
    const CSpecialtyBuildingUpgradeItem* fourth = screen->GetTierCard(3);
    // The third tier is the next to buy and its 1,800 fits into 2,000. The fourth is neither next
    // nor affordable, and its price and button are drawn fainter.
    EXPECT_EQ(third->GetPrice()->GetTopColour(), (CRGBA{94, 214, 0, 255}));
    EXPECT_EQ(fourth->GetPrice()->GetTopColour(), (CRGBA{23, 14, 14, 128}));
    EXPECT_LT(fourth->GetBuyBackButton()->GetColour(0).a, third->GetBuyBackButton()->GetColour(0).a);

    // The fourth card is centred, but the purchase goes by the building's level: from 2 to 3 for
    // 1,800, leaving 200.
    Press(*screen, CSpecialtyBuildingUpgradeItem::BuyBackName);
    EXPECT_EQ(p.Profile().GetSpecialtyLevel(SpecialtiesTestDart), 3) << "tier 2 bought from tier card 3";
    EXPECT_EQ(p.Profile().ZedezoMoney, 200u);
    EXPECT_TRUE(screen->GetTierCard(2)->GetOwnedLabel()->IsVisible());
}

TEST_F(SpecialtiesScreenTest, ABuildingAtLevelFourBuysNothing)
{
    // Far more than any tier costs, so only the top level can be what stops the purchase.
    p.Profile().ZedezoMoney = 100000;
    p.Profile().AddSpecialty(SpecialtiesTestLand);
    p.Profile().AddSpecialty(SpecialtiesTestDart);
    p.Profile().SetSpecialtyLevel(SpecialtiesTestDart, 4);
    CSpecialtiesScreen* screen = OpenScreen();
    Centre(*screen, SpecialtiesTestDart);
    OpenTiers(*screen, 3);
    Press(*screen, CSpecialtyBuildingUpgradeItem::BuyBackName);
    EXPECT_EQ(p.Profile().ZedezoMoney, 100000u);
    EXPECT_EQ(p.Profile().GetSpecialtyLevel(SpecialtiesTestDart), 4);
}

TEST_F(SpecialtiesScreenTest, ShortPriceListsAndShortMoneyBuyNothing)
{
    // Replaces the definition written by the constructor with one that has a single price, enough
    // for the first tier and no further.
    p.t.folder.Write(TestFileIO::AssetFolder() + CSpecialtyFactory::SpecialtyFolder + SpecialtiesTestTack,
                     R"({"FileName": "TackResearchCenter.json", "Name": "LOC_SPECIALTY_TackResearchCenter",
                         "Icon": "specialty_tackresearchcenter", "Building": "TackResearchCenter", "Prices": [400],
                         "RelatedTower": "TackTower", "Effects": {"I": {"Text": "LOC_SPECIALTY_TackResearchCenter_I"}}})");
    p.Profile().AddSpecialty(SpecialtiesTestLand);
    p.Profile().AddSpecialty(SpecialtiesTestTack);
    p.Profile().ZedezoMoney = 300;
    // Starts listening before the screen opens, so a message logged at any point from the opening
    // on is caught.
    LogCapture log;
    CSpecialtiesScreen* screen = OpenScreen();
    Centre(*screen, SpecialtiesTestTack);
    OpenTiers(*screen, 1);
    EXPECT_TRUE(log.Contains("no price for tier 2"));
    Press(*screen, CSpecialtyBuildingUpgradeItem::BuyBackName);
    EXPECT_EQ(p.Profile().GetSpecialtyLevel(SpecialtiesTestTack), 1) << "no price past the list";
    Centre(*screen, SpecialtiesTestDart);
    // Set before the press, which is expected to open the shop: 300 does not cover the 400.
    store.m_bShopAvailable = true;
    Press(*screen, CSpecialtyBuildingItem::BuyFrontName);
    EXPECT_EQ(p.Profile().ZedezoMoney, 300u);
    EXPECT_NE(RunUntilChild(*screen, "ShopPopUp"), nullptr) << "short of money the shop opens";
}

TEST_F(SpecialtiesScreenTest, ClosingSavesAndMarksTheDefinitionsStaleEvenWithNothingChanged)
{
    CSpecialtiesScreen* screen = OpenScreen();
    const std::string save = TestFileIO::DocumentFolder() + "Profile.save";
    // Neither opening the screen nor the fixture's setup may write the save or mark the
    // definitions, otherwise the checks after closing would prove nothing.
    EXPECT_FALSE(p.t.folder.Exists(save));
    EXPECT_FALSE(p.towers.DefinitionsStale);
    CloseScreen(screen);
    EXPECT_TRUE(p.towers.DefinitionsStale);
    EXPECT_TRUE(p.t.folder.Exists(save));
}

// "State" and "BuyFront" stand in one place: only the shown one takes a press, and the press that
// bought leaves the deck following drags again.
TEST_F(SpecialtiesScreenTest, OnlyTheShownButtonOfACentredCardIsEnabledAndTheDeckDragsAfterAPurchase)
{
    // With the land owned its card is gone, so the dart building is first and centred without a
    // call to Centre.
    p.Profile().AddSpecialty(SpecialtiesTestLand);
    CSpecialtiesScreen* screen = OpenScreen();
    CSpecialtyBuildingItem* dart = screen->GetCentredBuilding();
    ASSERT_EQ(dart->GetName(), SpecialtiesTestDart);
    EXPECT_FALSE(dart->GetBuyFrontButton()->IsDisabled());
    EXPECT_TRUE(dart->GetStateButton()->IsDisabled());
    screen->GetBuildingDeck()->SetDragEnabled(false); // as the press on "BuyFront" began
    Press(*screen, CSpecialtyBuildingItem::BuyFrontName);
    EXPECT_EQ(p.Profile().GetSpecialtyLevel(SpecialtiesTestDart), 1);
    EXPECT_TRUE(screen->GetBuildingDeck()->IsDragEnabled());
    // Enabling the whole card must bring back only the button that is shown: after the purchase
    // that is the state button, and the buy button stays disabled.
    dart->SetButtonsDisabled(false);
    EXPECT_FALSE(dart->GetStateButton()->IsDisabled());
    EXPECT_TRUE(dart->GetBuyFrontButton()->IsDisabled());
}
