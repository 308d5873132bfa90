/*
 * Builds profile record names from a map's name: "Farm" gives "Farm_coop" or "Farm_mastery".
 */
#include "Game/Profile/TrackKeys.h"

std::string GetCoopTrackName(const std::string& mapName)
{
    return mapName + std::string(CoopTrackSuffix);
}

std::string GetMasteryTrackName(const std::string& mapName)
{
    return mapName + std::string(MasteryTrackSuffix);
}
