#pragma once

#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CBaseFileIO;
class LocalPaymentQueue;
class LocalProductsRequest;

// How a person answers a payment sheet.
enum class ePurchaseOutcome : int32_t
{
    Purchased,
    Cancelled,
    Failed,
    Deferred,
};
// "purchased", "cancelled", "failed", "deferred"; nullopt for any other text.
std::optional<ePurchaseOutcome> ParsePurchaseOutcome(const std::string& text);

// A transaction's state, numbered as the platform store numbers them.
enum eLocalTransactionState : int32_t
{
    TransactionPurchasing = 0,
    TransactionPurchased = 1,
    TransactionFailed = 2,
    TransactionRestored = 3,
    TransactionDeferred = 4,
};

// Error codes, numbered as the platform store numbers them.
enum eLocalPaymentErrorCode : int32_t
{
    PaymentErrorUnknown = 0,
    PaymentErrorCancelled = 2,
    PaymentErrorNotAllowed = 4,
    PaymentErrorProductNotAvailable = 5,
};

struct SLocalPaymentError
{
    int32_t Code = PaymentErrorUnknown;
    std::string Description;
    std::string LocalizedDescription;
    std::string FailureReason;
    std::string RecoverySuggestion;
};

struct SLocalTransaction
{
    std::string Identifier;
    std::string ProductId;
    int32_t State = TransactionPurchasing;
    std::optional<SLocalPaymentError> Error;
    // A restored transaction's first purchase: its product id (empty when the record has none).
    std::optional<std::string> OriginalProductId;
};

// A purchase the store keeps for restores, and the product of its first purchase.
struct SLocalHistoryEntry
{
    std::string ProductId;
    std::string OriginalProductId;
};

// A product as the local store describes it.
struct SLocalProduct
{
    std::string Identifier;
    std::string Title;
    std::string Description;
    std::string Price; // decimal text, "4.99"
    std::string CurrencyCode;
    // Bought again and again, so never restored.
    bool Consumable = false;
};

struct SLocalProductsResponse
{
    std::vector<SLocalProduct> Products;
    std::vector<std::string> InvalidProductIdentifiers;
};

// What the store on this machine sells, from a JSON file of the game's assets: "Products", a list
// of {"id", "title", "description", "price", "currency", "consumable"}; "UnknownProducts", ids the store
// answers as invalid though listed; "PaymentsAllowed" (default true); "Outcome", how a payment sheet is
// answered without a person (default "purchased"); "FailingProductsRequests", how many products
// requests fail before one succeeds (default 0).
struct SLocalStoreCatalogue
{
    // Read from the file; a missing or broken one gives a catalogue that is not ready.
    static SLocalStoreCatalogue Read(CBaseFileIO* fileIO, const std::string& path);
    const SLocalProduct* Find(const std::string& productId) const;

    bool Ready = false;
    bool PaymentsAllowed = true;
    ePurchaseOutcome Outcome = ePurchaseOutcome::Purchased;
    int32_t FailingProductsRequests = 0;
    std::map<std::string, SLocalProduct> Products;
    std::vector<std::string> UnknownProducts;
};

// Hears the payment queue and the products requests, in the frame after each happened, on the
// main thread.
class CStoreObserverDelegate
{
public:
    virtual void ProductsRequest(const LocalProductsRequest& request,
                                 const SLocalProductsResponse& response) = 0;
    virtual void RequestFailed(const LocalProductsRequest& request) = 0;
    virtual void UpdatedTransactions(LocalPaymentQueue& queue,
                                     const std::vector<SLocalTransaction>& transactions) = 0;
    virtual void RemovedTransactions(LocalPaymentQueue& queue,
                                     const std::vector<SLocalTransaction>& transactions) = 0;
    virtual void FailedTransaction(const SLocalTransaction& transaction) = 0;
    virtual void PurchasedTransaction(const SLocalTransaction& transaction) = 0;
    virtual void RestoredTransaction(const SLocalTransaction& transaction) = 0;
    virtual void RestoreCompletedTransactionsFailedWithError(LocalPaymentQueue& queue,
                                                             const SLocalPaymentError& error) = 0;
    virtual void RestoreCompletedTransactionsFinished(LocalPaymentQueue& queue) = 0;
    // The store offers a purchase of its own; product is null when it does not sell the id.
    virtual void ShouldAddStorePayment(LocalPaymentQueue& queue, const std::string& productId,
                                       const SLocalProduct* product) = 0;

protected:
    ~CStoreObserverDelegate() = default;
};

// One question about products, answered in the frame after Start: the catalogue's products among
// the ids, the other ids as invalid; it fails while the network is out of reach or while the
// catalogue asks it to.
class LocalProductsRequest
{
public:
    LocalProductsRequest(std::vector<std::string> productIds, CStoreObserverDelegate* delegate)
        : m_ProductIds(std::move(productIds)), m_pDelegate(delegate)
    {
    }
    const std::vector<std::string>& GetProductIds() const { return m_ProductIds; }
    // Answers the delegate; false once answered.
    bool Answer(SLocalStoreCatalogue& catalogue, bool online);

private:
    std::vector<std::string> m_ProductIds;
    CStoreObserverDelegate* m_pDelegate;
    bool m_bAnswered = false;
};

// The payments of this machine's store. A payment becomes a transaction that a person answers
// (the payment sheet: buy, cancel, fail or ask a parent; a parent later approves or declines a
// deferred one); the observer hears each change in the next Process. Every transaction not yet
// finished and every finished purchase of a non-consumable (the history a restore replays) is kept
// in a file of the documents folder, written before the observer hears of the change, so the
// transactions left from an earlier run are delivered again once an observer is set.
class LocalPaymentQueue
{
public:
    static constexpr const char* QueueFile = "StoreTransactions.json";
    // Where earlier versions kept the purchase history; read while the queue has none.
    static constexpr const char* EarlierHistoryFile = "StorePurchases.json";

    // Answers a payment sheet for the product; nullopt when nobody answered (it asks again).
    using PaymentSheet = std::function<std::optional<ePurchaseOutcome>(const std::string& productId)>;
    // Answers a parent's question about a deferred product: true approves, false declines,
    // nullopt leaves it waiting.
    using ParentQuestion = std::function<std::optional<bool>(const std::string& productId)>;

    explicit LocalPaymentQueue(CBaseFileIO* fileIO);

    void SetCatalogue(const SLocalStoreCatalogue* catalogue) { m_pCatalogue = catalogue; }
    // Reads the file; the observer hears its unfinished transactions in the next Process.
    void AddTransactionObserver(CStoreObserverDelegate* observer);
    bool CanMakePayments() const;

    // A payment of the product; answered by the sheet, or as given.
    void AddPayment(const std::string& productId, std::optional<ePurchaseOutcome> answer = std::nullopt);
    void FinishTransaction(const std::string& identifier);
    // Replays the history (as the file holds it now) as restored transactions, then finishes the
    // restore; fails while the history cannot be read.
    void RestoreCompletedTransactions();
    // The store itself offers the product.
    void PromotePayment(const std::string& productId);
    const std::vector<SLocalTransaction>& GetTransactions() const { return m_Transactions; }

    void SetPaymentSheet(PaymentSheet sheet) { m_PaymentSheet = std::move(sheet); }
    // The parent is asked once a deferred transaction has waited this long.
    void SetParentQuestion(ParentQuestion question, float delaySeconds);

    // Answers what waits for an answer and tells the observer. Main thread, once a frame.
    void Process(float elapsedSeconds);

private:
    struct SAnswer
    {
        std::string Identifier;
        ePurchaseOutcome Outcome;
    };

    void ReadFile();
    void ReadEarlierForm(const json_spirit::mArray& unfinished);
    bool WriteFile() const;
    SLocalTransaction* Find(const std::string& identifier);
    void Update(SLocalTransaction& transaction);
    void Answer(SLocalTransaction& transaction, ePurchaseOutcome outcome);
    void AskParents(float elapsedSeconds);
    void Deliver();
    bool IsNonConsumable(const std::string& productId) const;

    CBaseFileIO* m_pFileIO;
    const SLocalStoreCatalogue* m_pCatalogue = nullptr;
    CStoreObserverDelegate* m_pObserver = nullptr;
    std::vector<SLocalTransaction> m_Transactions;
    // Null while the file's history cannot be read.
    std::optional<std::vector<SLocalHistoryEntry>> m_History;
    uint64_t m_NextIdentifier = 1;
    std::vector<SAnswer> m_PresetAnswers;
    std::map<std::string, float> m_DeferredSeconds;
    PaymentSheet m_PaymentSheet;
    ParentQuestion m_ParentQuestion;
    float m_ParentDelaySeconds = 0.0f;
    // What the observer hears in the next Process.
    std::vector<SLocalTransaction> m_Updated;
    std::vector<SLocalTransaction> m_Removed;
    std::vector<std::string> m_Promoted;
    bool m_bRestoreRequested = false;
};
