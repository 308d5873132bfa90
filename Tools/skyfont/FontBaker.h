#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// One atlas font the game ships: its em in layout units, and whether its glyphs are stored as
// a signed distance field (spread: how far, in atlas pixels, the field reaches from the edge).
struct SAtlasFontSpec
{
    std::string name;
    double em = 0;
    bool sdf = false;
    double spread = 0;
};

// The font tool's sources ("Content/Fonts/fonts.json"):
//   {"glyphs": [[first, last], ...], "classes": {"Low": px per unit, ...},
//    "fonts": [{"name", "em", "sdf", "spread"}, ...]}
struct SFontConfig
{
    std::vector<std::pair<uint32_t, uint32_t>> glyphRanges;
    std::vector<std::pair<std::string, double>> classes; // size folder, pixels per layout unit
    std::vector<SAtlasFontSpec> fonts;
};

bool ReadFontConfig(const std::filesystem::path& path, SFontConfig& config, std::string& error);

// Renders every font for every class from the TrueType file into "<output>/<Class>/<name>.fnt"
// and its page "<name>.png": white glyphs whose alpha is the coverage, or for distance-field
// fonts the distance (0.5 on the outline, growing inwards). Returns the problems found.
std::vector<std::string> BakeFonts(const SFontConfig& config, const std::filesystem::path& trueTypeFile,
                                   const std::filesystem::path& output);
