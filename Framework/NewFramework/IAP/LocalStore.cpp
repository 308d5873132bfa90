#include "IAP/LocalStore.h"

#include "Analytics/JZAnalytics.h"
#include "Events/EventManager.h"
#include "IAP/FamilySharingPopupInterface.h"
#include "IO/File/BaseFileIO.h"
#include "Platform/Core.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>

namespace
{
// The price with two fraction digits and at least one integer digit, as the device shows it.
std::string TwoDigitPrice(const std::string& price)
{
    char* end = nullptr;
    const double value = std::strtod(price.c_str(), &end);
    if (end == price.c_str())
        return price;
    return StringHelper::Format("%.2f", value);
}

std::string DigitsOf(const std::string& text)
{
    std::string digits;
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits),
                 [](unsigned char c) { return std::isdigit(c) != 0; });
    return digits;
}

std::string FailedTransactionDetails(const char* kind, const SLocalPaymentError& error)
{
    return StringHelper::Format("%s: id: %d, desc: %s, locdesc: %s, title: %s, message: %s.", kind,
                                error.Code, error.Description, error.LocalizedDescription,
                                error.FailureReason, error.RecoverySuggestion);
}
} // namespace

CLocalStore::CLocalStore(CBaseFileIO* fileIO, CEventManager* events, CApp* app)
    : CStoreInterface(app), m_pFileIO(fileIO), m_pEvents(events), m_Queue(fileIO)
{
    FamilySharingPopupInterface::GetInstance()->initWithInterface(this,
                                                                  app ? app->GetMainThreadQueue() : nullptr);
    m_Queue.SetCatalogue(&m_Catalogue);
    m_Queue.SetPaymentSheet([this](const std::string& productId) { return AnswerPaymentSheet(productId); });
    m_Queue.SetParentQuestion([this](const std::string& productId) { return AskParent(productId); },
                              DefaultParentSeconds);
}

CLocalStore::~CLocalStore()
{
    FamilySharingPopupInterface::GetInstance()->ForgetStore(this);
}

void CLocalStore::_Init()
{
    std::lock_guard lock(m_StoreMutex);
    m_Catalogue = SLocalStoreCatalogue::Read(m_pFileIO, CatalogueFile);
    m_Queue.AddTransactionObserver(this);
    m_bInitialised = true;
    m_bReady = m_Catalogue.Ready;
    m_bPaymentsAllowed = m_Queue.CanMakePayments();
    m_bPurchasesEnabled = m_bPaymentsAllowed;
    PostSubscriptions();
}

void CLocalStore::_RequestProducts()
{
    std::lock_guard lock(m_StoreMutex);
    std::vector<std::string> ids;
    for (const SProductInfo& product : m_Products)
        ids.push_back(product.m_PlatformProductID);
    m_pRequest = std::make_unique<LocalProductsRequest>(std::move(ids), this);
    m_bProductsRequestInFlight = true;
}

void CLocalStore::ProductsRequest(const LocalProductsRequest& request, const SLocalProductsResponse& response)
{
    std::lock_guard lock(m_StoreMutex);
    m_bProductsRequestInFlight = false;
    for (const SLocalProduct& answered : response.Products)
    {
        auto product = std::find_if(m_Products.begin(), m_Products.end(),
                                    [&](const SProductInfo& entry)
                                    { return entry.m_PlatformProductID == answered.Identifier; });
        if (product == m_Products.end())
            continue;
        product->m_Title = answered.Title;
        product->m_Description = answered.Description;
        product->m_CurrencyCode = answered.CurrencyCode;
        product->m_PriceDigits = DigitsOf(answered.Price);
        product->m_LocalPrice = FormatPrice(TwoDigitPrice(answered.Price), answered.CurrencyCode);
        m_ReceivedProducts[answered.Identifier] = answered;
    }
    for (const std::string& invalid : response.InvalidProductIdentifiers)
        SKY_LOG("Problem in iTunes connect configuration for product: %s", invalid);
    NotifyProductsReceived();
}

void CLocalStore::RequestFailed(const LocalProductsRequest& request)
{
    m_bProductsRequestInFlight = false;
    if (m_pApp && m_pApp->GetReachability() != 0)
        return;
    SKY_LOG("Store: the products request failed offline; it is asked again once the network is back");
    Subscribe(m_pEvents);
}

void CLocalStore::HandleEvent(CEvent_ReachabilityChanged_iOSOnly* event)
{
    if (m_bProductsRequestInFlight || !m_ReceivedProducts.empty() || event->m_state == 0)
        return;
    Unsubscribe(m_pEvents);
    _RequestProducts();
}

bool CLocalStore::IsTransactionPending(const std::string& platformId) const
{
    const std::vector<SLocalTransaction>& transactions = m_Queue.GetTransactions();
    return std::any_of(transactions.begin(), transactions.end(),
                       [&](const SLocalTransaction& transaction)
                       { return transaction.ProductId == platformId; });
}

bool CLocalStore::IsTransactionDeferred(const std::string& platformId) const
{
    const std::vector<SLocalTransaction>& transactions = m_Queue.GetTransactions();
    auto first = std::find_if(transactions.begin(), transactions.end(),
                              [&](const SLocalTransaction& transaction)
                              { return transaction.ProductId == platformId; });
    return first != transactions.end() && first->State == TransactionDeferred;
}

void CLocalStore::FinishDeferredTransactions(const std::string& platformId)
{
    std::vector<std::string> deferred;
    for (const SLocalTransaction& transaction : m_Queue.GetTransactions())
        if (transaction.ProductId == platformId && transaction.State == TransactionDeferred)
            deferred.push_back(transaction.Identifier);
    for (const std::string& identifier : deferred)
        m_Queue.FinishTransaction(identifier);
}

bool CLocalStore::_BuyProduct(const SProductInfo& product, const std::string& displayName)
{
    const std::string& platformId = product.m_PlatformProductID;
    if (!IsTransactionPending(platformId))
    {
        SKY_LOG(m_ReceivedProducts.contains(platformId) ? "Sent purchase request to queue."
                                                        : "Sending purchase request to queue.");
        m_Queue.AddPayment(platformId);
        NotifyTransactionStarted();
        return true;
    }
    if (IsTransactionDeferred(platformId))
    {
        FamilySharingPopupInterface::GetInstance()->Show(DeferredAlertTitle, DeferredAlertMessage,
                                                         DeferredAlertWait, DeferredAlertCancel, platformId);
        return false;
    }
    const SStoreError error{
        .m_Description = product.m_ProductID,
        .m_Code = SStoreError::AlreadyQueued,
        .m_Title = "",
        .m_Message = "",
        .m_Details = StringHelper::Format("A transaction is already in the queue for this product id '%s'.",
                                          platformId)};
    SKY_LOG("Store: %s", error.m_Details);
    NotifyProductPurchaseError(error);
    return false;
}

void CLocalStore::Purchase(const std::string& productId, ePurchaseOutcome outcome)
{
    const SProductInfo* found = GetProductInfo(productId);
    if (!found)
    {
        SKY_LOG("Tried to purchase invalid product ID %s.", productId);
        return;
    }
    const SProductInfo product = *found;
    // The answer waits for the payment that _BuyProduct adds, if it adds one.
    if (IsTransactionPending(product.m_PlatformProductID))
    {
        _BuyProduct(product, "");
        return;
    }
    m_Queue.AddPayment(product.m_PlatformProductID, outcome);
    NotifyTransactionStarted();
}

void CLocalStore::SetParentAnswer(bool approve, float seconds)
{
    m_ParentAnswer = std::make_pair(approve, seconds);
    m_Queue.SetParentQuestion([this](const std::string& productId) { return AskParent(productId); }, seconds);
}

void CLocalStore::Promote(const std::string& productId)
{
    m_Queue.PromotePayment(productId);
}

void CLocalStore::_RestorePurchases()
{
    NotifyTransactionStarted();
    m_Queue.RestoreCompletedTransactions();
}

void CLocalStore::Process(float elapsedSeconds)
{
    std::lock_guard lock(m_StoreMutex);
    if (m_pRequest)
    {
        std::unique_ptr<LocalProductsRequest> request = std::move(m_pRequest);
        // Tests run stores without an application: their network is never out of reach.
        request->Answer(m_Catalogue, !m_pApp || m_pApp->GetReachability() != 0);
    }
    m_Queue.Process(elapsedSeconds);
}

void CLocalStore::UpdatedTransactions(LocalPaymentQueue& queue,
                                      const std::vector<SLocalTransaction>& transactions)
{
    for (const SLocalTransaction& transaction : transactions)
        switch (transaction.State)
        {
        case TransactionPurchasing:
            break;
        case TransactionPurchased:
            PurchasedTransaction(transaction);
            break;
        case TransactionFailed:
            FailedTransaction(transaction);
            break;
        case TransactionRestored:
            RestoredTransaction(transaction);
            break;
        case TransactionDeferred:
            DeferredTransaction(transaction);
            break;
        default:
            SKY_LOG("Unhandled transaction state %d.", transaction.State);
            break;
        }
}

void CLocalStore::PurchasedTransaction(const SLocalTransaction& transaction)
{
    CompletePurchase(transaction);
}

void CLocalStore::RestoredTransaction(const SLocalTransaction& transaction)
{
    CompleteRestore(transaction);
}

void CLocalStore::GrantAndAwaitFinish(const std::string& productId, const std::string& transaction)
{
    if (!GetProductInfo(productId))
    {
        // Kept, not lost: a later list may sell it again.
        SKY_LOG("Store: the transaction of %s is not in the product list; it stays queued", productId);
        return;
    }
    GrantProduct(productId);
    m_AwaitingFinish[transaction] = productId;
}

void CLocalStore::CompletePurchase(const SLocalTransaction& transaction)
{
    GrantAndAwaitFinish(transaction.ProductId, transaction.Identifier);
    JZAnalytics::GetInstance()->LogEvent("Purchase Complete", {{"ID", transaction.ProductId}}, 0, "",
                                         eAnalyticsChannel::Global, 2);
}

void CLocalStore::CompleteRestore(const SLocalTransaction& transaction)
{
    std::string productId = transaction.OriginalProductId.value_or("");
    if (productId.empty())
    {
        productId = transaction.ProductId;
        SAnalyticsEvent event("WMRestoreOriginalProductBlank");
        event.AddParameter("prod_id", productId);
        JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Framework, 2);
    }
    GrantAndAwaitFinish(productId, transaction.Identifier);
}

void CLocalStore::FailedTransaction(const SLocalTransaction& transaction)
{
    const SLocalPaymentError error = transaction.Error.value_or(SLocalPaymentError{});
    if (error.Code == PaymentErrorCancelled)
        NotifyProductPurchaseCancelled("Cancelled");
    else
    {
        const SStoreError storeError{.m_Description = error.Description,
                                     .m_Code = error.Code + SStoreError::PlatformErrorBase,
                                     .m_Title = error.LocalizedDescription,
                                     .m_Message = error.FailureReason,
                                     .m_Details = FailedTransactionDetails("FailedTransaction", error)};
        SKY_LOG("Store: %s", storeError.m_Details);
        NotifyProductPurchaseError(storeError);
    }
    m_Queue.FinishTransaction(transaction.Identifier);
}

void CLocalStore::DeferredTransaction(const SLocalTransaction& transaction)
{
    SLocalPaymentError error = transaction.Error.value_or(SLocalPaymentError{});
    error.Code = SStoreError::Deferred;
    const SStoreError storeError{.m_Description = error.Description,
                                 .m_Code = SStoreError::Deferred,
                                 .m_Title = "Purchase Deferred",
                                 .m_Message = "Purchase Deferred",
                                 .m_Details = FailedTransactionDetails("DeferredTransaction", error)};
    SKY_LOG("Store: %s", storeError.m_Details);
    NotifyProductPurchaseError(storeError);
}

void CLocalStore::RestoreCompletedTransactionsFailedWithError(LocalPaymentQueue& queue,
                                                              const SLocalPaymentError& error)
{
    SKY_LOG("RestoreCompletedTransactionsFailedWithError: '%s'.", error.Description);
    NotifyRestoreFailed(error.Description);
}

void CLocalStore::RestoreCompletedTransactionsFinished(LocalPaymentQueue& queue)
{
    SKY_LOG("Store: the restore completed");
    NotifyRestoreCompleted();
}

void CLocalStore::ShouldAddStorePayment(LocalPaymentQueue& queue, const std::string& productId,
                                        const SLocalProduct* product)
{
    const SProductInfo* info = product ? GetProductInfo(productId) : nullptr;
    if (!info)
    {
        SKY_LOG("Store: the promoted purchase of %s is not sold here; ignored", productId);
        return;
    }
    m_PromotedPurchases.push_back(*info);
}

void CLocalStore::FinishDeliveredPurchases()
{
    std::lock_guard lock(m_StoreMutex);
    for (const auto& [identifier, product] : std::exchange(m_AwaitingFinish, {}))
        m_Queue.FinishTransaction(identifier);
}

std::vector<std::string> CLocalStore::GetPurchasesAwaitingFinish() const
{
    std::vector<std::string> products;
    for (const auto& [identifier, product] : m_AwaitingFinish)
        products.push_back(product);
    return products;
}

std::optional<ePurchaseOutcome> CLocalStore::AnswerPaymentSheet(const std::string& productId) const
{
    const SLocalProduct* product = m_Catalogue.Find(productId);
    const std::string what = product && !product->Title.empty() ? product->Title : productId;
    const std::string price = product ? FormatPrice(product->Price, product->CurrencyCode) : "";
    const std::optional<size_t> pressed =
        CCore::AskChoice("Confirm Your In-App Purchase", StringHelper::Format("Buy %s for %s?", what, price),
                         {"Buy", "Cancel", "Fail", "Ask a parent"}, 1);
    switch (pressed.value_or(SIZE_MAX))
    {
    case 0:
        return ePurchaseOutcome::Purchased;
    case 1:
        return ePurchaseOutcome::Cancelled;
    case 2:
        return ePurchaseOutcome::Failed;
    case 3:
        return ePurchaseOutcome::Deferred;
    default:
        // No person to ask: the catalogue answers.
        return m_Catalogue.Outcome;
    }
}

std::optional<bool> CLocalStore::AskParent(const std::string& productId) const
{
    if (m_ParentAnswer)
        return m_ParentAnswer->first;
    const std::optional<size_t> pressed = CCore::AskChoice(
        "Ask to Buy", StringHelper::Format("Your child asks to buy %s.", productId), {"Approve", "Decline"}, 1);
    if (!pressed)
        return std::nullopt;
    return *pressed == 0;
}

void CLocalStore::PostSubscriptions()
{
    CJSONWrapper json(m_pFileIO);
    const json_spirit::mObject file = json.ReadDocumentIfPresent(SubscriptionsFile);
    std::map<std::string, uint64_t> subscriptions;
    for (const auto& [id, expiry] : file)
    {
        if (expiry.type() == json_spirit::int_type && expiry.get_int64() >= 0)
            subscriptions[id] = static_cast<uint64_t>(expiry.get_int64());
        else
            SKY_LOG("Store: subscription %s has no expiry in ms; skipped", id);
    }
    if (file.empty() || !m_pEvents)
        return;
    m_pEvents->QueueEvent(new CIAPSubscriptionEvent(std::move(subscriptions)));
}
