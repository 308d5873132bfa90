#pragma once

#include "Math/Vec2.h"
#include "Utilities/JsonSpirit.h"

#include <string>
#include <utility>
#include <vector>

// The two plinths of a crucible map, one each side of its middle: a stone on the ground, and over
// it three compounds the game drives by file name. The icons and their glow show one frame per
// tower type (frame t from time t to t + 1, held, the last frame empty); the plinth's glow is hidden
// until a tower lands on that side, and then pulses.
namespace SkyMapPlinths
{
// Keeps towers off the cells within this of a plinth's centre.
constexpr float Reach = 10.0f;
// Frames of the icon compounds: one per tower type with an icon, then the empty one.
constexpr int FrameCount = 18;

struct SNested
{
    std::string file; // the compound's stage file, beside the props
    CVec2 position;   // map units
    bool shown;       // drawn from the start
};

struct SArt
{
    json_spirit::mArray stones;                                // background shapes, in map units
    std::vector<std::pair<std::string, std::string>> recipes; // sprite name, recipe JSON
    std::vector<std::pair<std::string, std::string>> stages;  // stage file name, stage JSON
    std::vector<SNested> nested;                               // in drawing order
};

// plinths: the left one, then the right one; id names the map sheet the frames live in.
SArt Build(const std::string& id, const std::vector<CVec2>& plinths);
} // namespace SkyMapPlinths
