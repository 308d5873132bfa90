#pragma once

#include "Game/Screens/GameSelect/QuickPlayPuffets.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Screens/ScreenFactory.h"
#include "Math/RandomNumberGenerator.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class CCompoundSprite;
class CFont;
class COdysseyManager;
class CPlayerProfileV1;

// "GameSelectionScreen": the play menu over the main menu, every way into a game. A new game,
// resuming "Game.save", co-op, odyssey, random and special missions and the daily challenge, the
// later kinds padlocked below the player's rank, and the quick-play balloons that start a game at
// once. Starting a new game over a saved one asks first. A button whose screen the factory cannot
// make yet is left out (logged). It tells the main menu when it has opened and when it closes.
class CGameSelectPopup : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "GameSelectionScreen";
    static constexpr const char* MenuScreenName = "MainMenuScreen";
    static constexpr const char* QuickPlayName = "QuickPlay";
    static constexpr const char* LockFontName = "oetztype_24_black_stroke";
    // Odyssey, random and special missions.
    static constexpr int32_t EventsRank = 20;
    static constexpr int32_t ChallengeRank = 23;
    // The balloons rise this far into place when the menu opens.
    static constexpr float QuickPlayRise = 90.0f;
    static constexpr float QuickPlayRiseTime = 0.25f;
    static constexpr float FirstSashDelay = 1.0f;
    static constexpr float SashDelayStep = 0.5f;

    // Which of its questions a confirmation answers.
    enum class eQuestion : int32_t
    {
        None,
        QuickPlayOverSave,
        ChallengeOverSave,
        Notice,
    };

    explicit CGameSelectPopup(CGameSystemPointers* pointers);
    ~CGameSelectPopup() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Start() override;
    void BackButtonPressed() override;
    void ChildScreenClosed(const std::string& name, bool hiddenOnly) override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    void SetPopupState(int32_t state) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    CQuickPlayPuffets* GetQuickPlay() const { return m_pQuickPlay.get(); }
    CCompoundSprite* GetOdysseyBurst() const { return m_pOdysseyBurst; }
    CCompoundSprite* GetChallengeBurst() const { return m_pChallengeBurst; }
    // "Game.save" held a game to resume when the menu opened, and has not been deleted since.
    bool CanResume() const { return m_bSaveExists; }
    eQuestion GetQuestion() const { return m_Question; }
    // The odyssey button's decision: an odyssey under way goes on, an expired one ends with a
    // notice, and an active odyssey event starts a new one; each opens the path screen.
    void PressOdyssey();

private:
    struct SPlayButton;

    void CreatePlayButtons();
    // Loads the odyssey the profile has under way, else the active one of the event list.
    void PrepareOdyssey();
    // The "!" sash on the odyssey button while the odyssey ends within a day.
    void AddOdysseyExpiryMark();
    COdysseyManager* Odyssey() const;
    void DisableResume();
    void LockButton(CMainButton& button, int32_t rank);
    void AddAttentionMarks();
    CCompoundSprite* AttachBurst(CMainButton& button);
    void AddNewSashes();
    void CreateQuickPlayButton();
    void RestartQuickPlayRise();

    CPlayerProfileV1* Profile() const;
    int32_t PlayerRank() const;
    // The rank, or the developer switch that lifts every rank.
    bool MayPlayAtRank(int32_t rank) const;
    bool SaveExists() const;
    std::string Text(uint32_t id) const;

    void PressClose();
    void PressDailyChallenge();
    void OpenOdysseyPaths();
    // Resets the odyssey and tells the player how far it got.
    void EndExpiredOdyssey();
    void PressCoop();
    void AnswerYes();
    void FinishQuickPlayPop();
    void StartQuickPlay();
    void Resume();

    // Through the loading screen on the root; false, logged, when the factory cannot make the
    // target yet, and then nothing changes.
    bool OpenBehindLoadingScreen(const std::string& target, std::unique_ptr<IScreenData> packet,
                                 bool targetLoads);
    // After the buttons have hidden; a popup that cannot be made leaves them shown again.
    void HideButtonsAndOpen(const std::string& name);
    void OpenChild(const std::string& name, const IScreenData* data);
    void Ask(eQuestion question, uint32_t title, uint32_t text);
    // The buttons back, and fresh balloons once the old ones have popped.
    void ShowMenuAgain();
    // Closes the popup and tells the main menu.
    void Leave();

    std::shared_ptr<CFont> m_pLockFont;
    // Null when recording is unavailable.
    CMainButton* m_pRecordingButton = nullptr;
    CMainButton* m_pNewGameButton = nullptr;
    CMainButton* m_pCoopButton = nullptr;
    CMainButton* m_pOdysseyButton = nullptr;
    CMainButton* m_pResumeButton = nullptr;
    CMainButton* m_pRandomMissionsButton = nullptr;
    CMainButton* m_pChallengeButton = nullptr;
    CMainButton* m_pSpecialMissionsButton = nullptr;
    CCompoundSprite* m_pOdysseyBurst = nullptr;   // a child of its button
    CCompoundSprite* m_pChallengeBurst = nullptr; // a child of its button
    std::unique_ptr<CQuickPlayPuffets> m_pQuickPlay;
    CVec2 m_QuickPlayPlace;
    TRANS_ID m_QuickPlayRise = InvalidTransition;
    bool m_bSaveExists = false;
    bool m_bConfirmed = false;
    eQuestion m_Question = eQuestion::None;
    // Draws the quick-play choice and seeds the balloons' pops.
    CRandomNumberGenerator m_Random{1};
};
