/*
 * Runs what the main menu does whatever its layout: events, per-frame work, child screens, the
 * choice of holiday assets and clean-up. Init subscribes to the events and claims sheets and
 * fonts, then Start and Process do the recurring work, part of which waits until m_IntroState is
 * IntroRunning. The currency and rank handlers redraw the top bar from the player profile and not
 * from the event. The holiday look is process-wide state that Init settles before any asset name
 * is chosen. Uninit and the destructor both go through DeleteOwnedObjects, which therefore has to
 * cope with running twice.
 */
#include "Game/Screens/MainMenu/MainMenuScreen.h"

#include "BaseApplication/App.h"
#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Factories/TrackList.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/DailyQuestManager.h"
#include "Game/Managers/PuffetvasionManager.h"
#include "Game/Managers/RotatingEvents.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Objects/UI/SpecialtyBuilding.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/Generic/Menu/CoopJoinGameScreen.h"
#include "Game/Screens/Generic/Menu/CurrencyRewardScreen.h"
#include "Game/Screens/MainMenu/VitalTasks.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/Popups/MenuPopupData.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Render/RenderSystem.h"
#include "IAP/StoreInterface.h"
#include "Loc/Loc.h"
#include "Platform/Core.h"
#include "Platform/ReplayKitInterface.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <optional>

namespace
{
constexpr const char* RankBarSheet = "shared_sheet";
constexpr const char* RankFillSprite = "probar_fill";
constexpr const char* ZedezoMoneyProduct = "zlt5zedezomoney";
constexpr uint32_t MoneySeparatorText = 2;
constexpr uint32_t RankText = 416;
constexpr uint32_t QuitTitleText = 107;
constexpr uint32_t QuitBodyText = 108;
constexpr uint32_t QuitYesText = 109;
constexpr uint32_t QuitNoText = 110;
constexpr uint32_t OfferCountdownText = 2980;
constexpr float PopupPriority = -1.0f;
// RestartAnimations uses it twice: as the time just after the start, and subtracted from the
// length as the time just before the end.
constexpr float RestartTime = 0.0001f;
// The product list is asked for again every third start of the menu while its price is missing.
constexpr int32_t ProductRetryStarts = 3;

// This sheet also serves as the test for the holiday look: NoteHolidayLookShipped checks whether
// it exists.
constexpr const char* HolidayMenuSheet = "main_menu_christmas";

// Process-wide: how often a menu started its start-of-menu work, and whether the holiday look
// ships.
int32_t s_StartCount = 0;
// Players from this rank on are asked to rate the game.
constexpr int32_t RatingPromptRank = 30;
// Stays false until a menu's Init has looked for the sheet, so UsesHolidayLook answers false
// before that.
bool s_HolidayLookShipped = false;
// Decided once a process, when first asked.
std::optional<bool> s_HolidaySeason;

// Waiting on these, a purchase the platform store started waits too.
constexpr const char* PurchaseBlockingScreens[] = {"UpgradeShop",
                                                   "CoopJoinGameScreen",
                                                   "ShopPopUp",
                                                   "BuyPopup",
                                                   "InfoBoxPopUp",
                                                   "BossFightPopUp",
                                                   "GenericConfirmationScreen",
                                                   "SpecialtiesScreen",
                                                   "TowerInfoScreen",
                                                   "SettingsScreen",
                                                   "ZedezoLabScreen",
                                                   "SpecialAgentScreen",
                                                   "HallOfFameScreen",
                                                   "GameSelectionScreen",
                                                   "MoreGames",
                                                   "FakeSubscriptionAwardScreen",
                                                   "AlertScreen",
                                                   "PromoScreen"};

// Destroys the children before their root, as resetting the unique_ptr is not relied on to reach
// them. An empty pointer is skipped, so calling it again does nothing.
template <typename T> void DestroyTree(std::unique_ptr<T>& root)
{
    if (!root)
        return;
    root->DestroyChildren();
    root.reset();
}

// Uninitialised and waiting screens count as closing too, so HasOpenChild does not let them hold
// back the quit question.
bool IsClosing(const CBaseScreen& screen)
{
    const int32_t state = screen.GetState();
    return state == CBaseScreen::STATE_KILLED || state == CBaseScreen::STATE_STOPPED ||
           state == CBaseScreen::STATE_WAITING || state == CBaseScreen::STATE_UNINITIALISED;
}
} // namespace

// The pointers, the recorder and the profile may each be null; the recorder is then left as it
// was.
CMainMenuScreen::CMainMenuScreen(CGameSystemPointers* pointers) : CPuffetsBaseScreen(ScreenName, pointers)
{
    // The profile's recording switch reaches the screen recorder.
    CReplayKitInterface* recorder = pointers ? pointers->m_pScreenRecorder : nullptr;
    const CPlayerProfileV1* profile = pointers ? pointers->m_pPlayerProfile : nullptr;
    if (recorder && profile)
        recorder->SetEnabled(profile->EveryplayOn);
}

// After Uninit this is a second pass: the pointers reset there are empty and the deleted
// transitions' ids are invalid, so both are skipped.
CMainMenuScreen::~CMainMenuScreen()
{
    DeleteOwnedObjects();
}

void CMainMenuScreen::Init(const IScreenData* data)
{
    // Has to come before the sheets are claimed below, because GetMenuSheet and GetIntroSheet
    // answer from the flag it sets.
    if (m_pTextureManager)
        NoteHolidayLookShipped(*m_pTextureManager);
    CPuffetsBaseScreen::Init(data);
    // The class has one CObserver base for each event type, so each Subscribe must be named
    // through its base; the plain name would be ambiguous.
    CObserver<CZedezoMoneyUpdated>::Subscribe(m_pEventManager);
    CObserver<CTokensUpdated>::Subscribe(m_pEventManager);
    CObserver<CRankUpdated>::Subscribe(m_pEventManager);
    CObserver<CMoveToTopBarEvent>::Subscribe(m_pEventManager);
    // Remote settings that arrive while the menu runs may raise the game's minimum version.
    CObserver<WMSKUSettingsAvailableEvent>::Subscribe(m_pEventManager);
    CObserver<WMSKUSettingsUpdatedEvent>::Subscribe(m_pEventManager);

    if (m_pFontManager)
        m_pOfferFont = m_pFontManager->GetFont(OfferFontName);
    StartUsingAsset(CAssetBag::Texture, GetMenuSheet());
    StartUsingAsset(CAssetBag::Texture, GetIntroSheet());
    StartUsingAsset(CAssetBag::Font, OfferFontName);
    StartUsingAsset(CAssetBag::Font, "oetztype_24_black_stroke");
    for (const char* sheet : {"daily_quests", "boss_images", "promo_sheet"})
        StartUsingAsset(CAssetBag::Texture, sheet);
    // Only an event running at this moment gets its sheet claimed; one that begins while the menu
    // is open is not picked up here.
    if (const std::string sheet = ActiveCollectibleEventSheet(); !sheet.empty())
        StartUsingAsset(CAssetBag::Texture, sheet);

    // The packet is null both without data and with data of another type. Only the second is
    // logged, and both count below as not coming from the splash.
    const auto* packet = dynamic_cast<const SMainMenuScreenData*>(data);
    if (data && !packet)
        SKY_LOG("Passing an invalid screen type to MainMenu");
    // Back from a game (not from the splash), a player of rank 30 or more counts one significant
    // event for the app-rating prompt.
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!(packet && packet->fromSplash) && profile && profile->Rank >= RatingPromptRank)
        CCore::LogRatingEvent();
    CPopupScreenBase::ResetOpenPopupCount();
    if (CDailyQuestManager* quests = m_pSystemPointers ? m_pSystemPointers->m_pDailyQuestManager : nullptr)
        quests->UpdateQuests(true);
}

std::string CMainMenuScreen::ActiveCollectibleEventSheet() const
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!events || !profile)
        return {};
    // Events are matched against the profile's server time, so a changed device clock alone does
    // not decide which one is active.
    const auto now = static_cast<uint64_t>(profile->GetClock().GetServerTimeMs());
    // The cast gives null for no event as well as for an event of another type, so both end in the
    // empty name that Init skips.
    const auto* event = dynamic_cast<const CZLT5SpecialEvents::CollectibleEvent*>(
        events->FindActiveEvent(SpecialEventType::Keys[SpecialEventType::Collectible], now));
    return event ? event->texture : std::string();
}

// During the opening the whole block is skipped, and FinishOpening refreshes the specials and
// submits the statistics later. A failed version check returns before anything else is started,
// including the input reset.
void CMainMenuScreen::Start()
{
    CPuffetsBaseScreen::Start();
    if (m_IntroState == IntroRunning)
    {
        if (!CheckMinimumVersion())
            return;
        RefreshSpecials();
        ++s_StartCount;
        // A product can only come from a store, so a non-null product also proves m_pStore valid
        // for the call below. The count runs across all menus of the process: with the price still
        // missing, starts 3, 6 and 9 ask again.
        const SProductInfo* product = m_pStore ? m_pStore->GetProductInfo(ZedezoMoneyProduct) : nullptr;
        if (s_StartCount % ProductRetryStarts == 0 && product && product->m_LocalPrice.empty())
            m_pStore->SetProductList({});
        SubmitMedalStatistics();
    }
    if (m_pInput)
        m_pInput->Reset();
}

// While m_bProcessingEnabled is false the menu does no frame work at all, saves and purchases
// included. ChildScreenClosed turns it on again when the game selection closes.
void CMainMenuScreen::Process(const GameTime& time)
{
    if (!m_bProcessingEnabled)
        return;
    CPuffetsBaseScreen::Process(time);
    if (CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr)
        profile->ProcessPendingSave(m_pFileIO);
    RunStartUpTasks();
    if (m_bSpecialsPending)
    {
        // The flag follows the manager's reload and is cleared in the frame the reload ends, so
        // OfferSpecial runs once for each wait.
        m_bSpecialsPending = CSpecialsManager::GetInstance()->m_bReloadPending;
        if (!m_bSpecialsPending)
            OfferSpecial();
    }
    if (m_pOfferGroup)
    {
        // The layout's scale and the pulse are multiplied: 0.75 with a pulse of 1.1 gives 0.825.
        // Without transitions the banner keeps a steady size. The scale is set before the group is
        // processed.
        const float pulse = m_OfferScale * (m_pTransitions ? m_pTransitions->GetValue(m_OfferPulse) : 1.0f);
        m_pOfferGroup->SetScale(pulse, pulse);
        m_pOfferGroup->ProcessRecursive(time);
    }
    // The boss manager's frame; the other special-event managers' frames join it here.
    if (CBossManager* bosses = m_pSystemPointers ? m_pSystemPointers->m_pBossManager : nullptr)
        bosses->Update();
    RotatingEvents::UpdateManagers(m_pSystemPointers);
    if (CPuffetvasionManager* invasion =
            m_pSystemPointers ? m_pSystemPointers->m_pPuffetvasionManager : nullptr)
        invasion->Update();
    ShowOfferCountdown();
    // A partner who joined through a private-game service: its join popup.
    OpenCoopJoinRequest();
    ProcessPendingPurchases();
}

// Called every frame. The first call that has system pointers creates and starts the tasks; while
// m_pStartUpTasks holds them, later calls only poll.
void CMainMenuScreen::RunStartUpTasks()
{
    if (m_pStartUpTasks)
        m_pStartUpTasks->IsDone();
    else if (m_pSystemPointers)
    {
        m_pStartUpTasks = vital_tasks::CreateVitalTasks(*m_pSystemPointers);
        m_pStartUpTasks->Start();
    }
}

// Hides the countdown when the offer ends. From then on the visibility check returns early until
// something else shows it again.
void CMainMenuScreen::ShowOfferCountdown()
{
    if (!m_pOfferCountdown || !m_pOfferCountdown->IsVisible())
        return;
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    const auto now = profile ? static_cast<uint64_t>(profile->GetClock().GetServerTimeMs()) : 0;
    // Both times are unsigned, so this test has to come before the subtraction, which would
    // otherwise wrap to a huge span once the offer is over.
    if (m_OfferEndTime <= now || !m_pLoc)
    {
        m_pOfferCountdown->SetVisible(false);
        return;
    }
    // The times are in milliseconds and the division cuts the rest: 60,999 left shows as 60
    // seconds, and the last 999 show as 0.
    const auto seconds = static_cast<int64_t>((m_OfferEndTime - now) / 1000);
    UpdateTextObject(m_pOfferCountdown, StringHelper::Format(m_pLoc->GetText(OfferCountdownText),
                                                             m_pLoc->FormatTimeSpan(seconds)));
}

// Handles at most the front player of each service per frame, and opens at most one popup.
void CMainMenuScreen::OpenCoopJoinRequest()
{
    if (!m_pApp)
        return;
    for (const auto& [key, service] : m_pApp->m_PrivateGameInterfaces)
    {
        if (!service || !service->IsAvailable() || service->m_PendingPlayers.empty())
            continue;
        // A front entry without the flag is dropped unseen. The next one in that queue is looked
        // at in the next frame.
        if (!service->m_PendingPlayers.front().flag)
        {
            service->m_PendingPlayers.pop_front();
            continue;
        }
        // The invitation stays queued until the opening is over and no popup is open. Going on
        // with the loop still lets the other services drop their unflagged entries.
        if (m_IntroState != IntroRunning || CPopupScreenBase::IsAnyPopupOpen())
            continue;
        // Taken off the queue before the popup opens, so that the same invitation cannot open a
        // second one.
        service->m_PendingPlayers.pop_front();
        SKY_LOG("A co-op invitation through the private-game service %d opens the join popup", key);
        OpenChildScreen(this, CCoopJoinGameScreen::ScreenName, m_pSystemPointers, nullptr, 0, -1.0f);
        return;
    }
}

// The queue is only read here, not emptied, so this is tried again each frame. UpgradeShop is
// among the blocking names, which keeps the building from being opened again while a screen of
// that name is up.
void CMainMenuScreen::ProcessPendingPurchases()
{
    if (!m_pStore || m_pStore->m_PromotedPurchases.empty() || m_IntroState != IntroRunning ||
        !m_pScreenManager)
        return;
    for (const char* name : PurchaseBlockingScreens)
        if (m_pScreenManager->FindChildScreen(name))
            return;
    if (m_pUpgradeShopBuilding)
        OpenBuilding(m_pUpgradeShopBuilding);
}

void CMainMenuScreen::ProcessInput(const GameTime& time)
{
    if (m_pOfferButton)
        m_pOfferButton->ProcessInput();
}

// The objects go before the textures they draw with. The specialty picture comes last and still
// needs the profile to find its name.
void CMainMenuScreen::Uninit()
{
    CPuffetsBaseScreen::Uninit();
    DeleteOwnedObjects();
    UnloadMenuTextures();
    UnloadSpecialtyBuildingTexture();
}

void CMainMenuScreen::DeleteOwnedObjects()
{
    m_pIntro.reset();
    m_pFadeQuad.reset();
    DestroyTree(m_pRankBar);
    // The fill and the text were children of the bar and went with it, so these pointers would
    // dangle if they were kept.
    m_pRankFill = nullptr;
    m_pRankText = nullptr;
    DestroyTree(m_pZedezoMoneyButton);
    DestroyTree(m_pTokensButton);
    DestroyTree(m_pSpecialtySign);
    DestroyOfferBanner();
    if (m_pTransitions)
    {
        // The exchange marks each id invalid as it is passed on for deletion, so a second run does
        // not delete a transition twice.
        for (TRANS_ID* id : {&m_LiftTransition, &m_RiseTransition, &m_PopTransitions[0], &m_PopTransitions[1],
                             &m_PopTransitions[2], &m_PopTransitions[3]})
            if (*id != InvalidTransition)
                m_pTransitions->DeleteTransition(std::exchange(*id, InvalidTransition));
    }
}

void CMainMenuScreen::ReleaseLoadedMenuTextures()
{
    // The unloading is done inside the predicate, so an entry leaves the list exactly when its
    // texture is unloaded. One that is still loading stays for a later call.
    std::erase_if(m_TexturesToUnload, [this](const auto& entry) {
        const auto& [name, texture] = entry;
        // The loader's thread moves the state on: it is read under the loader's lock.
        if (!texture || !m_pTextureManager || m_pTextureManager->GetTextureState(name) != TEXTURE_STATE_READY)
            return false;
        RenderSystem::UnloadTexture(name);
        return true;
    });
}

void CMainMenuScreen::UnloadMenuTextures()
{
    ReleaseLoadedMenuTextures();
    m_TexturesToUnload.clear();
}

void CMainMenuScreen::UnloadSpecialtyBuildingTexture()
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // A non-null profile also proves m_pSystemPointers valid, which is why the factory is read
    // below without another check.
    if (!profile || profile->GetSpecialtyBuildings().empty())
        return;
    const std::string& file = profile->GetSpecialtyBuildings().front();
    // The land file stands for a plot with no building on it, so there is no specialty picture to
    // unload.
    if (file.empty() || file == CSpecialtyBuilding::LandFile)
        return;
    CSpecialtyFactory* specialties = m_pSystemPointers->m_pSpecialtyFactory;
    const CSpecialtyInfo* info = specialties ? specialties->GetInfo(file) : nullptr;
    if (!info || info->Building.empty())
    {
        SKY_LOG("Main menu: no specialty definition for \"%s\", its picture stays loaded", file.c_str());
        return;
    }
    // The plot loaded the picture with the season's suffix when it took the holiday look.
    RenderSystem::UnloadTexture(info->Building +
                                (UsesHolidayLook() ? CSpecialtyBuilding::HolidaySuffix : ""));
}

bool CMainMenuScreen::HasOpenChild() const
{
    for (const CBaseScreen* child : m_children)
        if (!IsClosing(*child))
            return true;
    return false;
}

void CMainMenuScreen::BackButtonPressed()
{
    CPuffetsBaseScreen::BackButtonPressed();
    // The base class has had its turn by now. The quit question is asked only if no child is open
    // and it is not already on screen.
    if (HasOpenChild() || m_bQuitConfirmationShown)
        return;
    auto text = [this](uint32_t id) { return m_pLoc ? m_pLoc->GetText(id) : std::string(); };
    const SGenericConfirmationScreenData question(this, text(QuitTitleText), text(QuitBodyText),
                                                  text(QuitYesText), text(QuitNoText));
    // The flag takes the result of the call, so if the screen could not be made the next press
    // tries again.
    m_bQuitConfirmationShown = OpenMenuChild(CGenericConfirmationScreen::ScreenName, &question);
    if (m_pInput)
        m_pInput->Reset();
}

// A child that is only hidden has not closed, so it neither restarts processing nor uses up the
// confirmation.
void CMainMenuScreen::ChildScreenClosed(const std::string& name, bool hidden)
{
    if (hidden)
        return;
    if (name == GameSelectionName)
        m_bProcessingEnabled = true;
    else if (name == "BuyPopup")
    {
        // The cast cuts the fraction, so a modifier of 1.9 becomes 1 and opens nothing, while 2.0
        // passes the test below.
        const auto multiplier = static_cast<int32_t>(
            CSpecialsManager::GetInstance()->GetModifier(CSpecialsManager::ZedezoMoneyModify));
        if (m_bBuyConfirmed && multiplier >= 2 && IsShopAvailable())
            OpenZedezoMoneyShop(this, this, false);
        // Cleared whether or not the shop opened, so an old confirmation cannot count for a later
        // popup.
        m_bBuyConfirmed = false;
    }
}

bool CMainMenuScreen::IsShopAvailable() const
{
    return m_pStore && m_pStore->m_bShopAvailable;
}

// Returns false, with nothing added, when the table yields no screen for this name in the current
// paradigm.
bool CMainMenuScreen::OpenMenuChild(const std::string& name, const IScreenData* data)
{
    CPuffetsBaseScreen* screen =
        MakeScreenFromTable(m_ScreenTable, name, CurrentParadigm(), m_pSystemPointers);
    if (!screen)
        return false;
    AddChildScreen(screen, data, 0, PopupPriority);
    return true;
}

// The event itself is ignored and the amount read from the profile, so repeated or late events
// still show the current value.
void CMainMenuScreen::HandleEvent(CZedezoMoneyUpdated*)
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!m_pZedezoMoneyButton || !profile)
        return;
    const std::string separator = m_pLoc ? m_pLoc->GetText(MoneySeparatorText) : std::string(",");
    m_pZedezoMoneyButton->SetAmountText(
        "$" + StringHelper::FormatNumberWithSeparator(profile->ZedezoMoney, separator));
}

void CMainMenuScreen::HandleEvent(CTokensUpdated*)
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // The cast matches the argument to %llu, whatever integer type the profile stores.
    if (m_pTokensButton && profile)
        m_pTokensButton->SetAmountText(
            StringHelper::Format("%llu", static_cast<unsigned long long>(profile->Tokens)));
}

void CMainMenuScreen::HandleEvent(CRankUpdated*)
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    // The sprite's natural width is needed as the divisor below. A missing or zero-width sprite
    // leaves the fill as it is.
    const SSpriteInfo* fill =
        m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(RankBarSheet, RankFillSprite) : nullptr;
    // The 2 points taken off leave one free at each end, matching the fill's start one point
    // inside the bar. With a progress of 0.5, a bar of 202 and a sprite of 10, the scale is 10 and
    // the fill 100 points wide.
    if (m_pRankFill && m_pRankBar && fill && fill->w > 0.0f)
        m_pRankFill->SetScaleX(profile->RankProgress.GetProgress() * (m_pRankBar->GetScaledW() - 2.0f) /
                               fill->w);
    if (m_pRankText && m_pLoc)
        UpdateTextObject(m_pRankText,
                         StringHelper::FormatDataPattern(m_pLoc->GetText(RankText), profile->Rank));
    // Runs on each rank change when there is a profile, even if the bar and its text do not exist.
    RefreshSpecialtyBuilding();
}

// One event may carry both currencies; each amount other than zero gets its own reward screen from
// the same starting point.
void CMainMenuScreen::HandleEvent(CMoveToTopBarEvent* event)
{
    if (event->m_zedezoMoney != 0)
        FlyZedezoMoneyToTopBar(event->m_zedezoMoney, event->m_x, event->m_y);
    if (event->m_tokens != 0)
        FlyTokensToTopBar(event->m_tokens, event->m_x, event->m_y);
}

void CMainMenuScreen::HandleEvent(WMSKUSettingsAvailableEvent*)
{
    CheckMinimumVersion();
}

void CMainMenuScreen::HandleEvent(WMSKUSettingsUpdatedEvent*)
{
    CheckMinimumVersion();
}

void CMainMenuScreen::FlyZedezoMoneyToTopBar(int32_t amount, float x, float y)
{
    FlyToTopBar(amount, SCurrencyRewardScreenData::ZedezoMoney, x, y, m_pZedezoMoneyButton.get());
}

void CMainMenuScreen::FlyTokensToTopBar(int32_t amount, float x, float y)
{
    FlyToTopBar(amount, SCurrencyRewardScreenData::Tokens, x, y, m_pTokensButton.get());
}

void CMainMenuScreen::FlyToTopBar(int32_t amount, int32_t kind, float x, float y,
                                  CPlayerCurrencyButton* button)
{
    SCurrencyRewardScreenData data;
    // Clamped before the cast, because a negative amount would turn into a huge unsigned one: -5
    // would become 4,294,967,291.
    data.amount = static_cast<uint32_t>(std::max(amount, 0));
    data.currencyKind = kind;
    data.startPosition = CVec2(x, y);
    data.targetDisplay = button;
    // Without a button the reward screen still opens, with a null display and the target position
    // left at its default.
    if (button)
    {
        const CVec3 at = button->GetAbsolutePosition();
        data.targetPosition = CVec2(at.x, at.y);
    }
    AddChildScreen(new CCurrencyRewardScreen(m_pSystemPointers), &data, 0, PopupPriority);
}

void CMainMenuScreen::SubmitMedalStatistics()
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    const CTrackList* tracks = m_pSystemPointers ? m_pSystemPointers->m_pTrackList : nullptr;
    if (!profile || !tracks)
        return;
    // The game service's statistics take them once the platform has one.
    SKY_LOG("Medal statistics: %d tracks, medals %d %d %d %d", static_cast<int32_t>(tracks->Tracks.size()),
            profile->GetMedalCount(1), profile->GetMedalCount(4), profile->GetMedalCount(8),
            profile->GetMedalCount(32));
}

// At most one of the two marks is shown: with both an unclaimed reward and updated quests, only
// the reward mark appears.
void CMainMenuScreen::UpdateQuestMarks()
{
    const CDailyQuestManager* quests = m_pSystemPointers ? m_pSystemPointers->m_pDailyQuestManager : nullptr;
    // A reward waiting to be collected outranks new quests.
    const bool rewardReady = quests && quests->HasUnclaimedReward();
    const bool newQuests = quests && quests->m_bUpdated && !rewardReady;
    for (auto [mark, shown] :
         {std::pair{m_pNewQuestsMark, newQuests}, std::pair{m_pRewardReadyMark, rewardReady}})
        if (mark)
        {
            mark->SetVisible(shown);
            // A hidden mark is paused as well, so it does not go on animating unseen.
            if (CAnimationSystem* animation = mark->GetAnimation())
                shown ? animation->PlayLooping(true) : animation->Pause();
        }
}

// The season runs from 2 December to 7 January in local time, both days included. Start and end
// are copies of the given time with another month and day, so the time of day is equal and whole
// days are compared.
bool CMainMenuScreen::IsHolidaySeasonAt(std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    std::tm seasonStart = local;
    // Months count from 0, so 11 is December and the 0 below is January.
    seasonStart.tm_mon = 11;
    seasonStart.tm_mday = 2;
    std::tm seasonEnd = local;
    seasonEnd.tm_mon = 0;
    seasonEnd.tm_mday = 7;
    // Both dates lie in the same calendar year, so either test is enough: 20 December passes the
    // first, 3 January the second, and 15 July neither.
    return now >= std::mktime(&seasonStart) || now <= std::mktime(&seasonEnd);
}

// The answer is kept for the whole process even if the date moves on. Asset names are built from
// it when loading and again when unloading, so a change in between would unload the wrong name.
bool CMainMenuScreen::IsChristmas()
{
    if (!s_HolidaySeason)
        s_HolidaySeason = IsHolidaySeasonAt(std::time(nullptr));
    return *s_HolidaySeason;
}

// A date fixes the answer for later calls; an empty one forgets it, and the next IsChristmas asks
// the clock again.
void CMainMenuScreen::SetHolidayDate(std::optional<std::time_t> date)
{
    s_HolidaySeason = date ? std::optional<bool>(IsHolidaySeasonAt(*date)) : std::nullopt;
}

void CMainMenuScreen::NoteHolidayLookShipped(CTextureManager& textures)
{
    s_HolidayLookShipped = textures.TextureExists(HolidayMenuSheet);
}

// Both conditions are needed: in season but without the holiday sheet, the menu keeps its normal
// names.
bool CMainMenuScreen::UsesHolidayLook()
{
    return s_HolidayLookShipped && IsChristmas();
}

// The sheet and folder getters all ask UsesHolidayLook, so the layouts and the sheets they refer
// to change together.
const char* CMainMenuScreen::GetMenuSheet()
{
    return UsesHolidayLook() ? HolidayMenuSheet : "main_menu";
}

const char* CMainMenuScreen::GetIntroSheet()
{
    return UsesHolidayLook() ? "intro_sprites_christmas" : "intro_sprites";
}

const char* CMainMenuScreen::GetLayoutFolder()
{
    return UsesHolidayLook() ? "Assets/JSON/UILayout/Holidays/" : "Assets/JSON/UILayout/";
}

// Walks all nested sprites depth first but does not restart the one it is given; the caller does
// that if needed.
void CMainMenuScreen::RestartAnimations(CCompoundSprite* sprite, bool loop)
{
    if (!sprite)
        return;
    for (CCompoundSprite* nested : sprite->GetNestedCompounds())
    {
        nested->SetAnimationTime(RestartTime);
        if (CAnimationSystem* animation = nested->GetAnimation())
        {
            // Played once, each nested sprite stops just short of its own end, so sprites of
            // different lengths finish at different times.
            if (loop)
                animation->PlayLooping(false);
            else
                animation->PlayTo(animation->GetLength() - RestartTime);
        }
        RestartAnimations(nested, loop);
    }
}

// Draws the object once at an offset and leaves it where it was. The old x is stored and put back,
// not computed by subtracting dx, so rounding cannot make it drift over many frames.
void CMainMenuScreen::DrawShifted(CBasePositionableObject* object, float dx)
{
    if (!object)
        return;
    const float x = object->GetX();
    object->SetX(x + dx);
    object->Draw(true);
    object->SetX(x);
}
