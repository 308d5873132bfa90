#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// skymap makes a map's level files from its source, Maps/<id>/map.src.json:
//
// {"Size": [480, 320],                       map units, also the mask's cells (one per unit)
//  "Path": {"Nodes": [{"Points": [[x, y], ...], "Flags": ["Start", "End", "Underground",
//                      "Covered", "SpeedMult"], "SpeedMult": 0.5}],
//           "Links": [{"Start": 0, "End": 1, "Flags": ["NoGap"], "DrawLayer": 1}]},
//  "Mask": {"Lane": {"HalfWidth": 12, "Flags": ["Blocked", "Track"]},
//           "Water": [shape, ...], "Land": [shape, ...], "Blocked": [shape, ...], "HudCorners": true},
//  "Modifiers": [{"type": "pattern", "pattern": [[0, 1], 2], "reversePattern": [...]},
//                {"type": "random", "pattern": [0, 1]}],
//  "Props": {"Length": 30, "AnimationRoundSteps": [0, 10, ...], "AnimationStartRoundSteps": [...],
//            "ScissorArea": [time, x, width, ...], "TreeLayer": 4,
//            "Bridges": [[x0, y0, x1, y1], ...], "Lanterns": [[x, y], ...],
//            "Plinths": [[x, y], [x, y]]},
//  "Music", "EntryMarkers", "ReverseEntryMarkers", "Effects", "BossSpawn", "StartingTowers":
//      the rest of the map definition (SkyMapDefinition.h)}
//
// Shapes: {"Rect": [x0, y0, x1, y1]}, {"Circle": [x, y, r]}, {"Ellipse": [x, y, rx, ry]},
// {"Polygon": [[x, y], ...]}. A cell takes the flags of every shape its centre lies in: the
// lane (every node's polyline and every gap of a link, widened by HalfWidth), water (less the
// islands of "Land"), blocked shapes, the hills over underground nodes (30 either side of the
// node, ending at its ends), the cells within 5 of a lantern and, unless "HudCorners"
// is false, the screen corners under the game's HUD, which the lane must keep clear of. Modifiers pick the entrance puffets take: every spawn index in
// them must name one of the map's start nodes. Everything else about a map (its definition, props, background
// and thumbnails) gets its own key here when the tool learns to make it; unknown keys are errors.
//
// Output, under the asset root: Assets/JSON/LevelDefinitions/<id>/<id>.path, <id>.mask, the
// map definition <id>.map ("Modifiers", an empty list without modifiers, and the definition
// keys) and the props <id>.props:
// actor uid 0 the background "<id>_bg" (layer 1), then one prop per blocked shape (hedges for
// rectangles, trees for circles, bushes for ellipses, rocks for polygons; trees in "TreeLayer",
// 4 = over the puffets, by default), a wooden bridge per "Bridges" box, a grassy hill over every
// underground node, a tunnel mouth over the puffets at each end of every covered node, per lantern its post and a glow, dark at time 0
// and lit from time 1 (the span for "AnimationRoundSteps"), and a crucible map's two plinths
// (SkyMapPlinths.h: their stones in the background, the cells within reach blocked, their
// compounds as stage files beside the props), with the "Props" options as the
// stage's options. With a palette, the sheet "<id>" (JPNG) holding the background drawn from the
// source (grass with mown stripes and blotches seeded by the id, water with a sand band and foam,
// islands with a sandy shore, the lane) and the props, the track thumbnail
// Assets/Textures/<Class>/track_thumbs/<id>_thumb.jpg (150 × 100 units) and, for all the maps
// together, the sheets "map_preview_thumbs" and "random_mission_map_thumbs" with the same picture as
// "preview_<id>_thumb" and "random_<id>_thumb".
class CSkyMap
{
public:
    struct SLevelFiles
    {
        std::string path;          // the path-graph file
        std::vector<uint8_t> mask; // the mask file
        std::string map;           // the map definition file
    };

    // The map's look: the props stage file and the recipes of the map sheet <id>.
    struct SMapArt
    {
        std::string props;
        std::vector<std::pair<std::string, std::string>> recipes; // sprite name, recipe JSON
        std::string thumbnail;                                    // recipe JSON of the track thumbnail
        std::vector<std::pair<std::string, std::string>> stages;  // nested stage file name, stage JSON
    };

    // One map's files from its source text; false with a message naming what is wrong.
    static bool Build(const std::string& sourceText, SLevelFiles& files, std::string& error);
    static bool BuildArt(const std::string& id, const std::string& sourceText, SMapArt& art, std::string& error);
    // Every folder of mapsFolder holding a map.src.json; errors are "<id>: <message>".
    // With a palette file the map sheets are drawn as well.
    static bool BuildAll(const std::filesystem::path& mapsFolder, const std::filesystem::path& assetRoot,
                         std::vector<std::string>& errors, const std::filesystem::path& palette = {});

    static constexpr const char* SourceName = "map.src.json";
    // The sheet of every map's preview frame "preview_<id>_thumb", drawn as its thumbnail.
    static constexpr const char* PreviewSheet = "map_preview_thumbs";
    // The sheet of every map's frame "random_<id>_thumb", the picture of its unlock and mission pages.
    static constexpr const char* UnlockSheet = "random_mission_map_thumbs";
    // The track thumbnail's size in layout units.
    static constexpr double ThumbnailWidth = 150.0;
    static constexpr double ThumbnailHeight = 100.0;
    static constexpr const char* LevelFolder = "Assets/JSON/LevelDefinitions/";
};
