/*
 * Builds a popup of toggles and wide buttons in Init, then routes each tap through ButtonPressed
 * to the system it controls. Process reads the cloud save and the recorder again every frame, so
 * those two buttons follow the systems, while the music and sound toggles are set when created and
 * when tapped. Opening a child popup takes two steps: the buttons hide first, and a callback then
 * opens the child. ShowAllButtons undoes the hiding, either when the child cannot open or once it
 * has closed.
 */
#include "Game/Screens/MainMenu/SettingsScreen.h"

#include "BaseApplication/App.h"
#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Managers/GameMusicManager.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Objects/UI/ToggleButton.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/MainMenu/LanguageScreen.h"
#include "Game/Screens/MainMenu/MainMenuScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Networking/CloudSave/CloudSaveSystem.h"
#include "Platform/ReplayKitInterface.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

namespace
{
// Ids handed to GetText. The string behind VersionText serves as a format that takes the version
// as its one argument; the others are shown as they stand.
enum eSettingsText : uint32_t
{
    SettingsTitleText = 181,
    ControlText = 183,
    LanguageText = 186,
    VersionText = 187,
};

const CRGBA RowLabelColour(65, 175, 248, 255);
const CRGBA CloudUsableTint(255, 255, 255, 255);
// About half of 255 in all four channels, alpha included.
const CRGBA CloudUnusableTint(128, 128, 128, 128);

// The row of small buttons, and the two rows of a label over a wide button beneath it.
constexpr CVec2 ButtonRowCentre(0.0f, -64.0f);
constexpr float ButtonRowCell = 85.0f;
constexpr int32_t ButtonsPerRow = 5;
constexpr float UpperRowY = -14.0f;
constexpr float LowerRowY = 51.0f;
// Relative to the row, not to the popup: the upper button lands at -14 + 33 = 19 and the lower one
// at 51 + 33 = 84.
constexpr CVec2 WideButtonPosition(0.0f, 33.0f);
// Relative to the control button, since the text is added as its child.
constexpr CVec2 ControlTextPosition(0.0f, -2.0f);
constexpr CVec2 VersionPosition(-35.0f, 130.0f);
constexpr CVec2 CopyrightPosition(-60.0f, 130.0f);
} // namespace

CSettingsScreen::CSettingsScreen(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

CSettingsScreen::~CSettingsScreen() = default;

// The build number is appended outside the translated format, so a translation only has to place
// the version: "Version %s" with "1.2.0" gives "Version 1.2.0 (22474)".
std::string CSettingsScreen::VersionLine(const std::string& format, const std::string& version)
{
    return StringHelper::Format(format, version) + StringHelper::Format(" (%s)", BuildNumber);
}

// Both assets are used from Init on: the font is looked up there, and CreateLanguageRow takes a
// frame from the language sheet.
void CSettingsScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    StartUsingAsset(CAssetBag::Texture, LanguageSheet);
    StartUsingAsset(CAssetBag::Font, TextFont);
}

// The order matters: the font, the row layout and the button style are set first because the
// Create methods hand them to the objects they make.
void CSettingsScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    m_pTextFont = m_pFontManager ? m_pFontManager->GetFont(TextFont) : nullptr;
    m_bInputToLayers = true;
    m_bProcessLayers = true;
    m_ButtonRowLayout.centre = ButtonRowCentre;
    m_ButtonRowLayout.spacing = CVec2(ButtonRowCell, 0.0f);
    m_ButtonRowLayout.perRow = ButtonsPerRow;
    m_ButtonStyle.buttonSheet = "newshared";
    m_ButtonStyle.iconSheet = "shared_sheet";
    CreateTitleFromLoc(SettingsTitleText);
    CreateCloseButton("");
    CreateRowButtons();
    CreateControlRow();
    CreateLanguageRow();
    CreateVersionLine();
    // The small buttons are all created at (0, 0), so this has to come after the last of them
    // exists.
    ArrangeButtons();
}

void CSettingsScreen::CreateRowButtons()
{
    m_pMusicToggle = AddToggleButton("Audio", "newshared_button", "music", "stroke", "", true, 0.0f, 0.0f);
    // The starting state comes from the manager rather than the profile, so the toggle shows what
    // is in force now.
    m_pMusicToggle->SetToggled(C_GameMusicManager::GetInstance()->m_bEnabled);
    m_pSoundToggle = AddToggleButton("SFX", "newshared_button", "sound", "stroke", "", true, 0.0f, 0.0f);
    m_pSoundToggle->SetToggled(C_GameSFXManager::GetInstance()->m_bEnabled);
    // Created without asking whether the cloud save is usable; Process sets its tint and its lock.
    m_pCloudButton = AddLockableButton("Cloud", "newshared_button", "cloud", "", 0.0f, 0.0f);
    const CReplayKitInterface* recorder = m_pSystemPointers ? m_pSystemPointers->m_pScreenRecorder : nullptr;
    // Asked once, while the screen is built: a recorder that becomes available later gets no
    // toggle on this screen.
    if (recorder && recorder->IsAvailable())
        m_pRecordingToggle =
            AddToggleButton("Everyplay", "newshared_button", "camera_icon", "stroke", "", true, 0.0f, 0.0f);
}

// The row has no picture of its own. It is the parent of a label and a button, so one y value
// places both.
CBasePositionableObject* CSettingsScreen::AddRow(float y)
{
    auto* row = new CBasePositionableObject();
    row->SetXY(0.0f, y);
    AddObject(row, nullptr, true, 1);
    return row;
}

CTextObject* CSettingsScreen::AddRowLabel(CBasePositionableObject* row, uint32_t textId)
{
    // Without localisation the label is still made, with an empty text.
    auto* label = new CTextObject(CVec2(0.0f, 0.0f), m_pTextFont, m_pLoc ? m_pLoc->GetText(textId) : "");
    label->SetColour(RowLabelColour, 0);
    row->AddChild(label);
    return label;
}

void CSettingsScreen::CreateControlRow()
{
    m_pUpperRow = AddRow(UpperRowY);
    m_pControlButton =
        new CSpriteButton(m_pInput, "Control", FindButtonFrame("newshared", "newshared_button_wider"), true,
                          WideButtonPosition.x, WideButtonPosition.y);
    // A plain CSpriteButton is not given its listener when constructed, unlike the CMainButton of
    // the language row, so it is registered here.
    RegisterButtonTapDelegate(*m_pControlButton, this);
    m_pUpperRow->AddChild(m_pControlButton);
    AddRowLabel(m_pUpperRow, ControlText);
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // Without a profile the text shows scheme 0.
    m_pControlText = new CTextObject(ControlTextPosition, m_pTextFont,
                                     ControlSchemeText(m_pLoc, profile ? profile->GetControlScheme() : 0));
    m_pControlButton->AddChild(m_pControlText);
}

void CSettingsScreen::CreateLanguageRow()
{
    m_pLowerRow = AddRow(LowerRowY);
    // Without localisation the default language's code picks the picture.
    const std::string code =
        m_pLoc ? m_pLoc->GetCurrentLanguageCode() : std::string(CLoc::DefaultLanguageCode);
    m_pLanguageButton = new CMainButton(
        m_pInput, this, "Language", "", FindButtonFrame("newshared", "newshared_button_wider"),
        FindButtonFrame(LanguageSheet, CLanguageScreen::GetLanguageSprite(code)), m_ButtonStyle);
    m_pLanguageButton->SetXY(WideButtonPosition.x, WideButtonPosition.y);
    m_pLowerRow->AddChild(m_pLanguageButton);
    AddRowLabel(m_pLowerRow, LanguageText);
}

void CSettingsScreen::CreateVersionLine()
{
    // Without an app the version is empty, and with the plain "%s" format the line is then just "
    // (22474)".
    const std::string version = m_pApp ? m_pApp->m_version.ToString() : std::string();
    m_pVersionText = new CTextObject(VersionPosition, m_pTextFont,
                                     VersionLine(m_pLoc ? m_pLoc->GetText(VersionText) : "%s", version));
    m_pVersionText->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    m_pVersionText->SetWrapWidth(true, 0.0f);
    AddObject(m_pVersionText, nullptr, true, 1);
    SSpriteInfo* copyright = FindButtonFrame("shared_sheet", "copyright");
    AddObject(new CSprite(copyright, false, CopyrightPosition.x, CopyrightPosition.y), nullptr, true, 1);
}

bool CSettingsScreen::IsCloudUsable() const
{
    const CCloudSaveSystem* cloud = m_pSystemPointers ? m_pSystemPointers->m_pCloudSave : nullptr;
    return cloud && cloud->IsUsable();
}

// Null covers several cases: no screen manager, no screen of that name, one of another type, or a
// menu that is not running. Callers need only the one test.
CMainMenuScreen* CSettingsScreen::FindMainMenu() const
{
    // A menu on its way out (a new language replaces the screens) hears nothing.
    CBaseScreen* root = m_pSystemPointers ? m_pSystemPointers->m_pScreenManager : nullptr;
    auto* menu = root ? dynamic_cast<CMainMenuScreen*>(root->FindScreen(CMainMenuScreen::ScreenName)) : nullptr;
    return menu && menu->GetState() == STATE_RUNNING ? menu : nullptr;
}

void CSettingsScreen::Start()
{
    CPopupScreenBase::Start();
    if (CMainMenuScreen* menu = FindMainMenu())
        menu->OnPopupShown();
}

// The menu is looked up again instead of being remembered from Start, because it may have stopped
// running while the popup stood.
void CSettingsScreen::Stop()
{
    CPopupScreenBase::Stop();
    if (CMainMenuScreen* menu = FindMainMenu())
        menu->OnPopupHidden();
}

void CSettingsScreen::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    if (m_pCloudButton)
    {
        const bool usable = IsCloudUsable();
        m_pCloudButton->SetColourRecursive(usable ? CloudUsableTint : CloudUnusableTint,
                                           CColouredQuad::AllCorners);
        // True only when the lock disagrees with the cloud save, for instance usable but still
        // disabled, so SetDisabled is called on a change and not every frame.
        if (m_pCloudButton->IsDisabled() == usable)
            m_pCloudButton->SetDisabled(!usable);
    }
    const CReplayKitInterface* recorder = m_pSystemPointers ? m_pSystemPointers->m_pScreenRecorder : nullptr;
    // This is what moves the recording toggle after a tap; ToggleRecording itself leaves the
    // button alone.
    if (m_pRecordingToggle && recorder)
        m_pRecordingToggle->SetToggled(recorder->IsAvailable());
}

void CSettingsScreen::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    // The buttons are checked as well as the child, because a child opens only after they have
    // hidden: in between there is no child yet, but one is on its way.
    if (!HasOpenChildScreen() && GetPopupState() == POPUP_STATIC && !AreButtonsHidden())
    {
        ClosePopup();
        if (m_pInput)
            m_pInput->Reset();
    }
}

void CSettingsScreen::ChildScreenClosed(const std::string&, bool hiddenOnly)
{
    // A child that is merely hidden leaves the buttons as they are.
    if (!hiddenOnly)
        ShowAllButtons();
}

void CSettingsScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    // Tested first because a null button would otherwise match a button member that is still null.
    if (!button)
        return;
    if (button == m_pCloseButton)
    {
        ClosePopup();
        if (m_pInput)
            m_pInput->Reset();
    }
    else if (button == m_pSoundToggle)
        ToggleSound();
    else if (button == m_pMusicToggle)
        ToggleMusic();
    else if (button == m_pCloudButton)
    {
        // Asked again at the tap, since the state may have changed after the last Process.
        if (IsCloudUsable())
            OpenChildAfterHiding(CloudScreenName, &CSettingsScreen::OpenSaveDataScreen);
    }
    else if (button == m_pControlButton)
        ToggleControlScheme();
    else if (button == m_pLanguageButton)
        OpenChildAfterHiding(LanguageScreenName, &CSettingsScreen::OpenLanguageScreen);
    else if (m_pRecordingToggle && button == m_pRecordingToggle)
        ToggleRecording();
}

void CSettingsScreen::ToggleSound()
{
    C_GameSFXManager& effects = *C_GameSFXManager::GetInstance();
    // Flips the manager's state, not the toggle's, so the two cannot drift apart.
    const bool on = !effects.m_bEnabled;
    m_pSoundToggle->SetToggled(on);
    effects.SetSFXEnabled(on);
}

void CSettingsScreen::ToggleMusic()
{
    C_GameMusicManager& music = *C_GameMusicManager::GetInstance();
    const bool on = !music.m_bEnabled;
    m_pMusicToggle->SetToggled(on);
    music.SetMusicEnabled(on);
}

void CSettingsScreen::ToggleRecording()
{
    CReplayKitInterface* recorder = m_pSystemPointers ? m_pSystemPointers->m_pScreenRecorder : nullptr;
    if (!recorder)
        return;
    // IsAvailable doubles as the on state: the opposite is requested, then read back below, so the
    // profile holds what the recorder did rather than what was asked. A recorder that was found
    // also proves m_pSystemPointers is set.
    recorder->SetEnabled(!recorder->IsAvailable());
    if (m_pSystemPointers->m_pPlayerProfile)
        m_pSystemPointers->m_pPlayerProfile->EveryplayOn = recorder->IsAvailable();
}

void CSettingsScreen::ToggleControlScheme()
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    // The profile flips the scheme and returns the new one, which the text then shows. Without a
    // profile the tap changes nothing.
    const int32_t scheme = profile->ToggleControlScheme();
    SavePlayerProfileOf(m_pSystemPointers);
    UpdateTextObject(m_pControlText, ControlSchemeText(m_pLoc, scheme));
}

void CSettingsScreen::OpenChildAfterHiding(const std::string& name, void (CSettingsScreen::*open)(int32_t))
{
    // Checked before anything hides, so a screen that cannot be made does not cause the buttons to
    // vanish and return.
    if (!HasScreenEntry(m_ScreenTable, name))
    {
        SKY_LOG("The screen %s cannot be made yet; the settings stay as they are", name);
        return;
    }
    // The callback runs later and captures this, so the screen has to outlive the hiding. Both
    // open methods ignore the step.
    HideAllButtons([this, open](int32_t step) { (this->*open)(step); });
}

void CSettingsScreen::OpenSaveDataScreen(int32_t)
{
    // If nothing opened, no child will ever report that it closed, so the buttons are brought back
    // here.
    if (!OpenInGamePopup(this, m_ScreenTable, CloudScreenName, m_pSystemPointers, nullptr))
        ShowAllButtons();
}

void CSettingsScreen::OpenLanguageScreen(int32_t)
{
    const CVec3 at = m_pLanguageButton->GetAbsolutePosition();
    // Carries the language button's position to the chooser. It is a local, so its address is good
    // only during the call below.
    const SLanguageScreenData data(at.x, at.y);
    if (!OpenInGamePopup(this, m_ScreenTable, LanguageScreenName, m_pSystemPointers, &data))
        ShowAllButtons();
}
