#pragma once

#include "Events/Observer.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/Popups/ShopPopUpData.h"
#include "Game/Screens/TransitionScreen.h"
#include "IAP/StoreInterface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCompoundSprite;
class CEarnZedezoMoneyButton;
class CFont;
class CPlayerCurrencyButton;
struct SPremiumCatalogueEntry;

// What one button of the shop popup sells.
struct SShopPopUpItem
{
    SSpriteInfo* icon = nullptr; // also the buy popup's picture
    // The product table's product id of a pack; "Lives" or "Cash" for the deals in a game.
    std::string productId;
    std::string productType; // "ZedezoMoney", "Tokens", "Lives" or "Cash"
    std::string displayNameKey;
    std::string displayName;
    std::string description;
    // What the pack holds, in words; the store's purchase description.
    std::string amountText;
    // What a deal gives, as its buy popup says it.
    std::string secondAmountText;
    uint32_t cost = 0; // a deal's price in zedezo money
    std::string priceText;
    // Shown even when the page has more than four packs.
    bool active = true;
};

// One pack or deal button of the shop popup.
class CShopPopUpButton : public CMainButton
{
public:
    CShopPopUpButton(CInput* input, IButtonDelegate* delegate, const std::string& name,
                     const std::string& label, SSpriteInfo* buttonFrame, SSpriteInfo* iconFrame,
                     const SButtonStyle& style, SShopPopUpItem item);

    const SShopPopUpItem& GetItem() const { return m_Item; }

private:
    SShopPopUpItem m_Item;
};

// The shop of one currency. Over the menus: the packs of zedezo money or of tokens from the
// premium catalogue, bought for real money through the store while the popup, the loader of a
// loading screen, waits for the outcome (at most 25 s); the game's own store delegate grants the
// pack, the popup shows the new amount and closes. Over a game: a cash deal and a lives deal paid
// with zedezo money through a buy popup. It halts the game under it while it shows.
class CShopPopUp : public CInfoBoxPopUp,
                   public ITransitionLoader,
                   public CStoreInterfaceDelegate,
                   public CObserver<CZedezoMoneyUpdated>,
                   public CObserver<CTokensUpdated>
{
public:
    static constexpr const char* ScreenName = "ShopPopUp";
    static constexpr const char* CloseName = "ShopPopupClose";
    static constexpr const char* ZedezoMoneyType = "ZedezoMoney";
    static constexpr const char* TokensType = "Tokens";
    static constexpr const char* DealName = "CashLives";
    static constexpr const char* CashDeal = "Cash";
    static constexpr const char* LivesDeal = "Lives";
    static constexpr float PurchaseWait = 25.0f;
    static constexpr uint32_t CashDealAmount = 10000;
    static constexpr uint32_t CashDealCost = 500;
    static constexpr uint32_t LivesDealAmount = 200;
    static constexpr uint32_t LivesDealCost = 300;

    explicit CShopPopUp(CGameSystemPointers* pointers);
    ~CShopPopUp() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void ScreenResized() override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void Process(const GameTime& time) override;
    void Draw() override;
    void SetPopupState(int32_t state) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    // The scripted player names a pack by its product id and the deals "Cash" and "Lives".
    bool FindTouchTarget(const std::string& name, CVec2& point) const override;

    void TransactionStarted() override;
    void ProductPurchaseCancelled(const std::string& reason) override;
    void ProductPurchaseError(const SStoreError& error) override;
    void ProductPurchased(std::string productId) override;
    void RestoreFailed(const std::string& message) override;
    void RestoreCompleted() override;

    // The display of the page's currency shows the profile's new amount.
    void HandleEvent(CZedezoMoneyUpdated* event) override;
    void HandleEvent(CTokensUpdated* event) override;

    bool IsLoadFinished() override { return m_bTransactionFinished; }
    void StartLoading() override {}

    int32_t GetCurrency() const { return m_iCurrency; }
    const std::vector<CShopPopUpButton*>& GetShopButtons() const { return m_ShopButtons; }
    CPlayerCurrencyButton* GetCurrencyDisplay() const { return m_pCurrencyDisplay; }
    CEarnZedezoMoneyButton* GetEarnButton() const { return m_pEarnButton; }
    const std::vector<std::string>& GetDisabledProducts() const { return m_DisabledProducts; }

private:
    void ReadDisabledProducts();
    void CreateZedezoMoneyDisplay();
    void CreateTokenDisplay();
    void CreatePackButtons(const std::string& productType);
    CShopPopUpButton* CreatePackButton(const SPremiumCatalogueEntry& entry, bool zedezoMoney, bool onSale,
                                       float modifier);
    void AddPackPrice(CShopPopUpButton& button, const SPremiumCatalogueEntry& entry, bool zedezoMoney,
                      bool onSale);
    void CreateEarnButton();
    void CreateCashLivesDisplay();
    CShopPopUpButton* CreateDealButton(SShopPopUpItem item, const char* icon, const std::string& face);
    void CreateCurrencyDisplay(bool tokens);
    void SetZedezoMoneyLayout();
    void SetTokenLayout();
    void SetCashLivesLayout();
    void PressPack(CShopPopUpButton& button);
    void OpenCashLivesBuyPopup();
    void BuyCashInjection();
    void BuyMoreLives();
    // False when the player cannot pay: the zedezo-money shop opens over the buy popup instead.
    bool SpendOnDeal(uint32_t cost, const char* description);
    void RefreshHud() const;
    void EndWait() { m_bTransactionFinished = true; }

    int32_t m_iCurrency = SShopPopUpData::ZedezoMoneyShop;
    std::shared_ptr<CFont> m_pTextFont;
    std::shared_ptr<CFont> m_pStrokeFont;
    std::shared_ptr<CFont> m_pDealFont;
    bool m_bReleaseGameOnClose = false;
    std::vector<std::string> m_DisabledProducts;
    bool m_bDisabledListPresent = false;
    std::vector<CShopPopUpButton*> m_ShopButtons; // the scene's
    CShopPopUpButton* m_pPressedButton = nullptr;
    bool m_bTransactionFinished = true;
    bool m_bCloseAfterPurchase = false;
    bool m_bStoreDelegate = false;
    CEarnZedezoMoneyButton* m_pEarnButton = nullptr; // the scene's
    CCompoundSprite* m_pFlare = nullptr;             // the scene's
    // In the screen's corner; drawn by the popup.
    std::unique_ptr<CPlayerCurrencyButton> m_pCurrencyDisplayOwner;
    CPlayerCurrencyButton* m_pCurrencyDisplay = nullptr;
};
