#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"

#include <cstdint>
#include <memory>
#include <string>

class CFont;
class CMainMenuScreen;
class CSpriteButton;
class CTextObject;
class CToggleButton;

// "SettingsScreen": the village's settings popup. A row of small buttons (music, sound effects,
// the cloud save and, while a recorder exists, screen recording), a wide button that cycles the
// control scheme, a wide button that opens the language chooser, the version line and the
// copyright. Music, sound and recording change the profile in memory; the control scheme is saved
// at once. While it stands the main menu puts its own overlay away. Main thread only.
class CSettingsScreen : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "SettingsScreen";
    static constexpr const char* TextFont = "oetztype_30";
    static constexpr const char* LanguageSheet = "languages_selection";
    static constexpr const char* BuildNumber = "22474";
    static constexpr const char* CloudScreenName = "SaveDataScreen";
    static constexpr const char* LanguageScreenName = "LanguageScreen";

    explicit CSettingsScreen(CGameSystemPointers* pointers);
    ~CSettingsScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    // The main menu hears the popup come and go.
    void Start() override;
    void Stop() override;
    // A child popup takes the back press; with none, the popup closes while it stands still.
    void BackButtonPressed() override;
    // The buttons come back once a child popup has closed.
    void ChildScreenClosed(const std::string& name, bool hiddenOnly) override;
    // The cloud button follows the cloud save, the recording toggle the recorder.
    void Process(const GameTime& time) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    // "<text 187 with the version> (22474)".
    static std::string VersionLine(const std::string& format, const std::string& version);

    CToggleButton* GetMusicToggle() const { return m_pMusicToggle; }
    CToggleButton* GetSoundToggle() const { return m_pSoundToggle; }
    CMainButton* GetCloudButton() const { return m_pCloudButton; }
    CToggleButton* GetRecordingToggle() const { return m_pRecordingToggle; }
    CSpriteButton* GetControlButton() const { return m_pControlButton; }
    CTextObject* GetControlText() const { return m_pControlText; }
    CMainButton* GetLanguageButton() const { return m_pLanguageButton; }
    CTextObject* GetVersionText() const { return m_pVersionText; }

private:
    void CreateRowButtons();
    void CreateControlRow();
    void CreateLanguageRow();
    void CreateVersionLine();
    CTextObject* AddRowLabel(CBasePositionableObject* row, uint32_t textId);
    CBasePositionableObject* AddRow(float y);
    bool IsCloudUsable() const;
    CMainMenuScreen* FindMainMenu() const;
    void ToggleMusic();
    void ToggleSound();
    void ToggleRecording();
    void ToggleControlScheme();
    // Hides the buttons and opens the child once they have gone, when the factory makes it.
    void OpenChildAfterHiding(const std::string& name, void (CSettingsScreen::*open)(int32_t));
    // Run once the buttons have hidden.
    void OpenSaveDataScreen(int32_t);
    void OpenLanguageScreen(int32_t);

    std::shared_ptr<CFont> m_pTextFont;
    CToggleButton* m_pMusicToggle = nullptr;
    CToggleButton* m_pSoundToggle = nullptr;
    CMainButton* m_pCloudButton = nullptr;
    // Null while no recorder exists.
    CToggleButton* m_pRecordingToggle = nullptr;
    CSpriteButton* m_pControlButton = nullptr;
    CTextObject* m_pControlText = nullptr;
    CMainButton* m_pLanguageButton = nullptr;
    CTextObject* m_pVersionText = nullptr;
    // The two rows of a label over a wide button, in the main layer.
    CBasePositionableObject* m_pUpperRow = nullptr;
    CBasePositionableObject* m_pLowerRow = nullptr;
};
