#pragma once

#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/Popups/PopupScreenBase.h"

#include <cstdint>
#include <memory>
#include <span>

class CFont;
class CGameProfile;
class CGameRules;
class CEveryplayPopup;
class CSpriteButton;
class CTextObject;
class CToggleButton;

// "PauseScreen": the popup over a halted game, a child of the HUD. Resume, restart (asked first;
// paid on extreme maps), more cash and lives, music, effects, hints, auto-round, the control
// scheme and quit, with the player's rank. Leaving sets the exit action, which Uninit carries out.
class CPauseScreen : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "PauseScreen";
    static constexpr const char* TextFont = "oetztype_30_black_stroke";
    static constexpr uint32_t RetryPrice = 50;
    static constexpr int32_t ExtremeMapClass = 4;

    enum ePauseAction : int32_t
    {
        eResume = 0,
        eQuit = 1,
        eRestart = 2,
    };

    explicit CPauseScreen(CGameSystemPointers* pointers);
    ~CPauseScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void BackButtonPressed() override;
    void ChildScreenClosed(const std::string& name, bool hiddenOnly) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    ePauseAction GetExitAction() const { return m_ExitAction; }
    eAskedPopup GetAskedPopup() const { return m_AskedPopup; }
    CMainButton* GetResumeButton() const { return m_pResumeButton; }
    CMainButton* GetRestartButton() const { return m_pRestartButton; }
    CMainButton* GetCashButton() const { return m_pCashButton; }
    CMainButton* GetRecordingButton() const { return m_pRecordingButton; }
    CMainButton* GetQuitButton() const { return m_pQuitButton; }
    CToggleButton* GetMusicToggle() const { return m_pMusicToggle; }
    CToggleButton* GetEffectsToggle() const { return m_pEffectsToggle; }
    CToggleButton* GetHintsToggle() const { return m_pHintsToggle; }
    CToggleButton* GetAutoRoundToggle() const { return m_pAutoRoundToggle; }
    CSpriteButton* GetControlsButton() const { return m_pControlsButton; }
    CTextObject* GetSchemeLabel() const { return m_pSchemeLabel; }
    CSprite* GetRankFill() const { return m_pRankFill; }

private:
    void CreateRowButtons(bool coop);
    void CreateControls(float referenceHeight);
    void CreateRankBar(float referenceHeight);
    bool IsCoopGame() const;
    CGameProfile* GetGameRecord() const;
    CGameRules* GetRules() const;

    void PressRestart();
    void ToggleControlScheme();
    void AnswerQuit();
    void AnswerRestart();
    void AnswerPurchase();
    void Leave(ePauseAction action);
    void SendPuffetvasionEnd() const;
    void LogMissingGameScreen() const;

    // Run once the buttons have hidden.
    void OpenRetryBuyPopup(int32_t);
    void OpenRestartConfirmation(int32_t);
    void OpenCashShop(int32_t);
    void OpenQuitConfirmation(int32_t);
    void OpenShopAfterHiding(int32_t);
    void AfterAskFailed();

    ePauseAction m_ExitAction = eResume;
    eAskedPopup m_AskedPopup = eAskedPopup::None;
    std::shared_ptr<CFont> m_pTextFont;
    CMainButton* m_pResumeButton = nullptr;
    CMainButton* m_pRestartButton = nullptr;
    CMainButton* m_pCashButton = nullptr;
    // Null when recording is unavailable.
    CMainButton* m_pRecordingButton = nullptr;
    // Stands behind the loading screen while the recording shows.
    std::unique_ptr<CEveryplayPopup> m_pRecordingLoader;
    CMainButton* m_pQuitButton = nullptr;
    CToggleButton* m_pMusicToggle = nullptr;
    CToggleButton* m_pEffectsToggle = nullptr;
    CToggleButton* m_pHintsToggle = nullptr;
    CToggleButton* m_pAutoRoundToggle = nullptr;
    CSpriteButton* m_pControlsButton = nullptr;
    CTextObject* m_pSchemeLabel = nullptr;
    CSprite* m_pRankFill = nullptr;
};
