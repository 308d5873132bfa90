#pragma once

#include "Events/Observer.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Screens/Generic/Menu/MissionInfoPanel.h"
#include "Game/Screens/PuffetsBaseScreen.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBuildingName;
class CCompoundSprite;
class CDynamicScroller;
class CPlayerCurrencyButton;
class CSpriteButton;
struct SMapUnlockItem;

// What the random and special mission screens share: the walls, cogs and title of the map
// screens around a row of mission cards 240 points apart, the zedezo-money and home buttons, the
// row's automatic scrolling to a card, and the start of the centred card's mission behind the
// loading screen, asking first when a saved game would be replaced.
class CMissionScreenBase : public CPuffetsBaseScreen,
                           public CDynamicScrollerDelegate,
                           public IButtonDelegate,
                           public IMissionInfoPanelListener,
                           public CObserver<CZedezoMoneyUpdated>,
                           public CObserver<CTokensUpdated>
{
public:
    static constexpr const char* HomeName = "Home";
    static constexpr const char* ZedezoMoneyName = "ZedezoMoney";
    static constexpr const char* MapUnlockPopupName = "MapUnlockPopupScreen";
    static constexpr const char* GameScreenName = "GameScreen";
    static constexpr const char* DebugIgnoreLevel = "missionsIgnoreLevel";
    // The name a script taps the centred card by, besides a special mission's id.
    static constexpr const char* CentredCardName = "CentredMission";
    static constexpr float ItemPitch = 240.0f;
    static constexpr float AutoScrollRate = 5.0f;
    static constexpr uint32_t SavedGameTitle = 96;
    static constexpr uint32_t SavedGameText = 97;

    CMissionScreenBase(const std::string& name, CGameSystemPointers* pointers);
    ~CMissionScreenBase() override;

    void Uninit() override;
    void BackButtonPressed() override;
    void ScreenResized() override;
    void HandleEvent(CZedezoMoneyUpdated* event) override;
    void HandleEvent(CTokensUpdated* event) override;
    void CentredItemChanged(CDynamicScroller* scroller, int32_t index) override;
    // The centred card at rest.
    bool FindTouchTarget(const std::string& name, CVec2& point) const override;

    // The card the row shows in the middle; null for an empty row.
    CMissionInfoPanel* GetCentredCard() const;
    CMissionInfoPanel* GetCard(int32_t index) const;
    int32_t GetCardCount() const;
    int32_t GetCentredIndex() const;
    CDynamicScroller* GetScroller() const { return m_pScroller; }
    CBuildingName* GetTitle() const { return m_pTitle; }
    bool IsAutoScrolling() const { return m_bAutoScrolling; }
    int32_t GetAutoScrollTarget() const { return m_AutoScrollTarget; }
    bool IsWaitingForCompletion() const { return m_bWaitingForCompletion; }
    bool HasArrived() const { return m_bArrived; }
    // A mission waits for the player's answer on replacing the saved game.
    bool IsStartPending() const { return m_pPendingCard != nullptr; }

protected:
    // Fonts and sheets as screen assets, the currency events, the walls, cogs and title.
    void BuildScene(const std::vector<const char*>& sheets);
    // A card of the row's fonts, not yet in the row.
    CMissionInfoPanel* MakeCard() const;
    void CreateScroller(float width, bool drag);
    void CreateButtons();
    // Once the loading screen has gone: true on the frame of arrival.
    bool CheckArrival();
    void StartAutoScroll(int32_t target);
    // The row, stepped by hand while it scrolls automatically; the cogs turn with it.
    void ProcessRow(const GameTime& time);
    void ProcessScene(const GameTime& time);
    void DrawBackground();
    void DrawForeground();
    void ProcessCommonButtons();
    // The common buttons by name; false for a name they do not know.
    bool PressCommonButton(const std::string& name);
    // Plays the card's mission, or asks first while a saved game exists.
    void StartMission(CMissionInfoPanel& card);
    // The answer "ConfirmYes" to the saved-game question: the save goes and the mission starts.
    bool RunPendingStart();
    // The unlock notice over this screen with the pages; false when it could not be opened.
    bool OpenUnlockNotice(const std::vector<SMapUnlockItem>& items);
    bool IgnoresRank() const;
    bool HasOpenChild() const { return !GetChildren().empty(); }
    bool HasLoadingScreen() const;

    std::shared_ptr<CFont> m_pTitleFont;
    std::shared_ptr<CFont> m_pDescriptionFont;
    std::shared_ptr<CFont> m_pRewardFont;
    std::shared_ptr<CFont> m_pLabelFont;
    CDynamicScroller* m_pScroller = nullptr;
    CBuildingName* m_pTitle = nullptr;
    CPlayerCurrencyButton* m_pZedezoMoneyButton = nullptr;
    CSpriteButton* m_pHomeButton = nullptr;
    CCompoundSprite* m_pRearLayout = nullptr;
    CCompoundSprite* m_pFrontLayout = nullptr;
    CCompoundSprite* m_pCogLayout = nullptr;
    bool m_bAutoScrolling = false;
    int32_t m_AutoScrollTarget = 0;
    bool m_bWaitingForCompletion = false;
    bool m_bArrived = false;
    bool m_bSaveExists = false;
    CMissionInfoPanel* m_pPendingCard = nullptr;

private:
    CCompoundSprite* LoadLayout(const char* file);
    void TurnCogs();
    void GoHome();
    void OpenGame(CMissionInfoPanel& card);
};
