#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CBaseFileIO;
class CLoc;
struct SStoreProductInfo;

// One product of the premium catalogue as a shop presents it, in the file's order.
struct SPremiumCatalogueEntry
{
    // The product table's name ("StashOZedezoMoney"); "Merchandise" prices with a text id.
    std::string type;
    const SStoreProductInfo* product = nullptr; // the product table's row of the type
    // A sprite of "premium_store_building", or an animated layout (see IsIconLayout).
    std::string icon;
    // "ZedezoMoney" and "Tokens" are the shop popup's pages; "Skin", "PlayerRank" or empty.
    std::string productType;
    std::string popupIcon; // a sprite of "shared_sheet"
    float offset = 0.0f;
    bool isToggle = false;
    // The price in zedezo money; negative for a product bought through the store.
    int32_t mmCost = -1;
    bool semiPremium = false;
    bool activeIfNoSKU = true;
    int32_t totalEnclosed = 0;
    int32_t bonusEnclosed = 0;
    std::string backupDisplayName; // a text id
    // A text id, a generating marker (ZedezoMoneyValue, TokenValue) or empty for none.
    std::string backupDescription;
    // The price shown while the store has none, the device class's own when it gives one.
    std::string backupPrice;

    bool IsZedezoMoneyBuy() const { return mmCost >= 0; }
    // A name longer than four characters holding ".json" is a layout of "Assets/JSON/UILayout/".
    bool IsIconLayout() const;
};

// Reads "Assets/JSON/ScreenDefinitions/MainMenu/PremiumShop.json" (or the no-store file) for the
// premium shop and the shop popup, which need different keys. An entry that lacks a key its
// reader needs, or names no product of the product table, is logged and skipped; the others are
// kept. No "Premiums" list is logged and gives none.
class CPremiumCatalogue
{
public:
    static constexpr const char* FileName = "Assets/JSON/ScreenDefinitions/MainMenu/PremiumShop.json";
    static constexpr const char* NoStoreFileName =
        "Assets/JSON/ScreenDefinitions/MainMenu/NoPremiumShop.json";
    static constexpr const char* ZedezoMoneyDescription = "ZedezoMoneyValue";
    static constexpr const char* TokensDescription = "TokenValue";

    enum eReader : int32_t
    {
        PremiumShopReader,
        // Only entries of the page's product type, with the keys its pack buttons need.
        ShopPopupReader,
    };

    // Tablets take an entry's "ipad" price, phones its "iphone" price.
    static std::vector<SPremiumCatalogueEntry> Read(CBaseFileIO* fileIO, const std::string& file,
                                                    eReader reader, const std::string& popupProductType,
                                                    bool tablet);

    // The entry's description: the generated one for the two markers, with the numbers grouped by
    // the separator; else the text of its id (empty for none).
    static std::string Describe(const SPremiumCatalogueEntry& entry, const CLoc& loc,
                                const std::string& separator);
};
