/*
 * Builds the pause popup and turns its buttons into actions on the game, the profile and the sound
 * managers. Init creates the row of buttons, the control scheme button and the rank bar, and
 * ButtonPressed receives both their taps and the answers of the child popups. A question first
 * hides the buttons, then opens a child and notes it in m_AskedPopup; an answer counts only while
 * that note matches. Leaving stores an exit action and closes the popup, and Uninit then resumes
 * the game, starts the restart or finishes the quit.
 */
#include "Game/Screens/EndOfGame/PauseScreen.h"

#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Factories/GameRules.h"
#include "Game/Managers/GameMusicManager.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/UI/ToggleButton.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/EveryplayPopup.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Popups/BuyPopupData.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/Popups/ShopPopUpData.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Math/MathHelper.h"
#include "Platform/ReplayKitInterface.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

namespace
{
const CRGBA PauseBlue(65, 175, 248, 255);

enum ePauseText : uint32_t
{
    TitleText = 182,
    ControlsText = 183,
    RankText = 416,
    RestartTitle = 111,
    RestartBody = 112,
    RestartYes = 113,
    RestartNo = 114,
    RetryBuyTitle = 151,
    RetryBuyBody = 152,
    // The three quit values are each the first of two neighbouring ids: the title has the id
    // itself and the body the next one, so 105 goes with 106. Changing one means keeping its pair
    // together.
    QuitCoopText = 105,
    QuitUnsavedText = 101,
    QuitSavedText = 99,
};
} // namespace

CPauseScreen::CPauseScreen(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    // Added to the flags the base constructor has set, which stay in place.
    m_flags |= FLAG_HOLD_INPUT;
}

// Defined here because the header only declares CEveryplayPopup, and the unique_ptr to it needs
// the full type when it is destroyed.
CPauseScreen::~CPauseScreen() = default;

void CPauseScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    // Init fetches this font by the same name, and the two sheets below hold the frames its
    // buttons and rank bar ask for.
    StartUsingAsset(CAssetBag::Font, TextFont);
    StartUsingAsset(CAssetBag::Texture, "newshared");
    StartUsingAsset(CAssetBag::Texture, "shared_sheet");
}

void CPauseScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    // Fetched before any text is made, since the controls caption, the scheme label and the rank
    // text are all built with it.
    m_pTextFont = m_pFontManager ? m_pFontManager->GetFont(TextFont) : nullptr;
    m_bInputToLayers = true;
    m_bProcessLayers = true;
    m_ButtonRowLayout.centre = CVec2(0.0f, -20.0f);
    m_ButtonRowLayout.spacing = CVec2(80.0f, 70.0f);
    // Set before CreateRowButtons, which raises it to five when the auto-round toggle is there;
    // setting it later would undo that.
    m_ButtonRowLayout.perRow = 4;
    m_ButtonStyle.buttonSheet = "newshared";
    m_ButtonStyle.iconSheet = "shared_sheet";
    // A line a third of the screen's height from the middle, 256 on a screen 768 high. The
    // controls button ends 7 units to one side of it and the rank bar's backing starts 1 unit to
    // the other, so about 8 units part them.
    const float referenceHeight =
        MathHelper::Round(static_cast<float>(CScreenInfo::GetInstance()->height / 3));
    const bool coop = IsCoopGame();
    if (!coop)
        CreateTitleFromLoc(TitleText);
    CreateRowButtons(coop);
    CreateControls(referenceHeight);
    CreateRankBar(referenceHeight);
    // Comes last because the row buttons are created at 0, 0 and get their places only here, once
    // it is known which of them exist.
    ArrangeButtons();
}

// Creates the row's buttons without placing them. Some depend on the game, its rules, the recorder
// or the screen table, and the members of those left out stay null, which the code that uses them
// has to allow for. Without a game record the game counts as a standard one in standard mode.
void CPauseScreen::CreateRowButtons(bool coop)
{
    const CGameProfile* record = GetGameRecord();
    const CGameRules* rules = GetRules();
    const int32_t gameType = record ? record->m_GameType : StandardGame;
    const int32_t mode = record ? record->m_Mode : CGameProfile::Standard;

    m_pResumeButton = AddLockableButton("Resume", "newshared_button", "resume", "", 0.0f, 0.0f);
    m_pRestartButton = AddLockableButton("Reset", "newshared_button", "paused_restart_icon", "", 0.0f, 0.0f);
    if (coop || gameType == OdysseyGame || (rules && !rules->AllowRetryOnGameOver))
    {
        // The cross is an overlay on top of the icon and does not disable the button; a press
        // still reaches PressRestart, which decides for itself.
        m_pRestartButton->AddOverlaySprite(CMainButton::CrossSlot,
                                           FindButtonFrame("newshared", "newshared_large_cross"), 0.0f, 0.0f);
        m_pRestartButton->SetOverlayVisible(CMainButton::CrossSlot, true);
    }
    const CReplayKitInterface* recorder = m_pSystemPointers ? m_pSystemPointers->m_pScreenRecorder : nullptr;
    if (recorder && recorder->IsAvailable())
    {
        m_pRecordingButton = AddLockableButton("Recording", "newshared_button", "camera_icon", "", 0.0f, 0.0f);
        m_pRecordingButton->SetActive(recorder->HasRecording());
    }
    // The button is made only if the table can make the shop it opens; otherwise the player would
    // press it and get nothing.
    if (HasScreenEntry(m_ScreenTable, "ShopPopUp"))
    {
        m_pCashButton =
            AddLockableButton("MoreCash", "newshared_button", "paused_lives_cash_icon", "", 0.0f, 0.0f);
        m_pCashButton->AddSprite(FindButtonFrame("shared_sheet", "paused_add_icon"), SPRITE_ALIGN_CENTRE,
                                 SPRITE_ALIGN_CENTRE, 15.0f, -15.0f);
        // Rules that forbid earning money keep the button in the row but strike it through and
        // disable it, unlike a missing shop, which removes it. Missing rules leave it usable.
        if (rules && !rules->CanEarnMoney)
        {
            m_pCashButton->AddSprite(FindButtonFrame("shared_sheet", "stroke"), SPRITE_ALIGN_CENTRE,
                                     SPRITE_ALIGN_CENTRE, 0.0f, 0.0f);
            m_pCashButton->SetDisabled(true);
        }
    }
    else
        LogPopupNotMade("ShopPopUp", "MoreCash");

    m_pMusicToggle = AddToggleButton("Sound", "newshared_button", "music", "stroke", "", false, 0.0f, 0.0f);
    // The toggles start from the managers' and the profile's present state, so the popup keeps no
    // copy of the settings.
    m_pMusicToggle->SetToggled(C_GameMusicManager::GetInstance()->m_bEnabled);
    m_pEffectsToggle = AddToggleButton("SFX", "newshared_button", "sound", "stroke", "", false, 0.0f, 0.0f);
    m_pEffectsToggle->SetToggled(C_GameSFXManager::GetInstance()->m_bEnabled);
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!rules || !rules->DisableHints)
    {
        m_pHintsToggle =
            AddToggleButton("Hints", "newshared_button", "info", "stroke", "", false, 0.0f, 0.0f);
        m_pHintsToggle->SetToggled(profile && profile->ShowHints);
    }
    if (!coop && mode != CGameProfile::Vuraravori && mode != CGameProfile::Sandbox)
    {
        m_pAutoRoundToggle = AddToggleButton("AutoRound", "newshared_button", "auto_start_icon", "stroke", "",
                                             false, 0.0f, 0.0f);
        m_pAutoRoundToggle->SetToggled(profile && profile->AutoRoundOn);
        // With this toggle the row can hold nine buttons, which five to a line still fit in two
        // lines; without it there are at most eight, two lines of four.
        m_ButtonRowLayout.perRow = 5;
    }
    m_pQuitButton = AddLockableButton("Quit", "newshared_button", "home", "", 0.0f, 0.0f);
}

void CPauseScreen::CreateControls(float referenceHeight)
{
    m_pControlsButton = new CSpriteButton(
        m_pInput, "Controls", FindButtonFrame("newshared", "newshared_button_wider"), true, 0.0f, 0.0f);
    // Puts the button's left edge at about x = -20 whatever its width. With a half width of 70 its
    // centre is at 50; a caption with a half width of 40 then goes to 50 - 70 - 5 - 40 = -65 and
    // ends 5 units short of the button.
    m_pControlsButton->SetXY(MathHelper::Round(m_pControlsButton->GetHalfW() - 20.0f),
                             MathHelper::Round(referenceHeight - m_pControlsButton->GetHalfH() - 7.0f));
    // This button is not made by the row's helpers, so its taps are connected to the popup by
    // hand. ButtonPressed knows it by the name "Controls".
    RegisterButtonTapDelegate(*m_pControlsButton, this);
    AddObject(m_pControlsButton, nullptr, true, 1);

    auto* caption =
        new CTextObject(CVec2(0.0f, 0.0f), m_pTextFont, m_pLoc ? m_pLoc->GetText(ControlsText) : "");
    caption->SetColour(PauseBlue, 0);
    caption->SetXY(m_pControlsButton->GetX() - m_pControlsButton->GetHalfW() - 5.0f - caption->GetHalfW(),
                   m_pControlsButton->GetY());
    AddObject(caption, nullptr, true, 1);

    const int32_t scheme = m_pSystemPointers && m_pSystemPointers->m_pPlayerProfile
                               ? m_pSystemPointers->m_pPlayerProfile->GetControlScheme()
                               : 0;
    // Kept in a member because ToggleControlScheme rewrites the text later. As a child of the
    // button it is positioned relative to it, so 0, 0 is the button's own position.
    m_pSchemeLabel = new CTextObject(CVec2(0.0f, 0.0f), m_pTextFont, ControlSchemeText(m_pLoc, scheme));
    m_pControlsButton->AddChild(m_pSchemeLabel);
}

void CPauseScreen::CreateRankBar(float referenceHeight)
{
    CTextureManager* textures = m_pTextureManager;
    auto frame = [textures](const char* sprite)
    { return textures ? textures->GetSpriteInfoPtr("shared_sheet", sprite) : nullptr; };
    auto* back = new CSprite(frame("probar_bg_wood"), false, 0.0f, 0.0f);
    const float barY = MathHelper::Round(referenceHeight + back->GetHalfH() + 1.0f);
    back->SetXY(0.0f, barY);
    auto* bar = new CSprite(frame("probar_bg"), false, 0.0f, barY);
    // Starts at the bar's left end in the bar's own coordinates and is aligned to its left side,
    // so scaling it makes it grow to the right only.
    m_pRankFill = new CSprite(frame("probar_fill"), false, -bar->GetHalfW(), 0.0f);
    m_pRankFill->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    m_pRankFill->SetColour(PauseBlue, CColouredQuad::AllCorners);
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    const float progress = profile ? profile->RankProgress.GetProgress() : 0.0f;
    const float fillWidth = m_pRankFill->GetW();
    // The scale stretches the fill's own width to the wanted share of the bar, less 2 units. A bar
    // 202 wide, a fill 10 wide and progress 0.5 give 0.5 * 200 / 10 = 10, so the fill is 100 wide.
    // A fill without width, as when its sprite is missing, gets scale 0 instead of a division by
    // zero.
    m_pRankFill->SetScale(fillWidth > 0.0f ? progress * (bar->GetScaledW() - 2.0f) / fillWidth : 0.0f, 1.0f);
    bar->AddChild(m_pRankFill);
    const std::string rank =
        m_pLoc ? StringHelper::Format(m_pLoc->GetText(RankText), profile ? profile->Rank : 1) : std::string();
    auto* rankText = new CTextObject(CVec2(0.0f, 0.0f), m_pTextFont, rank);
    rankText->SetColour(PauseBlue, 0);
    // Measured from the wooden backing, which shares the bar's centre, so the text starts just
    // past the backing's edge.
    rankText->SetXY(0.0f, back->GetHalfH() + rankText->GetHalfH());
    bar->AddChild(rankText);
    AddObject(back, nullptr, true, 1);
    AddObject(bar, nullptr, true, 1);
}

bool CPauseScreen::IsCoopGame() const
{
    const CGameScreen* game = FindRunningGameScreen(m_pSystemPointers);
    return game && game->IsCoopGame();
}

CGameProfile* CPauseScreen::GetGameRecord() const
{
    return m_pSystemPointers ? m_pSystemPointers->m_pGameProfile : nullptr;
}

CGameRules* CPauseScreen::GetRules() const
{
    return m_pSystemPointers ? m_pSystemPointers->m_pGameRules : nullptr;
}

void CPauseScreen::BackButtonPressed()
{
    // Back means resume only while the popup stands still with its buttons shown and no child
    // open. In other states the base class handles it, so that a back press during a question does
    // not resume the game.
    if (GetPopupState() == POPUP_STATIC && !AreButtonsHidden() && !HasOpenChildScreen())
    {
        Leave(eResume);
        return;
    }
    CPopupScreenBase::BackButtonPressed();
}

// Takes the popup's own taps and those of the questions it opened, since it passes itself to them
// as the caller. Most of its own buttons are told apart by pointer; the answers come from buttons
// other popups made, so only their names can identify them.
void CPauseScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    if (button == m_pResumeButton)
        Leave(eResume);
    else if (button == m_pRestartButton)
        PressRestart();
    else if (m_pRecordingButton && button == m_pRecordingButton)
        ShowRecordingPreview(m_pSystemPointers, m_pRecordingLoader, CEveryplayPopup::PauseSheets);
    else if (m_pCashButton && button == m_pCashButton)
        HideAllButtons([this](int32_t step) { OpenCashShop(step); });
    else if (button == m_pMusicToggle)
    {
        C_GameMusicManager& music = *C_GameMusicManager::GetInstance();
        // Both lines negate the manager's flag, so the toggle is set first, while the flag still
        // has the old value. The effects below follow the same order.
        m_pMusicToggle->SetToggled(!music.m_bEnabled);
        music.SetMusicEnabled(!music.m_bEnabled);
    }
    else if (button == m_pEffectsToggle)
    {
        C_GameSFXManager& effects = *C_GameSFXManager::GetInstance();
        m_pEffectsToggle->SetToggled(!effects.m_bEnabled);
        effects.SetSFXEnabled(!effects.m_bEnabled);
    }
    else if (button == m_pQuitButton)
        HideAllButtons([this](int32_t step) { OpenQuitConfirmation(step); });
    else
    {
        const std::string& name = button->GetName();
        CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
        if (name == "ConfirmYes")
            AnswerQuit();
        else if (name == "GenericConfirmYes")
            AnswerRestart();
        else if (name == "BuyYes")
            AnswerPurchase();
        else if (name == "Controls")
            ToggleControlScheme();
        else if (name == "Hints" && m_pHintsToggle && profile)
        {
            // Here the profile's flag is flipped first and the toggle then copies it, so the two
            // agree afterwards.
            profile->ShowHints = !profile->ShowHints;
            m_pHintsToggle->SetToggled(profile->ShowHints);
        }
        else if (name == "AutoRound" && m_pAutoRoundToggle && profile)
        {
            profile->AutoRoundOn = !profile->AutoRoundOn;
            m_pAutoRoundToggle->SetToggled(profile->AutoRoundOn);
        }
    }
}

void CPauseScreen::PressRestart()
{
    const CGameProfile* record = GetGameRecord();
    const int32_t gameType = record ? record->m_GameType : StandardGame;
    // Refused before any button is hidden, so a press that may not restart leaves the popup as it
    // was.
    if (IsCoopGame() || gameType == OdysseyGame || gameType == PuffetvasionGame)
        return;
    // Extreme maps, class 4, lead to the paid question and all others to the free one. Without a
    // record the restart is free to confirm.
    if (record && record->m_MapDifficultyClass == ExtremeMapClass)
        HideAllButtons([this](int32_t step) { OpenRetryBuyPopup(step); });
    else
        HideAllButtons([this](int32_t step) { OpenRestartConfirmation(step); });
}

void CPauseScreen::ToggleControlScheme()
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    // The profile picks the next scheme and returns it; the label shows that returned value, so
    // the text cannot differ from what was just saved.
    const int32_t scheme = profile->ToggleControlScheme();
    SavePlayerProfileOf(m_pSystemPointers);
    if (m_pSchemeLabel)
        UpdateTextObject(m_pSchemeLabel, ControlSchemeText(m_pLoc, scheme));
}

void CPauseScreen::AnswerQuit()
{
    // The answer's name alone does not prove which popup sent it, so it counts only while the quit
    // question is the one asked. Clearing the note straight after makes a second tap on yes do
    // nothing.
    if (m_AskedPopup != eAskedPopup::QuitQuestion)
        return;
    m_AskedPopup = eAskedPopup::None;
    C_GameMusicManager::GetInstance()->ResumeMusic();
    StopRunningRecording(m_pSystemPointers);
    SendPuffetvasionEnd();
    CBaseScreen* root = m_pSystemPointers ? m_pSystemPointers->m_pScreenManager : nullptr;
    STransitionScreenData settings;
    if (!root ||
        !OpenThroughLoadingScreen(root, m_pSystemPointers, "MainMenuScreen", nullptr, std::move(settings)))
        SKY_LOG("The main menu could not be opened; the game stays");
    Leave(eQuit);
}

void CPauseScreen::AnswerRestart()
{
    if (m_AskedPopup != eAskedPopup::RestartQuestion)
        return;
    m_AskedPopup = eAskedPopup::None;
    SavePlayerProfileOf(m_pSystemPointers);
    C_GameMusicManager::GetInstance()->ResumeMusic();
    StopRunningRecording(m_pSystemPointers);
    // Nothing is restarted at this point: the exit action is stored, and Uninit starts the loading
    // screen when the popup goes.
    Leave(eRestart);
}

void CPauseScreen::AnswerPurchase()
{
    if (m_AskedPopup != eAskedPopup::Purchase)
        return;
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    const CGameProfile* record = GetGameRecord();
    // Looked up before paying because both outcomes need it: after a payment it is closed, and
    // after a refusal it stays open with its buttons hidden while the shop is offered.
    auto* buy = dynamic_cast<CPopupScreenBase*>(FindChildScreen("BuyPopup"));
    if (profile &&
        profile->SpendZedezoMoney(RetryPrice, "Extreme Map Retry", record ? record->m_MapName : ""))
    {
        // Reached only when the money has been taken. Clearing the note first keeps a second tap
        // on yes from paying twice, and the profile is saved at once so that the spending is
        // recorded before the restart.
        m_AskedPopup = eAskedPopup::None;
        SavePlayerProfileOf(m_pSystemPointers);
        C_GameMusicManager::GetInstance()->ResumeMusic();
        StopRunningRecording(m_pSystemPointers);
        if (buy)
            buy->ClosePopup();
        Leave(eRestart);
        return;
    }
    if (buy)
        buy->HideAllButtons([this](int32_t step) { OpenShopAfterHiding(step); });
}

void CPauseScreen::Leave(ePauseAction action)
{
    // Stored before closing because Uninit reads it. The action is carried out there and not here,
    // after the base class has cleaned up the popup.
    m_ExitAction = action;
    ClosePopup();
}

void CPauseScreen::OpenRetryBuyPopup(int32_t)
{
    if (!HasScreenEntry(m_ScreenTable, "BuyPopup"))
    {
        // An extreme map's restart must be paid for, and nothing can take the payment yet.
        LogPopupNotMade("BuyPopup", "paid restart");
        AfterAskFailed();
        return;
    }
    SBuyPopupData data;
    data.caller = this;
    data.titleID = RetryBuyTitle;
    data.costText = StringHelper::Format("$%lu", static_cast<unsigned long>(RetryPrice));
    data.bodyTextID = RetryBuyBody;
    // Noted before the popup opens, so that its answers are accepted from the start;
    // AfterAskFailed takes the note back if it does not open. The other questions do the same.
    m_AskedPopup = eAskedPopup::Purchase;
    if (!OpenInGamePopup(this, m_ScreenTable, "BuyPopup", m_pSystemPointers, &data))
        AfterAskFailed();
}

void CPauseScreen::OpenRestartConfirmation(int32_t)
{
    auto text = [this](uint32_t id) { return m_pLoc ? m_pLoc->GetText(id) : std::string(); };
    SGenericConfirmationScreenData data(this, text(RestartTitle), text(RestartBody), text(RestartYes),
                                        text(RestartNo));
    m_AskedPopup = eAskedPopup::RestartQuestion;
    if (!OpenInGamePopup(this, m_ScreenTable, "GenericConfirmationScreen", m_pSystemPointers, &data))
        AfterAskFailed();
}

void CPauseScreen::OpenCashShop(int32_t)
{
    SShopPopUpData data;
    data.currency = SShopPopUpData::CashAndLivesShop;
    m_AskedPopup = eAskedPopup::Store;
    if (!OpenInGamePopup(this, m_ScreenTable, "ShopPopUp", m_pSystemPointers, &data))
        AfterAskFailed();
    if (m_pInput)
        m_pInput->Reset();
}

void CPauseScreen::OpenQuitConfirmation(int32_t)
{
    const CGameScreen* game = FindRunningGameScreen(m_pSystemPointers);
    const CGameProfile* record = GetGameRecord();
    // The text depends on what quitting costs. A co-op game is tested first and has its own text;
    // a game that cannot be saved, an invasion game or no running game gives ids 101 and 102;
    // anything else gives 99 and 100.
    uint32_t first = QuitSavedText;
    if (IsCoopGame())
        first = QuitCoopText;
    else if (!game || !game->CanSaveGame() || (record && record->m_GameType == PuffetvasionGame))
        first = QuitUnsavedText;
    auto text = [this](uint32_t id) { return m_pLoc ? m_pLoc->GetText(id) : std::string(); };
    SConfirmationScreenData data(this, text(first), text(first + 1));
    m_AskedPopup = eAskedPopup::QuitQuestion;
    if (!OpenInGamePopup(this, m_ScreenTable, "ConfirmationScreen", m_pSystemPointers, &data))
        AfterAskFailed();
}

void CPauseScreen::OpenShopAfterHiding(int32_t)
{
    // Replaces the purchase note with whichever of shop or notice opened, so a yes from the notice
    // is not taken as a payment or a quit.
    m_AskedPopup = OpenZedezoMoneyStore(*this, this);
}

// The buttons were hidden before the question was tried, so they have to come back when it fails,
// or the player would face a popup with nothing to press.
void CPauseScreen::AfterAskFailed()
{
    m_AskedPopup = eAskedPopup::None;
    ShowAllButtons();
}

void CPauseScreen::ChildScreenClosed(const std::string& name, bool hiddenOnly)
{
    // A child that is only hidden will return, and a popup already on its way out must not show
    // its buttons again.
    if (GetPopupState() == POPUP_CLOSING || hiddenOnly)
        return;
    if (name == "InfoBoxPopUp" || name == "ConfirmationScreen")
    {
        auto* buy = dynamic_cast<CPopupScreenBase*>(FindChildScreen("BuyPopup"));
        // When a notice over the purchase popup closes, that popup becomes the asked one again and
        // gets its buttons back, so the player can retry the payment.
        if (buy && buy->GetState() == STATE_RUNNING)
        {
            buy->ShowAllButtons();
            m_AskedPopup = eAskedPopup::Purchase;
        }
    }
    // The closing child is still among the children.
    if (GetChildren().size() <= 1)
    {
        m_AskedPopup = eAskedPopup::None;
        ShowAllButtons();
    }
}

void CPauseScreen::Process(const GameTime& time)
{
    // The loader has no update of its own in this popup, so it is driven from here for as long as
    // it exists.
    if (m_pRecordingLoader)
        m_pRecordingLoader->Update(m_pSystemPointers);
    CPopupScreenBase::Process(time);
}

void CPauseScreen::Uninit()
{
    CPopupScreenBase::Uninit();
    // These point at objects the popup does not delete itself, so they are cleared once the base
    // class has finished and cannot be used after it. The recording loader is owned here and is
    // destroyed.
    m_pResumeButton = m_pRestartButton = m_pCashButton = m_pQuitButton = m_pRecordingButton = nullptr;
    m_pRecordingLoader.reset();
    m_pMusicToggle = m_pEffectsToggle = m_pHintsToggle = m_pAutoRoundToggle = nullptr;
    m_pControlsButton = nullptr;
    m_pSchemeLabel = nullptr;
    m_pRankFill = nullptr;
    CGameScreen* game = FindRunningGameScreen(m_pSystemPointers);
    // Runs the action Leave stored. If the popup goes without Leave having been called, the
    // starting value applies and the game resumes.
    switch (m_ExitAction)
    {
    case eResume:
        if (game)
            game->RestoreMusicVolume();
        else
            LogMissingGameScreen();
        break;
    case eRestart:
        if (!game)
            SKY_LOG("(eRestart) GameScreen is NULL - AARRGGGHHH!");
        // The game itself is the loader, so it does its reloading behind the loading screen.
        StartLoadingScreen(m_pSystemPointers, game, CTransitionScreen::Priority);
        break;
    case eQuit:
        // The main menu was already requested in AnswerQuit; only the count of open popups is left
        // to reset.
        ResetOpenPopupCount();
        break;
    }
    if (m_pInput)
        m_pInput->Reset();
}

// Quitting an invasion game ends its attempt as a loss does.
void CPauseScreen::SendPuffetvasionEnd() const
{
    if (CGameScreen* game = FindRunningGameScreen(m_pSystemPointers))
        game->EndPuffetvasionAttempt(false);
}

// Writes only to the log and changes nothing. It gathers what the round manager and the game
// record still know, since the game screen itself is gone.
void CPauseScreen::LogMissingGameScreen() const
{
    SKY_LOG("(eResume) GameScreen is NULL - AARRGGGHHH!");
    if (m_pSystemPointers && m_pSystemPointers->m_pRoundManager)
        SKY_LOG("Round: %lu",
                static_cast<unsigned long>(m_pSystemPointers->m_pRoundManager->GetRoundNumber()));
    const CGameProfile* record = GetGameRecord();
    if (!record)
        return;
    // A kind without a known name gives null, which must not reach a %s.
    auto name = [](const char* text) { return text ? text : "?"; };
    SKY_LOG("HasGameOvered = %s, TimePlayed = %lf, Level = %s, GameType = %s, GameMode = %s, GameDifficulty "
            "= %s, "
            "IsCoop = %s?, PlayerId = %lu",
            record->m_Finished ? "True" : "False", record->m_TimePlayed, record->m_MapName,
            name(GameKindName(GameTypeNames, record->m_GameType)),
            name(GameKindName(GameModeNames, record->m_Mode)),
            name(GameKindName(GameDifficultyNames, record->m_Difficulty)),
            record->m_PartnerName.empty() ? "False" : "True",
            static_cast<unsigned long>(record->m_LocalPlayerIndex));
}
