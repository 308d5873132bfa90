/*
 * Turns the catalogue's JSON into the list of products a shop can show, and builds their
 * description texts. Read opens the "Premiums" list and passes each element to ReadCatalogueEntry,
 * which applies the key rules of the chosen reader and ties the entry to its row in the product
 * table. Problems travel as JSON_PropertyException: one about the list ends the read with no
 * products, one inside an entry costs only that entry. Describe works later on a finished entry
 * and needs no file.
 */
#include "Game/Screens/Generic/Menu/PremiumCatalogue.h"

#include "Game/Profile/StoreProductTable.h"
#include "Loc/Loc.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace
{
// Formats for Describe: the plain ones take the total, the bonus ones the total and then the
// bonus.
constexpr uint32_t CatalogueZedezoMoneyText = 1347;
constexpr uint32_t CatalogueZedezoMoneyBonusText = 1348;
constexpr uint32_t CatalogueTokensText = 1349;
constexpr uint32_t CatalogueTokensBonusText = 1350;

// Lets the device's own price replace the one already in price; an entry without an object for
// this device keeps what it had. It must therefore run after the general "BackupPrice" is read.
void ReadDeviceClassPrice(const json_spirit::mObject& entry, bool tablet, std::string& price)
{
    json_spirit::mObject device;
    if (!GetValueFromObject(&entry, device, tablet ? "ipad" : "iphone"))
        return;
    GetValueFromObject(&device, price, "BackupPrice");
}

// Throws JSON_PropertyException for a key the reader needs; false for an entry the popup's page
// does not show.
bool ReadCatalogueEntry(const json_spirit::mObject& object, CPremiumCatalogue::eReader reader,
                        const std::string& popupProductType, bool tablet, SPremiumCatalogueEntry& entry)
{
    const bool popup = reader == CPremiumCatalogue::ShopPopupReader;
    JSON_PropertyReader required;
    required.PropertyObject = &object;
    // Copied after PropertyObject is set, so both readers look at the same object and differ only
    // in how they treat a missing key.
    JSON_PropertyReader optional = required;
    optional.Optional = true;

    // Read before any required key, so an entry of another popup page is passed over quietly
    // instead of being logged for keys it lacks.
    optional.Read(entry.productType, "ProductType");
    if (popup && entry.productType != popupProductType)
        return false;
    required.Read(entry.type, "Type");
    if (!popup)
        required.Read(entry.icon, "Icon");
    (popup ? required : optional).Read(entry.popupIcon, "PopupIcon");
    optional.Read(entry.offset, "Offset");
    optional.Read(entry.isToggle, "IsToggle");
    optional.Read(entry.mmCost, "MMCost");
    optional.Read(entry.semiPremium, "SemiPremium");
    optional.Read(entry.activeIfNoSKU, "ActiveIfNoSKU");
    (popup ? required : optional).Read(entry.totalEnclosed, "TotalEnclosed");
    optional.Read(entry.bonusEnclosed, "BonusEnclosed");
    required.Read(entry.backupDisplayName, "BackupDisplayName");
    required.Read(entry.backupDescription, "BackupDescription");
    // The premium shop shows the store's price once it has one.
    (popup ? required : optional).Read(entry.backupPrice, "BackupPrice");
    // The popup still requires the general "BackupPrice" even where the device's price then
    // replaces it.
    ReadDeviceClassPrice(object, tablet, entry.backupPrice);
    // An unknown type throws below, so a returned entry never has a null product.
    entry.product = GetStoreProductInfo(entry.type);
    if (!entry.product)
        throw JSON_PropertyException("Type", "names no product of the store: " + entry.type);
    return true;
}
} // namespace

// The match may sit anywhere in the name, not just at its end.
bool SPremiumCatalogueEntry::IsIconLayout() const
{
    return icon.size() > 4 && icon.find(".json") != std::string::npos;
}

std::vector<SPremiumCatalogueEntry> CPremiumCatalogue::Read(CBaseFileIO* fileIO, const std::string& file,
                                                            eReader reader,
                                                            const std::string& popupProductType, bool tablet)
{
    std::vector<SPremiumCatalogueEntry> entries;
    CJSONWrapper json(fileIO);
    const json_spirit::mObject catalogue = json.ReadObject(file, false);
    json_spirit::mArray premiums;
    try
    {
        // Thrown rather than returned, so a missing list shares the logged exit with a
        // JSON_PropertyException raised by the lookup itself.
        if (!GetValueFromObject(&catalogue, premiums, "Premiums"))
            throw JSON_PropertyException("Premiums", "is missing");
    }
    catch (const JSON_PropertyException& error)
    {
        SKY_LOG("%s: %s; no products are offered", file, error.what());
        return entries;
    }
    for (size_t index = 0; index < premiums.size(); ++index)
    {
        try
        {
            // Tested before get_obj, whose own type error is not a JSON_PropertyException and
            // would escape the handler below, losing the whole list.
            if (premiums[index].type() != json_spirit::obj_type)
                throw JSON_PropertyException("Premiums", "holds an entry that is not an object");
            // A new entry each time, so defaults apply afresh and a half-read one is dropped when
            // a key throws.
            SPremiumCatalogueEntry entry;
            if (ReadCatalogueEntry(premiums[index].get_obj(), reader, popupProductType, tablet, entry))
                entries.push_back(std::move(entry));
        }
        catch (const JSON_PropertyException& error)
        {
            // The index counts from zero in the file's list, which can differ from the position in
            // the returned entries.
            SKY_LOG("%s: entry %zu skipped: %s", file, index, error.what());
        }
    }
    return entries;
}

// The marker in backupDescription, not productType, decides whether a text is generated. For
// ZedezoMoneyValue with a total of 500, a bonus of 50 picks text 1348 with both numbers, while a
// bonus of 0 picks 1347 with the total alone.
std::string CPremiumCatalogue::Describe(const SPremiumCatalogueEntry& entry, const CLoc& loc,
                                        const std::string& separator)
{
    const bool zedezoMoney = entry.backupDescription == ZedezoMoneyDescription;
    if (!zedezoMoney && entry.backupDescription != TokensDescription)
        return entry.backupDescription.empty() ? std::string() : loc.GetText(entry.backupDescription);
    // Clamped before the cast, since -1 as uint32_t would read 4294967295.
    const std::string total = StringHelper::FormatNumberWithSeparator(
        static_cast<uint32_t>(std::max(entry.totalEnclosed, 0)), separator);
    if (entry.bonusEnclosed == 0)
        return StringHelper::Format(loc.GetText(zedezoMoney ? CatalogueZedezoMoneyText : CatalogueTokensText),
                                    total);
    const std::string bonus = StringHelper::FormatNumberWithSeparator(
        static_cast<uint32_t>(std::max(entry.bonusEnclosed, 0)), separator);
    return StringHelper::Format(
        loc.GetText(zedezoMoney ? CatalogueZedezoMoneyBonusText : CatalogueTokensBonusText), total, bonus);
}
