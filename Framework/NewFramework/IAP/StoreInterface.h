#pragma once

#include "Events/Event.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CApp;

// A product as the game lists it for the store.
struct SProductInfo
{
    std::string m_ProductID;         // the game's own id
    std::string m_PlatformProductID; // the store's id
    std::string m_DefaultPrice;      // shown until the store names its own; never replaced
    std::string m_LocalPrice;        // the store's price through FormatPrice; empty until it answers
    std::string m_Title;             // the store's own words for it; empty until it answers
    std::string m_Description;
    std::string m_CurrencyCode; // ISO 4217, of the store's price
    std::string m_PriceDigits;  // the store's price with every non-digit removed: 4.99 gives 499
    int32_t m_Number = 0;
    bool m_bConsumable = false;
    bool m_bSubscription = false;
    bool m_bRestorable = false;
};

// Why the store could not complete a purchase.
struct SStoreError
{
    // A purchase of the product waits in the store's queue already.
    static constexpr int32_t AlreadyQueued = 3;
    // The purchase waits for permission.
    static constexpr int32_t Deferred = 4;
    // The platform's own error codes start here.
    static constexpr int32_t PlatformErrorBase = 5;

    // The product's id for AlreadyQueued, the platform's description otherwise.
    std::string m_Description;
    int32_t m_Code = 0;
    // Words for the player: a dialog's title and message (either may be empty).
    std::string m_Title;
    std::string m_Message;
    // One line for the log that repeats the code and the texts.
    std::string m_Details;
};

// Hears the store's outcomes, on the main thread, while the store holds its mutex. Every
// operation does nothing unless overridden.
class CStoreInterfaceDelegate
{
public:
    virtual ~CStoreInterfaceDelegate() = default;

    // A payment or a restore was handed to the store.
    virtual void TransactionStarted() {}
    // The player cancelled the payment; the reason is "Cancelled".
    virtual void ProductPurchaseCancelled(const std::string& reason) {}
    // A deferred or failed purchase, or one of a product already in the purchase queue.
    virtual void ProductPurchaseError(const SStoreError& error) {}
    virtual void ProductPurchased(std::string productId) {}
    virtual void ProductsReceived() {}
    virtual void RestoreFailed(const std::string& message) {}
    virtual void RestoreCompleted() {}
};

// The player's subscriptions as the store knows them: product id to expiry (UTC ms). It waits in
// the queue until someone observes it.
class CIAPSubscriptionEvent : public IEvent
{
public:
    explicit CIAPSubscriptionEvent(std::map<std::string, uint64_t> subscriptions)
        : m_Subscriptions(std::move(subscriptions))
    {
    }
    bool IsPersistent() const override { return true; }
    std::map<std::string, uint64_t> m_Subscriptions;
};

// The engine's in-app store: the products the game lists, the delegates that hear the outcomes
// and whether the player may pay. A platform store derives from it.
class CStoreInterface
{
public:
    // What GetStoreStatus answers: the first condition that fails decides.
    enum eStoreStatus : int32_t
    {
        StoreNotInitialised = 0,
        StoreNotReady = 1,
        PaymentsNotAllowed = 2,
        StoreOffline = 3,
        StoreReady = 4,
    };

    // The application answers whether the network can be reached; without one the store is
    // offline.
    explicit CStoreInterface(CApp* app = nullptr) : m_pApp(app) {}
    virtual ~CStoreInterface() = default;

    void AddDelegate(CStoreInterfaceDelegate* delegate);
    // Safe inside a notification: a delegate removed then hears nothing more of it.
    void RemoveDelegate(CStoreInterfaceDelegate* delegate);

    // Keeps the configuration (the game passes none) and connects to the platform store.
    void Init(const std::string& configuration);
    // Replaces the list unless the new one is empty, then always asks the platform store for the
    // products: an empty list asks again.
    void SetProductList(const std::vector<SProductInfo>& products);
    // By the game's id or the store's, without case: in list order, each product's store id
    // before its game id. Null when none matches; the pointer lasts until the list is replaced.
    const SProductInfo* GetProductInfo(const std::string& id) const;
    std::vector<SProductInfo> GetProducts() const;

    int32_t GetStoreStatus() const;
    // Starts a purchase of the product (either id, any case) offered by the screen; the outcome
    // reaches the delegates. Offline it alerts the player first, whatever the id; an unknown id
    // is logged. False when nothing was started.
    bool BuyProduct(const std::string& id, const std::string& originatingScreen,
                    const std::string& displayName);
    // Every delegate hears the product (either id, any case) purchased, by its store id, exactly
    // as after a paid purchase: the game's own purchases in its currencies grant this way. An id
    // the list does not hold reaches nobody.
    void GrantProduct(const std::string& id);
    // Asks the platform store to replay the purchases the player keeps; the delegates hear each
    // through ProductPurchased, then RestoreCompleted or RestoreFailed.
    void RestorePurchases() { _RestorePurchases(); }
    // Whether the store sells subscriptions (and so restores purchases).
    virtual bool HasSubscriptionSupport() const { return false; }
    // Whether a transaction of the product (by its store id) waits in the platform's queue.
    virtual bool IsTransactionPending(const std::string& platformId) const { return false; }

    // The price after its currency's symbol: £ for GBP, $ for USD, AUD, NZD and CAD, € for EUR
    // (the code exactly, in capitals); any other code leaves the price text alone.
    static std::string FormatPrice(const std::string& price, const std::string& currencyCode);

    // True unless the player may not pay; the game then pays rewards in zedezo money twice
    // over and hides its ways into the shops.
    bool m_bPurchasesEnabled = true;
    // Whether the game offers its shops; the store itself never changes it.
    bool m_bShopAvailable = true;
    // Purchases the platform store started on its own, waiting for the game to open the shop that
    // completes them.
    std::vector<SProductInfo> m_PromotedPurchases;

protected:
    // The platform slots. A store without a platform is never ready and sells nothing.
    // Connects and sets the three readiness flags.
    virtual void _Init() {}
    // Asks the platform store about every product of the list.
    virtual void _RequestProducts() {}
    // Hands the payment to the platform store; true when it started.
    virtual bool _BuyProduct(const SProductInfo& product, const std::string& displayName) { return false; }
    // A store without a platform keeps nothing to restore: the restore completes at once.
    virtual void _RestorePurchases();
    // The application's reachability; logged and false without an application.
    virtual bool _IsOnline() const;
    // The game's id of the product with this store id; an unknown one is asserted against and
    // serves as its own game id.
    virtual std::string _GetGenericIDFromPlatformID(const std::string& platformId);

    // Each tells every delegate, in list order, under the store mutex.
    void NotifyTransactionStarted();
    void NotifyProductPurchaseCancelled(const std::string& reason);
    void NotifyProductPurchaseError(const SStoreError& error);
    void NotifyProductsReceived();
    void NotifyRestoreFailed(const std::string& message);
    void NotifyRestoreCompleted();

    // Set by the platform store as it connects.
    bool m_bInitialised = false;
    bool m_bReady = false;
    bool m_bPaymentsAllowed = false;

    // Calls the operation on each delegate present at the call that is still present when its
    // turn comes, under the store mutex.
    template <typename Operation> void NotifyDelegates(Operation operation)
    {
        std::lock_guard lock(m_StoreMutex);
        const std::vector<CStoreInterfaceDelegate*> snapshot = m_Delegates;
        for (CStoreInterfaceDelegate* delegate : snapshot)
            if (IsDelegate(delegate))
                operation(*delegate);
    }
    bool IsDelegate(const CStoreInterfaceDelegate* delegate) const;

    // Recursive: a delegate may add or remove delegates while it is notified.
    mutable std::recursive_mutex m_StoreMutex;
    std::vector<SProductInfo> m_Products;

    CApp* m_pApp; // not owned

private:
    std::string m_Configuration;
    std::vector<CStoreInterfaceDelegate*> m_Delegates;
};
