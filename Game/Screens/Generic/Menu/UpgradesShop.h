#pragma once

#include "Events/Observer.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"
#include "IAP/StoreInterface.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDeck;
class CPlayerCurrencyButton;
class CShopItemCard;
struct SPremiumCatalogueEntry;

// What the remote "settings" say about the premium shop.
struct SPremiumShopSettings
{
    std::string starterStoreItem = "Unknown";
    // With the three subscription-like products always in it, less the enabled ones.
    std::vector<std::string> disabledProducts;
    // "disabledStoreProducts" or "enabledStoreProducts" was given.
    bool storeListsPresent = false;
    bool submissionTest = false;
};

// The premium shop ("UpgradeShop"): the game's real-money products as a deck of cards, one per
// product of the premium catalogue that the remote settings, the player's purchases and the sales
// let through, sales first and the Restore card ahead of the rest. A card is bought through the
// store, behind a loading screen that waits for the outcome (at most 25 s), or with zedezo money,
// which is spent first and then granted through the store's delegates exactly as a store purchase
// is; the game's own delegate grants, this screen shows the result. It also restores purchases,
// switches owned upgrades on and off, finishes purchases the store began on its own and opens the
// saver's award screen once the saver is bought. Main thread only.
class CUpgradeShopScreen : public CPopupScreenBase,
                           public CDynamicScrollerDelegate,
                           public ITransitionLoader,
                           public CStoreInterfaceDelegate,
                           public CObserver<CTowerUnlockedEvent>,
                           public CObserver<CZedezoMoneyUpdated>,
                           public CObserver<CFakeSubPurchasedEvent>,
                           public CObserver<CPremiumUpgradeAddedEvent>
{
public:
    static constexpr const char* ScreenName = "UpgradeShop";
    static constexpr const char* HelpName = "Help";
    static constexpr const char* CurrencyName = "ZedezoMoney";
    static constexpr const char* TokensName = "Tokens";
    static constexpr const char* RestoreId = "Restore";
    static constexpr const char* SaverProduct = "zlt5zedezomoneysaver";
    static constexpr const char* RankUpProduct = "zlt5rankup";
    static constexpr float PurchaseWait = 25.0f;

    explicit CUpgradeShopScreen(CGameSystemPointers* pointers);
    ~CUpgradeShopScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    void ScreenResized() override;
    void BackButtonPressed() override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    // The scripted player names a card by its buy or generic product id.
    bool FindTouchTarget(const std::string& name, CVec2& point) const override;

    void TransactionStarted() override;
    void ProductPurchaseCancelled(const std::string& reason) override { EndTransaction(); }
    void ProductPurchaseError(const SStoreError& error) override { EndTransaction(); }
    void ProductPurchased(std::string productId) override;
    void RestoreFailed(const std::string& message) override { EndTransaction(); }
    void RestoreCompleted() override { m_bRefreshRequested = true; }

    void CentredItemChanged(CDynamicScroller* scroller, int32_t index) override;
    void ItemTapped(CDynamicScroller* scroller, int32_t index) override;

    void HandleEvent(CTowerUnlockedEvent* event) override;
    void HandleEvent(CZedezoMoneyUpdated* event) override;
    void HandleEvent(CFakeSubPurchasedEvent* event) override;
    void HandleEvent(CPremiumUpgradeAddedEvent* event) override { RefreshCardStates(); }

    bool IsLoadFinished() override { return m_bTransactionFinished; }
    void StartLoading() override {}

    // Each card shows whether it is owned; an owned card is off sale and shows its upgrade's light.
    void RefreshCardStates();

    // What the remote settings say, logged and defaulted where they are bad.
    static SPremiumShopSettings ReadSettings();
    // The deck position every shop opens at: set once in the process, at the starter item.
    static float GetScrollTarget();

    CDeck* GetDeck() const { return m_pDeck; }
    const std::vector<CShopItemCard*>& GetCards() const { return m_Cards; }
    CShopItemCard* FindCard(const std::string& productId) const;
    CShopItemCard* GetCentredCard() const;
    CPlayerCurrencyButton* GetCurrencyButton() const { return m_pCurrencyButton.get(); }
    bool IsTransactionFinished() const { return m_bTransactionFinished; }

private:
    void CreateItems();
    CShopItemCard* CreateRestoreCard();
    // Null for an entry the settings, the player's purchases or a locked tower hide.
    CShopItemCard* CreateCard(const SPremiumCatalogueEntry& entry, bool onSale,
                              const SPremiumShopSettings& settings, int32_t cardIndex);
    bool IsShown(const SPremiumCatalogueEntry& entry, const std::string& productId,
                 const SPremiumShopSettings& settings) const;
    std::string DescribeEntry(const SPremiumCatalogueEntry& entry, const std::string& productId) const;
    std::string PriceOf(const SPremiumCatalogueEntry& entry, const std::string& productId) const;
    void AddStickers(CShopItemCard& card) const;
    void DestroyDeck();
    void BuyCentredCard();
    void BuyWithZedezoMoney(CShopItemCard& card);
    void BuyCardProduct(CShopItemCard& card);
    void ToggleCentredCard();
    void ShowCardInfo(CShopItemCard& card);
    void ShowHelp();
    void ProcessPendingStoreRequest();
    bool CanTakeStoreRequest() const;
    void ScrollTo(int32_t index);
    void EndTransaction();
    std::string RankText() const;
    std::string LocText(uint32_t id) const;

    CDeck* m_pDeck = nullptr; // the main layer's
    std::vector<CShopItemCard*> m_Cards;
    std::string m_FocusProduct;
    std::shared_ptr<CFont> m_pSmallFont;
    std::shared_ptr<CFont> m_pMediumFont;
    CSpriteButton* m_pHelpButton = nullptr;
    std::unique_ptr<CPlayerCurrencyButton> m_pCurrencyButton;
    bool m_bRefreshRequested = false;
    bool m_bTransactionFinished = true;
    bool m_bRestoreRunning = false;
    bool m_bSwallowNextTap = false;
    bool m_bStoreDelegate = false;
    // Not recursive: nothing run under it calls back into ProductPurchased.
    std::mutex m_Lock;
};
