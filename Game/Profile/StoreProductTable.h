#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The store's catalogue, one row per product; a row's number is its index.
struct SStoreProductInfo
{
    uint32_t m_Product = 0;
    const char* m_ProductID = "";
    bool m_bConsumable = false;
    // Shown until the store has answered with its own price.
    const char* m_DefaultPrice = "";
    const char* m_PlatformProductID = "";
    bool m_bSubscription = false;
};

// The row whose catalogue name or product id is exactly the key (case counts); null when none.
const SStoreProductInfo* GetStoreProductInfo(std::string_view key);
// The catalogue name of a row; a tower-skin product's name is also its skin's id.
const char* GetStoreProductName(const SStoreProductInfo& product);
std::span<const SStoreProductInfo> GetStoreProducts();
