/*
 * Checks how the shop's JSON catalogue becomes entries, and how an entry's description text is
 * built. The reading tests write a small catalogue into a temporary asset folder, parse it through
 * one of two readers and compare the entries, their order and the log. The premium shop reader
 * takes entries across product types, while the popup reader keeps one page's product type and
 * needs a price. The description test skips parsing: it fills an entry by hand and compares the
 * result with the shipped texts.
 */
#include "Game/Screens/Generic/Menu/PremiumCatalogue.h"
#include "Game/Profile/StoreProductTable.h"
#include "Support/LogCapture.h"
#include "Support/ShippedUi.h"
#include "Support/TestFileIO.h"
#include "Utilities/StringHelper.h"

#include <gtest/gtest.h>

namespace
{
// Complete enough for both readers. The "ipad" object overrides only the price, so a tablet reads
// $2.49 and a phone the outer $1.99.
constexpr const char* Pack =
    R"({"Type": "StashOZedezoMoney", "Icon": "shop_mm_small", "ProductType": "ZedezoMoney",
    "PopupIcon": "mm_pack_1", "TotalEnclosed": 1500, "BackupDisplayName": "LOC_SHOP_StashOZedezoMoney",
    "BackupDescription": "ZedezoMoneyValue", "BackupPrice": "$1.99", "ipad": {"BackupPrice": "$2.49"}})";

struct PremiumCatalogueTest : testing::Test
{
    // Takes the entries as comma-separated JSON without the enclosing brackets. Each call
    // overwrites the catalogue, so nothing carries over from an earlier read in the same test.
    std::vector<SPremiumCatalogueEntry> Read(const std::string& premiums, CPremiumCatalogue::eReader reader,
                                             bool tablet = false, const std::string& page = "ZedezoMoney")
    {
        t.folder.Write(TestFileIO::AssetFolder() + CPremiumCatalogue::FileName,
                       R"({"Premiums": [)" + premiums + "]}");
        return CPremiumCatalogue::Read(t.io.get(), CPremiumCatalogue::FileName, reader, page, tablet);
    }
    TestFileIO t;
};
} // namespace

// The rank entry's empty "iphone" object overrides nothing, so its outer $0.99 holds on both
// devices. The skin has no price at all, which this reader accepts as an empty string.
TEST_F(PremiumCatalogueTest, EntriesKeepTheirKeysAndTheDeviceClassPrice)
{
    const std::string rank =
        R"({"Type": "PlayerNextRank", "Icon": "rank", "MMCost": 0, "BackupDisplayName": "R",
        "BackupDescription": "", "BackupPrice": "$0.99", "iphone": {}})";
    const std::string skin =
        R"({"Type": "MedievalZodaZuzeve", "Icon": "Skins/medieval.json", "ProductType": "Skin",
        "BackupDisplayName": "S", "BackupDescription": "D"})";
    for (bool tablet : {false, true})
    {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        const auto entries =
            Read(std::string(Pack) + "," + rank + "," + skin, CPremiumCatalogue::PremiumShopReader, tablet);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].backupPrice, tablet ? "$2.49" : "$1.99");
        EXPECT_EQ(entries[0].product, GetStoreProductInfo("StashOZedezoMoney"));
        EXPECT_FALSE(entries[0].IsZedezoMoneyBuy());
        EXPECT_FALSE(entries[0].IsIconLayout());
        EXPECT_TRUE(entries[0].activeIfNoSKU);
        EXPECT_TRUE(entries[1].IsZedezoMoneyBuy()) << "MMCost 0 is a free zedezo-money buy";
        EXPECT_EQ(entries[1].backupPrice, "$0.99");
        EXPECT_TRUE(entries[2].IsIconLayout());
        EXPECT_EQ(entries[2].backupPrice, "");
    }
    // Four characters are fewer than the ".json" suffix, so the suffix test must cope with a name
    // shorter than what it looks for.
    SPremiumCatalogueEntry shortName;
    shortName.icon = ".jso";
    EXPECT_FALSE(shortName.IsIconLayout());
    shortName.icon = "a.json";
    EXPECT_TRUE(shortName.IsIconLayout());
}

TEST_F(PremiumCatalogueTest, TheShopPopupReadsOnlyItsPageAndABadEntryCostsOnlyItself)
{
    const std::string tokens = R"({"Type": "HandfulOTokens", "ProductType": "Tokens", "PopupIcon": "t",
        "TotalEnclosed": 5, "BackupDisplayName": "T", "BackupDescription": "TokenValue", "BackupPrice": "$0.99"})";
    const std::string noProductType =
        R"({"Type": "DoubleCash", "Icon": "d", "PopupIcon": "d", "TotalEnclosed": 0,
        "BackupDisplayName": "D", "BackupDescription": "", "BackupPrice": "$9.99"})";
    const std::string noPrice =
        R"({"Type": "BundleOZedezoMoney", "ProductType": "ZedezoMoney", "PopupIcon": "b",
        "TotalEnclosed": 2500, "BackupDisplayName": "B", "BackupDescription": ""})";
    // Has the same keys as the accepted token entry, so only its Type is left as a reason to
    // reject it.
    const std::string unknown =
        R"({"Type": "CrateOZedezoMoney", "ProductType": "ZedezoMoney", "PopupIcon": "c",
        "TotalEnclosed": 1, "BackupDisplayName": "C", "BackupDescription": "", "BackupPrice": "$1"})";
    LogCapture log;
    // Positions count from 0: Pack, noPrice, tokens, noProductType, unknown, the bare 7, Pack.
    // Entries 1, 4 and 5 are logged as skipped, 2 and 3 belong to no ZedezoMoney page, and both
    // Packs remain because duplicates are kept.
    const auto page = Read(std::string(Pack) + "," + noPrice + "," + tokens + "," + noProductType + "," +
                               unknown + ",7," + Pack,
                           CPremiumCatalogue::ShopPopupReader);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].type, "StashOZedezoMoney");
    EXPECT_EQ(page[1].type, "StashOZedezoMoney");
    EXPECT_TRUE(log.Contains("entry 1 skipped: Error reading property \"BackupPrice\""));
    EXPECT_TRUE(log.Contains("entry 4 skipped"));
    EXPECT_TRUE(log.Contains("CrateOZedezoMoney"));
    EXPECT_TRUE(log.Contains("entry 5 skipped"));

    const auto tokenPage =
        Read(tokens + "," + noProductType, CPremiumCatalogue::ShopPopupReader, false, "Tokens");
    ASSERT_EQ(tokenPage.size(), 1u);
    EXPECT_EQ(tokenPage[0].type, "HandfulOTokens");
    // The premium shop shows the entry without a product type; the popup never does.
    EXPECT_EQ(Read(noProductType, CPremiumCatalogue::PremiumShopReader).size(), 1u);

    // Written directly because Read() always supplies the "Premiums" key. Without that key the
    // result is empty and the log names it.
    t.folder.Write(TestFileIO::AssetFolder() + CPremiumCatalogue::FileName, R"({"Items": []})");
    EXPECT_TRUE(CPremiumCatalogue::Read(t.io.get(), CPremiumCatalogue::FileName,
                                        CPremiumCatalogue::PremiumShopReader, "", false)
                    .empty());
    EXPECT_TRUE(log.Contains("\"Premiums\""));
}

TEST(PremiumCatalogueDescriptionTest, MarkersGenerateGroupedDescriptionsAndIdsAreLookedUp)
{
    ShippedUi ui;
    SPremiumCatalogueEntry entry;
    entry.totalEnclosed = 18000;
    struct SCase
    {
        const char* description;
        int32_t bonus;
        std::string expected;
    };
    // The marker picks the pair of texts and a non-zero bonus picks the second of the pair, which
    // takes both numbers. Anything else is looked up as a text id, except that an empty
    // description stays empty.
    const SCase cases[] = {
        {"ZedezoMoneyValue", 0, StringHelper::Format(ui.loc.GetText(1347), "18.000")},
        {"ZedezoMoneyValue", 3000, StringHelper::Format(ui.loc.GetText(1348), "18.000", "3.000")},
        {"TokenValue", 0, StringHelper::Format(ui.loc.GetText(1349), "18.000")},
        {"TokenValue", 3000, StringHelper::Format(ui.loc.GetText(1350), "18.000", "3.000")},
        {"LOC_SHOP_DoubleCash_DESC", 0, ui.loc.GetText("LOC_SHOP_DoubleCash_DESC")},
        {"", 0, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.description);
        entry.backupDescription = c.description;
        entry.bonusEnclosed = c.bonus;
        EXPECT_EQ(CPremiumCatalogue::Describe(entry, ui.loc, "."), c.expected);
    }
    // Expected and actual strings come from the same text, so without a placeholder they could
    // match while showing no number.
    EXPECT_NE(ui.loc.GetText(1348).find("%s"), std::string::npos) << "the shipped texts take grouped numbers";
}
