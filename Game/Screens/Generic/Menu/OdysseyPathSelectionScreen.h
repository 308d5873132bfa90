#pragma once

#include "Events/Observer.h"
#include "Game/Objects/UI/OdysseyPathDisplay.h"
#include "Game/Screens/Generic/Menu/OdysseyContinueData.h"
#include "Game/Screens/PuffetsBaseScreen.h"
#include "Graphics/Objects/ButtonDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

class CBuildingName;
class CMainButton;
class CPlayerProfileV1;
class COdysseyInfoPanel;
class COdysseyManager;
class COdysseyResultsPanel;
class CSpriteButton;

// The odyssey's full screen, made by the factory as "OdysseyPathSelectionScreen". Before a path
// is started the arrows flip between the three paths (each shown one becomes the chosen one with
// its lives) and Continue, or a tap on the current map, asks before it starts the path; once
// started, Continue plays the current map and Reset offers to begin a new odyssey. Coming back
// with the path complete, the screen grants the path's reward, opens the chest and shows what it
// paid. An expired or unloaded odyssey only shows its notice, whose OK leads to the main menu.
// The first visit shows the help notice.
class COdysseyPathSelectionScreen : public CPuffetsBaseScreen,
                                    public IButtonDelegate,
                                    public CObserver<CPressedMapEvent>
{
public:
    static constexpr const char* FactoryName = "OdysseyPathSelectionScreen";
    // Also the help id the profile records.
    static constexpr const char* ScreenName = "OdysseyPathScreen";
    // An odyssey whose path reward was once recorded as complete without its entry in the
    // completed list.
    static constexpr const char* RepairedOdysseyID = "i77thmau";

    explicit COdysseyPathSelectionScreen(CGameSystemPointers* pointers);
    ~COdysseyPathSelectionScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void ScreenResized() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void HandleEvent(CPressedMapEvent* event) override;

    // Grants the "i77thmau" path reward again on this visit when its completion went unlisted.
    static void RepairUnlistedCompletion(COdysseyManager& odyssey, CPlayerProfileV1& profile);

    bool IsJustWon() const { return m_bJustWon; }
    int32_t GetShownPath() const { return m_ShownPath; }
    int32_t GetPathChanges() const { return m_PathChanges; }
    bool AreRewardsPending() const { return m_bRewardsPending; }
    bool IsChestFocused() const { return m_bChestFocused; }
    bool HaveResultsStarted() const { return m_bResultsStarted; }
    COdysseyInfoPanel* GetInfoPanel() const { return m_pInfoPanel.get(); }
    COdysseyResultsPanel* GetResultsPanel() const { return m_pResultsPanel.get(); }
    CMainButton* GetContinueButton() const { return m_pContinue.get(); }
    CMainButton* GetResetButton() const { return m_pReset.get(); }
    CMainButton* GetPrevButton() const { return m_pPrev.get(); }
    CMainButton* GetNextButton() const { return m_pNext.get(); }
    CSpriteButton* GetHomeButton() const { return m_pHome.get(); }
    CBuildingName* GetTitle() const { return m_pTitle.get(); }

private:
    void BuildLoaded();
    void SetShownPath(int32_t path);
    void ChangePath(int32_t direction);
    void OpenNotice(uint32_t title, const std::string& body, int32_t buttonMode, CVec2 buttonOffset,
                    CVec2 textOffset);
    void OpenStartConfirmation();
    void StartOdyssey();
    void PlayCurrentMap(bool countSession);
    void ResetAndRestart();
    void GoToMainMenu();
    void SendSelectionAnalytics(bool started) const;
    void ProcessFirstVisit();
    bool HasLoadingScreen() const;
    std::string Text(uint32_t id) const;
    int32_t Status() const;

    COdysseyManager* m_pOdyssey = nullptr;
    bool m_bJustWon = false;
    std::unique_ptr<CBuildingName> m_pTitle;
    std::unique_ptr<CSpriteButton> m_pHome;
    std::unique_ptr<CMainButton> m_pPrev;
    std::unique_ptr<CMainButton> m_pNext;
    std::unique_ptr<CMainButton> m_pContinue;
    std::unique_ptr<CMainButton> m_pReset;
    std::unique_ptr<COdysseyInfoPanel> m_pInfoPanel;
    std::unique_ptr<COdysseyResultsPanel> m_pResultsPanel;
    int32_t m_ShownPath = -1;
    int32_t m_RequestedPath = -1;
    int32_t m_PathChanges = 0;
    bool m_bRewardsPending = false;
    bool m_bChestFocused = false;
    bool m_bResultsStarted = false;
    bool m_bShowCompleted = false;
    bool m_bTitleShown = false;
    bool m_bInitialised = false;
};
