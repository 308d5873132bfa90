#include "IAP/StoreInterface.h"

#include "Analytics/JZAnalytics.h"
#include "BaseApplication/App.h"
#include "Platform/Core.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cctype>

void CStoreInterface::AddDelegate(CStoreInterfaceDelegate* delegate)
{
    std::lock_guard lock(m_StoreMutex);
    if (delegate && !IsDelegate(delegate))
        m_Delegates.push_back(delegate);
}

void CStoreInterface::RemoveDelegate(CStoreInterfaceDelegate* delegate)
{
    std::lock_guard lock(m_StoreMutex);
    std::erase(m_Delegates, delegate);
}

bool CStoreInterface::IsDelegate(const CStoreInterfaceDelegate* delegate) const
{
    return std::find(m_Delegates.begin(), m_Delegates.end(), delegate) != m_Delegates.end();
}

void CStoreInterface::Init(const std::string& configuration)
{
    m_Configuration = configuration;
    _Init();
}

void CStoreInterface::SetProductList(const std::vector<SProductInfo>& products)
{
    {
        std::lock_guard lock(m_StoreMutex);
        if (!products.empty() && &products != &m_Products)
            m_Products = products;
    }
    _RequestProducts();
}

std::string CStoreInterface::FormatPrice(const std::string& price, const std::string& currencyCode)
{
    static const std::map<std::string, std::string> symbols = {
        {"GBP", "\u00a3"}, {"USD", "$"}, {"AUD", "$"}, {"NZD", "$"}, {"CAD", "$"}, {"EUR", "\u20ac"}};
    auto symbol = symbols.find(currencyCode);
    return symbol == symbols.end() ? price : symbol->second + price;
}

std::string CStoreInterface::_GetGenericIDFromPlatformID(const std::string& platformId)
{
    const SProductInfo* product = GetProductInfo(platformId);
    SKY_ASSERT(product != nullptr, "Platform IAP ID not found in product list");
    return product ? product->m_ProductID : platformId;
}

namespace
{
std::string LowerCaseId(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
} // namespace

const SProductInfo* CStoreInterface::GetProductInfo(const std::string& id) const
{
    std::lock_guard lock(m_StoreMutex);
    const std::string query = LowerCaseId(id);
    auto found = std::find_if(m_Products.begin(), m_Products.end(),
                              [&](const SProductInfo& product) {
                                  return LowerCaseId(product.m_PlatformProductID) == query ||
                                         LowerCaseId(product.m_ProductID) == query;
                              });
    return found == m_Products.end() ? nullptr : &*found;
}

std::vector<SProductInfo> CStoreInterface::GetProducts() const
{
    std::lock_guard lock(m_StoreMutex);
    return m_Products;
}

int32_t CStoreInterface::GetStoreStatus() const
{
    if (!m_bInitialised)
        return StoreNotInitialised;
    if (!m_bReady)
        return StoreNotReady;
    if (!m_bPaymentsAllowed)
        return PaymentsNotAllowed;
    return _IsOnline() ? StoreReady : StoreOffline;
}

bool CStoreInterface::_IsOnline() const
{
    if (!m_pApp)
    {
        SKY_LOG("StoreInterface has no app!");
        return false;
    }
    return m_pApp->GetReachability() != 0;
}

bool CStoreInterface::BuyProduct(const std::string& id, const std::string& originatingScreen,
                                 const std::string& displayName)
{
    if (!_IsOnline())
    {
        CCore::ShowAlert("An Internet Connection is required. Please Connect and try again.",
                         "No Connection");
        return false;
    }
    const SProductInfo* found = GetProductInfo(id);
    if (!found)
    {
        SKY_LOG("Tried to purchase invalid product ID %s.", id);
        return false;
    }
    // A copy: the platform store may replace the list while it starts the payment.
    const SProductInfo product = *found;
    JZAnalytics::GetInstance()->LogEvent("Purchase Started",
                                         {{"ID", id}, {"Originating Screen", originatingScreen}}, 0, "",
                                         eAnalyticsChannel::Global, 2);
    return _BuyProduct(product, displayName);
}

void CStoreInterface::GrantProduct(const std::string& id)
{
    const SProductInfo* found = GetProductInfo(id);
    if (!found)
    {
        SKY_LOG("Store: %s is not a product; nothing is granted", id);
        return;
    }
    const std::string productId = found->m_PlatformProductID;
    NotifyDelegates([&](CStoreInterfaceDelegate& delegate) { delegate.ProductPurchased(productId); });
}

void CStoreInterface::_RestorePurchases()
{
    NotifyRestoreCompleted();
}

void CStoreInterface::NotifyTransactionStarted()
{
    NotifyDelegates([](CStoreInterfaceDelegate& delegate) { delegate.TransactionStarted(); });
}

void CStoreInterface::NotifyProductPurchaseCancelled(const std::string& reason)
{
    NotifyDelegates([&](CStoreInterfaceDelegate& delegate) { delegate.ProductPurchaseCancelled(reason); });
}

void CStoreInterface::NotifyProductPurchaseError(const SStoreError& error)
{
    NotifyDelegates([&](CStoreInterfaceDelegate& delegate) { delegate.ProductPurchaseError(error); });
}

void CStoreInterface::NotifyProductsReceived()
{
    NotifyDelegates([](CStoreInterfaceDelegate& delegate) { delegate.ProductsReceived(); });
}

void CStoreInterface::NotifyRestoreFailed(const std::string& message)
{
    NotifyDelegates([&](CStoreInterfaceDelegate& delegate) { delegate.RestoreFailed(message); });
}

void CStoreInterface::NotifyRestoreCompleted()
{
    NotifyDelegates([](CStoreInterfaceDelegate& delegate) { delegate.RestoreCompleted(); });
}
