/*
 * Checks the store's product table from two sides. The first test looks rows up by name or product
 * id and compares row numbers, and the second walks the whole table to check the rules that hold
 * between rows. Both rely on a row's m_Product being its number in the table.
 */
#include "Game/Profile/StoreProductTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(StoreProductTable, FindsARowByCatalogueNameOrProductIdExactly)
{
    const struct
    {
        const char* key;
        // Names and ids share words across rows: "zlt5pileozedezomoney" is the id of row 3, while
        // "PileOZedezoMoney" is the name of row 4. An id therefore can't be worked out from a
        // name. The keys marked -1 differ from real ones in letter case or by a trailing space, or
        // are empty.
        int row; // -1: none
    } cases[] = {
        {"StackOZedezoMoney", 3},      {"zlt5pileozedezomoney", 3},
        {"PileOZedezoMoney", 4},       {"zlt5vaultozedezomoney", 4},
        {"PocketfulOTokens", 13},      {"zlt5vaultotokens", 14},
        {"ClassicSuperZedezo", 54},    {"zlt5_towerskin_superzedezo_classic_sale", 55},
        {"zlt5doublecash_sub", 56},    {"stackozedezomoney", -1},
        {"ZLT5PILEOZEDEZOMONEY", -1},  {"", -1},
        {"zlt5pileozedezomoney ", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        const SStoreProductInfo* product = GetStoreProductInfo(c.key);
        if (c.row < 0)
        {
            EXPECT_EQ(product, nullptr);
            continue;
        }
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(product->m_Product, static_cast<uint32_t>(c.row));
    }
    const SStoreProductInfo& pile = *GetStoreProductInfo("PileOZedezoMoney");
    EXPECT_STREQ(pile.m_ProductID, "zlt5vaultozedezomoney");
    EXPECT_STREQ(pile.m_DefaultPrice, "19.99");
    EXPECT_TRUE(pile.m_bConsumable);
    EXPECT_STREQ(GetStoreProductName(pile), "PileOZedezoMoney");
}

TEST(StoreProductTable, SkinRowsPairASkinWithItsSaleAndEveryNameAndIdIsUnique)
{
    std::set<std::string> keys;
    for (const SStoreProductInfo& product : GetStoreProducts())
    {
        SCOPED_TRACE(GetStoreProductName(product));
        // Names and ids go into one set because a lookup accepts either, so a name equal to
        // another row's id would make it ambiguous.
        EXPECT_TRUE(keys.insert(GetStoreProductName(product)).second);
        EXPECT_TRUE(keys.insert(product.m_ProductID).second);
        EXPECT_STREQ(product.m_PlatformProductID, product.m_ProductID);
        // Compares addresses: the lookup must return the table's own row, not a copy.
        EXPECT_EQ(GetStoreProductInfo(product.m_ProductID), &product);
        EXPECT_EQ(product.m_bSubscription, product.m_Product >= 56);
        // Rows 20 to 55 are the skins, in pairs: the even row is the skin and the odd row after it
        // is its sale.
        if (product.m_Product < 20 || product.m_Product > 55)
            continue;
        EXPECT_FALSE(product.m_bConsumable);
        const bool sale = product.m_Product % 2 == 1;
        EXPECT_STREQ(product.m_DefaultPrice, sale ? "0.99" : "1.99");
        if (!sale)
            continue;
        // Row 55 looks back to row 54, "ClassicSuperZedezo", and must be that name with "Sale"
        // added. A row inserted between the two would break the pairing.
        const SStoreProductInfo& skin = GetStoreProducts()[product.m_Product - 1];
        EXPECT_EQ(std::string(GetStoreProductName(skin)) + "Sale", GetStoreProductName(product));
        EXPECT_EQ(std::string(skin.m_ProductID) + "_sale", product.m_ProductID);
    }
}
