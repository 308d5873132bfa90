/*
 * Lets the player choose an odyssey path, start it, play its next map, reset it and receive the
 * path reward, steered by the status in COdysseyManager. Init builds the full screen for a loaded,
 * unexpired odyssey; otherwise it opens a notice and leaves m_pInfoPanel null, which other methods
 * test to tell the two cases apart. Path changes and the reward display advance step by step in
 * Process, which waits for the panel's animations. Button taps and popup answers meet in
 * ButtonPressed, taps on a map in HandleEvent, and both branch on the status.
 */
#include "Game/Screens/Generic/Menu/OdysseyPathSelectionScreen.h"

#include "Analytics/JZAnalytics.h"
#include "BaseApplication/ScreenManager.h"
#include "Events/EventManager.h"
#include "Game/Application/SkyrallyGame.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Objects/UI/OdysseyInfoPanel.h"
#include "Game/Objects/UI/OdysseyResultsPanel.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Game/Screens/Generic/Menu/OdysseyConfirmationScreen.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

namespace
{
enum eOdysseyScreenText : uint32_t
{
    ScreenTitleText = 291,
    StartTitleText = 311,
    StartBodyText = 312,
    ExpiredTitleText = 316,
    ExpiredBodyText = 318,
    NotLoadedTitleText = 319,
    NotLoadedBodyText = 320,
    HelpTitleText = 321,
    HelpBodyText = 322,
    ResetTitleText = 323,
    ResetBodyText = 324,
};
constexpr const char* OdysseyTitleFont = "main_menu_font";
constexpr const char* OdysseyPanelFont = "oetztype_30_black_stroke";
constexpr const char* OdysseyButtonFont = "oetztype_24_black_stroke";
constexpr const char* OdysseySheet = "odyssey_assets";
constexpr const char* OdysseyScreenSheets[] = {"newshared",       "random_mission_map_thumbs",
                                                "odyssey_assets",  "congrats_rewards_popup",
                                                "special_agent_hut_avatars_icons", "basic_avatars",
                                                "shared_sheet"};
constexpr const char* OdysseyScreenFonts[] = {"main_menu_font", "oetztype_30_black_stroke", "oetztype_20",
                                               "oetztype_22_grey_stroke", "oetztype_24_black_stroke"};
constexpr float OdysseyTitleScale = 0.85f;
constexpr float OdysseyTitleY = 16.0f;
constexpr float OdysseyArrowSpread = 60.0f;
constexpr float OdysseyNoticePriority = -7.0f;
constexpr uint32_t OdysseyAnalyticsFlags = 2;
const CRGBA OdysseyWhite(255, 255, 255, 255);
} // namespace

COdysseyPathSelectionScreen::COdysseyPathSelectionScreen(CGameSystemPointers* pointers)
    : CPuffetsBaseScreen(ScreenName, pointers), m_pOdyssey(pointers ? pointers->m_pOdysseyManager : nullptr)
{
}

COdysseyPathSelectionScreen::~COdysseyPathSelectionScreen()
{
    // Uninit may have run already; its m_bInitialised test then makes this call do nothing.
    Uninit();
}

std::string COdysseyPathSelectionScreen::Text(uint32_t id) const
{
    return m_pLoc ? m_pLoc->GetText(id) : std::string();
}

// A missing manager reads as OdysseyNotStarted, so comparisons of the status need no null check of
// their own.
int32_t COdysseyPathSelectionScreen::Status() const
{
    return m_pOdyssey ? m_pOdyssey->Status : OdysseyNotStarted;
}

// Once recorded as complete on path 0 without its entry in the completed list, this odyssey's
// path reward is granted once more, on purpose: the players it happened to are owed it, and a
// player already paid is paid a second time. Listing the id ends it.
void COdysseyPathSelectionScreen::RepairUnlistedCompletion(COdysseyManager& odyssey, CPlayerProfileV1& profile)
{
    if (odyssey.Status > OdysseyInProgress && odyssey.CurrentID == RepairedOdysseyID && odyssey.PathIndex == 0 &&
        !profile.IsOdysseyCompleted(RepairedOdysseyID))
    {
        // Going back to this status is what makes Init set m_bRewardsPending and BuildLoaded award
        // the rewards, so the repair has to run before either of them.
        odyssey.Status = OdysseyPathComplete;
        profile.AddCompletedOdyssey(RepairedOdysseyID);
    }
}

void COdysseyPathSelectionScreen::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    // Uninit does nothing until this is set, so it comes before the assets, the subscription and
    // the parts that need undoing.
    m_bInitialised = true;
    for (const char* sheet : OdysseyScreenSheets)
        StartUsingAsset(CAssetBag::Texture, sheet);
    for (const char* font : OdysseyScreenFonts)
        StartUsingAsset(CAssetBag::Font, font);
    const auto* continued = dynamic_cast<const COdysseyContinueData*>(data);
    // False for any other packet or none, which means the screen was not opened straight from a
    // win.
    m_bJustWon = continued && continued->justWon;
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (m_pOdyssey && profile)
        RepairUnlistedCompletion(*m_pOdyssey, *profile);
    // Taken before BuildLoaded awards the rewards. Process runs the reward display from this copy,
    // not from the status.
    m_bRewardsPending = Status() == OdysseyPathComplete;
    CObserver<CPressedMapEvent>::Subscribe(m_pEventManager);

    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const auto font = [this](const char* name) { return m_pFontManager ? m_pFontManager->GetFont(name) : nullptr; };
    m_pTitle = std::make_unique<CBuildingName>(font(OdysseyTitleFont), m_pTransitions, 0.0f);
    m_pTitle->SetXY(static_cast<float>(screen.width / 2), OdysseyTitleY);
    m_pTitle->SetScale(OdysseyTitleScale, OdysseyTitleScale);
    // Stays hidden until Process finds the loading screen gone and gives the title its text.
    m_pTitle->Hide();
    m_pHome.reset(CreateCloseButton(this, "Home", true));

    // No panel is built for an expired odyssey, so the OK of this notice leads ButtonPressed to
    // the main menu.
    if (m_pOdyssey && m_pOdyssey->Loaded && m_pOdyssey->HasCurrentOdysseyExpired())
    {
        m_pOdyssey->SendAnalyticsEvent("OdysseyExpired");
        // The path can be null, and the notice then gives 0 as the number of maps. With a progress
        // of 3 on a path of 5 maps the pattern receives 3 and 5.
        const SOdysseyPath* path = m_pOdyssey->ChosenPath();
        OpenNotice(ExpiredTitleText,
                   StringHelper::FormatDataPattern(Text(ExpiredBodyText), m_pOdyssey->ChosenProgress(),
                                                   path ? static_cast<int32_t>(path->Maps.size()) : 0),
                   SConfirmationScreenData::BUTTONS_OK, CVec2(0.0f, 50.0f), CVec2(0.0f, -20.0f));
    }
    else if (m_pOdyssey && m_pOdyssey->Loaded)
        BuildLoaded();
    else
    {
        // Reached without a manager as well as with one that has loaded nothing. OK leaves for the
        // main menu here too.
        SKY_LOG("%s: no odyssey is loaded", GetName());
        OpenNotice(NotLoadedTitleText, Text(NotLoadedBodyText), SConfirmationScreenData::BUTTONS_OK, CVec2(),
                   CVec2());
    }
}

// Builds the parts that fit the status: Continue with both arrows before the start, Continue with
// Reset while in progress, and neither once the path is complete. Init calls it only with a loaded
// manager, so m_pOdyssey is used unchecked.
void COdysseyPathSelectionScreen::BuildLoaded()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float w = static_cast<float>(screen.width);
    const float h = static_cast<float>(screen.height);
    SButtonStyle style;
    style.font = m_pFontManager ? m_pFontManager->GetFont(OdysseyButtonFont) : nullptr;
    style.buttonSheet = style.iconSheet = OdysseySheet;
    style.colour = OdysseyWhite;
    const auto button = [&](const char* name, const char* sprite, float x, float y)
    {
        auto made = std::make_unique<CMainButton>(
            m_pInput, this, name, "", m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(OdysseySheet, sprite) : nullptr,
            nullptr, style);
        made->SetXY(x, y);
        return made;
    };
    // Read once, so that the branches after AwardCompletionRewards still judge the status the
    // screen was opened with.
    const int32_t status = Status();
    m_pContinue = button("Continue", "odyssey_play", w - 40.0f, h * 0.9f);
    const auto panelFont = m_pFontManager ? m_pFontManager->GetFont(OdysseyPanelFont) : nullptr;
    m_pInfoPanel = std::make_unique<COdysseyInfoPanel>(m_pSystemPointers, m_pSystemPointers, panelFont,
                                                       style.font, m_bJustWon);
    m_pInfoPanel->SetXY(static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2));
    if (status < OdysseyInProgress)
    {
        // The arrows stand 60 to either side of the middle, at 440 and 560 on a width of 1000. On
        // a height of 640 they lie at 512, or at 504 when the full width exceeds the width.
        const float y = h * 0.8f - (screen.fullWidth > screen.width ? 8.0f : 0.0f);
        m_pPrev = button("Prev", "odyssey_arrow", static_cast<float>(screen.width / 2) - OdysseyArrowSpread, y);
        m_pNext = button("Next", "odyssey_arrow", static_cast<float>(screen.width / 2) + OdysseyArrowSpread, y);
        // Both arrows use the same sprite; the negative x scale mirrors this one so that it points
        // the other way.
        m_pNext->SetScale(-1.0f, 1.0f);
    }
    else if (status == OdysseyInProgress)
        m_pReset = button("Reset", "odyssey_reset", 40.0f, h * 0.9f);
    else
    {
        m_pContinue.reset();
        // Awarded while the screen is being built, so the award does not depend on the player
        // staying for the chest display in Process.
        m_pOdyssey->AwardCompletionRewards();
    }
    if (status >= OdysseyInProgress)
    {
        // Pending rewards get the results panel, and dragging and reward icons are switched off
        // for the display. A path finished on an earlier visit only raises m_bShowCompleted, which
        // Process turns into the opened chest and the note.
        if (m_bRewardsPending)
        {
            m_pResultsPanel = std::make_unique<COdysseyResultsPanel>(m_pSystemPointers, panelFont, 0.0f, -30.0f);
            m_pResultsPanel->SetXY(static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2) - 50.0f);
            m_pInfoPanel->m_bDragEnabled = false;
            m_pInfoPanel->m_bRewardIconsHidden = true;
        }
        else if (status > OdysseyInProgress)
            m_bShowCompleted = true;
    }
    // Needs the panel in place, because SetShownPath rebuilds its display. Making the requested
    // path equal to the shown one keeps Process from starting a path change at once.
    SetShownPath(m_pOdyssey->PathIndex);
    m_RequestedPath = m_ShownPath;
    // Comes after SetShownPath, which has just rebuilt the path display.
    if (m_bRewardsPending)
        m_pInfoPanel->LockPathLayer();
}

void COdysseyPathSelectionScreen::SetShownPath(int32_t path)
{
    m_ShownPath = path;
    // The manager's own choice follows the arrows only until the odyssey starts; later calls
    // merely refresh the display.
    if (Status() <= OdysseyNotStarted)
        m_pOdyssey->SelectPath(path);
    if (m_pInfoPanel)
    {
        m_pInfoPanel->RebuildPathDisplay();
        m_pInfoPanel->Refresh();
    }
}

// Opens a confirmation popup with this screen as its delegate, so the answer comes back through
// ButtonPressed under the name of the pressed button.
void COdysseyPathSelectionScreen::OpenNotice(uint32_t title, const std::string& body, int32_t buttonMode,
                                             CVec2 buttonOffset, CVec2 textOffset)
{
    // A local that ends with this method, so the popup must not hold on to its address once
    // AddChildScreen has returned.
    SConfirmationScreenData notice(this, Text(title), body);
    notice.buttonMode = buttonMode;
    notice.buttonOffset = buttonOffset;
    notice.textOffset = textOffset;
    CPuffetsBaseScreen* popup =
        MakeScreenFromTable(m_ScreenTable, CConfirmationScreen::ScreenName, CurrentParadigm(), m_pSystemPointers);
    if (!popup)
    {
        SKY_LOG("%s: the notice \"%s\" cannot be shown", GetName(), notice.title);
        return;
    }
    AddChildScreen(popup, &notice, 0, OdysseyNoticePriority);
}

// A yes to this question reaches ButtonPressed under the same name as a yes to the reset notice;
// the status tells the two apart there.
void COdysseyPathSelectionScreen::OpenStartConfirmation()
{
    const SOdysseyConfirmationScreenData question(this, Text(StartBodyText), Text(StartTitleText));
    CPuffetsBaseScreen* popup = MakeScreenFromTable(m_ScreenTable, COdysseyConfirmationScreen::ScreenName,
                                                    CurrentParadigm(), m_pSystemPointers);
    if (!popup)
    {
        SKY_LOG("%s: the start of the path cannot be asked; nothing starts", GetName());
        return;
    }
    AddChildScreen(popup, &question, 0, OdysseyNoticePriority);
}

// While the transition screen is still among the screen manager's children, Process holds back the
// title and the path, and BackButtonPressed does nothing.
bool COdysseyPathSelectionScreen::HasLoadingScreen() const
{
    return m_pSystemPointers && m_pSystemPointers->m_pScreenManager &&
           m_pSystemPointers->m_pScreenManager->FindChildScreen(CTransitionScreen::ScreenName);
}

// Runs in each frame that has a panel, and the viewed mark in the profile limits it to one notice.
// As the notices for an expired or unloaded odyssey come without a panel, they do not use up the
// help.
void COdysseyPathSelectionScreen::ProcessFirstVisit()
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!profile || profile->HasViewedScreenHelp(ScreenName))
        return;
    // Marked and saved before the notice opens, so the help counts as seen even if the popup
    // cannot be made.
    profile->SetViewedScreenHelp(ScreenName);
    profile->InternalSave(m_pSystemPointers->m_pFileIO, false, false);
    OpenNotice(HelpTitleText, Text(HelpBodyText), SConfirmationScreenData::BUTTONS_OK, CVec2(0.0f, 70.0f),
               CVec2(0.0f, -40.0f));
}

// Moves the screen's delayed steps forward, at most one stage of each per frame, and then
// processes the parts. The flags and the panel's busy tests keep the stages in order.
void COdysseyPathSelectionScreen::Process(const GameTime& time)
{
    CPuffetsBaseScreen::Process(time);
    // Only a notice is up in this case, so there is no path, chest or result to advance.
    if (!m_pInfoPanel)
    {
        if (m_pTitle)
            m_pTitle->Process(time);
        return;
    }
    ProcessFirstVisit();
    // Waits for the loading screen so that the title and the path do not appear behind it;
    // m_bTitleShown makes this happen once.
    if (!m_bTitleShown && !HasLoadingScreen())
    {
        m_pTitle->SetText(Text(ScreenTitleText));
        m_pTitle->SetColour(OdysseyWhite, 0);
        m_pTitle->Show();
        m_pInfoPanel->ShowPath();
        m_bTitleShown = true;
    }
    // Second half of a path change. ChangePath has set the request and begun hiding the old path;
    // once the panel is idle the new path is put in and shown. From path 0 to 1, m_ShownPath stays
    // 0 until then.
    if (m_RequestedPath != -1 && m_RequestedPath != m_ShownPath && !m_pInfoPanel->IsBusy())
    {
        SetShownPath(m_RequestedPath);
        m_pInfoPanel->ShowPath();
    }
    // The exchange clears the flag as it is read, so this runs in one frame only.
    if (std::exchange(m_bShowCompleted, false))
    {
        m_pInfoPanel->FocusChest(true);
        m_pInfoPanel->ShowNote(true);
    }
    // The reward display takes two stages in separate frames. First, when the panel is idle, the
    // chest is focused and m_bChestFocused set; in a later frame, when the chest is no longer
    // busy, the results start. m_bResultsStarted then closes this block for good.
    if (m_bRewardsPending && !m_bResultsStarted && !m_pInfoPanel->IsChestBusy())
    {
        if (m_bChestFocused)
        {
            m_bResultsStarted = true;
            m_pResultsPanel->Start();
        }
        else if (!m_pInfoPanel->IsBusy())
        {
            m_pInfoPanel->FocusChest(false);
            m_bChestFocused = true;
        }
    }
    // m_bResultsStarted implies a results panel, since both depend on m_bRewardsPending. After the
    // results have finished, this call repeats in every frame.
    if (m_bResultsStarted && m_pResultsPanel->IsFinished())
        m_pInfoPanel->ShowNote(false);
    m_pTitle->Process(time);
    for (CBasePositionableObject* part :
         {static_cast<CBasePositionableObject*>(m_pHome.get()), static_cast<CBasePositionableObject*>(m_pPrev.get()),
          static_cast<CBasePositionableObject*>(m_pNext.get()), static_cast<CBasePositionableObject*>(m_pContinue.get()),
          static_cast<CBasePositionableObject*>(m_pReset.get())})
        if (part)
            part->ProcessRecursive(time);
    m_pInfoPanel->Process(time);
    if (m_pResultsPanel)
        m_pResultsPanel->Process(time);
}

void COdysseyPathSelectionScreen::ProcessInput(const GameTime& time)
{
    // With a popup open, the buttons and the panel beneath it take no input.
    if (!GetChildren().empty())
        return;
    for (CBaseButton* button : {static_cast<CBaseButton*>(m_pPrev.get()), static_cast<CBaseButton*>(m_pNext.get()),
                                static_cast<CBaseButton*>(m_pReset.get()), static_cast<CBaseButton*>(m_pHome.get()),
                                static_cast<CBaseButton*>(m_pContinue.get())})
    {
        if (button)
            button->ProcessInput();
        // A press may have left the screen or opened a popup over it.
        if (!GetChildren().empty() || !m_pInfoPanel)
            return;
    }
    m_pInfoPanel->ProcessInput(time);
    if (m_pResultsPanel)
        m_pResultsPanel->ProcessTap();
}

void COdysseyPathSelectionScreen::Draw()
{
    if (m_pInfoPanel)
    {
        m_pInfoPanel->Draw(true);
        m_pInfoPanel->DrawOverlay();
    }
    // Listed from back to front: the results lie over the info panel drawn above, and the buttons
    // and the title over the results.
    for (CBasePositionableObject* part :
         {static_cast<CBasePositionableObject*>(m_pResultsPanel.get()),
          static_cast<CBasePositionableObject*>(m_pPrev.get()), static_cast<CBasePositionableObject*>(m_pNext.get()),
          static_cast<CBasePositionableObject*>(m_pHome.get()), static_cast<CBasePositionableObject*>(m_pTitle.get()),
          static_cast<CBasePositionableObject*>(m_pContinue.get()),
          static_cast<CBasePositionableObject*>(m_pReset.get())})
        if (part)
            part->Draw(true);
    CPuffetsBaseScreen::Draw();
}

void COdysseyPathSelectionScreen::ScreenResized()
{
    CPuffetsBaseScreen::ScreenResized();
    if (m_pInfoPanel)
        m_pInfoPanel->ScreenSizeChanged();
}

// Receives this screen's own buttons and the answers of its popups alike, and tells them apart by
// name.
void COdysseyPathSelectionScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    const std::string& name = button->GetName();
    if (name == "Home")
    {
        // Leaving without having started is reported as a selection that was not taken up; once an
        // odyssey runs, nothing is sent.
        if (Status() < OdysseyInProgress && m_pInfoPanel)
            SendSelectionAnalytics(false);
        GoToMainMenu();
    }
    else if (name == "Back")
        GoToMainMenu();
    else if (name == "Next" || name == "Prev")
        ChangePath(name == "Next" ? 1 : -1);
    else if (name == "Continue")
    {
        // Before the start, Continue only asks; the path begins with the answer. Afterwards it
        // plays the next map, and a visit straight from a win does not raise the session count.
        if (Status() < OdysseyInProgress)
            OpenStartConfirmation();
        else
            PlayCurrentMap(!m_bJustWon);
    }
    else if (name == "Reset")
        OpenNotice(ResetTitleText, Text(ResetBodyText), SConfirmationScreenData::BUTTONS_NO_YES, CVec2(0.0f, 10.0f),
                   CVec2(0.0f, -20.0f));
    else if (name == CConfirmationScreen::OkName)
    {
        // With a panel the OK belongs to the first-visit help and the player stays here. Without
        // one it answers the expired or not-loaded notice, and there is nothing to stay for.
        if (!m_pInfoPanel)
            GoToMainMenu();
    }
    else if (name == CConfirmationScreen::YesName)
    {
        // The yes may come from the start question or from the reset notice. Reset exists only
        // while a path is in progress, so an earlier status means the start.
        if (Status() < OdysseyInProgress)
            StartOdyssey();
        else
            ResetAndRestart();
    }
}

void COdysseyPathSelectionScreen::HandleEvent(CPressedMapEvent* event)
{
    // Only the map the player has reached responds: with a progress of 3, a tap on map 3 counts,
    // while 2 and 4 are ignored. A completed path ignores them all.
    if (!event || !m_pOdyssey || Status() > OdysseyInProgress || event->mapIndex != m_pOdyssey->ChosenProgress())
        return;
    if (Status() <= OdysseyNotStarted)
        OpenStartConfirmation();
    else
        PlayCurrentMap(!m_bJustWon);
}

void COdysseyPathSelectionScreen::ChangePath(int32_t direction)
{
    // A press during a running change is dropped, so a new request cannot replace one that is
    // still being shown.
    if (!m_pInfoPanel || m_pInfoPanel->IsBusy())
        return;
    ++m_PathChanges;
    // Adding PathCount keeps the sum from going negative before the remainder is taken. If there
    // were 3 paths, Prev on path 0 would give (0 - 1 + 3) % 3 = 2, and Next on path 2 would give
    // 0.
    m_RequestedPath = (m_ShownPath + direction + COdysseyManager::PathCount) % COdysseyManager::PathCount;
    // Begins the change only; Process swaps the path once the panel is idle again.
    m_pInfoPanel->HidePath();
}

void COdysseyPathSelectionScreen::SendSelectionAnalytics(bool started) const
{
    SAnalyticsEvent event("OdysseySelection");
    event.AddParameter("Started", started ? "true" : "false");
    // Counts accepted arrow presses, not distinct paths: one Next followed by one Prev gives 2.
    SetAnalyticsIntParam(event, "PathChange", m_PathChanges);
    SetAnalyticsIntParam(event, "PathScroll", m_pInfoPanel && m_pInfoPanel->HasScrolled() ? 1 : 0);
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Global, OdysseyAnalyticsFlags);
}

void COdysseyPathSelectionScreen::StartOdyssey()
{
    m_pOdyssey->SendAnalyticsEvent("OdysseyStart");
    if (m_pInfoPanel)
        SendSelectionAnalytics(true);
    m_pOdyssey->AdvanceProgress();
    // Saved after the progress has advanced and before the map is opened, so the profile is
    // written even if no game screen can be made.
    if (CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile)
        profile->InternalSave(m_pSystemPointers->m_pFileIO, false, false);
    PlayCurrentMap(false);
}

void COdysseyPathSelectionScreen::PlayCurrentMap(bool countSession)
{
    if (countSession)
        ++m_pOdyssey->SessionCount;
    // Owned here until it is moved to the loading screen, as is the game screen below; the early
    // returns therefore free whatever has been made.
    std::unique_ptr<SGameScreenPacket> packet(m_pOdyssey->CreateGamePacket());
    if (!packet)
    {
        SKY_LOG("%s: the odyssey has no map to play", GetName());
        return;
    }
    packet->gameType = OdysseyGame;
    std::unique_ptr<CPuffetsBaseScreen> game(
        MakeScreenFromTable(m_ScreenTable, "GameScreen", CurrentParadigm(), m_pSystemPointers));
    if (!game)
    {
        SKY_LOG("%s: \"GameScreen\" cannot be made; the odyssey waits", GetName());
        return;
    }
    STransitionScreenData settings;
    settings.targetLoads = true;
    OpenThroughLoadingScreen(m_pSystemPointers->m_pScreenManager, m_pSystemPointers, std::move(game),
                             std::move(packet), std::move(settings));
}

// Gives up the current odyssey, starts a new one and reopens this screen through its factory name.
// The fresh instance reads the new status in its own Init, so no part of this one has to be
// rebuilt.
void COdysseyPathSelectionScreen::ResetAndRestart()
{
    // Sent before the reset, while the manager still holds the odyssey being given up.
    m_pOdyssey->SendAnalyticsEvent("OdysseyReset");
    m_pOdyssey->ResetOdyssey();
    m_pOdyssey->StartNewOdyssey();
    OpenThroughLoadingScreen(m_pSystemPointers->m_pScreenManager, m_pSystemPointers, FactoryName, nullptr,
                             STransitionScreenData());
}

void COdysseyPathSelectionScreen::GoToMainMenu()
{
    OpenThroughLoadingScreen(m_pSystemPointers ? m_pSystemPointers->m_pScreenManager : nullptr, m_pSystemPointers,
                             "MainMenuScreen", nullptr, STransitionScreenData());
}

// Back acts as a press of Home, including the selection report. It is ignored while a popup is
// open, while the loading screen is up, or when there is no Home button.
void COdysseyPathSelectionScreen::BackButtonPressed()
{
    CPuffetsBaseScreen::BackButtonPressed();
    if (!GetChildren().empty() || HasLoadingScreen() || !m_pHome)
        return;
    SButtonCB callback;
    ButtonPressed(m_pHome.get(), callback);
}

void COdysseyPathSelectionScreen::Uninit()
{
    if (!m_bInitialised)
        return;
    m_bInitialised = false;
    // Unsubscribed before the panel is released, so no map press can reach a screen that is half
    // taken down.
    CObserver<CPressedMapEvent>::Unsubscribe(m_pEventManager);
    // The parts go before the base class is shut down. With m_pInfoPanel null, the methods that
    // test it treat the screen as bare.
    m_pResultsPanel.reset();
    m_pInfoPanel.reset();
    m_pReset.reset();
    m_pContinue.reset();
    m_pNext.reset();
    m_pPrev.reset();
    m_pHome.reset();
    m_pTitle.reset();
    CPuffetsBaseScreen::Uninit();
}
