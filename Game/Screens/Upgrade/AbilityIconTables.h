#pragma once

#include <cstdint>
#include <map>
#include <string>

class CBaseFileIO;

// An agent's picture and whether tapping it places it at once (no drag onto the map).
struct SAgentIconInfo
{
    bool AutoPlace = false;
    std::string Icon;
};

// Weapon type (its index in the weapon-type list) → icon frame of "in_game_hud".
using AbilityIconTable = std::map<int32_t, std::string>;
// Tower type bit → the agent's picture; walked in tower-list order.
using AgentIconTable = std::map<uint64_t, SAgentIconInfo>;

inline constexpr const char* AbilityIconsFile =
    "Assets/JSON/ScreenDefinitions/AbilitySelectionScreen/AbilityIcons.json";
inline constexpr const char* AgentIconsFile =
    "Assets/JSON/ScreenDefinitions/AbilitySelectionScreen/AgentIcons.json";

// Read "Items" of an icon file into the caller's table; a later entry of a type replaces the
// earlier one. A file that does not parse leaves the table empty; an entry with a missing or
// mistyped key ends the read with the entries before it kept; an ability type that is no
// weapon type is dropped. Each is logged.
void LoadAbilityIcons(CBaseFileIO* fileIO, const std::string& path, AbilityIconTable& table);
void LoadAgentIcons(CBaseFileIO* fileIO, const std::string& path, AgentIconTable& table);

// The icon of a weapon type; empty when the file gave none.
const std::string& FindAbilityIcon(const AbilityIconTable& table, int32_t weaponType);
