#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A synthetic font for tests: every glyph a solid box of the same metrics, in layout units.
struct SBoxGlyphs
{
    double width = 0;
    double height = 0;
    double xOffset = 0;
    double yOffset = 0;
    double advance = 0;
    double lineHeight = 0;
    struct SKerning
    {
        uint32_t first;
        uint32_t second;
        double amount;
    };
    std::vector<SKerning> kernings;
};

// One atlas font: its em in layout units, and whether its glyphs are stored as a signed
// distance field (spread: how far, in atlas pixels, the field reaches from the edge). With
// boxes the glyphs are synthetic instead of rendered from the TrueType file.
struct SAtlasFontSpec
{
    std::string name;
    double em = 0;
    bool sdf = false;
    double spread = 0;
    std::optional<SBoxGlyphs> boxes;
};

// The font tool's sources ("Content/Fonts/fonts.json"):
//   {"glyphs": [[first, last], ...], "classes": {"Low": px per unit, ...},
//    "fonts": [{"name", "em", "sdf", "spread", "boxes": {"width", "height", "xoffset",
//               "yoffset", "advance", "lineHeight", "kernings": [[first, second, amount]]}}]}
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
