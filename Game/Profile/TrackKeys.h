#pragma once

#include <string>
#include <string_view>

// The profile keeps a map's co-op results and its mastery results apart from its own, in the
// records under these names.
inline constexpr std::string_view CoopTrackSuffix = "_coop";
inline constexpr std::string_view MasteryTrackSuffix = "_mastery";

// The map name followed by "_coop".
std::string GetCoopTrackName(const std::string& mapName);
// The map name followed by "_mastery".
std::string GetMasteryTrackName(const std::string& mapName);
