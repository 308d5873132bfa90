#pragma once

#include "Utilities/JsonSpirit.h"

#include <cstdint>

class CSparseGraph;

// The map definition's keys of a map source, checked and turned into the game's ".map" keys:
//
//  "Music": "game_meadow.ogg"                   -> "Music"
//  "EntryMarkers": [[[x, y], angle], ...]       -> "entryMarkers" (arrows where puffets enter)
//  "ReverseEntryMarkers": [...]                 -> "reverseEntryMarkers"
//  "Effects": ["Snowfall", ...]                 -> "Effects" (names of the map-effect vocabulary)
//  "BossSpawn": node                            -> "BossSpawn" (a start node of the path)
//  "StartingTowers": [{"Type": "ZodaZuzeve", "Position": [x, y], "Upgrades": [a, b]}]
//                                               -> "OnNewGame": {"Towers": [...]}
//
// Markers and starting towers lie inside the map; upgrade counts are 0 to 5. A mistake throws
// std::runtime_error "where: what".
namespace SkyMapDefinition
{
json_spirit::mObject Build(const json_spirit::mObject& source, uint32_t width, uint32_t height,
                           const CSparseGraph& graph);
} // namespace SkyMapDefinition
