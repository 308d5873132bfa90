#pragma once

#include "Events/Observer.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Screens/Hud/TowerSelectionData.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"
#include "IAP/StoreInterface.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDeck;
class CTowerInfoItem;
class CTowerUpgradeItem;

// The tower almanac ("TowerInfoScreen"): a deck of the game's towers, and behind the centred one
// (a tap turns it) a deck of its four level-up levels with both paths. Each opening goes to the
// first tower newly unlocked or with level-ups not yet shown, and plays its reveal once. The tower
// card sells the level-up of its tower ("zlt5towerlevelup") through the store behind the loading
// screen; the game's own store delegate grants it to the tower recorded in the profile, which is
// forgotten again whenever no purchase goes on. Over a game it halts the game and closes at the
// end of a round, except in endless games and boss fights.
class CTowerInfoScreen : public CPopupScreenBase,
                         public CDynamicScrollerDelegate,
                         public CStoreInterfaceDelegate,
                         public ITransitionLoader,
                         public CObserver<CRoundEndedEvent>
{
public:
    static constexpr const char* ScreenName = "TowerInfoScreen";
    static constexpr const char* HelpName = "Help";
    static constexpr const char* UnlockName = "UnlockTower";
    static constexpr const char* LevelUpProduct = "zlt5towerlevelup";
    static constexpr int32_t UpgradeCardCount = 4;
    static constexpr float PurchaseWait = 25.0f;
    // The almanac's towers, in deck order.
    static const std::array<uint64_t, 21> Towers;

    explicit CTowerInfoScreen(CGameSystemPointers* pointers);
    ~CTowerInfoScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Start() override;
    void BackButtonPressed() override;
    void ScreenResized() override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    void HandleEvent(CRoundEndedEvent* event) override;

    void CentredItemChanged(CDynamicScroller* scroller, int32_t index) override;
    void ItemTapped(CDynamicScroller* scroller, int32_t index) override;
    void ItemTouched(CDynamicScroller* scroller, int32_t index) override;

    void TransactionStarted() override;
    void ProductPurchaseCancelled(const std::string& reason) override { EndPurchase(false); }
    void ProductPurchaseError(const SStoreError& error) override { EndPurchase(false); }
    void ProductPurchased(std::string productId) override;
    void RestoreFailed(const std::string& message) override { EndPurchase(false); }
    void RestoreCompleted() override { EndPurchase(false); }

    bool IsLoadFinished() override { return m_bPurchaseFinished; }
    void StartLoading() override {}

    CDeck* GetTowersDeck() const { return m_pTowersDeck; }
    CDeck* GetUpgradesDeck() const { return m_pUpgradesDeck; }
    const std::vector<CTowerInfoItem*>& GetTowerCards() const { return m_TowerCards; }
    const std::vector<CTowerUpgradeItem*>& GetUpgradeCards() const { return m_UpgradeCards; }
    CTowerInfoItem* GetCentredTowerCard() const;
    bool IsShowingUpgrades() const { return !m_bTowersDeckActive; }
    bool IsPurchaseFinished() const { return m_bPurchaseFinished; }

private:
    void CreateTowerCards();
    void CreateUpgradeCards();
    void RevealNewTowers();
    void ShowHelp();
    void ShowUpgrades(CTowerInfoItem& card);
    void ShowTowers();
    void PressClose();
    void BuyLevelUp();
    // The purchase ended; without the level-up granted the tower chosen for it is forgotten.
    void EndPurchase(bool granted);
    void ScrollTo(CDeck& deck, int32_t index);

    STowerInfoScreenData m_Packet;
    CBasePositionableObject* m_pUpgradesLayer = nullptr; // the main layer's
    CDeck* m_pTowersDeck = nullptr;                     // the main layer's
    CDeck* m_pUpgradesDeck = nullptr;                   // the upgrades layer's
    std::vector<CTowerInfoItem*> m_TowerCards;
    std::vector<CTowerUpgradeItem*> m_UpgradeCards;
    CSpriteButton* m_pHelpButton = nullptr;
    std::shared_ptr<CFont> m_pTitleFont;
    std::shared_ptr<CFont> m_pUpgradeNameFont;
    std::shared_ptr<CFont> m_pUpgradeTextFont;
    bool m_bPurchaseFinished = true;
    bool m_bSwallowTap = false;
    bool m_bRevealDone = false;
    bool m_bTowersDeckActive = true;
    bool m_bStoreDelegate = false;
};
