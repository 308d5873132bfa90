#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The drawing recipes of skyart: small JSON files under Content/Art/<sheet>/, one sprite each,
// that describe a sprite as flat vector shapes in layout units with palette colours. Parsing
// turns every shape into path operations, so that drawing needs to know only paths, text and
// groups.

struct SColour
{
    double r = 0.0, g = 0.0, b = 0.0, a = 1.0;
};

// The named colours recipes may use ("Content/Art/palette.json": {"name": "#RRGGBB", ...}).
class CPalette
{
public:
    // Throws std::runtime_error for a malformed palette.
    static CPalette Parse(const std::string& json);

    // "name", optionally followed by a lightness change "+12%" / "-12%" and an opacity
    // "@0.35": "ui_green+10%", "ink@0.22". Throws for an unknown name or a malformed spec.
    SColour Resolve(const std::string& spec) const;
    bool Has(const std::string& name) const { return m_colours.count(name) != 0; }

private:
    std::map<std::string, SColour> m_colours;
};

struct SGradientStop
{
    double offset = 0.0;
    SColour colour;
};

// Solid, linear or radial paint. A gradient without explicit ends spans the shape's bounding
// box: top-left to bottom-right, or from its centre to its corner.
struct SPaint
{
    enum eKind
    {
        None,
        Solid,
        Linear,
        Radial,
    } kind = None;
    SColour colour;
    std::vector<SGradientStop> stops;
    bool hasGeometry = false;
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0; // linear ends
    double radius = 0.0;                           // radial: centre (x0, y0)
};

struct SPathOp
{
    enum eKind
    {
        Move,
        Line,
        Curve, // v: control 1, control 2, end
        Arc,   // v: centre, radius, start and end angle in radians
        Close,
    } kind;
    double v[6] = {};
};

// Applied as translate(origin + translate) · rotate · scale · translate(-origin).
struct STransform
{
    double translateX = 0.0, translateY = 0.0;
    double rotate = 0.0; // degrees, clockwise on screen
    double scaleX = 1.0, scaleY = 1.0;
    double originX = 0.0, originY = 0.0;
};

struct SShape
{
    enum eKind
    {
        Geometry,
        Text,
        Group,
    } kind = Geometry;
    std::vector<SPathOp> path;
    std::string text;
    double fontSize = 10.0;
    double textX = 0.0, textY = 0.0; // the anchor: horizontal by alignment, vertical centre
    int align = 0;                   // -1 left, 0 centre, 1 right
    SPaint fill;
    SPaint stroke;
    double strokeWidth = 0.0;
    double alpha = 1.0;
    STransform transform;
    std::vector<SShape> children;
};

// An animated recipe draws count frames, turning and moving the whole picture a step per
// frame around its centre.
struct SFrames
{
    int32_t count = 1;
    double length = 0.1; // seconds per frame
    bool loop = true;
    double rotate = 0.0; // degrees per frame
    double moveX = 0.0, moveY = 0.0;
};

struct SRecipe
{
    std::string name;
    double width = 0.0, height = 0.0; // layout units
    std::vector<SShape> shapes;
    SFrames frames;
    bool animated = false;
    // A stand-in drawn until real art lands: a labelled rounded rectangle of the pinned size.
    bool placeholder = false;
    // The milestone ("M1" to "M5") on whose road the sprite is seen; the sheet's when the
    // recipe names none.
    std::string mark;
    // The edge pixels are repeated into the padding ring, so that a texture coordinate on the
    // sprite's edge (thick lines spread a frame's corners over their strips) samples the edge,
    // not half of the transparent ring.
    bool extrude = false;
};

// Drawings shared by many recipes, by name: the JSON text of "Content/Art/parts/<name>.part.json",
// {"shapes": [...]}. A shape {"use": "name", "with": {"accent": "puffet_red"}} draws the part as
// a group; colours written "$accent" in the part take the value "with" gives them.
using tPartLibrary = std::map<std::string, std::string>;

// "M1" to "M5".
bool IsMilestoneMark(const std::string& mark);

// Throws std::runtime_error naming what is wrong.
SRecipe ParseRecipe(const std::string& name, const std::string& json, const CPalette& palette,
                    const tPartLibrary& parts = {});
