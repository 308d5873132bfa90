#include "IAP/LocalStore.h"

#include "Events/EventManager.h"
#include "IO/File/BaseFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <array>
#include <utility>

namespace
{
constexpr std::array<std::pair<const char*, ePurchaseOutcome>, 4> PurchaseOutcomeNames = {{
    {"purchased", ePurchaseOutcome::Purchased},
    {"cancelled", ePurchaseOutcome::Cancelled},
    {"failed", ePurchaseOutcome::Failed},
    {"deferred", ePurchaseOutcome::Deferred},
}};

// This store's own error codes, as a platform store numbers its errors.
constexpr int32_t LocalErrorUnknown = 0;
constexpr int32_t LocalErrorProductNotAvailable = 1;

SStoreError PlatformError(int32_t localCode, const std::string& description, const std::string& title,
                          const std::string& message)
{
    const int32_t code = SStoreError::PlatformErrorBase + localCode;
    return {.m_Description = description,
            .m_Code = code,
            .m_Title = title,
            .m_Message = message,
            .m_Details = StringHelper::Format(
                "FailedTransaction: id: %d, desc: %s, locdesc: %s, title: %s, message: %s.", localCode,
                description, title, title, message)};
}
} // namespace

std::optional<ePurchaseOutcome> ParsePurchaseOutcome(const std::string& text)
{
    for (const auto& [name, outcome] : PurchaseOutcomeNames)
        if (text == name)
            return outcome;
    return std::nullopt;
}

CLocalStore::CLocalStore(CBaseFileIO* fileIO, CEventManager* events, CApp* app)
    : CStoreInterface(app), m_pFileIO(fileIO), m_pEvents(events)
{
}

void CLocalStore::Init(const std::string& configuration)
{
    ReadCatalogue();
    std::lock_guard lock(m_StoreMutex);
    m_bInitialised = true;
    for (std::string& product : ReadUnfinished())
    {
        // Kept, not lost: a later catalogue may sell it again.
        if (!IsKnownProduct(product))
        {
            SKY_LOG("Store: an unfinished purchase of %s is not in the catalogue; it stays queued", product);
            continue;
        }
        SKY_LOG("Store: the purchase of %s was not finished; delivering it now", product);
        m_Pending.push_back({std::move(product), ePurchaseOutcome::Purchased, false});
    }
    PostSubscriptions();
}

void CLocalStore::ReadCatalogue()
{
    CJSONWrapper json(m_pFileIO);
    const json_spirit::mObject catalogue = json.ReadObject(CatalogueFile, false);
    std::lock_guard lock(m_StoreMutex);
    m_CataloguePrices.clear();
    m_bReady = false;
    m_bPaymentsAllowed = true;
    if (auto allowed = catalogue.find("PaymentsAllowed"); allowed != catalogue.end())
    {
        if (allowed->second.type() == json_spirit::bool_type)
            m_bPaymentsAllowed = allowed->second.get_bool();
        else
            SKY_LOG("Store: \"PaymentsAllowed\" is not a bool; payments stay allowed");
    }
    if (auto outcome = catalogue.find("Outcome"); outcome != catalogue.end())
    {
        const std::optional<ePurchaseOutcome> parsed = outcome->second.type() == json_spirit::str_type
                                                           ? ParsePurchaseOutcome(outcome->second.get_str())
                                                           : std::nullopt;
        if (parsed)
            m_DefaultOutcome = *parsed;
        else
            SKY_LOG(
                "Store: \"Outcome\" is not one of purchased, cancelled, failed, deferred; purchases succeed");
    }
    m_bPurchasesEnabled = m_bPaymentsAllowed;
    auto products = catalogue.find("Products");
    if (products == catalogue.end() || products->second.type() != json_spirit::array_type)
    {
        SKY_LOG("Store: %s has no \"Products\" array; the store sells nothing", CatalogueFile);
        return;
    }
    m_bReady = true;
    for (const json_spirit::mValue& entry : products->second.get_array())
    {
        if (entry.type() != json_spirit::obj_type)
            continue;
        const json_spirit::mObject& product = entry.get_obj();
        auto id = product.find("id");
        auto price = product.find("price");
        if (id == product.end() || id->second.type() != json_spirit::str_type)
            continue;
        m_CataloguePrices[id->second.get_str()] =
            price != product.end() && price->second.type() == json_spirit::str_type ? price->second.get_str()
                                                                                    : "";
    }
}

std::vector<std::string> CLocalStore::ReadUnfinished() const
{
    CJSONWrapper json(m_pFileIO);
    const json_spirit::mValue list = json.ReadDocumentValueIfPresent(TransactionsFile);
    std::vector<std::string> products;
    if (list.type() != json_spirit::array_type)
        return products;
    for (const json_spirit::mValue& entry : list.get_array())
        if (entry.type() == json_spirit::str_type)
            products.push_back(entry.get_str());
    return products;
}

bool CLocalStore::WriteUnfinished(const std::vector<std::string>& products) const
{
    json_spirit::mArray list(products.begin(), products.end());
    CJSONWrapper json(m_pFileIO);
    return json.Write(json_spirit::mValue(list), TransactionsFile, ENCRYPTION_NONE, IFile::WRITE_SYNC);
}

void CLocalStore::SetProductList(const std::vector<SProductInfo>& products)
{
    std::lock_guard lock(m_StoreMutex);
    CStoreInterface::SetProductList(products);
    for (SProductInfo& product : m_Products)
        if (auto price = m_CataloguePrices.find(product.m_PlatformProductID);
            price != m_CataloguePrices.end())
            product.m_LocalPrice = price->second;
    m_bProductsArrived = true;
}

std::string CLocalStore::GetCataloguePrice(const std::string& productId) const
{
    std::lock_guard lock(m_StoreMutex);
    auto price = m_CataloguePrices.find(productId);
    return price == m_CataloguePrices.end() ? "" : price->second;
}

bool CLocalStore::_BuyProduct(const SProductInfo& product, const std::string& displayName)
{
    Purchase(product.m_PlatformProductID);
    return true;
}

void CLocalStore::Purchase(const std::string& productId)
{
    Purchase(productId, m_DefaultOutcome);
}

void CLocalStore::Purchase(const std::string& productId, ePurchaseOutcome outcome)
{
    std::lock_guard lock(m_StoreMutex);
    if (IsPurchaseQueued(productId))
    {
        m_Pending.push_back({productId, outcome, true});
        return;
    }
    if (outcome == ePurchaseOutcome::Purchased && IsKnownProduct(productId))
    {
        // Paid from here on: recorded before anyone hears of it.
        std::vector<std::string> unfinished = ReadUnfinished();
        unfinished.push_back(productId);
        if (!WriteUnfinished(unfinished))
            SKY_LOG("Store: cannot write %s; an interrupted purchase would be lost", TransactionsFile);
        if (IsNonConsumable(productId))
            RecordInHistory(productId);
    }
    m_Pending.push_back({productId, outcome, false});
}

bool CLocalStore::IsKnownProduct(const std::string& productId) const
{
    return m_CataloguePrices.contains(productId);
}

bool CLocalStore::IsPurchaseQueued(const std::string& productId) const
{
    const std::vector<std::string> unfinished = ReadUnfinished();
    return std::find(unfinished.begin(), unfinished.end(), productId) != unfinished.end() ||
           std::any_of(m_Pending.begin(), m_Pending.end(),
                       [&](const SPending& pending) { return pending.ProductId == productId; });
}

void CLocalStore::Process()
{
    std::lock_guard lock(m_StoreMutex);
    if (m_bProductsArrived)
    {
        m_bProductsArrived = false;
        NotifyDelegates([](CStoreInterfaceDelegate& delegate) { delegate.ProductsReceived(); });
    }
    if (std::exchange(m_bRestoreRequested, false))
        Restore();
    while (!m_Pending.empty())
    {
        SPending next = std::move(m_Pending.front());
        m_Pending.pop_front();
        if (next.AlreadyQueued)
            NotifyError(
                {.m_Description = next.ProductId,
                 .m_Code = SStoreError::AlreadyQueued,
                 .m_Title = "",
                 .m_Message = "",
                 .m_Details = StringHelper::Format(
                     "A transaction is already in the queue for this product id '%s'.", next.ProductId)});
        else
            Deliver(next.ProductId, next.Outcome);
    }
}

void CLocalStore::FinishDeliveredPurchases()
{
    std::lock_guard lock(m_StoreMutex);
    if (m_AwaitingFinish.empty())
        return;
    std::vector<std::string> unfinished = ReadUnfinished();
    for (const std::string& product : m_AwaitingFinish)
        if (auto done = std::find(unfinished.begin(), unfinished.end(), product); done != unfinished.end())
            unfinished.erase(done);
    // Left waiting on failure: the next call tries again, and a new start delivers them again.
    if (!WriteUnfinished(unfinished))
    {
        if (!std::exchange(m_bFinishFailed, true))
            SKY_LOG("Store: cannot write %s; the saved purchases stay queued", TransactionsFile);
        return;
    }
    m_bFinishFailed = false;
    m_AwaitingFinish.clear();
}

void CLocalStore::NotifyError(const SStoreError& error)
{
    SKY_LOG("Store: %s", error.m_Details);
    NotifyDelegates([&](CStoreInterfaceDelegate& delegate) { delegate.ProductPurchaseError(error); });
}

void CLocalStore::Deliver(const std::string& productId, ePurchaseOutcome outcome)
{
    NotifyDelegates([](CStoreInterfaceDelegate& delegate) { delegate.TransactionStarted(); });
    if (!IsKnownProduct(productId))
    {
        NotifyError(PlatformError(LocalErrorProductNotAvailable, productId + " is not in the catalogue",
                                  "Product Not Available", "This item is not available."));
        return;
    }
    switch (outcome)
    {
    case ePurchaseOutcome::Purchased:
        NotifyDelegates([&](CStoreInterfaceDelegate& delegate) { delegate.ProductPurchased(productId); });
        m_AwaitingFinish.push_back(productId);
        break;
    case ePurchaseOutcome::Cancelled:
        NotifyDelegates([](CStoreInterfaceDelegate& delegate)
                        { delegate.ProductPurchaseCancelled("Cancelled"); });
        break;
    case ePurchaseOutcome::Failed:
        NotifyError(PlatformError(LocalErrorUnknown, "The purchase of " + productId + " failed",
                                  "Purchase Failed", "The purchase could not be completed."));
        break;
    case ePurchaseOutcome::Deferred:
        NotifyError({.m_Description = "",
                     .m_Code = SStoreError::Deferred,
                     .m_Title = "Purchase Deferred",
                     .m_Message = "Purchase Deferred",
                     .m_Details = StringHelper::Format(
                         "DeferredTransaction: id: %d, desc: %s, locdesc: %s, title: %s, message: %s.",
                         SStoreError::Deferred, "", "", "Purchase Deferred", "Purchase Deferred")});
        break;
    }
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

bool CLocalStore::IsNonConsumable(const std::string& productId) const
{
    const SProductInfo* product = GetProductInfo(productId);
    return product && !product->m_bConsumable;
}

std::optional<std::vector<std::string>> CLocalStore::ReadHistory() const
{
    std::vector<std::string> products;
    if (!m_pFileIO || !m_pFileIO->FileExists(HistoryFile, m_pFileIO->DocumentPolicy))
        return products;
    CJSONWrapper json(m_pFileIO);
    const json_spirit::mValue list = json.ReadValue(HistoryFile, m_pFileIO->DocumentPolicy);
    if (list.type() != json_spirit::array_type)
        return std::nullopt;
    for (const json_spirit::mValue& entry : list.get_array())
        if (entry.type() == json_spirit::str_type)
            products.push_back(entry.get_str());
    return products;
}

void CLocalStore::RecordInHistory(const std::string& productId) const
{
    std::optional<std::vector<std::string>> history = ReadHistory();
    if (!history)
    {
        SKY_LOG("Store: %s cannot be read; %s is not added to it", HistoryFile, productId);
        return;
    }
    if (std::find(history->begin(), history->end(), productId) != history->end())
        return;
    history->push_back(productId);
    json_spirit::mArray list(history->begin(), history->end());
    CJSONWrapper json(m_pFileIO);
    if (!json.Write(json_spirit::mValue(list), HistoryFile, ENCRYPTION_NONE, IFile::WRITE_SYNC))
        SKY_LOG("Store: cannot write %s; a restore would miss %s", HistoryFile, productId);
}

void CLocalStore::_RestorePurchases()
{
    std::lock_guard lock(m_StoreMutex);
    m_bRestoreRequested = true;
}

void CLocalStore::Restore()
{
    NotifyDelegates([](CStoreInterfaceDelegate& delegate) { delegate.TransactionStarted(); });
    const std::optional<std::vector<std::string>> history = ReadHistory();
    if (!history)
    {
        const std::string message = StringHelper::Format("%s cannot be read", HistoryFile);
        SKY_LOG("Store: %s; nothing is restored", message);
        NotifyDelegates([&](CStoreInterfaceDelegate& delegate) { delegate.RestoreFailed(message); });
        return;
    }
    for (const std::string& productId : *history)
    {
        if (!IsKnownProduct(productId) || !IsNonConsumable(productId))
        {
            SKY_LOG("Store: %s in %s is not a non-consumable of the catalogue; not restored", productId,
                    HistoryFile);
            continue;
        }
        NotifyDelegates([&](CStoreInterfaceDelegate& delegate) { delegate.ProductPurchased(productId); });
    }
    NotifyDelegates([](CStoreInterfaceDelegate& delegate) { delegate.RestoreCompleted(); });
}
