/*
 * Checks the lab, where tokens buy levels of lasting upgrades. The level, price and text rules are
 * tested as plain functions, the card on a deck of its own, and the rest through the whole screen.
 * A press on the card button is only noted; the next frame carries it out, taking the tokens,
 * raising the item's experience, activating it, marking the tower definitions stale and queuing a
 * "SpendTokens" event. At the level cap the card offers a toggle instead, which acts at once.
 */
#include "Game/Screens/Generic/Menu/ZedezoLabScreen.h"

#include "BuildPaths.h"
#include "Game/Factories/LabFactory.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Objects/UI/ToggleButton.h"
#include "Game/Screens/Generic/Menu/ZedezoLabItem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "IAP/StoreInterface.h"
#include "Support/AnalyticsRecorder.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// The order gives the card indexes used below: StartingCash 0, AttackSpeed 1, TestLab 2.
constexpr const char* LabTestShop = R"({"LabItems": [{"Type": "StartingCash"}, {"Type": "AttackSpeed"},
                                                     {"Type": "TestLab", "DisplayOffset": [0, 4]}]})";

// Reads a definition from the source tree, so the expected levels and prices follow the shipped
// file. A file that cannot be opened gives an empty string and not an error.
std::string LabTestShipped(const std::string& name)
{
    std::ifstream source(std::string(SKYRALLY_SOURCE_DIR) + "/Content/JSON/LabDefinitions/" + name);
    return std::string(std::istreambuf_iterator<char>(source), {});
}

// The lab over the shipped Starting Cash and Attack Speed items (13 thresholds from 1 to 49
// tokens) and the test pack's item of three thresholds, with the shipped texts; the help counts
// as seen unless a test clears it.
class ZedezoLabScreenTest : public EndOfGameTest
{
protected:
    // The registry's pointers are set before DistributeSystemPointers hands them on, and the item
    // files and shop list are in place before a test opens the lab. The text table is assigned
    // only after UseShippedTexts has loaded it.
    ZedezoLabScreenTest()
    {
        parent->m_pFileIO = p.t.io.get();
        parent->m_pStore = &store;
        parent->m_pEventManager = &p.events;
        p.registry.m_pStore = &store;
        p.registry.m_pTextureManager = services.app.m_pTextureManager;
        p.registry.m_pFontManager = &fonts;
        p.registry.m_pLabFactory = &labs;
        p.registry.DistributeSystemPointers();
        for (const char* item : {"StartingCash.json", "AttackSpeed.json"})
            p.t.folder.Write(TestFileIO::AssetFolder() + CLabFactory::LabFolder + item, LabTestShipped(item));
        p.CopyFromPack("LabDefinitions/TestLab.json");
        Shop(LabTestShop);
        EXPECT_TRUE(p.UseShippedTexts());
        p.registry.m_pLoc = p.texts.get();
        p.Profile().SetViewedScreenHelp(CZedezoLabScreen::ScreenName);
        UseShops(false, true);
    }
    // The lab factory is a member of this class and is destroyed before the base fixture, so the
    // registry must let go of it here. The screens are destroyed first, while the pointers they
    // use are still set.
    ~ZedezoLabScreenTest() override
    {
        parent->DestroyScreenTree();
        parent = new PopupParent();
        p.registry.m_pLabFactory = nullptr;
        p.registry.m_pTextureManager = nullptr;
        p.registry.m_pFontManager = nullptr;
    }

    // Overwrites the list written by the constructor; it has to be called before the lab opens to
    // have an effect.
    void Shop(const std::string& json) const
    {
        p.t.folder.Write(TestFileIO::AssetFolder() + CZedezoLabScreen::ShopFile, json);
    }
    // The screen table is set before opening so that the lab can open its child popups. Returns
    // once the lab stands still.
    CZedezoLabScreen* OpenLab()
    {
        auto* lab = new CZedezoLabScreen(&p.registry);
        lab->m_ScreenTable = table;
        Open(lab, nullptr);
        EXPECT_TRUE(RunUntil(*lab, CPopupScreenBase::POPUP_STATIC));
        return lab;
    }
    // Jumps to the negated index and gives the deck 30 frames to settle. The ASSERT at the end
    // leaves only this helper, so the calling test runs on after a failure.
    void Centre(CZedezoLabScreen& lab, int32_t index)
    {
        lab.GetDeck()->SetScrollPosition(-static_cast<float>(index));
        for (int i = 0; i < 30; ++i)
            Frame();
        ASSERT_EQ(lab.GetDeck()->GetCentredIndex(), index);
    }
    // A press and the frame that carries it out.
    void Buy(CZedezoLabScreen& lab)
    {
        Press(lab, CCardUpgrades::CardButtonName);
        Frame();
    }
    // Searches from the newest event back and gives null if no tokens were spent. The result
    // points into the recorder's list, so read it before causing more events.
    const SAnalyticsEvent* LastSpend() const
    {
        for (auto event = analytics.queuedEvents.rbegin(); event != analytics.queuedEvents.rend(); ++event)
            if (event->name == "SpendTokens")
                return &*event;
        return nullptr;
    }
    size_t SpendCount() const
    {
        return static_cast<size_t>(std::count_if(analytics.queuedEvents.begin(), analytics.queuedEvents.end(),
                                                 [](const SAnalyticsEvent& e) { return e.name == "SpendTokens"; }));
    }

    // A tap on a button of the name, as the popup hears it.
    template <typename Popup> void Press(Popup& popup, const std::string& name)
    {
        // A temporary button is enough because the popup is meant to recognise it by its name.
        CSpriteButton button(&input, name, nullptr, false, 0.0f, 0.0f);
        PressButton(popup, &button);
    }
    // A missing button is reported and the press left out, so the popup is not handed a null
    // pointer.
    template <typename Popup> void PressButton(Popup& popup, CBaseButton* button)
    {
        ASSERT_NE(button, nullptr);
        SButtonCB tap;
        tap.event = BUTTON_EVENT_TAPPED;
        popup.ButtonPressed(button, tap);
    }

    CStoreInterface store;
    CLabFactory labs;
    AnalyticsRecorder analytics;
};
} // namespace

TEST_F(ZedezoLabScreenTest, LevelCapAndPriceFollowTheExperienceAndTheMasteryLevel)
{
    const SLabInfo* shipped = labs.GetInfo("StartingCash.json");
    const SLabInfo* short3 = labs.GetInfo("TestLab.json");
    ASSERT_TRUE(shipped && short3);
    ASSERT_EQ(shipped->LevelGateway.size(), 13u);
    // The level is the number of thresholds reached and the price is the gap to the next one: at
    // 20 the ninth threshold, 25, is 5 away. At 48.9 the gap to 49 is a fraction and costs a whole
    // token. Past the last threshold the price is 0, and experience of -4 counts as none, so the
    // price is 100 and not 104.
    const struct
    {
        const SLabInfo* info;
        float xp;
        int32_t mastery;
        uint32_t level;
        bool atCap;
        uint32_t price;
    } cases[] = {
        {shipped, 0.0f, 0, 0, false, 1},  {shipped, 3.0f, 0, 2, false, 1},  {shipped, 20.0f, 0, 8, true, 5},
        {shipped, 25.0f, 0, 9, true, 5},  {shipped, 36.0f, 4, 11, false, 6}, {shipped, 49.0f, 5, 13, true, 0},
        {shipped, 48.9f, 5, 12, false, 1}, {short3, 300.0f, 0, 3, false, 0},  {short3, -4.0f, 0, 0, false, 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.xp << " at mastery " << c.mastery);
        // The cap is the mastery level plus 8. Level 11 at mastery 4 is therefore below its cap of
        // 12, while level 9 at mastery 0 is past its cap of 8.
        const CZedezoLabScreen::SLabItemState state = CZedezoLabScreen::ComputeItemState(*c.info, c.xp, c.mastery + 8);
        EXPECT_EQ(state.level, c.level);
        EXPECT_EQ(state.atCap, c.atCap);
        EXPECT_EQ(state.price, c.price);
    }
}

TEST_F(ZedezoLabScreenTest, TheBackTextTakesTheNoneThePlainOrTheFullTextAndGuardsShortLists)
{
    const SLabInfo* cash = labs.GetInfo("StartingCash.json");
    ASSERT_TRUE(cash);
    EXPECT_EQ(CZedezoLabScreen::BuildLevelDescription(p.texts.get(), *cash, 0), "First level: $50 starting cash.");
    EXPECT_EQ(CZedezoLabScreen::BuildLevelDescription(p.texts.get(), *cash, 1),
              "Next level: $100 starting cash (now $50).");
    EXPECT_EQ(CZedezoLabScreen::BuildLevelDescription(p.texts.get(), *cash, 13),
              "Every level bought: $700 starting cash.");
    // Only the display values are cut, to one entry; the thresholds remain. At level 1 the text
    // needs the second value, so it is left blank, which gives the double space expected below,
    // and the gap is logged.
    SLabInfo shortList = *cash;
    shortList.Upgrades.resize(1);
    LogCapture log;
    EXPECT_EQ(CZedezoLabScreen::BuildLevelDescription(p.texts.get(), shortList, 1),
              "Next level:  starting cash (now $50).");
    EXPECT_TRUE(log.Contains("no display value for level 2"));
}

TEST_F(ZedezoLabScreenTest, ANewProfileShowsEveryCardAtLevelZeroWithTheFirstPriceAndNoToggle)
{
    CZedezoLabScreen* lab = OpenLab();
    ASSERT_EQ(lab->GetItemCount(), 3);
    for (int32_t index = 0; index < 3; ++index)
    {
        CZedezoLabItem* item = lab->GetItem(index);
        SCOPED_TRACE(item->GetName());
        // TestLab also says 13 although it has three thresholds, so the total does not come from
        // the item's own list.
        EXPECT_EQ(item->GetXpText()->GetText(), "Level 0 of 13");
        EXPECT_FALSE(item->toggleMode);
        EXPECT_FALSE(item->GetToggle()->IsVisible());
        EXPECT_TRUE(item->GetCardButton()->IsVisible());
        EXPECT_FALSE(item->GetMasteryPlank()->IsVisible());
    }
    // With no experience the price is the first threshold itself, 1 for StartingCash and 100 for
    // TestLab.
    EXPECT_EQ(lab->GetItem(0)->GetCardButtonLabel()->GetText(), "1");
    EXPECT_EQ(lab->GetItem(2)->GetCardButtonLabel()->GetText(), "100");
}

TEST_F(ZedezoLabScreenTest, APurchaseSpendsTheNextLevelsPriceActivatesTheItemAndMarksTheDefinitionsStale)
{
    p.Profile().Tokens = 30;
    p.Profile().LabXP["StartingCash"] = 1.0f; // bought once and switched off
    CZedezoLabScreen* lab = OpenLab();
    EXPECT_FALSE(p.Profile().IsLabItemActive("StartingCash"));
    Press(*lab, CCardUpgrades::CardButtonName);
    // Nothing may be spent inside the press itself.
    EXPECT_EQ(p.Profile().Tokens, 30u) << "the purchase waits for the next frame";
    Frame();
    // From experience 1 the second threshold, 2, costs one token: 30 becomes 29 and the experience
    // becomes 2.
    EXPECT_EQ(p.Profile().Tokens, 29u);
    EXPECT_FLOAT_EQ(p.Profile().GetLabXP("StartingCash"), 2.0f);
    EXPECT_TRUE(p.Profile().IsLabItemActive("StartingCash"));
    EXPECT_TRUE(p.towers.DefinitionsStale);
    const SAnalyticsEvent* spend = LastSpend();
    ASSERT_NE(spend, nullptr);
    EXPECT_EQ(spend->parameters.at("CurrentTokens"), "1");
    EXPECT_EQ(spend->parameters.at("ItemType"), "StartingCash");
    EXPECT_EQ(spend->parameters.at("ItemCost"), "1");
    CZedezoLabItem* item = lab->GetItem(0);
    EXPECT_EQ(item->GetXpText()->GetText(), "Level 2 of 13");
    // The third threshold is 4, so the next level costs 4 - 2 = 2.
    EXPECT_EQ(item->GetCardButtonLabel()->GetText(), "2");
    EXPECT_EQ(lab->GetCurrencyButton()->GetAmountText()->GetText(), "29");
}

TEST_F(ZedezoLabScreenTest, AnItemPastItsThresholdsBelowTheCapCostsNothingAndIsOnlyReactivated)
{
    p.Profile().Tokens = 5;
    // Past the last of three thresholds, yet level 3 is below the cap of 8, so the card still
    // offers a purchase and not the toggle.
    p.Profile().LabXP["TestLab"] = 300.0f;
    CZedezoLabScreen* lab = OpenLab();
    Centre(*lab, 2);
    Buy(*lab);
    EXPECT_EQ(p.Profile().Tokens, 5u);
    EXPECT_FLOAT_EQ(p.Profile().GetLabXP("TestLab"), 300.0f);
    EXPECT_TRUE(p.Profile().IsLabItemActive("TestLab"));
    const SAnalyticsEvent* spend = LastSpend();
    ASSERT_NE(spend, nullptr);
    // The free purchase is reported too, with a cost of 0.
    EXPECT_EQ(spend->parameters.at("ItemCost"), "0");
}

TEST_F(ZedezoLabScreenTest, AnItemAtItsCapIsNotBoughtButTogglesInAndOutOfTheActiveList)
{
    p.Profile().Tokens = 30;
    // Experience 20 is level 8, exactly the cap without mastery. The 30 tokens would cover the
    // price of 5, so only the cap can stop the purchase.
    p.Profile().LabXP["StartingCash"] = 20.0f;
    p.Profile().SetLabItemActive("StartingCash", true);
    CZedezoLabScreen* lab = OpenLab();
    CZedezoLabItem* item = lab->GetItem(0);
    EXPECT_TRUE(item->toggleMode);
    EXPECT_TRUE(item->GetToggle()->IsVisible());
    Buy(*lab);
    EXPECT_EQ(p.Profile().Tokens, 30u);
    EXPECT_EQ(SpendCount(), 0u);
    // The toggle takes effect within the press, so no frame is run before the check.
    Press(*lab, CCardUpgrades::ToggleName);
    EXPECT_FALSE(p.Profile().IsLabItemActive("StartingCash"));
    EXPECT_TRUE(p.towers.DefinitionsStale);
    Press(*lab, CCardUpgrades::ToggleName);
    EXPECT_TRUE(p.Profile().IsLabItemActive("StartingCash"));
}

TEST_F(ZedezoLabScreenTest, ShortOfTokensTheTokensShopOpensAndWhileItIsOpenTheCardButtonDoesNothing)
{
    store.m_bShopAvailable = true;
    p.Profile().Tokens = 0;
    CZedezoLabScreen* lab = OpenLab();
    Press(*lab, CCardUpgrades::CardButtonName);
    EXPECT_TRUE(lab->IsShopOpen());
    // Opening the tokens shop must not set the lab to close; it stays underneath.
    EXPECT_EQ(lab->GetCloseOperation(), CZedezoLabScreen::CloseNone);
    ASSERT_NE(RunUntilChild(*lab, "ShopPopUp"), nullptr);
    // Now the price could be paid, so an unchanged count shows that the open shop is what blocks
    // the button.
    p.Profile().Tokens = 10;
    Press(*lab, CCardUpgrades::CardButtonName);
    Frame();
    EXPECT_EQ(p.Profile().Tokens, 10u);
    EXPECT_EQ(SpendCount(), 0u);
}

TEST_F(ZedezoLabScreenTest, TheCardAtTheCapShowsTheToggleAndThePlankOfTheNextMasteryLevel)
{
    const SLabInfo* cash = labs.GetInfo("StartingCash.json");
    // The cards sit on a bare deck, so each level can be set directly without buying up to it.
    CDeck deck{&p.registry, 240.0f, 160.0f, 480.0f, 260.0f};
    const auto card = [&]
    {
        auto* item = new CZedezoLabItem(new CSprite(nullptr, false, 0.0f, 0.0f), "StartingCash", cash,
                                        fonts.GetFont("oetztype_24"), new CSprite(nullptr, false, 0.0f, 0.0f),
                                        &p.registry, parent, 0, fonts.GetFont("oetztype_24_black_stroke"));
        deck.AddItem(item);
        return item;
    };
    CZedezoLabItem* first = card();
    first->SetLevel(8);
    EXPECT_EQ(first->GetXpText()->GetText(), "Level 8 of 13");
    EXPECT_TRUE(first->toggleMode);
    EXPECT_TRUE(first->GetMasteryPlank()->IsVisible());
    ASSERT_NE(first->GetPlankText(), nullptr);
    // The cap without mastery is 8, and the next mastery level makes it 9.
    EXPECT_EQ(first->GetPlankText()->GetText(), "Beginner mastery raises the cap to 9");
    EXPECT_NE(first->GetMasteryBadge(), nullptr);
    first->SetLevel(11);
    EXPECT_EQ(first->GetShownLevel(), 8u) << "a level above the cap shows the cap";
    EXPECT_EQ(first->GetXpText()->GetText(), "Level 8 of 13");

    // Mastery 5 raises the cap to 5 + 8 = 13, the last level, so no further cap is left to
    // announce. A new card is made because the plank's text is already settled before SetLevel is
    // called.
    p.Profile().SetMasteryLevel(5);
    CZedezoLabItem* mastered = card();
    EXPECT_EQ(mastered->GetPlankText(), nullptr);
    mastered->SetLevel(13);
    EXPECT_EQ(mastered->GetXpText()->GetText(), "Level 13 of 13");
    EXPECT_TRUE(mastered->toggleMode);
    EXPECT_FALSE(mastered->GetMasteryPlank()->IsVisible());
}

TEST_F(ZedezoLabScreenTest, WithoutTheSparkleSpriteAPurchaseOnlyPlaysTheFlare)
{
    CDeck deck{&p.registry, 240.0f, 160.0f, 480.0f, 260.0f};
    // Cleared before the card is built, since that is when it would create the emitter; playing
    // the effect must then cope without one.
    p.registry.m_pTextureManager = nullptr;
    auto* item = new CZedezoLabItem(new CSprite(nullptr, false, 0.0f, 0.0f), "StartingCash",
                                    labs.GetInfo("StartingCash.json"), nullptr, new CSprite(nullptr, false, 0.0f, 0.0f),
                                    &p.registry, parent, 0, nullptr);
    deck.AddItem(item);
    EXPECT_EQ(item->GetEmitter(), nullptr);
    item->PlayUpgradeEffect();
    EXPECT_TRUE(item->GetFlare()->IsVisible());
}

TEST_F(ZedezoLabScreenTest, BadShopEntriesAreSkippedOrEndTheList)
{
    // An unknown type is skipped and reading goes on, so AttackSpeed becomes card 1. The entry
    // without a type ends the list, so the valid TestLab after it gets no card.
    Shop(R"({"LabItems": [{"Type": "StartingCash"}, {"Type": "NoSuchItem"}, {"Type": "AttackSpeed"},
                          {"DisplayOffset": [1]}, {"Type": "TestLab"}]})");
    LogCapture log;
    CZedezoLabScreen* lab = OpenLab();
    ASSERT_EQ(lab->GetItemCount(), 2);
    EXPECT_EQ(lab->GetItem(1)->GetName(), "AttackSpeed");
    EXPECT_TRUE(log.Contains("NoSuchItem has no definition"));
    EXPECT_TRUE(log.Contains("void CZedezoLabScreen::CreateItems()"));
}

TEST_F(ZedezoLabScreenTest, TheFirstVisitShowsTheHelpOnce)
{
    p.Profile().SetViewedScreenHelp(CZedezoLabScreen::ScreenName, false);
    // OpenLab is not used here because it waits for the lab to stand still, while on a first visit
    // the lab holds back its opening for the help.
    auto* lab = new CZedezoLabScreen(&p.registry);
    lab->m_ScreenTable = table;
    Open(lab, nullptr);
    EXPECT_EQ(lab->GetPopupState(), CPopupScreenBase::POPUP_WAITING_TO_OPEN);
    ASSERT_NE(RunUntilChild(*lab, "InfoBoxPopUp"), nullptr);
    EXPECT_TRUE(p.Profile().HasViewedScreenHelp(CZedezoLabScreen::ScreenName));
    // Thirty more frames give a second help box the time to appear; a single child shows that none
    // did.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(lab->GetChildren().size(), 1u);
}
