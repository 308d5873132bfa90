/*
 * Reads skin definitions and answers two questions about them: which skin belongs to a tower, and
 * what several skins worn together replace. Create fills a record from its JSON, with both sprite
 * maps read by ReadSkinMap. BuildCombinedSkinData later looks up the named records and folds their
 * maps into a fresh copy with MergeSkinMap, so the order of the names decides the outcome.
 */
#include "Game/Factories/ProjectileSkinDataList.h"

namespace
{
void ReadSkinMap(JSON_PropertyReader& reader, const char* key, std::map<std::string, SSpriteReplacement>& out)
{
    json_spirit::mObject sprites;
    if (!reader.ReadIfPresent(sprites, key))
        return;
    for (const auto& [name, value] : sprites)
    {
        // An entry that is not an object is passed over, so one bad sprite does not cost the whole
        // skin.
        if (value.type() != json_spirit::obj_type)
            continue;
        const json_spirit::mObject& fields = value.get_obj();
        SSpriteReplacement replacement;
        GetValueFromObject(&fields, replacement.Prefix, "Prefix");
        GetValueFromObject(&fields, replacement.Name, "Name");
        GetValueFromObject(&fields, replacement.Location, "Location");
        out[name] = replacement;
    }
}

// Adds the skin's replacements; one the result has keeps its prefix and location.
void MergeSkinMap(std::map<std::string, SSpriteReplacement>& into,
                  const std::map<std::string, SSpriteReplacement>& from)
{
    for (const auto& [name, replacement] : from)
    {
        // An emplace on a taken key changes nothing and returns the entry already there. If the
        // result holds prefix "a_", name "red" and location "one", merging "b_", "blue" and "two"
        // leaves "a_", "blue" and "one".
        const auto [found, added] = into.emplace(name, replacement);
        if (!added)
            found->second.Name = replacement.Name;
    }
}
} // namespace

CProjectileSkinDataList::CProjectileSkinDataList()
{
    KeyLabel = "ID";
}

std::unique_ptr<SProjectileSkinInfo> CProjectileSkinDataList::Create(const json_spirit::mObject& object,
                                                                     int32_t /*position*/)
{
    auto skin = std::make_unique<SProjectileSkinInfo>();
    JSON_PropertyReader reader;
    reader.PropertyObject = &object;
    try
    {
        // The ID is read first so that the message below can name the skin when a later key fails.
        reader.ReadIfPresent(skin->ID, "ID");
        reader.ReadIfPresent(skin->DisplayIcon, "DisplayIcon");
        reader.ReadIfPresent(skin->SmallIcon, "SmallIcon");
        reader.ReadIfPresent(skin->Type, "Type");
        reader.ReadIfPresent(skin->Group, "Group");
        reader.ReadIfPresent(skin->RequiresSkin, "RequiresSkin");
        reader.ReadIfPresent(skin->RequiresTower, "RequiresTower");
        reader.ReadIfPresent(skin->MedallionCost, "MedallionCost");
        reader.ReadIfPresent(skin->Cost, "Cost");
        json_spirit::mArray tags;
        if (reader.ReadIfPresent(tags, "Tags"))
        {
            // The object stays set as a source beside the array, because the two map reads further
            // down go by key again.
            reader.PropertyArray = &tags;
            for (int32_t i = 0; i < static_cast<int32_t>(tags.size()); ++i)
                reader.ReadAt(skin->Tags.emplace_back(), i);
        }
        ReadSkinMap(reader, "ProjectileMap", skin->ProjectileMap);
        ReadSkinMap(reader, "TowerMap", skin->TowerMap);
    }
    catch (const JSON_PropertyException& error)
    {
        SKY_LOG("%s: skin %s left out: %s", ListName.c_str(), skin->ID.c_str(), error.what());
        return nullptr;
    }
    return skin;
}

SProjectileSkinInfo* CProjectileSkinDataList::GetSkinForTower(const std::string& towerName)
{
    if (towerName.empty())
    {
        SKY_ASSERT(false, "CBaseDataList::GetSkinForTower() called with empty item name");
        return nullptr;
    }
    const std::string* lowest = nullptr;
    SProjectileSkinInfo* found = nullptr;
    // The whole index is searched, so the result does not depend on its order. IDs compare as
    // text: "Skin10" is lower than "Skin2".
    for (const auto& [key, skin] : Index)
        if (skin->RequiresTower == towerName && (!lowest || key < *lowest))
        {
            lowest = &key;
            found = skin;
        }
    return found;
}

std::unique_ptr<SProjectileSkinInfo> CProjectileSkinDataList::BuildCombinedSkinData(
    const SProjectileSkinInfo* base, const std::vector<std::string>& names)
{
    // Works on a copy, so merging leaves the base record as it was.
    auto result = base ? std::make_unique<SProjectileSkinInfo>(*base) : std::make_unique<SProjectileSkinInfo>();
    for (const std::string& name : names)
    {
        if (name.empty())
            continue;
        // Checked before the lookup because the record is dereferenced right after it. A missing
        // name is skipped and the remaining names are still merged.
        if (!HasInfo(name))
        {
            SKY_ASSERT(false, StringHelper::Format("Missing skin info for %s", name).c_str());
            continue;
        }
        const SProjectileSkinInfo* skin = GetInfo(name, true);
        MergeSkinMap(result->ProjectileMap, skin->ProjectileMap);
        MergeSkinMap(result->TowerMap, skin->TowerMap);
    }
    return result;
}
