#pragma once

#include "Math/Vec3.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SSpriteInfo;

// What a map tile shows of its track (or of an event): built from a track-list row by the
// track selection screen and copied into the tile.
struct SMapTileInfo
{
    SMapTileInfo() = default;
    SMapTileInfo(std::string thumbTextureName, std::string thumbSpriteName, std::string mapID,
                 std::string tileTypeName, std::string displayName, const CVec3& colour, int32_t difficulty,
                 int32_t indexInClass, int32_t unlockRequirement, int32_t rankRequirement)
        : ThumbTextureName(std::move(thumbTextureName)), ThumbSpriteName(std::move(thumbSpriteName)),
          MapID(std::move(mapID)), TileTypeName(std::move(tileTypeName)), DisplayName(std::move(displayName)),
          Colour(colour), Difficulty(difficulty), IndexInClass(indexInClass),
          UnlockRequirement(unlockRequirement), RankRequirement(rankRequirement)
    {
    }

    std::string ThumbTextureName;
    std::string ThumbSpriteName;
    std::string MapID;
    std::string TileTypeName; // empty for a track, the event's name for an event tile
    std::string DisplayName;
    std::string Description;                // an event tile's subtitle; empty for a track
    const SSpriteInfo* EventIcon = nullptr; // null for a track
    CVec3 Colour;                           // the difficulty colour, 0-255 per channel
    int32_t Difficulty = -2;                // the difficulty class 0-4; -2 for event tiles
    int32_t IndexInClass = -1;              // among the shown tracks of the class
    int32_t UnlockRequirement = -1;
    bool Present = false; // the track is revealed as a present once unlocked
    std::vector<std::string> RequiredTowers;
    int32_t RankRequirement = -1;
};
