/*
 * Turns the JSON of a specialty building into one record: names, prices, the related tower and up
 * to five tiers of effects. Create hands the record to ReadKeys, which calls ReadTier for each
 * tier, and that passes the modifier and bonus lists on to their own methods. A failed key throws
 * out of this chain to Create, which notes it in StopKey and returns what was filled in so far.
 * The shared Reader is pointed at one object after another, so each must still exist while it is
 * read.
 */
#include "Game/Factories/SpecialtyFactory.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"

#include <algorithm>

namespace
{
constexpr const char* SpecialtyTierKeys[] = {"I", "II", "III", "IV", "X"};

bool ListsName(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}
} // namespace

CSpecialtyFactory::CSpecialtyFactory(std::shared_ptr<tFactoryData> store) : CBaseFactory(std::move(store))
{
    Folder = SpecialtyFolder;
}

std::unique_ptr<CSpecialtyInfo> CSpecialtyFactory::Create(const json_spirit::mObject& object)
{
    auto info = std::make_unique<CSpecialtyInfo>();
    StopKey.clear();
    Reader.ClearSources();
    Reader.PropertyObject = &object;
    try
    {
        ReadKeys(*info, object);
    }
    catch (const JSON_PropertyException& error)
    {
        StopKey = error.GetPropertyName();
        // An empty object writes no line here, but StopKey still holds the first key, "FileName".
        if (!object.empty())
            SKY_LOG("%s%s: reading stops at \"%s\": %s", SpecialtyFolder, CurrentFile.c_str(),
                    StopKey.c_str(), error.what());
    }
    // After a failure the reader may still point at a local object of ReadKeys that is gone.
    Reader.ClearSources();
    return info;
}

std::unique_ptr<CSpecialtyInfo> CSpecialtyFactory::Instantiate(CSpecialtyInfo* /*info*/, int32_t /*value*/)
{
    SKY_LOG(
        "Don't call CSpecialtyFactory::Instantiate() to get an SSpecialtyInfo! GetInfo() is better, as it "
        "doesn't need to create a copy.");
    return nullptr;
}

CSpecialtyInfo* CSpecialtyFactory::FindByRelatedTower(const std::string& towerName) const
{
    // Looks only at what the store holds and reads no file, so a building must have been loaded
    // first.
    for (const auto& [name, info] : InfoStore->Infos)
        if (info && info->RelatedTower == towerName)
            return info.get();
    return nullptr;
}

void CSpecialtyFactory::ReadKeys(CSpecialtyInfo& info, const json_spirit::mObject& object)
{
    Reader.Read(info.FileName, "FileName");
    Reader.Read(info.Name, "Name");
    Reader.Read(info.Icon, "Icon");
    Reader.Read(info.Building, "Building");
    Reader.Read(info.Prices, "Prices");
    if (object.count("RelatedTower"))
    {
        // One key fills two fields: the flags by category name and the plain name that
        // FindByRelatedTower compares.
        Reader.ReadFlagsIfPresent(info.RelatedTowerFlags, "RelatedTower", &TowerCategoryNames(), 0);
        Reader.ReadIfPresent(info.RelatedTower, "RelatedTower");
    }
    json_spirit::mObject effects;
    Reader.Read(effects, "Effects");
    for (const char* key : SpecialtyTierKeys)
    {
        // Set again on every pass: ReadTier leaves the reader on the previous tierObject, now
        // gone.
        Reader.PropertyObject = &effects;
        json_spirit::mObject tierObject;
        if (!Reader.ReadIfPresent(tierObject, key))
            continue;
        info.Tiers.push_back(ReadTier(tierObject));
    }
}

std::unique_ptr<SSpecialtyTier> CSpecialtyFactory::ReadTier(const json_spirit::mObject& tierObject)
{
    auto tier = std::make_unique<SSpecialtyTier>();
    Reader.PropertyObject = &tierObject;
    Reader.Read(tier->Text, "Text");
    Reader.ReadIfPresent(tier->ReplacesPreviousTier, "ReplacesPreviousTier");
    json_spirit::mArray list;
    if (Reader.ReadIfPresent(list, "TowerModifiers"))
        ReadTowerModifiers(*tier, list);
    list.clear();
    Reader.PropertyObject = &tierObject;
    if (Reader.ReadIfPresent(list, "InventoryBonuses"))
        ReadInventoryBonuses(*tier, list);
    Reader.PropertyObject = &tierObject;
    return tier;
}

void CSpecialtyFactory::ReadTowerModifiers(SSpecialtyTier& tier, const json_spirit::mArray& modifiers)
{
    JSON_PropertyReader elements;
    elements.PropertyArray = &modifiers;
    for (int32_t index = 0; index < static_cast<int32_t>(modifiers.size()); ++index)
    {
        json_spirit::mObject element;
        elements.ReadAt(element, index);
        CTowerStatModifier modifier;
        CTowerTargetingFilter filter;
        CTowerFactory::ReadStatModifier(element, modifier, &filter, TextureManager, CurrentFile);
        JSON_PropertyReader keys;
        keys.PropertyObject = &element;
        int32_t slot = 0;
        // The slot key decides the list: without it the modifier goes to whole towers, with it to
        // one weapon slot.
        if (!keys.ReadIfPresent(slot, "WeaponSlotIndex"))
        {
            tier.TowerModifiers.push_back({std::move(modifier), std::move(filter)});
            continue;
        }
        int32_t period = 0;
        keys.Read(period, "Period");
        // Slot 0 passes, period 0 does not. A bad value drops only this modifier, while a missing
        // Period ends the reading of the file. The unsigned casts below rely on this test: slot -1
        // would become 4294967295.
        if (slot < 0 || period <= 0)
        {
            SKY_LOG("%s%s: slot modifier with slot %d and period %d left out (both must be positive)",
                    SpecialtyFolder, CurrentFile.c_str(), slot, period);
            continue;
        }
        tier.SlotModifiers.push_back({static_cast<uint32_t>(slot), static_cast<uint32_t>(period),
                                      std::move(modifier), std::move(filter)});
    }
}

void CSpecialtyFactory::ReadInventoryBonuses(SSpecialtyTier& tier, const json_spirit::mArray& bonuses)
{
    JSON_PropertyReader elements;
    elements.PropertyArray = &bonuses;
    for (int32_t index = 0; index < static_cast<int32_t>(bonuses.size()); ++index)
    {
        json_spirit::mObject element;
        elements.ReadAt(element, index);
        JSON_PropertyReader keys;
        keys.PropertyObject = &element;
        std::vector<std::string> applyOn;
        keys.Read(applyOn, "ApplyOn");
        SSpecialtyInventoryBonus bonus;
        keys.ReadFlags(bonus.TowerTypes, "TowerType", &TowerCategoryNames(), 0);
        keys.Read(bonus.Count, "TowerCount");
        // The two names are tested apart, so one bonus can go to both lists, and a bad period
        // costs it only the round one.
        if (ListsName(applyOn, "EveryNthRound"))
        {
            int32_t period = 0;
            keys.Read(period, "RoundPeriod");
            // A second bonus with the same period replaces the first.
            if (period > 0)
                tier.RoundBonuses[static_cast<uint32_t>(period)] = bonus;
            else
                SKY_LOG("%s%s: \"RoundPeriod\" %d is not positive; that bonus is left out", SpecialtyFolder,
                        CurrentFile.c_str(), period);
        }
        if (ListsName(applyOn, "GameStart"))
            tier.GameStartBonuses.push_back(bonus);
    }
}
