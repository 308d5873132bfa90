#pragma once

#include "BaseApplication/App.h"
#include "Events/Observer.h"
#include "IAP/LocalPaymentQueue.h"
#include "IAP/StoreInterface.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CBaseFileIO;
class CEventManager;

// The platform store of this machine, over its local payment queue and products requests: the
// catalogue comes from a JSON file of the game's assets and a person (or the launcher's answers)
// answers each payment. Every outcome reaches the delegates on the main thread in Process. A paid
// or restored transaction is finished only once the game has saved what it granted for it
// (FinishDeliveredPurchases): until then it stays in the queue's file and the next start delivers
// it again. The player's subscriptions come from a second file of the documents folder.
class CLocalStore : public CStoreInterface,
                    public CStoreObserverDelegate,
                    public CObserver<CEvent_ReachabilityChanged_iOSOnly>
{
public:
    static constexpr const char* CatalogueFile = "Assets/JSON/Store/LocalStore.json";
    static constexpr const char* TransactionsFile = LocalPaymentQueue::QueueFile;
    static constexpr const char* SubscriptionsFile = "StoreSubscriptions.json";
    // The deferred-purchase alert.
    static constexpr const char* DeferredAlertTitle = "Purchase Queued";
    static constexpr const char* DeferredAlertMessage =
        "This purchase is waiting for permission. Would you like to continue waiting or cancel the previous "
        "request?";
    static constexpr const char* DeferredAlertWait = "Wait";
    static constexpr const char* DeferredAlertCancel = "Cancel";
    // A deferred payment asks the parent after this long, unless the launcher says otherwise.
    static constexpr float DefaultParentSeconds = 3.0f;

    CLocalStore(CBaseFileIO* fileIO, CEventManager* events, CApp* app = nullptr);
    ~CLocalStore() override;

    // A payment of the product (either id), answered as asked instead of by the payment sheet;
    // the launcher's and the tests' purchases. An id outside the list is logged and starts nothing.
    void Purchase(const std::string& productId, ePurchaseOutcome outcome);
    // How the parent answers deferred payments, after that many seconds of the game's clock
    // (instead of a question in a window). Any deferred payment waits without one.
    void SetParentAnswer(bool approve, float seconds);
    // The store offers the product on its own, as a promoted purchase.
    void Promote(const std::string& productId);
    // Posts CIAPSubscriptionEvent with the subscriptions file's entries.
    void PostSubscriptions();
    // Delivers the queue's changes and the products answers. Main thread, once a frame.
    void Process(float elapsedSeconds = 0.0f);
    // The game has saved the grants of every transaction delivered so far: they are finished.
    void FinishDeliveredPurchases();
    // The products of transactions delivered whose grants are not known to be saved yet.
    std::vector<std::string> GetPurchasesAwaitingFinish() const;

    bool HasSubscriptionSupport() const override { return true; }
    bool IsTransactionPending(const std::string& platformId) const override;
    // The first queued transaction of the product waits for a parent.
    bool IsTransactionDeferred(const std::string& platformId) const;
    // Finishes every transaction of the product that waits for a parent.
    void FinishDeferredTransactions(const std::string& platformId);

    const LocalPaymentQueue& GetPaymentQueue() const { return m_Queue; }

    // The queue's and the requests' side.
    void ProductsRequest(const LocalProductsRequest& request,
                         const SLocalProductsResponse& response) override;
    void RequestFailed(const LocalProductsRequest& request) override;
    void UpdatedTransactions(LocalPaymentQueue& queue,
                             const std::vector<SLocalTransaction>& transactions) override;
    void RemovedTransactions(LocalPaymentQueue& queue,
                             const std::vector<SLocalTransaction>& transactions) override
    {
    }
    void FailedTransaction(const SLocalTransaction& transaction) override;
    void PurchasedTransaction(const SLocalTransaction& transaction) override;
    void RestoredTransaction(const SLocalTransaction& transaction) override;
    void RestoreCompletedTransactionsFailedWithError(LocalPaymentQueue& queue,
                                                     const SLocalPaymentError& error) override;
    void RestoreCompletedTransactionsFinished(LocalPaymentQueue& queue) override;
    void ShouldAddStorePayment(LocalPaymentQueue& queue, const std::string& productId,
                               const SLocalProduct* product) override;

    void HandleEvent(CEvent_ReachabilityChanged_iOSOnly* event) override;

protected:
    void _Init() override;
    void _RequestProducts() override;
    bool _BuyProduct(const SProductInfo& product, const std::string& displayName) override;
    void _RestorePurchases() override;

private:
    void CompletePurchase(const SLocalTransaction& transaction);
    void CompleteRestore(const SLocalTransaction& transaction);
    void DeferredTransaction(const SLocalTransaction& transaction);
    // Grants now; the transaction is finished once the grant is saved.
    void GrantAndAwaitFinish(const std::string& productId, const std::string& transaction);
    // The payment sheet and the parent's question: a message box in a window.
    std::optional<ePurchaseOutcome> AnswerPaymentSheet(const std::string& productId) const;
    std::optional<bool> AskParent(const std::string& productId) const;

    CBaseFileIO* m_pFileIO;
    CEventManager* m_pEvents;
    SLocalStoreCatalogue m_Catalogue;
    LocalPaymentQueue m_Queue;
    std::unique_ptr<LocalProductsRequest> m_pRequest;
    bool m_bProductsRequestInFlight = false;
    // The products the store has described, by store id.
    std::map<std::string, SLocalProduct> m_ReceivedProducts;
    // Transactions granted whose grants are not saved yet: identifier to product.
    std::map<std::string, std::string> m_AwaitingFinish;
    std::optional<std::pair<bool, float>> m_ParentAnswer;
};
