/*
 * Turns up to two plinth positions into the art of a crucible map: stone shapes for the ground,
 * sprite recipes for icons and glows, and JSON stages that animate those sprites. Small helpers
 * build JSON fragments, IconStage and GlowStage join them into whole stages, and PlinthArt::Build
 * gathers the results in one SArt. Names hold the parts together: a recipe, a stage's sprite list
 * and its actors must spell a sprite the same way, and an actor's uid must equal the spriteuid of
 * its timeline. Nothing is kept between calls.
 */
#include "SkyMapPlinths.h"

#include "Graphics/Management/StageData.h"

using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;

// Its own namespace: a unity build puts these beside skymap's other drawing helpers.
namespace PlinthArt
{
// The accent of each tower type in the order of the game's plinth frames (frame 0 first); the
// frame after the last is the empty one.
constexpr const char* IconAccents[SkyMapPlinths::FrameCount - 1] = {
    "accent_zedezoace",     "accent_zedezoapprentice", "accent_puffetchipper", "accent_bombtower",
    "accent_boomerangthrower", "accent_zodazuzeve",    "accent_dartlinggun",   "accent_zedezoengineer",
    "accent_gluegunner",    "accent_helipilot",        "accent_icetower",      "accent_mortartower",
    "accent_zodizzedezo",   "accent_sniperzedezo",     "accent_spikefactory",  "accent_superzedezo",
    "accent_tacktower"};

// The compounds the game looks up on each side, by file name.
struct SSide
{
    const char* icons;
    const char* iconGlow;
    const char* glow;
};
// Indexed by side, so the order must match the plinths passed to Build: left at 0, right at 1. The
// two rows don't follow one naming pattern, so the names can't be derived from each other.
constexpr SSide Sides[2] = {
    {"the_crucible_plinth_icons_left.json", "the_crucible_icons_glow_left.json", "the_crucible_left_plinth_glow.json"},
    {"the_crucible_right_plinth_icons.json", "the_crucible_icons_glow_right.json",
     "the_crucible_plinth_glow_right.json"}};

constexpr double IconRadius = 7.0;
constexpr double GlowRadius = 16.0;
constexpr double StoneRadius = 11.0;
// Empty border round each drawn shape, so that a stroke lying across the edge of a disc still fits
// inside its frame.
constexpr double Margin = 2.0;

mArray Pair(double a, double b)
{
    return {a, b};
}

// Wraps shapes in a square frame; the shapes must already be placed in the frame's own
// coordinates, from 0 to size.
mObject Frame(double size, const mArray& shapes)
{
    return {{"size", Pair(size, size)}, {"shapes", shapes}};
}

// A disc that fades from alpha at its centre to nothing at its radius. The centre is at Margin +
// radius, so the frame around it must be 2 * (Margin + radius) wide to keep the glow in the
// middle.
mObject RadialGlow(double radius, const std::string& colour, double alpha)
{
    const double c = Margin + radius;
    return {{"circle", mArray{c, c, radius}},
            {"fill", mObject{{"radial", mArray{colour + "@" + std::to_string(alpha), colour + "@0"}},
                             {"centre", Pair(c, c)},
                             {"radius", radius}}}};
}

// A tower's icon: a disc in its accent with a light rim and a highlight.
mObject IconRecipe(const char* accent)
{
    // 2 + 7 = 9, the middle of a frame 18 wide.
    const double c = Margin + IconRadius;
    return Frame(2 * (Margin + IconRadius),
                 {mObject{{"circle", mArray{c, c, IconRadius}}, {"fill", accent}, {"stroke", "ink"}, {"width", 1.0}},
                  mObject{{"circle", mArray{c, c, IconRadius - 2.5}}, {"stroke", "white@0.6"}, {"width", 1.0}},
                  mObject{{"circle", mArray{c - 2, c - 2.5, 1.6}}, {"fill", "white@0.7"}}});
}

// Position, scale and alignment are neutral in each key, so a timeline built from these changes
// only visibility and alpha.
mObject Keyframe(double time, bool shown, double alpha = 1.0)
{
    return {{"Time", time},          {"Position", Pair(0, 0)}, {"Scale", Pair(1, 1)},
            {"Alignment", mArray{0, 0}}, {"Alpha", alpha},        {"Shown", shown}};
}

mObject Actor(int uid, const std::string& sprite)
{
    return {{"type", static_cast<int>(STAGE_OBJECT_SPRITE)}, {"uid", uid},           {"sprite", sprite}, {"Position", Pair(0, 0)},
            {"Scale", Pair(1, 1)},         {"Alignment", mArray{0, 0}}, {"Alpha", 1}};
}

// Both kinds of stage go through here, so they share one layout; length is in the same time unit
// as the keyframes.
std::string Stage(double length, const mArray& sprites, const mArray& actors, const mArray& timelines,
                  const mArray& options)
{
    const mObject stage{{"stageOptions", mObject{{"Version", 1}, {"StageLength", length}, {"SpriteInfo", sprites}}},
                        {"actors", actors},
                        {"timelines", timelines},
                        {"customvariables", options}};
    return json_spirit::write(stage, json_spirit::remove_trailing_zeros);
}

// Frame t shows the sprite "<prefix>_<t>" from time t to t + 1; the animation holds the empty frame
// until the game picks one.
std::string IconStage(const std::string& id, const std::string& prefix)
{
    mArray sprites, actors, timelines;
    for (int frame = 0; frame < SkyMapPlinths::FrameCount - 1; ++frame)
    {
        const std::string sprite = prefix + "_" + std::to_string(frame);
        sprites.push_back(mObject{{"SpriteInfo", sprite}, {"Texture", id}});
        actors.push_back(Actor(frame, sprite));
        // Each sprite is visible for one unit of time. Frame 3 gets the keys hidden at 0, shown at
        // 3 and hidden at 4; frame 0 is shown from its first key and needs no extra one.
        mArray keys{Keyframe(0, frame == 0)};
        if (frame > 0)
            keys.push_back(Keyframe(frame, true));
        keys.push_back(Keyframe(frame + 1, false));
        timelines.push_back(mObject{{"spriteuid", frame}, {"stage", keys}});
    }
    // Holds time 17, where the last icon (frame 16) has just been hidden and no other is shown,
    // which makes the empty frame without a sprite of its own.
    const mArray held{mObject{{"VariableName", "HeldFrame"},
                              {"ValueType", static_cast<int>(STAGE_OPTION_FLOAT)},
                              {"Value", static_cast<double>(SkyMapPlinths::FrameCount - 1)}}};
    return Stage(SkyMapPlinths::FrameCount, sprites, actors, timelines, held);
}

// The plinth's glow, pulsing once a second.
std::string GlowStage(const std::string& id, const std::string& sprite)
{
    // The last key repeats the alpha of the first, so the pulse can start again without a jump.
    const mArray keys{Keyframe(0, true, 0.55), Keyframe(0.5, true, 1.0), Keyframe(1, true, 0.55)};
    return Stage(1, {mObject{{"SpriteInfo", sprite}, {"Texture", id}}}, {Actor(0, sprite)},
                 {mObject{{"spriteuid", 0}, {"stage", keys}}}, {});
}

SkyMapPlinths::SArt Build(const std::string& id, const std::vector<CVec2>& plinths)
{
    using SkyMapPlinths::FrameCount;
    SkyMapPlinths::SArt art;
    // A map without plinths gets no recipes or stages at all.
    if (plinths.empty())
        return art;
    const std::string icon = id + "_plinth_icon", iconGlow = id + "_plinth_icon_glow", glow = id + "_plinth_glow";
    for (int frame = 0; frame < FrameCount - 1; ++frame)
    {
        art.recipes.emplace_back(icon + "_" + std::to_string(frame), json_spirit::write(IconRecipe(IconAccents[frame])));
        // The glow reaches 4 beyond the icon, giving a frame of 2 * (2 + 7 + 4) = 26 with its
        // centre at 13, where RadialGlow puts it.
        const double size = 2 * (Margin + IconRadius + 4);
        art.recipes.emplace_back(iconGlow + "_" + std::to_string(frame),
                                 json_spirit::write(Frame(size, {RadialGlow(IconRadius + 4, IconAccents[frame], 0.8)})));
    }
    art.recipes.emplace_back(glow, json_spirit::write(Frame(2 * (Margin + GlowRadius),
                                                            {RadialGlow(GlowRadius, "ui_gold", 0.85)})));
    // Sides has two entries, so further plinths are ignored; a single plinth is treated as the
    // left one.
    for (size_t side = 0; side < plinths.size() && side < 2; ++side)
    {
        const CVec2& at = plinths[side];
        // The shadow goes in first, shifted right and down, so that the stone pushed after it
        // covers most of it.
        art.stones.push_back(mObject{{"ellipse", mArray{at.x + 1.5, at.y + 2.5, StoneRadius, StoneRadius * 0.8}},
                                     {"fill", "ink@0.22"}});
        art.stones.push_back(mObject{{"ellipse", mArray{at.x, at.y, StoneRadius, StoneRadius * 0.8}},
                                     {"fill", mObject{{"linear", mArray{"rock+12%", "rock-12%"}}}},
                                     {"stroke", "ink"},
                                     {"width", 1.0}});
        art.stones.push_back(mObject{{"ellipse", mArray{at.x, at.y, StoneRadius - 3, (StoneRadius - 3) * 0.8}},
                                     {"fill", "rock_dark"}});
        const SSide& names = Sides[side];
        art.stages.emplace_back(names.glow, GlowStage(id, glow));
        art.stages.emplace_back(names.iconGlow, IconStage(id, iconGlow));
        art.stages.emplace_back(names.icons, IconStage(id, icon));
        // The order is the drawing order: plinth glow at the bottom, then the icon glow, then the
        // icon.
        art.nested.push_back({names.glow, at, false});
        art.nested.push_back({names.iconGlow, at, true});
        art.nested.push_back({names.icons, at, true});
    }
    return art;
}
} // namespace PlinthArt

SkyMapPlinths::SArt SkyMapPlinths::Build(const std::string& id, const std::vector<CVec2>& plinths)
{
    return PlinthArt::Build(id, plinths);
}
