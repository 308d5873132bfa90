/*
 * Runs the play menu popup: a grid of buttons for the kinds of game, and a separate balloon button
 * for quick play. Init builds everything, and ButtonPressed then routes each tap to a handler that
 * either opens a screen behind the loading screen and leaves, or hides the buttons and opens a
 * child popup. Questions go out through Ask, which records the pending one in m_Question; the
 * answer comes back through ButtonPressed, and ChildScreenClosed brings the menu back unless the
 * answer was yes. The quick-play button is held apart from the popup's other buttons, so state
 * changes, processing, input and drawing are passed on to it by hand.
 */
#include "Game/Screens/GameSelect/GameSelectPopup.h"

#include "Analytics/JZAnalytics.h"
#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Application/SkyrallyGame.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/TrackList.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Objects/UI/NewSashNotification.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/TrackKeys.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/GameSelect/QuickPlayChoice.h"
#include "Game/Screens/GameSelect/ResumePacket.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/Popups/PopupHost.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Platform/ReplayKitInterface.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <utility>

namespace
{
// Ids handed to the localisation table through Text() and CreateTitleFromLoc. They must match that
// table's numbering, so they cannot be renumbered here alone.
enum eGameSelectText : uint32_t
{
    SavedGameTitle = 96,
    QuickPlayOverSaveText = 97,
    ChallengeOverSaveText = 98,
    OdysseyOverTitle = 316,
    OdysseyOverText = 317,
    OdysseyOverProgressText = 318,
    NoOdysseyTitle = 319,
    NoOdysseyText = 320,
    NoEventsTitle = 336,
    NoEventsText = 337,
    MenuTitle = 477,
    NewGameLabel = 478,
    CoopLabel = 479,
    ResumeLabel = 480,
    RandomMissionsLabel = 481,
    ChallengeLabel = 482,
    SpecialMissionsLabel = 483,
    OdysseyLabel = 484,
    RankLockText = 485,
};

constexpr const char* ButtonSheet = "newshared";
constexpr const char* ButtonSprite = "newshared_button";
constexpr const char* IconSheet = "shared_sheet";
constexpr const char* LayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* BurstLayout = "coop_button_burst.json";
// The main menu's balloons and the sheet of their pop image, which the menu keeps loaded.
constexpr const char* BalloonLayout = "main_menu_puffets.json";
constexpr const char* MenuSheet = "main_menu";
constexpr const char* PopSprite = "main_menu_pop";
constexpr const char* QuickPlayIcon = "quick_play_icon";
constexpr const char* GameScreenName = "GameScreen";
// Sent and forwarded to the log.
constexpr uint32_t AnalyticsLogFlags = 2;
constexpr const char* OdysseyHelpScreen = "OdysseyPathScreen";
constexpr const char* TrackSelectionScreen = "TrackSelectionScreen";
constexpr const char* CoopScreen = "CoopGameSelectScreen";
constexpr const char* OdysseyScreen = "OdysseyPathSelectionScreen";
constexpr const char* MissionScreen = "MissionSelectionScreen";
constexpr const char* SpecialMissionScreen = "SpecialMissionSelectionScreen";
constexpr const char* ChallengeDifficultyScreen = "DailyChallengeSelectDifficulty";
constexpr CVec2 ButtonSpacing{120.0f, 105.0f};
constexpr int32_t ButtonsPerRow = 4;
constexpr CVec2 LabelOffset{0.0f, 48.0f};
constexpr const char* LabelFontName = "oetztype_24_black_stroke";
// Just under the 120 column spacing, so labels side by side do not touch.
constexpr int32_t LabelWidth = 118;
constexpr CVec2 NewGameIconOffset{3.0f, 0.0f};
constexpr CVec2 LockLabelPosition{0.0f, 14.0f};
constexpr CVec2 SashPosition{25.0f, -25.0f};
constexpr float SashScale = 0.65f;
constexpr CVec2 QuickPlayIconPosition{0.0f, -5.0f};
// The insets are taken off the screen width and the raise off its height to place the quick-play
// button.
constexpr float WideQuickPlayInset = 240.0f;
constexpr float NarrowQuickPlayInset = 220.0f;
constexpr float QuickPlayRaise = 160.0f;
const CRGBA LockLabelColour(255, 255, 255, 255);
constexpr const char* ExpirySashSprite = "new_sash";
constexpr const char* ExpiryMarkFont = "oetztype_24_black_stroke";
// Used by the expired-odyssey notice alone; the questions from Ask keep the confirmation screen's
// default offsets.
constexpr CVec2 ExpiryButtonRowOffset{0.0f, 50.0f};
constexpr CVec2 ExpiryTextOffset{0.0f, -20.0f};
} // namespace

// One row of the table in CreatePlayButtons, holding all that differs between the buttons so that
// a single loop can build them.
struct CGameSelectPopup::SPlayButton
{
    // ButtonPressed compares this text to find the handler, so a name changed here must change
    // there too.
    const char* name;
    const char* icon;
    uint32_t label;
    int32_t rank; // the rank that lifts its padlock; 0 for none
    // A pointer to member, so the loop can store the new button in the popup field that belongs to
    // it.
    CMainButton* CGameSelectPopup::*member;
    // What the button opens: without it the button is left out.
    const char* screen;
};

CGameSelectPopup::CGameSelectPopup(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

CGameSelectPopup::~CGameSelectPopup() = default;

void CGameSelectPopup::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    StartUsingAsset(CAssetBag::Font, LockFontName);
    StartUsingAsset(CAssetBag::Font, MainFontName);
    // ExpiryMarkFont names this same font, so the expiry mark needs no entry of its own; give it
    // one if the two ever differ.
    StartUsingAsset(CAssetBag::Font, LabelFontName);
    // The balloons are the main menu's, drawn from its sheet.
    StartUsingAsset(CAssetBag::Texture, MenuSheet);
}

CPlayerProfileV1* CGameSelectPopup::Profile() const
{
    return m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
}

// Without a profile the player counts as rank 1, so games that need a higher rank stay shut.
int32_t CGameSelectPopup::PlayerRank() const
{
    const CPlayerProfileV1* profile = Profile();
    return profile ? profile->Rank : 1;
}

// Passes on rank or on the profile's UnlockAll. The handlers of the rank-limited games call it
// themselves before opening anything, rather than rely on the button being inactive.
bool CGameSelectPopup::MayPlayAtRank(int32_t rank) const
{
    const CPlayerProfileV1* profile = Profile();
    return PlayerRank() >= rank || (profile && profile->UnlockAll);
}

// Checks the files anew on each call, unlike m_bSaveExists, which keeps the answer from when the
// buttons were built. With no file access the answer is no.
bool CGameSelectPopup::SaveExists() const
{
    CBaseFileIO* files = m_pSystemPointers ? m_pSystemPointers->m_pFileIO : nullptr;
    return files && CGameProfile::HasValidSave(files, StandardGame);
}

std::string CGameSelectPopup::Text(uint32_t id) const
{
    return m_pLoc ? m_pLoc->GetText(id) : std::string();
}

// The order matters: the layout and style must be set before the buttons are made, the marks and
// sashes hang on finished buttons, and ArrangeButtons comes once the buttons exist.
void CGameSelectPopup::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    m_pLockFont = m_pFontManager ? m_pFontManager->GetFont(LockFontName) : nullptr;
    // Feeds both the balloons' seed and the choice of the quick-play game.
    m_Random = CRandomNumberGenerator(DrawScreenSeed(m_pApp));
    m_bInputToLayers = true;
    m_bProcessLayers = true;
    m_ButtonRowLayout = SButtonRowLayout{CVec2(0.0f, 0.0f), ButtonSpacing, ButtonsPerRow};
    m_ButtonStyle.buttonSheet = ButtonSheet;
    m_ButtonStyle.iconSheet = IconSheet;
    m_ButtonStyle.labelOffset = LabelOffset;
    // Four buttons to a row leave each label a button's width; a longer one takes two lines.
    if (m_pFontManager)
        m_ButtonStyle.font = m_pFontManager->GetFont(LabelFontName);
    m_ButtonStyle.wrapWidth = LabelWidth;
    CreateTitleFromLoc(MenuTitle);
    CreateCloseButton("");
    m_pRecordingButton = AddReplayButton(*this, m_pSystemPointers);
    CreatePlayButtons();
    AddAttentionMarks();
    AddNewSashes();
    if (m_pTransitions)
    {
        // Runs from QuickPlayRise down to 0. It is paused at once and waits for
        // RestartQuickPlayRise, which SetPopupState calls when the popup starts to open.
        m_QuickPlayRise = m_pTransitions->AddTransition(TRANSITION_QUAD_OUT, 0, true, QuickPlayRise, 0.0f,
                                                        QuickPlayRiseTime);
        m_pTransitions->PauseTransition(m_QuickPlayRise);
    }
    CreateQuickPlayButton();
    ArrangeButtons();
    PrepareOdyssey();
}

COdysseyManager* CGameSelectPopup::Odyssey() const
{
    return m_pSystemPointers ? m_pSystemPointers->m_pOdysseyManager : nullptr;
}

void CGameSelectPopup::PrepareOdyssey()
{
    COdysseyManager* odyssey = Odyssey();
    const CPlayerProfileV1* profile = Profile();
    if (!odyssey || !profile)
        return;
    // With no odyssey in progress there is no progress to restore, so loading the active one is
    // enough.
    if (!profile->HasOdysseyInProgress())
    {
        odyssey->LoadActiveOdyssey();
        return;
    }
    if (odyssey->Loaded)
        odyssey->LoadOdysseyFromProfile();
    else
        odyssey->LoadActiveOdyssey();
    odyssey->RestoreProgressFromProfile();
}

// Makes the buttons in table order. An entry whose screen is not in m_ScreenTable gets no button,
// which is why the marks, the sashes and DisableResume test a button pointer before using it.
void CGameSelectPopup::CreatePlayButtons()
{
    static constexpr SPlayButton Buttons[] = {
        {"NewGame", "new_icon_shared", NewGameLabel, 0, &CGameSelectPopup::m_pNewGameButton,
         TrackSelectionScreen},
        {"COOP", "coop_icon_shared", CoopLabel, 0, &CGameSelectPopup::m_pCoopButton, CoopScreen},
        {"Odyssey", "odyssey_shared", OdysseyLabel, EventsRank, &CGameSelectPopup::m_pOdysseyButton,
         OdysseyScreen},
        {"ResumeGame", "load_icon_shared", ResumeLabel, 0, &CGameSelectPopup::m_pResumeButton,
         GameScreenName},
        {"RandomMissions", "random_icon_shared", RandomMissionsLabel, EventsRank,
         &CGameSelectPopup::m_pRandomMissionsButton, MissionScreen},
        {"DailyChallenge", "dc_icon_shared", ChallengeLabel, ChallengeRank,
         &CGameSelectPopup::m_pChallengeButton, ChallengeDifficultyScreen},
        {"SpecialMissions", "special_icon_shared", SpecialMissionsLabel, EventsRank,
         &CGameSelectPopup::m_pSpecialMissionsButton, SpecialMissionScreen},
    };
    for (const SPlayButton& entry : Buttons)
    {
        // It comes back by itself once the factory makes its screen.
        if (!HasScreenEntry(m_ScreenTable, entry.screen))
        {
            LogPopupNotMade(entry.screen, entry.name);
            continue;
        }
        // The new-game icon sits a little right of the middle.
        m_ButtonStyle.iconOffset =
            entry.member == &CGameSelectPopup::m_pNewGameButton ? NewGameIconOffset : CVec2(0.0f, 0.0f);
        CMainButton* button =
            AddLockableButton(entry.name, ButtonSprite, entry.icon, Text(entry.label), 0.0f, 0.0f);
        this->*entry.member = button;
        // Reaching the rank is enough: with an entry rank of 5, a player at 4 sees the padlock and
        // a player at 5 does not. Entries with rank 0 are never locked.
        if (entry.rank > 0 && PlayerRank() < entry.rank)
            LockButton(*button, entry.rank);
    }
    // The style is shared, so the offset is cleared to keep it off any button added later.
    m_ButtonStyle.iconOffset = CVec2(0.0f, 0.0f);
    m_bSaveExists = SaveExists();
    if (!m_bSaveExists)
        DisableResume();
}

// Called when no save is found as the menu is built, and again when a saved game is deleted to
// make way for a challenge. The resume button may be missing if its screen was.
void CGameSelectPopup::DisableResume()
{
    if (!m_pResumeButton)
        return;
    m_pResumeButton->SetActive(false);
    m_pResumeButton->SetDisabled(true);
}

// The rank is filled into the RankLockText pattern, so each translation of that text needs a place
// for it.
void CGameSelectPopup::LockButton(CMainButton& button, int32_t rank)
{
    button.SetActive(false);
    button.SetOverlayVisible(CMainButton::PadlockSlot, true);
    button.AddText(m_pLockFont, StringHelper::FormatDataPattern(Text(RankLockText), rank), LockLabelColour,
                   LockLabelPosition.x, LockLabelPosition.y);
}

// A burst draws the eye to a game the player may open but has not tried: the odyssey until its
// help screen has been viewed, the challenge until its button has been pushed. Below the needed
// rank there is no burst.
void CGameSelectPopup::AddAttentionMarks()
{
    const CPlayerProfileV1* profile = Profile();
    if (!profile)
        return;
    if (m_pOdysseyButton && PlayerRank() >= EventsRank && !profile->HasViewedScreenHelp(OdysseyHelpScreen))
        m_pOdysseyBurst = AttachBurst(*m_pOdysseyButton);
    if (m_pChallengeButton && PlayerRank() >= ChallengeRank && !profile->HasPushedChallengeButton)
        m_pChallengeBurst = AttachBurst(*m_pChallengeButton);
}

// Returns null when the layout cannot be loaded, so a null burst field means there is nothing on
// the button to remove. The burst becomes a child of the button.
CCompoundSprite* CGameSelectPopup::AttachBurst(CMainButton& button)
{
    SCompoundSprite* layout =
        m_pTextureManager ? m_pTextureManager->LoadCompound(LayoutFolder, BurstLayout, false) : nullptr;
    if (!layout)
    {
        SKY_LOG("%s: no \"%s\"; the %s button shows no burst", GetName(), BurstLayout, button.GetName());
        return nullptr;
    }
    auto* burst = new CCompoundSprite(CVec2(0.0f, 0.0f), layout, nullptr);
    burst->PlayLooping(0.0f);
    button.AddChild(burst);
    return burst;
}

void CGameSelectPopup::AddNewSashes()
{
    float delay = FirstSashDelay;
    // The delay grows only when a sash is really added, so the reveals follow each other without
    // gaps. If new game and odyssey qualify but co-op does not, they start at FirstSashDelay and
    // FirstSashDelay + SashDelayStep.
    auto addSash = [this, &delay](CMainButton* button, uint32_t count)
    {
        if (!button || count == 0)
            return;
        auto* sash = new CNewSashNotification(m_pTextureManager, m_pMainFont, count);
        sash->SetXY(SashPosition.x, SashPosition.y);
        sash->SetScale(SashScale, SashScale);
        button->AddChild(sash);
        sash->PlayReveal(delay);
        delay += SashDelayStep;
    };
    if (!Profile())
        return;
    addSash(m_pNewGameButton, CountUnbeatenTracks(CTrackList::SinglePlayerFile));
    addSash(m_pCoopButton, CountUnbeatenTracks(CTrackList::CoopFile, &GetCoopTrackName));
    const COdysseyManager* odyssey = Odyssey();
    // The odyssey has no number to show, so its count is just 1 or 0, and 0 adds no sash.
    addSash(m_pOdysseyButton,
            PlayerRank() >= EventsRank && odyssey && odyssey->IsNewOdysseyAvailable() ? 1 : 0);
}

// Called by Init, and again by ShowMenuAgain once the balloons have popped. Assigning to
// m_pQuickPlay destroys the previous button, so no pointer to it may be kept.
void CGameSelectPopup::CreateQuickPlayButton()
{
    SCompoundSprite* balloons =
        m_pTextureManager ? m_pTextureManager->LoadCompound(LayoutFolder, BalloonLayout, false) : nullptr;
    if (!balloons)
        SKY_LOG("%s: no \"%s\"; the quick-play button has no balloons", GetName(), BalloonLayout);
    m_pQuickPlay = std::make_unique<CQuickPlayPuffets>(
        m_pInput, QuickPlayName, m_pTransitions, balloons, nullptr, nullptr,
        FindButtonFrame(MenuSheet, PopSprite), static_cast<int32_t>(m_Random.Next()));
    if (SSpriteInfo* icon = FindButtonFrame(IconSheet, QuickPlayIcon))
        m_pQuickPlay->AttachIcon(new CSprite(icon, false, QuickPlayIconPosition.x, QuickPlayIconPosition.y));
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const bool wide = screen.tablet != UI_PARADIGM_PHONE || IsWidePhoneLayout(screen);
    // Holds the resting place; Process adds the current rise to it. On a tablet of 1024 by 768 the
    // wide inset gives x = 1024 - 240 = 784 and y = 768 - 160 = 608.
    m_QuickPlayPlace =
        CVec2(static_cast<float>(screen.width) - (wide ? WideQuickPlayInset : NarrowQuickPlayInset),
              static_cast<float>(screen.height) - QuickPlayRaise);
    // Placed at the start of the rise, so the button does not show at its resting place before the
    // transition runs.
    m_pQuickPlay->SetXY(m_QuickPlayPlace.x, m_QuickPlayPlace.y + QuickPlayRise);
    // Makes this popup the listener, so a tap on the balloons arrives in ButtonPressed like any
    // other.
    m_pQuickPlay->AddDelegate({ButtonTouchMask, ButtonEventMask, this});
}

// The reset is needed because the transition may have run already; resuming alone would carry on
// from where it stopped instead of from the full offset.
void CGameSelectPopup::RestartQuickPlayRise()
{
    if (!m_pTransitions)
        return;
    m_pTransitions->ResetTransition(m_QuickPlayRise);
    m_pTransitions->ResumeTransition(m_QuickPlayRise);
}

// Tells the main menu that a popup now covers it; Leave sends the matching PopupClosing. The
// expiry mark can be decided here because Init has already run PrepareOdyssey.
void CGameSelectPopup::Start()
{
    CPopupScreenBase::Start();
    if (IPopupHost* menu = FindPopupHost(*this, MenuScreenName))
        menu->PopupOpened();
    AddOdysseyExpiryMark();
}

// Puts a sash with an exclamation mark on the odyssey button when its time is nearly up. It sits
// at the same spot and scale as the sashes from AddNewSashes. If the font is missing, the sash
// appears without the mark.
void CGameSelectPopup::AddOdysseyExpiryMark()
{
    const COdysseyManager* odyssey = Odyssey();
    if (!m_pOdysseyButton || !odyssey || !odyssey->IsAboutToExpire())
        return;
    auto* sash =
        new CSprite(FindButtonFrame(IconSheet, ExpirySashSprite), false, SashPosition.x, SashPosition.y);
    sash->SetScale(SashScale, SashScale);
    m_pOdysseyButton->AddChild(sash);
    if (std::shared_ptr<CFont> font = m_pFontManager ? m_pFontManager->GetFont(ExpiryMarkFont) : nullptr)
        m_pOdysseyButton->AddChild(new CTextObject(SashPosition, font, "!"));
}

// The quick-play button and the rise go before the base class shuts down, since both depend on
// m_pTransitions. The raw button and burst pointers are cleared afterwards so that the null tests
// elsewhere still hold.
void CGameSelectPopup::Uninit()
{
    m_pQuickPlay.reset();
    if (m_pTransitions)
        m_pTransitions->DeleteTransition(m_QuickPlayRise);
    m_QuickPlayRise = InvalidTransition;
    CPopupScreenBase::Uninit();
    m_pNewGameButton = m_pCoopButton = m_pOdysseyButton = m_pResumeButton = m_pRecordingButton = nullptr;
    m_pRandomMissionsButton = m_pChallengeButton = m_pSpecialMissionsButton = nullptr;
    m_pOdysseyBurst = m_pChallengeBurst = nullptr;
}

// Keeps the balloons in step with the popup. There is no quick-play button before Init creates it
// or after Uninit, hence the test.
void CGameSelectPopup::SetPopupState(int32_t state)
{
    CPopupScreenBase::SetPopupState(state);
    if (!m_pQuickPlay)
        return;
    if (state == POPUP_OPENING)
    {
        m_pQuickPlay->SlideIn();
        RestartQuickPlayRise();
    }
    else if (state == POPUP_HIDING || state == POPUP_CLOSING || state == POPUP_HIDING_BUTTONS)
        m_pQuickPlay->SlideOut();
}

void CGameSelectPopup::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    if (!m_pQuickPlay)
        return;
    const float rise = m_pTransitions ? m_pTransitions->GetValue(m_QuickPlayRise) : 0.0f;
    // Set anew from the resting place each frame, so offsets do not add up: a place of 608 and a
    // rise of 40 give 648, then 608 when the rise reaches 0. Without transitions the button rests
    // there from the start.
    m_pQuickPlay->SetY(m_QuickPlayPlace.y + rise);
    m_pQuickPlay->Process(time);
    // The visibility test makes this happen once per pop, because FinishQuickPlayPop hides the
    // button first thing.
    if (m_pQuickPlay->IsPopFinished() && m_pQuickPlay->IsVisible())
        FinishQuickPlayPop();
}

void CGameSelectPopup::ProcessInput(const GameTime& time)
{
    // Once the balloons are tapped the menu waits for them, so no second way into a game opens.
    if (m_pQuickPlay && m_pQuickPlay->HasPopped())
        return;
    CPopupScreenBase::ProcessInput(time);
    // Tested after the base call, so a press handled there that takes the popup out of
    // POPUP_STATIC also keeps the balloons from reacting in the same frame.
    if (m_iState == POPUP_STATIC && m_pQuickPlay)
        m_pQuickPlay->ProcessInput();
}

void CGameSelectPopup::Draw()
{
    CPopupScreenBase::Draw();
    // Drawn after the base class so that the balloons lie over the popup.
    if (m_pQuickPlay)
        m_pQuickPlay->Draw(true);
}

// Back closes the menu only while it is at rest: not during a slide, not with a child popup open,
// and not once the balloons have been tapped and a game is on its way.
void CGameSelectPopup::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    if (m_iState == POPUP_STATIC && !HasOpenChildScreen() && m_pQuickPlay && !m_pQuickPlay->HasPopped())
        PressClose();
}

// Receives presses from the menu's own buttons, from the balloons and from the confirmation
// screen, which is given this popup as its listener. The balloons and the close button are told
// apart by pointer, the others mainly by name.
void CGameSelectPopup::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (m_pQuickPlay && button == static_cast<CBaseButton*>(m_pQuickPlay.get()))
    {
        // A tap only starts the pop; the game opens from Process when the animation has finished.
        // Further taps in the meantime do nothing.
        if (!m_pQuickPlay->HasPopped())
            m_pQuickPlay->Pop();
        return;
    }
    if (button == m_pCloseButton)
    {
        PressClose();
        return;
    }
    const std::string& name = button->GetName();
    if (name == "NewGame")
    {
        // Leaving depends on the screen having opened, so a failure keeps the player in a working
        // menu.
        if (OpenBehindLoadingScreen(TrackSelectionScreen, nullptr, false))
            Leave();
    }
    else if (name == "ResumeGame")
        Resume();
    else if (m_pRecordingButton && button == m_pRecordingButton)
        m_pSystemPointers->m_pScreenRecorder->ShowRecording();
    else if (name == "RandomMissions" || name == "SpecialMissions")
    {
        const char* target = name == "RandomMissions" ? MissionScreen : SpecialMissionScreen;
        if (MayPlayAtRank(EventsRank) && OpenBehindLoadingScreen(target, nullptr, false))
            Leave();
    }
    else if (name == "DailyChallenge")
        PressDailyChallenge();
    else if (name == "Odyssey")
        PressOdyssey();
    else if (name == "COOP")
        PressCoop();
    else if (name == CConfirmationScreen::YesName)
        AnswerYes();
    else if (name == CConfirmationScreen::NoName || name == CConfirmationScreen::OkName)
    {
        // Only the state is cleared here. The menu itself comes back when the confirmation closes
        // and ChildScreenClosed runs.
        m_bConfirmed = false;
        m_Question = eQuestion::None;
    }
}

void CGameSelectPopup::PressClose()
{
    if (m_pInput)
        m_pInput->Reset();
    Leave();
}

// Closes the popup and tells the main menu, balancing the PopupOpened sent from Start. Handlers
// should leave through here rather than call ClosePopup alone, or the menu would not hear of it.
void CGameSelectPopup::Leave()
{
    ClosePopup();
    if (IPopupHost* menu = FindPopupHost(*this, MenuScreenName))
        menu->PopupClosing();
}

void CGameSelectPopup::PressDailyChallenge()
{
    if (!MayPlayAtRank(ChallengeRank))
        return;
    if (m_pChallengeBurst)
    {
        // Detached before it is deleted, so the button is not left holding a dangling child. The
        // pushed flag is then saved, which keeps the burst from coming back the next time the menu
        // is built.
        m_pChallengeButton->RemoveChild(m_pChallengeBurst);
        delete m_pChallengeBurst;
        m_pChallengeBurst = nullptr;
        if (CPlayerProfileV1* profile = Profile())
            profile->HasPushedChallengeButton = true;
        SavePlayerProfileOf(m_pSystemPointers);
    }
    // Any saved game is lost to a new one, a saved challenge or not.
    if (SaveExists())
        Ask(eQuestion::ChallengeOverSave, SavedGameTitle, ChallengeOverSaveText);
    else
        HideButtonsAndOpen(ChallengeDifficultyScreen);
}

// Works through the reasons not to open first: rank, no event data, no odyssey among the events,
// no manager or profile. After that an odyssey in progress is continued or ended, and only then
// may a new one start.
void CGameSelectPopup::PressOdyssey()
{
    if (!MayPlayAtRank(EventsRank))
        return;
    CBaseFileIO* files = m_pSystemPointers ? m_pSystemPointers->m_pFileIO : nullptr;
    // Either source will do: settings already downloaded, or an event list cached in the files.
    if (!WMSKUSettings::GetInstance()->HasDownloaded() && !CSpecialEvents::HasCachedEventList(files))
    {
        Ask(eQuestion::Notice, NoEventsTitle, NoEventsText);
        return;
    }
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    if (!events || events->GetEventsOfType(SpecialEventType::Keys[SpecialEventType::Odyssey]).empty())
    {
        Ask(eQuestion::Notice, NoOdysseyTitle, NoOdysseyText);
        return;
    }
    COdysseyManager* odyssey = Odyssey();
    const CPlayerProfileV1* profile = Profile();
    if (!odyssey || !profile)
    {
        SKY_LOG("%s: no odyssey manager; no odyssey opens", GetName());
        return;
    }
    // Four outcomes: not loaded ends it, not expired continues it, and expired with its path
    // unfinished ends it with a notice. Expired but complete falls through, so the player can
    // start the next odyssey straight away.
    if (profile->HasOdysseyInProgress())
    {
        if (!odyssey->Loaded)
        {
            EndExpiredOdyssey();
            return;
        }
        if (!odyssey->HasCurrentOdysseyExpired())
        {
            odyssey->RestoreProgressFromProfile();
            OpenOdysseyPaths();
            return;
        }
        if (odyssey->Status < OdysseyPathComplete)
        {
            EndExpiredOdyssey();
            return;
        }
    }
    if (odyssey->IsOdysseyEventActive())
    {
        odyssey->StartNewOdyssey();
        OpenOdysseyPaths();
        return;
    }
    // With downloaded settings it is certain that no odyssey is running. With only a cached list
    // the data may be out of date, so the message is about missing events instead.
    if (WMSKUSettings::GetInstance()->HasDownloaded())
        Ask(eQuestion::Notice, NoOdysseyTitle, NoOdysseyText);
    else
        Ask(eQuestion::Notice, NoEventsTitle, NoEventsText);
}

void CGameSelectPopup::OpenOdysseyPaths()
{
    if (OpenBehindLoadingScreen(OdysseyScreen, nullptr, false))
        Leave();
}

// Resets the odyssey and tells the player it is over. The caller must have checked that Odyssey()
// is not null.
void CGameSelectPopup::EndExpiredOdyssey()
{
    COdysseyManager& odyssey = *Odyssey();
    std::string text = Text(OdysseyOverText);
    // The text is built before ResetOdyssey, while the chosen path and its progress can still be
    // read. Progress 2 on a path of 5 maps passes 2 and 5 to the pattern; without a loaded path
    // the plain text is used.
    if (const SOdysseyPath* path = odyssey.Loaded ? odyssey.ChosenPath() : nullptr)
        text = StringHelper::FormatDataPattern(Text(OdysseyOverProgressText), odyssey.ChosenProgress(),
                                               static_cast<int32_t>(path->Maps.size()));
    odyssey.ResetOdyssey();
    // The text is captured by copy because the callback runs after this method may have returned.
    // Ask is not used since it takes text ids, and this text is already filled in.
    HideAllButtons(
        [this, text](int32_t)
        {
            SConfirmationScreenData data(this, Text(OdysseyOverTitle), text);
            data.buttonMode = SConfirmationScreenData::BUTTONS_OK;
            data.buttonOffset = ExpiryButtonRowOffset;
            data.textOffset = ExpiryTextOffset;
            m_Question = eQuestion::Notice;
            m_bConfirmed = false;
            OpenChild(CConfirmationScreen::ScreenName, &data);
        });
}

void CGameSelectPopup::PressCoop()
{
    m_pQuickPlay->SlideOut();
    HideButtonsAndOpen(CoopScreen);
}

// Acts on the question that was pending. Taking it and clearing it in one step means a second yes
// finds None and starts nothing.
void CGameSelectPopup::AnswerYes()
{
    const eQuestion question = std::exchange(m_Question, eQuestion::None);
    // Tells ChildScreenClosed that the next step is already chosen, so the closing confirmation
    // does not bring the menu back.
    m_bConfirmed = true;
    CBaseFileIO* files = m_pSystemPointers ? m_pSystemPointers->m_pFileIO : nullptr;
    switch (question)
    {
    case eQuestion::QuickPlayOverSave:
        // The game screen resumes any "Game.save" it finds: the new game replaces it here.
        CGameProfile::DeleteSave(files, StandardGame);
        StartQuickPlay();
        Leave();
        break;
    case eQuestion::ChallengeOverSave:
        CGameProfile::DeleteSave(files, StandardGame);
        // The save has just been deleted, so the resume button must not offer it if the player
        // backs out of the difficulty popup to this menu.
        m_bSaveExists = false;
        DisableResume();
        // The buttons are still hidden for the question.
        OpenChild(ChallengeDifficultyScreen, nullptr);
        break;
    case eQuestion::Notice:
    case eQuestion::None:
        // Nothing follows from a yes here, so the flag is taken back and the menu returns when the
        // confirmation closes.
        m_bConfirmed = false;
        break;
    }
}

// Hiding the button first stops Process from calling this again on the next frame. If the player
// then declines to lose the save, ShowMenuAgain builds fresh balloons.
void CGameSelectPopup::FinishQuickPlayPop()
{
    m_pQuickPlay->SetVisible(false);
    if (SaveExists())
        Ask(eQuestion::QuickPlayOverSave, SavedGameTitle, QuickPlayOverSaveText);
    else
    {
        StartQuickPlay();
        Leave();
    }
}

void CGameSelectPopup::StartQuickPlay()
{
    // Gives the choice an empty list to refer to when there is no track list, without copying the
    // real one.
    static const CTrackList NoTracks;
    CPlayerProfileV1* profile = Profile();
    const CTrackList* tracks = m_pSystemPointers ? m_pSystemPointers->m_pTrackList : nullptr;
    // Without a profile there is nothing to base a choice on, so the game is FirstQuickPlayMap at
    // easy.
    const SQuickPlayGame game = profile ? ChooseQuickPlayGame(tracks ? *tracks : NoTracks, *profile, m_Random)
                                        : SQuickPlayGame::OnMap(FirstQuickPlayMap, EasyDifficulty);
    if (profile)
    {
        profile->UsedQuickPlay = true;
        SavePlayerProfileOf(m_pSystemPointers);
    }
    const char* difficulty = GameKindName(GameDifficultyNames, game.difficulty);
    SAnalyticsEvent event("QuickPlay");
    event.AddParameter("Rank", StringHelper::Format("%d", PlayerRank()));
    event.AddParameter("Map", game.map);
    event.AddParameter("Game Type", GameTypeNames[StandardGame]);
    event.AddParameter("FastTrackEnabled", "No");
    event.AddParameter("ReverseTrackEnabled", "No");
    event.AddParameter("Difficulty", difficulty);
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Global, AnalyticsLogFlags);
    SKY_LOG("Quick play on %s at %s", game.map, difficulty);
    std::unique_ptr<SGameScreenPacket> packet = MakeQuickPlayPacket(game, m_pSystemPointers);
    // The cast gives null if the application is of another type, and the packet then keeps its own
    // rules.
    if (const auto* app = dynamic_cast<CSkyrallyGame*>(m_pApp))
        packet->additionalRules = app->GetQuickPlayMode();
    OpenBehindLoadingScreen(GameScreenName, std::move(packet), true);
    ResetOpenPopupCount();
}

void CGameSelectPopup::Resume()
{
    CGameProfile saved(m_pSystemPointers);
    // Stays null when there is no save or it fails to load; the test below then skips opening the
    // game screen and logs the failure.
    std::unique_ptr<SGameScreenPacket> packet;
    if (m_bSaveExists && saved.Load(StandardGame, false))
        packet = MakeResumePacket(saved);
    if (!packet || !OpenBehindLoadingScreen(GameScreenName, std::move(packet), true))
        SKY_LOG("%s: the saved game could not be resumed", GetName());
    Leave();
}

// Returns false when the target cannot be made, which lets a caller hold back Leave. The packet is
// taken over in either case and is destroyed with the call if the target fails. Callers pass
// targetLoads as true for the game screen and false for the selection screens.
bool CGameSelectPopup::OpenBehindLoadingScreen(const std::string& target, std::unique_ptr<IScreenData> packet,
                                               bool targetLoads)
{
    // A missing target would land on a fresh main menu: better not to leave this one.
    std::unique_ptr<CPuffetsBaseScreen> screen(
        MakeScreenFromTable(m_ScreenTable, target, CurrentParadigm(), m_pSystemPointers));
    if (!screen)
    {
        SKY_LOG("%s: \"%s\" cannot be made yet; the play menu stays", GetName(), target);
        return false;
    }
    CBaseScreen* root = m_pSystemPointers ? m_pSystemPointers->m_pScreenManager : nullptr;
    STransitionScreenData settings;
    settings.targetLoads = targetLoads;
    return OpenThroughLoadingScreen(root, m_pSystemPointers, std::move(screen), std::move(packet),
                                    std::move(settings));
}

void CGameSelectPopup::HideButtonsAndOpen(const std::string& name)
{
    // The child opens only once the buttons are out of the way. The name is captured by copy
    // because the callback can outlive the caller's string.
    HideAllButtons([this, name](int32_t) { OpenChild(name, nullptr); });
}

// Expects the buttons to be hidden already. If the child cannot be opened, no closing call would
// ever restore them, so the menu is brought back here.
void CGameSelectPopup::OpenChild(const std::string& name, const IScreenData* data)
{
    if (!OpenInGamePopup(this, m_ScreenTable, name, m_pSystemPointers, data))
    {
        m_Question = eQuestion::None;
        ShowMenuAgain();
    }
}

// Hides the buttons, then shows a confirmation. A notice gets a single OK button, while the other
// questions keep the default buttons and are settled in AnswerYes.
void CGameSelectPopup::Ask(eQuestion question, uint32_t title, uint32_t text)
{
    HideAllButtons(
        [this, question, title, text](int32_t)
        {
            SConfirmationScreenData data(this, Text(title), Text(text));
            if (question == eQuestion::Notice)
                data.buttonMode = SConfirmationScreenData::BUTTONS_OK;
            // Set before the confirmation opens, so that its answer finds the right question and a
            // yes left over from an earlier one does not count.
            m_Question = question;
            m_bConfirmed = false;
            OpenChild(CConfirmationScreen::ScreenName, &data);
        });
}

void CGameSelectPopup::ChildScreenClosed(const std::string& name, bool hiddenOnly)
{
    // The menu must stay hidden while another child is still open, and it has nothing to restore
    // when it is closing itself.
    if (hiddenOnly || m_iState == POPUP_CLOSING || HasOpenChildScreen())
        return;
    // After a yes to the challenge question, the difficulty popup takes over from the
    // confirmation. When that popup closes in turn, its name differs, so the menu does return.
    if (name == CConfirmationScreen::ScreenName && m_bConfirmed)
        return;
    m_Question = eQuestion::None;
    ShowMenuAgain();
}

// Brings the buttons back after a child popup. Popped balloons cannot be tapped again, so a new
// quick-play button replaces them and slides in as it did at first; balloons that were not popped
// are left as they are.
void CGameSelectPopup::ShowMenuAgain()
{
    ShowAllButtons();
    if (m_pQuickPlay && m_pQuickPlay->HasPopped())
    {
        CreateQuickPlayButton();
        m_pQuickPlay->SlideIn();
        RestartQuickPlayRise();
    }
}
