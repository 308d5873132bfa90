#include "Game/Screens/MainMenu/MainMenuScreen.h"

#include "BaseApplication/ScreenManager.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Managers/MixNMatchManager.h"
#include "Game/Managers/NewsFeed.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Managers/PreferredZedezoManager.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Managers/ZedezoTeamManager.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Profile/StoreProductTable.h"
#include "Game/Screens/MainMenu/NewsBuilding.h"
#include "Game/Screens/MainMenu/SettingsScreen.h"
#include "Game/Screens/Popups/AlertScreen.h"
#include "Game/Screens/Popups/BuyPopupData.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/Popups/MenuPopupData.h"
#include "Game/Screens/TrackSelect/TrackSelectData.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSpriteButton.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Render/RenderQueue.h"
#include "IAP/StoreInterface.h"
#include "Platform/Core.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"
#include "Support/TestJson.h"
#include "Support/WebApiFixture.h"
#include "TestPaths.h"
#include "Tests/Game/Screens/Popups/PopupFixture.h"
#include "Tests/Game/Screens/TrackSelect/TrackEventsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ctime>
#include <new>
#include <optional>
#include <sstream>
#include <vector>

namespace
{
// The menu's pure operations, done by the layout, left empty; the rest is the base's.
class TestMenu : public CMainMenuScreen
{
public:
    // The start-up jobs, whose first starts a thread, have tests of their own.
    explicit TestMenu(CGameSystemPointers* pointers) : CMainMenuScreen(pointers)
    {
        m_pStartUpTasks = std::make_shared<CompoundTask>();
    }
    void RefreshSpecialtyBuilding() override { ++specialtyRefreshes; }
    void BuildBuildings() override {}
    void DrawBuildings() override {}
    void OnPopupShown() override { ++popupsShown; }
    void OnPopupHidden() override { ++popupsHidden; }

    using CMainMenuScreen::m_IntroState;
    using CMainMenuScreen::m_pOfferCountdown;
    using CMainMenuScreen::m_pRankText;
    using CMainMenuScreen::m_pTokensButton;
    using CMainMenuScreen::m_pUpgradeShopBuilding;
    using CMainMenuScreen::m_pZedezoMoneyButton;
    using CMainMenuScreen::m_ScreenTable;
    using CMainMenuScreen::m_TexturesToUnload;
    int specialtyRefreshes = 0;
    int popupsShown = 0;
    int popupsHidden = 0;
};

// A screen the menu opens, standing in for the one later work builds: it keeps its packet's type.
template <const char* Name> class StandIn : public CPuffetsBaseScreen
{
public:
    explicit StandIn(CGameSystemPointers* pointers) : CPuffetsBaseScreen(Name, pointers) {}
    void Init(const IScreenData* data) override
    {
        CPuffetsBaseScreen::Init(data);
        if (const auto* buy = dynamic_cast<const SBuyPopupData*>(data))
            lastBuy = *buy;
        if (const auto* moreGames = dynamic_cast<const CMoreGamesData*>(data))
            lastMoreGames = *moreGames;
    }
    static inline std::optional<SBuyPopupData> lastBuy;
    static inline std::optional<CMoreGamesData> lastMoreGames;
};

constexpr char GameSelection[] = "GameSelectionScreen";
constexpr char UpgradeShop[] = "UpgradeShop";
constexpr char TrackSelection[] = "TrackSelectionScreen";
constexpr char MoreGames[] = "MoreGames";
constexpr char SpecialAgent[] = "SpecialAgentScreen";
constexpr char BuyPopup[] = "BuyPopup";
constexpr char ShopPopUp[] = "ShopPopUp";
constexpr char CurrencyReward[] = "CurrencyRewardScreen";
constexpr char BossFight[] = "BossFightPopUp";

constexpr SScreenEntry StandIns[] = {
    {GameSelection, &MakeScreen<StandIn<GameSelection>>},
    {UpgradeShop, &MakeScreen<StandIn<UpgradeShop>>},
    {TrackSelection, &MakeScreen<StandIn<TrackSelection>>},
    {MoreGames, &MakeScreen<StandIn<MoreGames>>},
    {SpecialAgent, &MakeScreen<StandIn<SpecialAgent>>},
    {BuyPopup, &MakeScreen<StandIn<BuyPopup>>},
    {ShopPopUp, &MakeScreen<StandIn<ShopPopUp>>},
    {CurrencyReward, &MakeScreen<StandIn<CurrencyReward>>},
    {"GenericConfirmationScreen", &MakeScreen<CGenericConfirmationScreen>},
};

// The menu over the shipped sheets and English texts, in a player profile's registry, on the
// root of a screen manager; a frame runs as the manager runs one.
class MainMenuTest : public PopupTest
{
protected:
    MainMenuTest()
    {
        services.app.m_pApp = &services.app;
        services.app.m_pStore = &store;
        services.app.m_pEventManager = &p.events;
        p.registry.m_pLoc = &loc;
        p.registry.m_pStore = &store;
        manager = new CScreenManager(services.app);
        menu = new TestMenu(&p.registry);
        menu->m_ScreenTable = StandIns;
        manager->AddChildScreen(menu, nullptr, CBaseScreen::ADD_NO_AUTO_START, 5.0f);
        CMainMenuScreen::ResetForcedUpdateCheck();
        menu->Start();
        CSpecialsManager::GetInstance()->ClearSpecials();
    }
    ~MainMenuTest() override
    {
        manager->DestroyScreenTree();
        CSpecialsManager::GetInstance()->ClearSpecials();
        CMainMenuScreen::ResetForcedUpdateCheck();
        WMSKUSettings::GetInstance()->Reset();
        services.app.m_pStore = nullptr;
        services.app.m_pEventManager = nullptr;
        p.registry.m_pLoc = nullptr;
    }

    void MenuFrame()
    {
        GameTime time;
        time.deltaSeconds = Step;
        transitions.Process(Step);
        manager->ProcessInputTree(time);
        manager->ProcessScreenTree(time);
        input.EndFrame();
        // Closed screens wait for nothing here: their sheets never count as loaded.
        for (CBaseScreen* screen : {static_cast<CBaseScreen*>(manager), static_cast<CBaseScreen*>(menu)})
            for (CBaseScreen* child : screen->GetChildren())
                if (child->GetState() == CBaseScreen::STATE_WAITING)
                    child->SetState(CBaseScreen::STATE_STOPPED);
        manager->DeleteStoppedScreens();
    }
    bool RunUntilState(const CPopupScreenBase& popup, int32_t state)
    {
        for (int i = 0; i < 320 && popup.GetPopupState() != state; ++i)
            MenuFrame();
        return popup.GetPopupState() == state;
    }
    // The child of that name, started (its sheets never count as uploaded here).
    CBaseScreen* Child(const std::string& name)
    {
        CBaseScreen* child = menu->FindChildScreen(name);
        if (child && child->GetState() == CBaseScreen::STATE_LOADING)
            child->Start();
        return child;
    }
    int32_t CountChildren(const std::string& name) const
    {
        int32_t count = 0;
        for (const CBaseScreen* child : menu->GetChildren())
            count += child->GetName() == name && !IsDead(*child);
        return count;
    }
    void Press(const std::string& name)
    {
        CSpriteButton button(&input, name, nullptr, false, 0.0f, 0.0f);
        SButtonCB callback;
        menu->ButtonPressed(&button, callback);
    }
    void OpenBuilding(const std::string& name)
    {
        CCompoundSpriteButton building(&input, name, nullptr, false, 0.0f, 0.0f);
        menu->OpenBuilding(&building);
    }
    void KillChildren()
    {
        for (CBaseScreen* child : menu->GetChildren())
            menu->KillScreen(child);
        for (int i = 0; i < 3; ++i)
            MenuFrame();
    }

    CStoreInterface store;
    ProfileRegistry p;
    CScreenManager* manager = nullptr;
    TestMenu* menu = nullptr;
};

SSpecial MakeSpecial(int32_t type, float modifier = 1.0f, std::vector<std::string> ids = {})
{
    SSpecial special;
    special.type = type;
    special.modifier = modifier;
    special.ids = std::move(ids);
    return special;
}
} // namespace

// Back with a popup open goes to the popup; with none it asks once whether to quit (texts 107 to
// 110); a second press while asked does nothing; the No answer lets back ask again; the Yes answer
// ends the application and clears the question.
TEST_F(MainMenuTest, TheBackButtonAsksOnceWhetherToQuit)
{
    OpenBuilding(UpgradeShop);
    ASSERT_NE(Child(UpgradeShop), nullptr);
    menu->BackButtonPressed();
    EXPECT_EQ(CountChildren(CGenericConfirmationScreen::ScreenName), 0) << "the popup takes back";
    KillChildren();

    menu->BackButtonPressed();
    ASSERT_EQ(CountChildren(CGenericConfirmationScreen::ScreenName), 1);
    EXPECT_TRUE(menu->IsQuitConfirmationShown());
    auto* question = dynamic_cast<CGenericConfirmationScreen*>(Child(CGenericConfirmationScreen::ScreenName));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->GetYesButton()->GetLabel()->GetText(), loc.GetText(109));
    EXPECT_EQ(question->GetNoButton()->GetLabel()->GetText(), loc.GetText(110));
    menu->BackButtonPressed();
    EXPECT_EQ(CountChildren(CGenericConfirmationScreen::ScreenName), 1);

    ASSERT_TRUE(RunUntilState(*question, CPopupScreenBase::POPUP_STATIC));
    SButtonCB callback;
    question->ButtonPressed(question->GetNoButton(), callback);
    EXPECT_FALSE(menu->IsQuitConfirmationShown());
    for (int i = 0; i < 200 && CountChildren(CGenericConfirmationScreen::ScreenName) > 0; ++i)
        MenuFrame();
    menu->BackButtonPressed();
    ASSERT_EQ(CountChildren(CGenericConfirmationScreen::ScreenName), 1);
    EXPECT_FALSE(services.app.GetQuitRequest());

    Press(SGenericConfirmationScreenData::DefaultYesName);
    EXPECT_EQ(services.app.GetQuitRequest(), 0);
    EXPECT_FALSE(menu->IsQuitConfirmationShown());
}

// Every building name and button of the menu's tables: with no screen to make, nothing opens and
// the menu keeps running; with the screens there, each opens where it belongs. The play menu
// stops the menu until it closes.
TEST_F(MainMenuTest, BuildingsAndButtonsOpenTheirScreensOrNothing)
{
    const struct
    {
        const char* name;
        bool building;
        const char* child;   // opened over the menu
        const char* loading; // opened through the loading screen
    } cases[] = {
        {"GameSelectionScreen", true, GameSelection, nullptr},
        {"UpgradeShop", true, UpgradeShop, nullptr},
        {"SpecialAgentScreen", true, SpecialAgent, nullptr},
        {"TrackSelectionScreen", true, nullptr, TrackSelection},
        {"MoreGames", true, nullptr, nullptr},
        {"Chest", true, nullptr, nullptr},
        {"", true, nullptr, nullptr},
        {"ZedezoMoney", false, ShopPopUp, nullptr},
        {"Tokens", false, ShopPopUp, nullptr},
        {"GotoSaveDataScreen", false, nullptr, nullptr},
        {"go_to_skin_for_ZodaZuzeve", false, nullptr, nullptr},
        {"OfferButton", false, nullptr, nullptr},
        {"SomethingElse", false, nullptr, nullptr},
    };
    for (bool screensThere : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (screensThere ? ", screens there" : ", no screens"));
            menu->m_ScreenTable =
                screensThere ? std::span<const SScreenEntry>(StandIns) : std::span<const SScreenEntry>();
            if (c.building)
                OpenBuilding(c.name);
            else
                Press(c.name);
            const size_t opened = menu->GetChildren().size();
            const bool loading = manager->FindChildScreen(CTransitionScreen::ScreenName) != nullptr;
            EXPECT_EQ(opened, screensThere && c.child ? 1u : 0u);
            if (screensThere && c.child)
            {
                EXPECT_EQ(CountChildren(c.child), 1);
            }
            EXPECT_EQ(loading, screensThere && c.loading);
            if (screensThere && c.loading)
            {
                const auto* cover =
                    dynamic_cast<CTransitionScreen*>(manager->FindChildScreen(CTransitionScreen::ScreenName));
                ASSERT_TRUE(cover && cover->GetPendingTarget());
                EXPECT_EQ(cover->GetPendingTarget()->GetName(), c.loading);
            }
            EXPECT_EQ(menu->IsProcessingEnabled(), !(screensThere && c.child == GameSelection));
            menu->ChildScreenClosed(GameSelection, false);
            EXPECT_TRUE(menu->IsProcessingEnabled());
            KillChildren();
            for (CBaseScreen* screen : manager->GetChildren())
                if (screen != menu)
                    manager->KillScreen(screen);
            MenuFrame();
        }
}

// The offer button with a multiplier of 2 or more asks through the buy popup (166 with 167 or
// 168 at x2; 169 with 171 or 170 formatted above it); a yes and the popup's close lead to the
// zedezo-money shop only while the shop is open. Below x2 it opens the agent offer when there is
// one, and nothing otherwise.
TEST_F(MainMenuTest, TheOfferButtonAsksAboutTheMultiplier)
{
    const struct
    {
        float modifier;
        bool shopOpen;
        uint32_t title;
        bool shop;
    } cases[] = {
        {2.0f, true, 166, true},
        {2.0f, false, 166, false},
        {3.0f, true, 169, true},
        {3.0f, false, 169, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.modifier) + (c.shopOpen ? " open" : " closed"));
        CSpecialsManager::GetInstance()->AddSpecial(
            MakeSpecial(CSpecialsManager::ZedezoMoneyModify, c.modifier),
            CSpecialsManager::ZedezoMoneyModify);
        store.m_bShopAvailable = c.shopOpen;
        StandIn<BuyPopup>::lastBuy.reset();
        Press(CMainMenuScreen::OfferButtonName);
        ASSERT_TRUE(StandIn<BuyPopup>::lastBuy);
        const SBuyPopupData& asked = *StandIn<BuyPopup>::lastBuy;
        EXPECT_EQ(asked.titleID, c.title);
        EXPECT_EQ(asked.infoOnly, !c.shopOpen);
        EXPECT_TRUE(asked.closeOnAnyButton);
        EXPECT_EQ(asked.currencyType, SBuyPopupData::ZedezoMoneyCurrency);
        const std::string body =
            c.modifier == 2.0f ? loc.GetText(c.shopOpen ? 167 : 168)
                               : StringHelper::FormatDataPattern(loc.GetText(c.shopOpen ? 171 : 170), 3);
        EXPECT_EQ(asked.bodyText, body);
        Press("BuyYes");
        menu->ChildScreenClosed(BuyPopup, false);
        EXPECT_EQ(CountChildren(ShopPopUp), c.shop ? 1 : 0);
        KillChildren();
    }
    CSpecialsManager::GetInstance()->ClearSpecials();
    Press(CMainMenuScreen::OfferButtonName);
    EXPECT_TRUE(menu->GetChildren().empty());
    CSpecialsManager::GetInstance()->AddSpecial(MakeSpecial(112), 112);
    Press(CMainMenuScreen::OfferButtonName);
    EXPECT_EQ(CountChildren(SpecialAgent), 1);
}

// A special shows on the banner unless it is a multiplier below x2, or a sale the shop cannot
// sell or whose every product the player owns; the banner starts hidden and shows one special
// with its countdown while it has an end time.
TEST_F(MainMenuTest, TheBannerShowsOnlySpecialsThePlayerCanTake)
{
    const SStoreProductInfo& product = GetStoreProducts().front();
    p.Profile().PremiumUpgrades.push_back(product.m_ProductID);
    const struct
    {
        const char* name;
        SSpecial special;
        bool shopOpen;
        bool shown;
    } cases[] = {
        {"x1.5", MakeSpecial(101, 1.5f), true, false},
        {"x2", MakeSpecial(101, 2.0f), true, true},
        {"sale, shop closed", MakeSpecial(113, 1.0f, {"other_product"}), false, false},
        {"sale owned", MakeSpecial(113, 1.0f, {product.m_ProductID, product.m_ProductID}), true, false},
        {"sale partly owned", MakeSpecial(113, 1.0f, {product.m_ProductID, "other_product"}), true, true},
        {"agent offer", MakeSpecial(112), true, true},
    };
    menu->CreateOfferButton();
    ASSERT_NE(menu->GetOfferGroup(), nullptr);
    EXPECT_FALSE(menu->GetOfferGroup()->IsVisible());
    EXPECT_TRUE(menu->GetOfferButton()->IsDisabled());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        store.m_bShopAvailable = c.shopOpen;
        SSpecial special = c.special;
        special.endTime = c.shown ? 4'000'000'000'000ull : 0;
        EXPECT_EQ(menu->ShowSpecial(&special), c.shown);
        EXPECT_EQ(menu->GetOfferGroup()->IsVisible(), c.shown);
        EXPECT_EQ(menu->GetOfferButton()->IsDisabled(), !c.shown);
        EXPECT_EQ(menu->m_pOfferCountdown->IsVisible(), c.shown);
    }
    EXPECT_FALSE(menu->ShowSpecial(nullptr));
    EXPECT_EQ(menu->GetShownSpecialType(), 0);

    // Refreshed, the banner offers the first displayed special the next frame (the refresh rebuilt
    // the list from the profile first).
    store.m_bShopAvailable = true;
    menu->RefreshSpecials();
    EXPECT_EQ(menu->GetShownSpecialType(), 0);
    CSpecialsManager::GetInstance()->AddSpecial(MakeSpecial(112), 112);
    MenuFrame();
    EXPECT_EQ(menu->GetShownSpecialType(), 112);
}

// The top bar follows the profile's currencies and rank; a fly-in starts for each nonzero amount.
TEST_F(MainMenuTest, TheTopBarFollowsTheProfile)
{
    menu->m_pZedezoMoneyButton.reset(menu->CreateZedezoMoneyButton(menu, true, "ZedezoMoney", true));
    menu->m_pTokensButton.reset(menu->CreateTokensButton(menu, true, 0));
    p.Profile().ZedezoMoney = 1234567;
    p.Profile().Tokens = 42;
    p.Profile().Rank = 7;
    p.events.SendEvent(new CZedezoMoneyUpdated(1234567));
    p.events.SendEvent(new CTokensUpdated(42));
    p.events.SendEvent(new CRankUpdated());
    EXPECT_EQ(menu->m_pZedezoMoneyButton->GetAmountText()->GetText(), "$1,234,567");
    EXPECT_EQ(menu->m_pTokensButton->GetAmountText()->GetText(), "42");
    EXPECT_EQ(menu->specialtyRefreshes, 1);

    p.events.SendEvent(new CMoveToTopBarEvent(10.0f, 20.0f, 0, 0));
    EXPECT_EQ(CountChildren(CurrencyReward), 0);
    p.events.SendEvent(new CMoveToTopBarEvent(10.0f, 20.0f, 50, 3));
    EXPECT_EQ(CountChildren(CurrencyReward), 2);
}

// A purchase the platform store started waits while any shop or popup is open and the menu is
// not idle, then opens the upgrade shop's building. While the play menu stands over the menu,
// nothing of this runs.
TEST_F(MainMenuTest, PromotedPurchasesWaitForAnIdleMenu)
{
    CCompoundSpriteButton shop(&input, UpgradeShop, nullptr, false, 0.0f, 0.0f);
    menu->m_pUpgradeShopBuilding = &shop;
    SProductInfo promoted;
    promoted.m_ProductID = "zlt5zedezomoney";
    store.m_PromotedPurchases.push_back(promoted);
    OpenBuilding(SpecialAgent);
    menu->m_IntroState = CMainMenuScreen::IntroFade;
    MenuFrame();
    EXPECT_EQ(CountChildren(UpgradeShop), 0);
    KillChildren();
    EXPECT_EQ(CountChildren(UpgradeShop), 0) << "still in its opening";
    menu->m_IntroState = CMainMenuScreen::IntroRunning;
    OpenBuilding(GameSelection);
    MenuFrame();
    EXPECT_EQ(CountChildren(UpgradeShop), 0) << "stopped behind the play menu";
    KillChildren();
    menu->ChildScreenClosed(GameSelection, false);
    MenuFrame();
    EXPECT_EQ(CountChildren(UpgradeShop), 1);
}

// A player of rank 30 or more back from a game counts one event towards the rating prompt; the
// menu the splash opens counts none.
TEST_F(MainMenuTest, AHighRankedPlayerBackFromAGameCountsTowardsTheRatingPrompt)
{
    SMainMenuScreenData fromSplash;
    fromSplash.fromSplash = true;
    SMainMenuScreenData fromGame;
    const struct
    {
        const char* name;
        int32_t rank;
        const IScreenData* packet;
        uint32_t counted;
    } cases[] = {
        {"back from a game", 30, &fromGame, 1},
        {"without a packet", 31, nullptr, 1},
        {"from the splash", 40, &fromSplash, 0},
        {"below rank 30", 29, &fromGame, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        p.Profile().Rank = c.rank;
        const uint32_t before = CCore::GetRatingEventCount();
        auto* again = new TestMenu(&p.registry);
        again->m_ScreenTable = StandIns;
        manager->AddChildScreen(again, c.packet, CBaseScreen::ADD_NO_AUTO_START, 4.0f);
        EXPECT_EQ(CCore::GetRatingEventCount() - before, c.counted);
        manager->KillScreen(again);
        MenuFrame();
    }
}

// Every field of the menu's packets starts defined, whatever the memory held before; the promotion
// popups are five sixths of the 480-point screen wide.
TEST(MenuPackets, StartFullyDefined)
{
    alignas(std::max_align_t) unsigned char memory[2048];
    const auto fresh = [&memory]<typename T>(std::type_identity<T>) -> T*
    {
        static_assert(sizeof(T) <= sizeof(memory));
        std::memset(memory, 0xAB, sizeof(memory));
        return new (memory) T();
    };
    CScreenInfo saved = *CScreenInfo::GetInstance();
    *CScreenInfo::GetInstance() = CScreenInfo();

    CPromoData* promo = fresh(std::type_identity<CPromoData>());
    EXPECT_EQ(promo->appId, 0);
    EXPECT_EQ(promo->popupWidth, 400.0f);
    EXPECT_EQ(promo->textOffset, CVec2());
    EXPECT_EQ(promo->imagePosition, CVec2());
    EXPECT_EQ(promo->closeButtonPosition, CVec2());
    promo->~CPromoData();

    CMoreGamesData* more = fresh(std::type_identity<CMoreGamesData>());
    EXPECT_EQ(more->popupWidth, 400.0f);
    EXPECT_EQ(more->advertNumber, -1);
    EXPECT_TRUE(more->closable);
    EXPECT_TRUE(more->closeAfterLink);
    EXPECT_FALSE(more->separateLinkButton);
    more->~CMoreGamesData();

    SBuyPopupData* buy = fresh(std::type_identity<SBuyPopupData>());
    EXPECT_EQ(buy->caller, nullptr);
    EXPECT_FALSE(buy->closeOnAnyButton);
    EXPECT_FALSE(buy->infoOnly);
    EXPECT_EQ(buy->currencyIcon, nullptr);
    EXPECT_EQ(buy->itemIcon, nullptr);
    EXPECT_EQ(buy->itemTextColour, CRGBA(0, 0, 0, 0));
    buy->~SBuyPopupData();

    SCurrencyRewardScreenData* reward = fresh(std::type_identity<SCurrencyRewardScreenData>());
    EXPECT_EQ(reward->amount, 0u);
    EXPECT_EQ(reward->targetDisplay, nullptr);
    reward->~SCurrencyRewardScreenData();

    SMainMenuScreenData* menu = fresh(std::type_identity<SMainMenuScreenData>());
    EXPECT_FALSE(menu->fromSplash);
    menu->~SMainMenuScreenData();

    SDailyRewardPopupData* daily = fresh(std::type_identity<SDailyRewardPopupData>());
    EXPECT_FALSE(daily->justClaimed);
    EXPECT_TRUE(daily->reward.IsEmpty());
    daily->~SDailyRewardPopupData();
    *CScreenInfo::GetInstance() = saved;
}

// The season runs from 2 December to 7 January, both days whole; the look follows the date the
// menu is given, and only where the holiday sheets ship.
TEST(MainMenuHolidays, TheSeasonRunsFromTheSecondOfDecemberToTheSeventhOfJanuary)
{
    const char* savedZone = std::getenv("TZ");
    setenv("TZ", "UTC", 1);
    tzset();
    const struct
    {
        const char* when;
        int month;
        int day;
        int hour;
        int minute;
        bool season;
    } cases[] = {
        {"1 December, 23:59", 11, 1, 23, 59, false}, {"2 December, 00:00", 11, 2, 0, 0, true},
        {"31 December", 11, 31, 12, 0, true},        {"7 January, 23:59", 0, 7, 23, 59, true},
        {"8 January, 00:00", 0, 8, 0, 0, false},     {"July", 6, 15, 12, 0, false},
    };
    ContentServices shipped;
    CTextureLoader noSheetsLoader(shipped.app.m_pFileIO);
    CTextureManager noSheets(&noSheetsLoader, shipped.app.m_pFileIO);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.when);
        std::tm local{};
        local.tm_year = 2030 - 1900;
        local.tm_mon = c.month;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        const std::time_t date = std::mktime(&local);
        EXPECT_EQ(CMainMenuScreen::IsHolidaySeasonAt(date), c.season);
        CMainMenuScreen::SetHolidayDate(date);
        CMainMenuScreen::NoteHolidayLookShipped(*shipped.app.m_pTextureManager);
        EXPECT_STREQ(CMainMenuScreen::GetMenuSheet(), c.season ? "main_menu_christmas" : "main_menu");
        EXPECT_STREQ(CMainMenuScreen::GetLayoutFolder(),
                     c.season ? "Assets/JSON/UILayout/Holidays/" : "Assets/JSON/UILayout/");
        CMainMenuScreen::NoteHolidayLookShipped(noSheets);
        EXPECT_STREQ(CMainMenuScreen::GetMenuSheet(), "main_menu");
    }
    // Nothing of this test's dates stays for the next.
    CMainMenuScreen::SetHolidayDate(std::nullopt);
    if (savedZone)
        setenv("TZ", savedZone, 1);
    else
        unsetenv("TZ");
    tzset();
}

// A news building opens what its shown item names: its boss event's popup, the premium store for a
// news event of that address, anything else in the more-games popup; with no item shown, nothing.
TEST_F(MainMenuTest, ANewsBuildingOpensWhatItsShownItemNames)
{
    WebApiFixture web;
    constexpr uint64_t Now = 1'772'409'600'000;
    web.utcNow = static_cast<int64_t>(Now);
    CTextureLoader loader{p.t.io.get()};
    CTextureManager textures{&loader, p.t.io.get()};
    CZLT5SpecialEvents events;
    CNewsFeed feed{p.t.io.get(), &textures};
    p.registry.m_pNewsFeed = &feed;
    std::vector<SScreenEntry> table(std::begin(StandIns), std::end(StandIns));
    table.push_back({BossFight, &MakeScreen<StandIn<BossFight>>});
    menu->m_ScreenTable = table;
    const struct
    {
        const char* type; // null: no event news
        const char* url;
        const char* opens; // null: nothing
    } cases[] = {
        {"zlt5_boss", "", BossFight},
        {"zlt5_news", "UpgradeShop", UpgradeShop},
        {"zlt5_news", "https://news.test/more", MoreGames},
        {nullptr, "", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        json_spirit::mArray list;
        if (c.type)
        {
            const json_spirit::mObject news{{"Title", "T"},      {"Text", "X"},        {"URL", c.url},
                                            {"Image", "news_x"}, {"ImageContent", ""}, {"NewsID", 5}};
            const bool boss = std::string(c.type) == "zlt5_boss";
            const json_spirit::mObject bossData{{"newsData", news},
                                                {"bossesActive", json_spirit::mArray{"Vortex"}},
                                                {"rewardsData", json_spirit::mArray{"reward_1"}}};
            list.push_back(json_spirit::mObject{{"type", c.type},
                                                {"id", "event_5"},
                                                {"start", Now - 1000},
                                                {"end", Now + 86'400'000},
                                                {"rewards", json_spirit::mArray()},
                                                {"metadata", boss ? bossData : news}});
        }
        events.LoadSpecialEventList(list);
        feed.RefreshEventNews();
        {
            CNewsBuilding news(&input, MoreGames, true, nullptr, &p.registry);
            menu->OpenBuilding(&news);
        }
        for (const char* name : {BossFight, UpgradeShop, MoreGames})
            EXPECT_EQ(CountChildren(name), c.opens && std::string(c.opens) == name ? 1 : 0) << name;
        KillChildren();
    }
    p.registry.m_pNewsFeed = nullptr;
}

// The settings building's popup puts the menu's overlay away while it stands.
TEST_F(MainMenuTest, TheSettingsPopupTellsTheMenuItCameAndWent)
{
    std::vector<SScreenEntry> table(std::begin(StandIns), std::end(StandIns));
    table.push_back({CSettingsScreen::ScreenName, &MakeScreen<CSettingsScreen>});
    menu->m_ScreenTable = table;
    p.registry.m_pScreenManager = manager;
    OpenBuilding(CSettingsScreen::ScreenName);
    auto* settings = dynamic_cast<CSettingsScreen*>(Child(CSettingsScreen::ScreenName));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(menu->popupsShown, 1);
    ASSERT_TRUE(RunUntilState(*settings, CPopupScreenBase::POPUP_STATIC));
    settings->BackButtonPressed();
    for (int i = 0; i < 120 && menu->FindChildScreen(CSettingsScreen::ScreenName); ++i)
        MenuFrame();
    EXPECT_EQ(menu->FindChildScreen(CSettingsScreen::ScreenName), nullptr);
    EXPECT_EQ(menu->popupsHidden, 1);
    p.registry.m_pScreenManager = nullptr;
}

// When the menu goes, its unload table releases the textures that have loaded and only those:
// one still queued, or decoded but not yet uploaded, is left to its loader.
TEST_F(MainMenuTest, LeavingTheMenuReleasesOnlyTheLoadedTexturesOfItsTable)
{
    CTextureManager& textures = *services.app.m_pTextureManager;
    const std::pair<const char*, eTextureLoadState> entries[] = {
        {"welcome_sheet", TEXTURE_STATE_QUEUED},
        {"update_required", TEXTURE_STATE_LOADED},
        {"achievements_background", TEXTURE_STATE_READY},
    };
    for (const auto& [name, state] : entries)
    {
        CTexture* texture = textures.GetTexture(name);
        ASSERT_NE(texture, nullptr);
        texture->m_loadState = state;
        menu->m_TexturesToUnload[name] = texture;
    }
    const std::map<std::string, CTexture*> menuTable = menu->m_TexturesToUnload;
    CRenderQueue::GetInstance()->Reset();
    manager->RemoveChildScreen(menu);
    std::exchange(menu, nullptr)->DestroyScreenTree();
    std::vector<std::string> released;
    for (const SRenderCommand& command : CRenderQueue::GetInstance()->GetRecordingTextureCommands())
        if (const auto* name = static_cast<const std::string*>(command.payload);
            command.type == TC_UNLOAD_TEXTURE && menuTable.contains(*name))
            released.push_back(*name);
    CRenderQueue::GetInstance()->Reset();
    EXPECT_EQ(released, std::vector<std::string>{"achievements_background"}) << "the asset bag's own sheets aside";
}

// When the menu goes, the picture of the first specialty building the player owns is released
// too; the bare land has no picture of its own, and a building without a readable definition is
// logged and releases nothing.
TEST_F(MainMenuTest, LeavingTheMenuReleasesTheOwnedSpecialtyBuildingsPicture)
{
    struct Case
    {
        std::vector<std::string> active;
        bool released;
    };
    const Case cases[] = {
        {{}, false},
        {{"SpecialtyLand.json"}, false},
        {{"BombingRange.json", "BoomerangDojo.json"}, true},
        {{"NoSuchBuilding.json"}, false},
    };
    CMainMenuScreen::SetHolidayDate(std::time_t{1'783'000'000}); // July
    CSpecialtyFactory specialties;
    specialties.AssignServices(&p.registry, services.app.m_pTextureManager, services.app.m_pFileIO);
    p.registry.m_pSpecialtyFactory = &specialties;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.active.empty() ? std::string("nothing owned") : c.active.front());
        p.Profile().ActiveSpecialties = c.active;
        TestMenu* leaving = new TestMenu(&p.registry);
        leaving->m_ScreenTable = StandIns;
        manager->AddChildScreen(leaving, nullptr, CBaseScreen::ADD_NO_AUTO_START, 5.0f);
        leaving->Start();
        CRenderQueue::GetInstance()->Reset();
        manager->RemoveChildScreen(leaving);
        leaving->DestroyScreenTree();
        bool released = false;
        for (const SRenderCommand& command : CRenderQueue::GetInstance()->GetRecordingTextureCommands())
            released |= command.type == TC_UNLOAD_TEXTURE &&
                        *static_cast<const std::string*>(command.payload) == "BombingRange";
        CRenderQueue::GetInstance()->Reset();
        EXPECT_EQ(released, c.released);
    }
    p.registry.m_pSpecialtyFactory = nullptr;
    CMainMenuScreen::SetHolidayDate(std::nullopt);
}

// The forced update: no "versions" accepts the game once, and every later check with the same
// minimum answers false; a minimum above the game's version opens one update popup (texts 34 and
// 35, the game's store page, the "update_required" sheet's "update_zedezo"), no second while it
// is open, and a raised minimum checks again. A malformed value is logged and accepted.
TEST_F(MainMenuTest, TheForcedUpdateOpensOncePerRaisedMinimum)
{
    services.app.m_version.SetNumber(10203);
    CMainMenuScreen::ResetForcedUpdateCheck();
    EXPECT_TRUE(menu->CheckMinimumVersion()) << "no versions at all";
    EXPECT_TRUE(menu->IsVersionAccepted());
    EXPECT_FALSE(menu->CheckMinimumVersion()) << "decided for this minimum";

    auto setMinimum = [](const json_spirit::mValue& versions)
    {
        json_spirit::mObject settings;
        settings["versions"] = versions;
        WMSKUSettings::GetInstance()->ApplyLocalSettings(settings);
    };
    setMinimum(json_spirit::mObject{{"minimum", 10203}});
    EXPECT_TRUE(menu->CheckMinimumVersion()) << "a raised minimum the game meets is accepted anew";
    EXPECT_FALSE(menu->CheckMinimumVersion());
    StandIn<MoreGames>::lastMoreGames.reset();
    setMinimum(json_spirit::mObject{{"minimum", 10300}});
    EXPECT_FALSE(menu->CheckMinimumVersion());
    EXPECT_FALSE(menu->IsVersionAccepted());
    EXPECT_EQ(CountChildren(MoreGames), 1);
    ASSERT_TRUE(StandIn<MoreGames>::lastMoreGames);
    const CMoreGamesData& update = *StandIn<MoreGames>::lastMoreGames;
    EXPECT_EQ(update.title, loc.GetText(34));
    EXPECT_EQ(update.text, loc.GetText(35));
    EXPECT_EQ(update.imageSheet, "update_required");
    EXPECT_EQ(update.imageSprite, "update_zedezo");
    EXPECT_EQ(update.imagePosition.y, 20.0f);
    EXPECT_TRUE(update.closable);
    EXPECT_FALSE(update.closeAfterLink);
    EXPECT_TRUE(update.separateLinkButton);
    EXPECT_FALSE(update.link.empty());
    EXPECT_FALSE(menu->CheckMinimumVersion());
    EXPECT_EQ(CountChildren(MoreGames), 1) << "the same minimum asks once";
    setMinimum(json_spirit::mObject{{"minimum", 10400}});
    EXPECT_FALSE(menu->CheckMinimumVersion());
    EXPECT_EQ(CountChildren(MoreGames), 1) << "raised again, but the update is still open";
    KillChildren();
    setMinimum(json_spirit::mObject{{"minimum", 10500}});
    EXPECT_FALSE(menu->CheckMinimumVersion());
    EXPECT_EQ(CountChildren(MoreGames), 1) << "raised again: asked anew";

    for (const json_spirit::mValue& malformed :
         {json_spirit::mValue("2.0.0"), json_spirit::mValue(json_spirit::mObject{{"minimum", "10600"}}),
          json_spirit::mValue(json_spirit::mArray{})})
    {
        LogCapture log;
        setMinimum(malformed);
        EXPECT_TRUE(menu->CheckMinimumVersion());
        EXPECT_TRUE(log.Contains("CheckMinimumVersion ERROR : "));
    }
}

// The game's version 1.2.3 (10203) against each "versions" the settings may hold: a minimum
// below or equal accepts, one above asks for the update; without "versions" the game is
// accepted silently, and a "versions" without its minimum or of another shape is logged and
// accepted.
TEST_F(MainMenuTest, TheVersionCheckComparesWithTheMinimum)
{
    services.app.m_version.SetNumber(10203);
    struct Case
    {
        const char* name;
        const char* versions; // the settings' "versions" as JSON text; null for none
        bool accepted;
        const char* logged; // null for no line
    };
    for (const Case& c : {Case{"none", nullptr, true, nullptr},
                          Case{"below", R"({"minimum": 10202})", true, nullptr},
                          Case{"equal", R"({"minimum": 10203})", true, nullptr},
                          Case{"above", R"({"minimum": 10204})", false, "is below the minimum 10204; the update is asked for"},
                          Case{"a later major", R"({"minimum": 20000, "latest": 20000})", false,
                               "is below the minimum 20000; the update is asked for"},
                          Case{"without a minimum", R"({"latest": 20000})", true, "has no \"minimum\""},
                          Case{"a text minimum", R"({"minimum": "10300"})", true, "CheckMinimumVersion ERROR : "},
                          Case{"a fractional minimum", R"({"minimum": 10300.5})", true, "CheckMinimumVersion ERROR : "},
                          Case{"a list", "[10300]", true, "CheckMinimumVersion ERROR : "},
                          Case{"a number", "10300", true, "CheckMinimumVersion ERROR : "}})
    {
        SCOPED_TRACE(c.name);
        WMSKUSettings::GetInstance()->Reset();
        if (c.versions)
        {
            json_spirit::mValue versions;
            ASSERT_TRUE(json_spirit::read(c.versions, versions));
            WMSKUSettings::GetInstance()->ApplyLocalSettings(json_spirit::mObject{{"versions", versions}});
        }
        CMainMenuScreen::ResetForcedUpdateCheck();
        LogCapture lines;
        EXPECT_EQ(menu->CheckMinimumVersion(), c.accepted);
        EXPECT_EQ(menu->IsVersionAccepted(), c.accepted);
        EXPECT_EQ(CountChildren(MoreGames), c.accepted ? 0 : 1);
        if (c.logged)
            EXPECT_TRUE(lines.Contains(c.logged));
        else
            EXPECT_FALSE(lines.Contains("CheckMinimumVersion")) << "nothing to log";
        EXPECT_FALSE(c.accepted && lines.Contains("the update is asked for"));
        KillChildren();
    }
}

// Without a "MoreGames" screen the forced update is logged and skipped unmarked: every later
// check tries again, and the start-of-menu work still waits.
TEST_F(MainMenuTest, WithoutItsScreenTheForcedUpdateIsSkippedUnmarked)
{
    constexpr SScreenEntry withoutMoreGames[] = {{GameSelection, &MakeScreen<StandIn<GameSelection>>}};
    menu->m_ScreenTable = withoutMoreGames;
    services.app.m_version.SetNumber(10203);
    CMainMenuScreen::ResetForcedUpdateCheck();
    json_spirit::mObject settings;
    settings["versions"] = json_spirit::mObject{{"minimum", 20000}};
    WMSKUSettings::GetInstance()->ApplyLocalSettings(settings);
    LogCapture log;
    EXPECT_FALSE(menu->CheckMinimumVersion());
    EXPECT_FALSE(menu->CheckMinimumVersion());
    EXPECT_EQ(log.Count("there is no \"MoreGames\" screen to ask for the update"), 2u);
    EXPECT_EQ(CountChildren(MoreGames), 0);
}

namespace
{
// The information popup as the game has it, noting each packet it opened with.
struct SOpenedInfo
{
    int32_t title = 0;
    int32_t body = 0;
    std::string titleText;
    std::string bodyText;
    bool hasImage = false;
    std::vector<std::string> sheets;
    std::string actionButton;
};
class NotingInfoBox : public CInfoBoxPopUp
{
public:
    explicit NotingInfoBox(CGameSystemPointers* pointers) : CInfoBoxPopUp(pointers) {}
    void Init(const IScreenData* data) override
    {
        if (const auto* info = dynamic_cast<const SInfoBoxPopUpData*>(data))
            opened.push_back({info->titleLocId, info->textLocId, info->title, info->text,
                              info->ExtraIcon != nullptr || !info->vectorExtraIcons.empty(), info->textureSheets,
                              info->hasActionButton ? info->actionButtonName : std::string()});
        CInfoBoxPopUp::Init(data);
    }
    static inline std::vector<SOpenedInfo> opened;
};
class NotingAlert : public CPuffetsBaseScreen
{
public:
    explicit NotingAlert(CGameSystemPointers* pointers) : CPuffetsBaseScreen("AlertScreen", pointers) {}
    void Init(const IScreenData* data) override
    {
        CPuffetsBaseScreen::Init(data);
        if (const auto* alert = dynamic_cast<const SAlertScreenData*>(data))
            opened.push_back(*alert);
    }
    static inline std::vector<SAlertScreenData> opened;
};
constexpr char SubscriptionAward[] = "FakeSubscriptionAwardScreen";

constexpr SScreenEntry StartupScreens[] = {
    {"InfoBoxPopUp", &MakeScreen<NotingInfoBox>},
    {"AlertScreen", &MakeScreen<NotingAlert>},
    {MoreGames, &MakeScreen<StandIn<MoreGames>>},
    {SubscriptionAward, &MakeScreen<StandIn<SubscriptionAward>>},
};

// The start-up popups over the popups the game has, one call at a time.
class StartupPopupsTest : public MainMenuTest
{
protected:
    StartupPopupsTest()
    {
        menu->m_ScreenTable = StartupScreens;
        NotingInfoBox::opened.clear();
        NotingAlert::opened.clear();
        StandIn<MoreGames>::lastMoreGames.reset();
        services.app.m_version.SetNumber(10203);
        CMainMenuScreen::ResetForcedUpdateCheck();
    }
    ~StartupPopupsTest() override { p.registry.m_pOdysseyManager = nullptr; }
    // One call, as the menu makes when it becomes interactive; the popups it opened are closed
    // again before the next.
    void ShowAndClose(bool afterIntro = false)
    {
        menu->ShowStartupPopups(afterIntro);
        KillChildren();
    }
    void SeeWelcome()
    {
        p.Profile().SetViewedScreenHelp(CMainMenuScreen::WelcomeHelpName);
        p.Profile().VersionMajor = 1;
        p.Profile().VersionMinor = 2;
        p.Profile().VersionPatch = 3;
    }
};
} // namespace

// The welcome of this version shows once: a fresh player meets the release welcome without a
// grant; an updating player with medals on "snowy_backyard" gets 5, 3, 2 and 1 tokens for its
// first to fourth medal, once. Either way the version is stamped and the games since the last
// promotion start over.
TEST_F(StartupPopupsTest, TheWelcomeShowsOnceAndGrantsTheTokenFixOnce)
{
    struct Case
    {
        const char* name;
        bool fresh;
        std::array<bool, 4> medals; // the map record's first to fourth flag
        bool fixSeen;
        uint64_t tokens;
        int32_t body;
    };
    for (const Case& c : {Case{"fresh, all medals", true, {true, true, true, true}, false, 0, 3084},
                          Case{"updating, all medals", false, {true, true, true, true}, false, 11, 3064},
                          Case{"updating, the first medal", false, {true, false, false, false}, false, 5, 3064},
                          Case{"updating, the fourth medal", false, {false, false, false, true}, false, 1, 3064},
                          Case{"updating, no record", false, {false, false, false, false}, false, 0, 3064},
                          Case{"updating, already granted", false, {true, true, true, true}, true, 0, 3064}})
    {
        SCOPED_TRACE(c.name);
        CPlayerProfileV1& profile = p.Profile();
        profile.ViewedScreenHelp.clear();
        profile.ViewedGenericUnlocks.clear();
        profile.MapProgress.clear();
        profile.Tokens = 100;
        profile.GamePlaysSinceAd = 7;
        profile.m_bFreshProfile = c.fresh;
        if (c.fixSeen)
            profile.SetViewedGenericUnlock("SnowyBackyardTokenFix");
        if (std::find(c.medals.begin(), c.medals.end(), true) != c.medals.end())
        {
            SMapProgress& record = profile.GetOrCreateMapProgress("snowy_backyard");
            record.HasBronze = c.medals[0];
            record.HasSilver = c.medals[1];
            record.HasGold = c.medals[2];
            record.HasZarodazeze = c.medals[3];
        }
        NotingInfoBox::opened.clear();
        ShowAndClose();
        ASSERT_EQ(NotingInfoBox::opened.size(), 1u);
        EXPECT_EQ(NotingInfoBox::opened[0].title, 74);
        EXPECT_EQ(NotingInfoBox::opened[0].body, c.body);
        EXPECT_TRUE(NotingInfoBox::opened[0].hasImage);
        EXPECT_EQ(NotingInfoBox::opened[0].sheets, std::vector<std::string>{"welcome_sheet"});
        EXPECT_EQ(profile.Tokens, 100 + c.tokens);
        EXPECT_TRUE(profile.HasViewedScreenHelp("WelcomePopup4.5"));
        EXPECT_TRUE(profile.HasViewedGenericUnlock("SnowyBackyardTokenFix"));
        EXPECT_EQ(profile.GamePlaysSinceAd, 0);
        EXPECT_EQ((std::array<int32_t, 3>{profile.VersionMajor, profile.VersionMinor, profile.VersionPatch}),
                  (std::array<int32_t, 3>{1, 2, 3}));
        ShowAndClose();
        EXPECT_EQ(NotingInfoBox::opened.size(), 1u) << "shown once";
        EXPECT_EQ(profile.Tokens, 100 + c.tokens) << "granted once";
    }
}

// A profile last used by a newer version hears so once in "MoreGames" (texts 94 and 95), and
// the stamp comes down to this version.
TEST_F(StartupPopupsTest, AProfileOfANewerVersionIsToldOnce)
{
    SeeWelcome();
    p.Profile().VersionMinor = 3;
    ShowAndClose();
    ASSERT_TRUE(StandIn<MoreGames>::lastMoreGames);
    EXPECT_EQ(StandIn<MoreGames>::lastMoreGames->title, loc.GetText(94));
    EXPECT_EQ(StandIn<MoreGames>::lastMoreGames->text, loc.GetText(95));
    EXPECT_EQ(StandIn<MoreGames>::lastMoreGames->advertNumber, 9);
    EXPECT_EQ(p.Profile().VersionMinor, 2);
    StandIn<MoreGames>::lastMoreGames.reset();
    ShowAndClose();
    EXPECT_FALSE(StandIn<MoreGames>::lastMoreGames);
    EXPECT_TRUE(NotingInfoBox::opened.empty());
}

// An odyssey in progress with less than a day left warns once (text 327 and the hours left)
// while it is on its paths; one with a day or more left, finished, or warned of, does not.
TEST_F(StartupPopupsTest, AnOdysseyAboutToEndWarnsOnce)
{
    SeeWelcome();
    COdysseyManager odyssey;
    odyssey.SetSystemPointers(&p.registry);
    p.registry.m_pOdysseyManager = &odyssey;
    struct Case
    {
        const char* name;
        int64_t leftMs;
        eOdysseyStatus status;
        bool seen;
        bool warns;
    };
    for (const Case& c : {Case{"half an hour left", 1'800'000, OdysseyInProgress, false, true},
                          Case{"a day less a millisecond", 86'399'999, OdysseyInProgress, false, true},
                          Case{"a whole day left", 86'400'000, OdysseyInProgress, false, false},
                          Case{"the path done", 1'800'000, OdysseyPathComplete, false, false},
                          Case{"warned before", 1'800'000, OdysseyInProgress, true, false}})
    {
        SCOPED_TRACE(c.name);
        p.Profile().Odyssey.ExpiryWarningSeen = c.seen;
        odyssey.Loaded = true;
        odyssey.InProgress = true;
        odyssey.Status = c.status;
        odyssey.EndTime = p.clock.serverTimeMs + c.leftMs;
        NotingAlert::opened.clear();
        ShowAndClose();
        ASSERT_EQ(NotingAlert::opened.size(), c.warns ? 1u : 0u);
        EXPECT_EQ(p.Profile().Odyssey.ExpiryWarningSeen, c.seen || c.warns);
        if (!c.warns)
            continue;
        EXPECT_EQ(NotingAlert::opened[0].title, loc.GetText(327));
        EXPECT_EQ(NotingAlert::opened[0].text, odyssey.GetHoursLeftText());
        ShowAndClose();
        EXPECT_EQ(NotingAlert::opened.size(), 1u) << "warned once";
    }
}

// When the table makes no screen for a case, the case is logged and skipped without its marks,
// and the chain goes on to the next case.
TEST_F(StartupPopupsTest, ACaseWithoutItsScreenWritesNoMarks)
{
    constexpr SScreenEntry onlyTheAlert[] = {{"AlertScreen", &MakeScreen<NotingAlert>}};
    menu->m_ScreenTable = onlyTheAlert;
    COdysseyManager odyssey;
    odyssey.SetSystemPointers(&p.registry);
    p.registry.m_pOdysseyManager = &odyssey;
    odyssey.Loaded = odyssey.InProgress = true;
    odyssey.Status = OdysseyInProgress;
    odyssey.EndTime = p.clock.serverTimeMs + 3'600'000;
    p.Profile().GetOrCreateMapProgress("snowy_backyard").HasBronze = true;
    p.Profile().Tokens = 0;
    ShowAndClose();
    EXPECT_TRUE(log.Contains("there is no \"InfoBoxPopUp\" screen"));
    EXPECT_FALSE(p.Profile().HasViewedScreenHelp("WelcomePopup4.5"));
    EXPECT_FALSE(p.Profile().HasViewedGenericUnlock("SnowyBackyardTokenFix"));
    EXPECT_EQ(p.Profile().Tokens, 0u);
    ASSERT_EQ(NotingAlert::opened.size(), 1u) << "the chain went on to the odyssey";

    menu->m_ScreenTable = {};
    p.Profile().Odyssey.ExpiryWarningSeen = false;
    ShowAndClose();
    EXPECT_TRUE(log.Contains("there is no \"AlertScreen\" screen for the odyssey's expiry warning"));
    EXPECT_FALSE(p.Profile().Odyssey.ExpiryWarningSeen);
}

// With the week's crucible, mix-and-match, preferred-zedezo and zedezo-team events running, the
// unseen crucible shows first and holds the others back while it runs; without it they come one
// call at a time in the chain's order, each once.
TEST_F(StartupPopupsTest, AnUnseenCrucibleComesFirstAndHoldsBackTheOtherEvents)
{
    SeeWelcome();
    p.Profile().Rank = 25;
    std::ifstream file(std::string(SKYRALLY_TEST_DATA_DIR) + "/Events/cycle_fixture.json");
    std::stringstream text;
    text << file.rdbuf();
    json_spirit::mObject fixture = ParseJsonObject(text.str());
    CZLT5SpecialEvents events;
    CTheCrucibleManager crucible;
    CMixNMatchManager mixMatch;
    CPreferredZedezoManager preferred;
    CZedezoTeamManager team;
    crucible.SetSystemPointers(&p.registry);
    mixMatch.SetSystemPointers(&p.registry);
    preferred.SetSystemPointers(&p.registry);
    team.SetSystemPointers(&p.registry);
    p.registry.m_pCrucibleManager = &crucible;
    p.registry.m_pMixNMatchManager = &mixMatch;
    p.registry.m_pPreferredZedezoManager = &preferred;
    p.registry.m_pZedezoTeamManager = &team;
    p.clock.serverTimeMs = 1'772'409'600'000 + 9 * 3'600'000; // the fixture's Monday, 09:00
    events.LoadSpecialEventList(fixture["events"]);

    ShowAndClose();
    ASSERT_EQ(NotingInfoBox::opened.size(), 1u);
    EXPECT_EQ(NotingInfoBox::opened[0].title, 3174);
    EXPECT_EQ(NotingInfoBox::opened[0].body, 3172);
    EXPECT_TRUE(p.Profile().HasViewedEventInfo("crucible_week"));
    ShowAndClose();
    EXPECT_EQ(NotingInfoBox::opened.size(), 1u) << "the running crucible holds the rest back";

    json_spirit::mArray withoutCrucible;
    for (const json_spirit::mValue& event : fixture["events"].get_array())
        if (event.get_obj().at("type").get_str() != "zlt5_thecrucible")
            withoutCrucible.push_back(event);
    events.LoadSpecialEventList(withoutCrucible);
    for (int32_t call = 0; call < 4; ++call)
        ShowAndClose();
    ASSERT_EQ(NotingInfoBox::opened.size(), 4u);
    EXPECT_EQ(NotingInfoBox::opened[1].title, 3196) << "the mix-and-match event's festive look";
    EXPECT_EQ(NotingInfoBox::opened[2].title, 2979) << "the preferred zedezos";
    EXPECT_EQ(p.Profile().LastPreferredZedezoEventPopup, "pz_week");
    EXPECT_EQ(NotingInfoBox::opened[3].title, 2986) << "the zedezo team";
    EXPECT_EQ(p.Profile().LastZedezoTeamEventPopup, "zt_week");

    p.registry.m_pCrucibleManager = nullptr;
    p.registry.m_pMixNMatchManager = nullptr;
    p.registry.m_pPreferredZedezoManager = nullptr;
    p.registry.m_pZedezoTeamManager = nullptr;
}
// The preferred-zedezo event last announced has ended: once, its tower's skin is offered (texts
// 2979 and 2983, a button to the skin) when the store sells it and the player has not bought it;
// otherwise the chain starts again in the same call and shows the next case, the zedezo team.
TEST_F(StartupPopupsTest, AnEndedPreferredZedezoEventOffersItsSkinOnce)
{
    SeeWelcome();
    p.Profile().Rank = 25;
    CZLT5SpecialEvents events;
    CPreferredZedezoManager preferred;
    CZedezoTeamManager team;
    preferred.SetSystemPointers(&p.registry);
    team.SetSystemPointers(&p.registry);
    p.registry.m_pPreferredZedezoManager = &preferred;
    p.registry.m_pZedezoTeamManager = &team;
    constexpr uint64_t Week = 7 * 86'400'000ULL;
    constexpr uint64_t ThisWeek = 1'772'409'600'000;
    p.clock.serverTimeMs = ThisWeek + 9 * 3'600'000;
    const json_spirit::mArray list = ParseJsonObject(
        R"({"events": [{"type": "zlt5_preferredzedezo", "id": "pz_last_week", "start": )" + std::to_string(ThisWeek - Week) +
        R"(, "end": )" + std::to_string(ThisWeek) + R"(, "rewards": [],
             "metadata": {"RankUnlock": 25, "Map_Selectors": [], "Random_Preferred_Zedezo_Count": {"1": true},
                          "Random_Tower_Pool": ["ZodaZuzeve"], "Preferred_Zedezo_Refresh_Hours": 24}},
            {"type": "zlt5_zedezoteam", "id": "zt_week", "start": )" + std::to_string(ThisWeek) +
        R"(, "end": )" + std::to_string(ThisWeek + Week) + R"(, "rewards": [],
             "metadata": {"rank_unlock": 25, "map_selectors": [], "zedezo_team": ["ZodaZuzeve"],
                          "map_refresh_hours": 24}}]})")
                                         .at("events")
                                         .get_array();
    constexpr const char* SoldSkin = "zlt5_towerskin_zodazuzeve_medieval";
    struct Case
    {
        const char* name;
        const char* skin; // the tower's skin; null for none
        bool bought;
        bool offered;
    };
    for (const Case& c : {Case{"for sale", SoldSkin, false, true}, Case{"bought", SoldSkin, true, false},
                          Case{"not in the store", "zodazuzeve_unsold", false, false},
                          Case{"no skin", nullptr, false, false}})
    {
        SCOPED_TRACE(c.name);
        CPlayerProfileV1& profile = p.Profile();
        profile.ViewedEventInfo.clear();
        profile.LastPreferredZedezoEventPopup = "pz_last_week";
        if (c.bought)
            profile.RegisterPremiumProduct(SoldSkin);
        json_spirit::mArray skins;
        if (c.skin)
            skins.push_back(json_spirit::mObject{{"ID", c.skin}, {"RequiresTower", "ZodaZuzeve"}, {"DisplayIcon", "a"}});
        p.registry.m_pTowerSkins->RebuildCache(skins, true);
        events.LoadSpecialEventList(list);
        NotingInfoBox::opened.clear();
        ShowAndClose();
        ASSERT_EQ(NotingInfoBox::opened.size(), 1u);
        EXPECT_TRUE(profile.HasViewedEventInfo("pz_last_week_ended"));
        const SOpenedInfo& shown = NotingInfoBox::opened[0];
        if (c.offered)
        {
            EXPECT_EQ(shown.title, 2979);
            EXPECT_EQ(shown.body, 2983);
            EXPECT_EQ(shown.actionButton, "go_to_skin_for_ZodaZuzeve");
            EXPECT_TRUE(shown.hasImage);
            EXPECT_EQ(shown.sheets, std::vector<std::string>{"premium_store_building"});
            ShowAndClose();
            ASSERT_EQ(NotingInfoBox::opened.size(), 2u);
        }
        EXPECT_EQ(NotingInfoBox::opened.back().title, 2986) << "the next case";
        ShowAndClose();
        EXPECT_EQ(NotingInfoBox::opened.size(), c.offered ? 2u : 1u) << "each once";
    }
    p.registry.m_pPreferredZedezoManager = nullptr;
    p.registry.m_pZedezoTeamManager = nullptr;
}

// An event offer shows only while its event runs, and opens the track selection behind the
// loading screen with its one flag: 150 preferred zedezo, 151 zedezo team, 152 crucible, 153
// mix-and-match.
TEST_F(MainMenuTest, AnEventOfferOpensTheTrackSelectionWithItsFlag)
{
    TrackEventManagers managers(p.registry);
    p.Profile().Rank = 30;
    p.clock.serverTimeMs = TrackEventsWeekStartMs + TrackEventsHourMs;
    menu->CreateOfferButton();
    const struct
    {
        int32_t code;
        bool running;
        bool CTrackSelectData::*flag;
    } cases[] = {
        {150, true, &CTrackSelectData::ShowPreferredZedezo}, {151, true, &CTrackSelectData::ShowZedezoTeam},
        {152, true, &CTrackSelectData::FromCrucibleOffer},   {153, true, &CTrackSelectData::FromMixNMatchOffer},
        {152, false, &CTrackSelectData::FromCrucibleOffer},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.code) + (c.running ? " running" : " over"));
        managers.events.LoadSpecialEventList(c.running ? managers.fixture.at("events")
                                                       : json_spirit::mValue(json_spirit::mArray()));
        CSpecialsManager::GetInstance()->ClearSpecials();
        menu->RefreshSpecials();
        CSpecialsManager::GetInstance()->AddSpecial(MakeSpecial(c.code), c.code);
        MenuFrame();
        EXPECT_EQ(menu->GetShownSpecialType(), c.running ? c.code : 0);
        if (!c.running)
            continue;
        Press(CMainMenuScreen::OfferButtonName);
        const auto* cover = dynamic_cast<CTransitionScreen*>(manager->FindChildScreen(CTransitionScreen::ScreenName));
        ASSERT_TRUE(cover && cover->GetPendingTarget());
        EXPECT_EQ(cover->GetPendingTarget()->GetName(), TrackSelection);
        const auto* data = dynamic_cast<const CTrackSelectData*>(cover->GetPendingTargetData());
        ASSERT_NE(data, nullptr);
        const int flags = data->ShowPreferredZedezo + data->ShowZedezoTeam + data->FromCrucibleOffer +
                          data->FromMixNMatchOffer;
        EXPECT_EQ(flags, 1);
        EXPECT_TRUE(data->*c.flag);
        manager->KillScreen(const_cast<CTransitionScreen*>(cover));
        MenuFrame();
    }
}
