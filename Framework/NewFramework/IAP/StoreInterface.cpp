#include "IAP/StoreInterface.h"

#include <algorithm>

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

void CStoreInterface::SetProductList(const std::vector<SProductInfo>& products)
{
    std::lock_guard lock(m_StoreMutex);
    m_Products = products;
}

const SProductInfo* CStoreInterface::FindProduct(const std::string& id) const
{
    std::lock_guard lock(m_StoreMutex);
    auto found = std::find_if(m_Products.begin(), m_Products.end(),
                              [&](const SProductInfo& product)
                              { return product.m_ProductID == id || product.m_PlatformProductID == id; });
    return found == m_Products.end() ? nullptr : &*found;
}

std::vector<SProductInfo> CStoreInterface::GetProducts() const
{
    std::lock_guard lock(m_StoreMutex);
    return m_Products;
}
