/*
 * Turns the two icon files into lookup tables keyed by weapon index or tower bit. Both loaders
 * pass a callback to ReadIconItems, which opens the file, walks its list and logs an early stop.
 * The callback reads an entry completely before storing it, so a bad value never leaves a
 * half-filled entry in the table.
 */
#include "Game/Screens/Upgrade/AbilityIconTables.h"

#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <exception>
#include <string_view>

namespace
{
// Exact, case-sensitive match; the position in the name list is the table key, and -1 means no
// match.
int32_t WeaponTypeIndexOf(std::string_view name)
{
    for (uint32_t index = 0; index < WeaponType::Count; ++index)
        if (name == WeaponType::Names[index])
            return static_cast<int32_t>(index);
    return -1;
}

// Calls read(entry reader) for every element of "Items" in order; stops at the first bad value.
template <typename ReadEntry>
void ReadIconItems(CBaseFileIO* fileIO, const std::string& path, ReadEntry&& read)
{
    CJSONWrapper json(fileIO);
    const json_spirit::mObject file = json.ReadObject(path, false);
    // If the third of four entries lacks its icon, the first two stay in the table, and the third
    // and fourth are not stored.
    const std::optional<std::string> stop = ForEachListedObject(file, "Items",
                                                                [&read](const json_spirit::mObject& item, size_t)
                                                                {
                                                                    JSON_PropertyReader entry;
                                                                    entry.PropertyObject = &item;
                                                                    read(entry);
                                                                });
    if (stop)
        SKY_LOG("The icon file %s stops at a bad value (%s); the entries read so far stay", path, stop->c_str());
}
} // namespace

void LoadAbilityIcons(CBaseFileIO* fileIO, const std::string& path, AbilityIconTable& table)
{
    ReadIconItems(fileIO, path,
                  [&](JSON_PropertyReader& entry)
                  {
                      std::string type;
                      std::string icon;
                      entry.Read(type, "Type");
                      entry.Read(icon, "Icon");
                      const int32_t index = WeaponTypeIndexOf(type);
                      // An unknown name skips just this entry: returning normally lets the walk go
                      // on to the next one, unlike a bad value, which ends it.
                      if (index < 0)
                      {
                          SKY_LOG("The ability icon of '%s' is dropped: no such weapon type", type);
                          return;
                      }
                      table[index] = icon;
                  });
}

void LoadAgentIcons(CBaseFileIO* fileIO, const std::string& path, AgentIconTable& table)
{
    ReadIconItems(fileIO, path,
                  [&](JSON_PropertyReader& entry)
                  {
                      std::string type;
                      SAgentIconInfo info;
                      entry.Read(type, "Type");
                      entry.Read(info.Icon, "Icon");
                      // Set after the two required reads, so it covers AutoPlace alone; an entry
                      // without that key keeps the default of false.
                      entry.Optional = true;
                      entry.Read(info.AutoPlace, "AutoPlace");
                      table[BitOfName(TowerType::Names, type)] = info;
                  });
}

const std::string& FindAbilityIcon(const AbilityIconTable& table, int32_t weaponType)
{
    // The result is a reference, so the empty string must outlive the call. A found icon is a
    // reference into the table and lasts as long as its entry there.
    static const std::string None;
    const auto found = table.find(weaponType);
    return found == table.end() ? None : found->second;
}
