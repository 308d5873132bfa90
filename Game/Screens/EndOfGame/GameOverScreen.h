#pragma once

#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Screens/TransitionScreen.h"
#include "Math/RandomNumberGenerator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

class CDynamicScroller;
class CEveryplayPopup;
class CFont;
class CGameProfile;
class CGameRules;
class CHintsData;
class CTextObject;

// "GameOverScreen": the end of a lost one-player game, a child of the HUD. Why it was lost and the
// round reached, a carousel of advice, and the ways on by game type: retry (paid on extreme
// maps), continue from the save for zedezo money, or quit. A paid continue is the game screen's to
// do behind a loading screen; Uninit starts a retry.
class CGameOverScreen : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "GameOverScreen";
    static constexpr uint32_t ContinuePrice = 500;
    static constexpr uint32_t RetryPrice = 50;
    static constexpr int32_t ExtremeMapClass = 4;
    static constexpr float HintInterval = 3.5f;
    static constexpr float HintWidth = 360.0f;

    enum eLossReason : int32_t
    {
        OutOfLives = 0,
        NoTowerToConsume = 1,
        DeclinedContinue = 2,
    };
    enum eExitAction : int32_t
    {
        NoExit = 0,
        ContinueExit = 2,
        RetryExit = 3,
    };

    explicit CGameOverScreen(CGameSystemPointers* pointers);
    ~CGameOverScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void ChildScreenClosed(const std::string& name, bool hiddenOnly) override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void SetPopupState(int32_t state) override;

    int32_t GetExitAction() const { return m_ExitAction; }
    eAskedPopup GetAskedPopup() const { return m_AskedPopup; }
    CMainButton* GetContinueButton() const { return m_pContinueButton; }
    CMainButton* GetRetryButton() const { return m_pRetryButton; }
    CMainButton* GetQuitButton() const { return m_pQuitButton; }
    CDynamicScroller* GetHintScroller() const { return m_pHintScroller; }
    int32_t GetHintIndex() const { return m_HintIndex; }
    bool IsHintScrolling() const { return m_bHintScrolling; }
    CTextObject* GetLossText() const { return m_pLossText; }
    CTextObject* GetRoundText() const { return m_pRoundText; }

    // Picks the first hint shown; the game's own seed is left alone.
    CRandomNumberGenerator m_HintRandom{1};
    // Where the advice comes from.
    const CHintsData* m_pHintsData = nullptr;

private:
    bool IsBossType(uint32_t type) const;
    void CreateDecorations(float offset);
    void CreateLossTexts(CBasePositionableObject* textArea);
    void CreateHints();
    void CreateButtons();
    void CreateOdysseyParts();
    bool CanOfferContinue() const;
    CGameProfile* GetGameRecord() const;
    CGameRules* GetRules() const;
    bool IsCoopGame() const;
    std::string Text(uint32_t id) const;

    void Quit();
    void Retry();
    void PayForContinue();
    void PayForRetry();
    void OpenBuyPopup(uint32_t title, uint32_t price, uint32_t body);
    void OpenShopOverBuyPopup();
    void LeaveToMenu(int32_t);
    void AdvanceHint();
    void ProcessHints(float step);

    int32_t m_ExitAction = NoExit;
    eAskedPopup m_AskedPopup = eAskedPopup::None;
    int32_t m_GameType = 0;
    int32_t m_Reason = 0;
    uint32_t m_BossType = 0;
    float m_fButtonY = -80.0f;
    CBasePositionableObject* m_pTextArea = nullptr;
    CBasePositionableObject* m_pHintHolder = nullptr;
    std::array<CSprite*, 4> m_EyeGlows{};
    CMainButton* m_pContinueButton = nullptr;
    CMainButton* m_pRetryButton = nullptr;
    CMainButton* m_pQuitButton = nullptr;
    CMainButton* m_pReplayButton = nullptr;
    // Stands behind the loading screen while the recording shows.
    std::unique_ptr<CEveryplayPopup> m_pRecordingLoader;
    CTextObject* m_pLossText = nullptr;
    CTextObject* m_pRoundText = nullptr;
    CDynamicScroller* m_pHintScroller = nullptr;
    bool m_bShowHints = true;
    bool m_bHintScrolling = false;
    int32_t m_HintIndex = 0;
    float m_fHintTimer = 0.0f;
    float m_fEyeTime = 0.0f;
    std::shared_ptr<CFont> m_pTextFont;
};
