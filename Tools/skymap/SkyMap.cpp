/*
 * Turns a JSON map source into the path, mask, map and stage files a level loads, plus recipes for
 * its pictures. Parse checks the source into one SSource, which the later steps read without
 * changing. Build writes the path, the rasterised mask and the definition from it, then reads them
 * back, while BuildArt parses the same text again and describes the ground, the props and the
 * thumbnail. Mistakes travel as exceptions carrying the place in the source, and the public
 * methods turn them into error text. BuildAll runs both over a folder of maps, collects the errors
 * per map, and paints pictures when it is given a palette.
 */
#include "SkyMap.h"

#include "SkyMapDefinition.h"
#include "SkyMapPlinths.h"

#include "Game/Objects/Maps/Masks/MapMaskHelper.h"
#include "Game/Objects/Maps/Paths/Graph/SparseGraphHelper.h"
#include "Game/Objects/Maps/Paths/PathModifiers.h"
#include "Math/CollisionDetection/CollisionDetection.h"
#include "Utilities/JsonSpirit.h"
#include "Graphics/JpegWriter.h"
#include "Graphics/Management/StageData.h"
#include "skyart/SkyArt.h"
#include "common/ToolFiles.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;
using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;

namespace
{
// A mistake in a source, "where: what".
struct SSourceError : std::runtime_error
{
    SSourceError(const std::string& where, const std::string& what) : std::runtime_error(where + ": " + what)
    {
    }
};

// Flag names a source may use on a node. Matching is exact, and a name that is not listed here
// stops the build in Flags.
const std::map<std::string, int32_t> NodeFlagNames = {{"Start", GRAPH_NODE_START},
                                                      {"End", GRAPH_NODE_END},
                                                      {"Underground", GRAPH_NODE_UNDERGROUND},
                                                      {"Covered", GRAPH_NODE_COVERED},
                                                      {"SpeedMult", GRAPH_NODE_SPEED_MULT}};
// GRAPH_LINK_FOLLOW has no name here because ParseLink adds it to each link it writes.
const std::map<std::string, int32_t> LinkFlagNames = {{"NoGap", GRAPH_LINK_NO_GAP}};
// Names accepted for the lane's flags. The shape lists under "Mask" need no names, since the list
// a shape stands in decides its flag.
const std::map<std::string, int32_t> CellFlagNames = {
    {"Blocked", MAP_MASK_BLOCKED}, {"Track", MAP_MASK_TRACK}, {"Water", MAP_MASK_WATER}};

// A lantern keeps towers off the cells within this of its post.
constexpr float LanternReach = 5.0f;
// The hill over an underground stretch reaches this far either side of it, and ends at its ends.
constexpr float HillHalfWidth = 30.0f;

// The lane's default: towers on the track need it, every other tower is kept off it.
constexpr float DefaultLaneHalfWidth = 12.0f;
constexpr int32_t DefaultLaneFlags = MAP_MASK_BLOCKED | MAP_MASK_TRACK;

// The As... helpers check the JSON type before reading, so that a wrong type is reported with its
// place in the source. The result is a reference into the value passed in, which has to outlive
// it.
const mObject& AsObject(const mValue& value, const std::string& where)
{
    if (value.type() != json_spirit::obj_type)
        throw SSourceError(where, "not an object");
    return value.get_obj();
}

const mArray& AsArray(const mValue& value, const std::string& where)
{
    if (value.type() != json_spirit::array_type)
        throw SSourceError(where, "not an array");
    return value.get_array();
}

// Map numbers stay far inside the float range, so that lengths and areas are finite.
constexpr double MaxMagnitude = 1e6;

// Takes whole and real numbers alike, so 12 and 12.0 both pass.
double AsNumber(const mValue& value, const std::string& where)
{
    if (value.type() != json_spirit::int_type && value.type() != json_spirit::real_type)
        throw SSourceError(where, "not a number");
    const double number = value.get_real();
    // Written as a negated "<=" so that a NaN, for which every comparison is false, is refused
    // together with numbers that are too large.
    if (!(std::fabs(number) <= MaxMagnitude))
        throw SSourceError(where, "a number beyond +-1000000");
    return number;
}

// Stricter than AsNumber: a real such as 3.0 is refused even though its value is whole. Used for
// indices, links and layers.
int32_t AsInteger(const mValue& value, const std::string& where)
{
    if (value.type() != json_spirit::int_type)
        throw SSourceError(where, "not an integer");
    return value.get_int();
}

// Returns null for a missing key, which is how callers tell an optional key from a required one.
// The pointer leads into the object and is valid while that object is left unchanged.
const mValue* Find(const mObject& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &found->second;
}

const mValue& Require(const mObject& object, const char* key, const std::string& where)
{
    if (const mValue* value = Find(object, key))
        return *value;
    throw SSourceError(where, std::string("missing \"") + key + "\"");
}

// Refuses a key that is not in the list. Optional keys are simply skipped when missing, so without
// this check a misspelt one would be dropped silently and its default used. A new source key must
// be added to the list of its object as well as read.
void CheckKeys(const mObject& object, std::initializer_list<const char*> known, const std::string& where)
{
    for (const auto& member : object)
    {
        const std::string& key = member.first;
        if (std::none_of(known.begin(), known.end(), [&key](const char* k) { return key == k; }))
            throw SSourceError(where, "unknown key \"" + key + "\"");
    }
}

// The count must match exactly. Callers then index the result without looking at its size, as
// ParseShape does with values[3].
std::vector<double> Numbers(const mValue& value, size_t count, const std::string& where)
{
    const mArray& array = AsArray(value, where);
    if (array.size() != count)
        throw SSourceError(where, "needs " + std::to_string(count) + " numbers");
    std::vector<double> numbers;
    for (size_t i = 0; i < count; ++i)
        numbers.push_back(AsNumber(array[i], where + "[" + std::to_string(i) + "]"));
    return numbers;
}

CVec2 Point(const mValue& value, const std::string& where)
{
    const std::vector<double> xy = Numbers(value, 2, where);
    return {static_cast<float>(xy[0]), static_cast<float>(xy[1])};
}

// Joins the named flags with a bitwise or, so a repeated name changes nothing and an empty list
// gives 0.
int32_t Flags(const mValue& value, const std::map<std::string, int32_t>& names, const std::string& where)
{
    int32_t flags = 0;
    for (const mValue& name : AsArray(value, where))
    {
        // An entry that is not a string is sent to names.end(), so it fails below as an unknown
        // flag and get_str is not called on it.
        const auto found = name.type() == json_spirit::str_type ? names.find(name.get_str()) : names.end();
        if (found == names.end())
            throw SSourceError(where, "unknown flag " + json_spirit::write(name));
        flags |= found->second;
    }
    return flags;
}

// An area of the map; a cell belongs to it when the cell's centre does.
struct SShape
{
    enum eKind
    {
        RECT,
        CIRCLE,
        ELLIPSE,
        POLYGON
    } kind;
    // The meaning depends on the kind: x0, y0, x1, y1 for RECT; centre and radius for CIRCLE;
    // centre and the two radii for ELLIPSE. Empty for POLYGON.
    std::vector<double> values;
    // The corners of a POLYGON in order, without repeating the first one at the end. Empty for the
    // other kinds.
    std::vector<CVec2> points;

    // Works in map units on any point. It relies on the checks in ParseShape: the radii it divides
    // by are above 0 and a polygon has at least three points.
    bool Contains(double x, double y) const
    {
        switch (kind)
        {
        case RECT:
            // The left and top edges belong to the rectangle, the right and bottom ones do not, so
            // two rectangles that share an edge do not both claim a point on it.
            return x >= values[0] && x < values[2] && y >= values[1] && y < values[3];
        case CIRCLE:
            return (x - values[0]) * (x - values[0]) + (y - values[1]) * (y - values[1]) <=
                   values[2] * values[2];
        case ELLIPSE:
        {
            const double dx = (x - values[0]) / values[2], dy = (y - values[1]) / values[3];
            return dx * dx + dy * dy <= 1.0;
        }
        case POLYGON:
            break;
        }
        // Even-odd rule.
        bool inside = false;
        // j trails i by one and starts at the last point, which adds the closing edge from the
        // last corner back to the first.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
        {
            const CVec2 &a = points[i], &b = points[j];
            // An edge counts when its ends lie on different sides of the height y and it crosses
            // that height to the right of x. The first test also rules out level edges, so b.y -
            // a.y is not zero in the division. For the square (0,0), (4,0), (4,4), (0,4) and the
            // point (1,1), only the edge at x = 4 counts; one crossing is odd, so the point is
            // inside.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside;
    }
};

// Reads an object with a single key that names the kind, such as {"Circle": [x, y, r]}. Rectangles
// without area and radii of 0 or less are refused here, because Contains and the drawing code do
// not check again.
SShape ParseShape(const mValue& value, const std::string& where)
{
    const mObject& object = AsObject(value, where);
    // Also keeps an empty object away from the begin() below.
    if (object.size() != 1)
        throw SSourceError(where, "a shape is one of Rect, Circle, Ellipse or Polygon");
    const auto& [kind, data] = *object.begin();
    const std::string at = where + "." + kind;
    if (kind == "Rect")
    {
        SShape shape{SShape::RECT, Numbers(data, 4, at), {}};
        if (shape.values[2] <= shape.values[0] || shape.values[3] <= shape.values[1])
            throw SSourceError(at, "needs x0 < x1 and y0 < y1");
        return shape;
    }
    if (kind == "Circle" || kind == "Ellipse")
    {
        const bool circle = kind == "Circle";
        SShape shape{circle ? SShape::CIRCLE : SShape::ELLIPSE, Numbers(data, circle ? 3 : 4, at), {}};
        if (shape.values[2] <= 0 || (!circle && shape.values[3] <= 0))
            throw SSourceError(at, "needs positive radii");
        return shape;
    }
    if (kind == "Polygon")
    {
        SShape shape{SShape::POLYGON, {}, {}};
        const mArray& points = AsArray(data, at);
        for (size_t i = 0; i < points.size(); ++i)
            shape.points.push_back(Point(points[i], at + "[" + std::to_string(i) + "]"));
        if (shape.points.size() < 3)
            throw SSourceError(at, "needs at least three points");
        return shape;
    }
    throw SSourceError(where, "unknown shape \"" + kind + "\"");
}

// Reads one list of shapes under "Mask". A missing key gives an empty list, the same as writing
// [].
std::vector<SShape> ParseShapes(const mObject& mask, const char* key)
{
    std::vector<SShape> shapes;
    if (const mValue* list = Find(mask, key))
    {
        const std::string where = std::string("Mask.") + key;
        const mArray& array = AsArray(*list, where);
        for (size_t i = 0; i < array.size(); ++i)
            shapes.push_back(ParseShape(array[i], where + "[" + std::to_string(i) + "]"));
    }
    return shapes;
}

// The checked source. Parse fills it once, and after that the writers take it as const, so the
// mask, the path file and the pictures describe the same map.
struct SSource
{
    uint32_t width = 0;
    uint32_t height = 0;
    CSparseGraph graph;
    // The path file's content, built entry by entry beside graph. Node positions in its "Nodes"
    // list are the indices that links use, so the two must keep the same order.
    mObject pathFile;
    float laneHalfWidth = DefaultLaneHalfWidth;
    int32_t laneFlags = DefaultLaneFlags;
    std::vector<SShape> water;
    std::vector<SShape> land; // islands in the water: their cells are dry
    std::vector<SShape> blocked;
    bool hudCorners = true;
    std::vector<SShape> bridges; // rectangles over the lane where it crosses water
    std::vector<CVec2> lanterns;
    std::vector<CVec2> plinths; // a crucible map's: the left one, then the right one
    mArray modifiers;
    mObject definition; // the ".map" keys besides "Modifiers"
    // The "Props" object as it stood in the source, kept after its checks. Props reads "TreeLayer"
    // from it, and MapArt reads "Length" and the animation and scissor lists.
    mObject props;
};

void ParseSize(const mObject& source, SSource& map)
{
    const std::vector<double> size = Numbers(Require(source, "Size", "map"), 2, "Size");
    for (double side : size)
        if (side < 1 || side > CMapMask::MaxSide || side != static_cast<uint32_t>(side))
            throw SSourceError("Size",
                               "sides are whole numbers from 1 to " + std::to_string(CMapMask::MaxSide));
    map.width = static_cast<uint32_t>(size[0]);
    map.height = static_cast<uint32_t>(size[1]);
    // The mask file cannot hold the last cell of an odd count.
    if ((static_cast<uint64_t>(map.width) * map.height) % 2 != 0)
        throw SSourceError("Size", "width x height must be even");
}

// Fills the node for the graph and returns the same node as the path file stores it. The file
// holds flags as one number where the source holds names.
mObject ParseNode(const mValue& value, const std::string& where, SGraphNode& node)
{
    const mObject& object = AsObject(value, where);
    CheckKeys(object, {"Points", "Flags", "SpeedMult"}, where);
    const mArray& points = AsArray(Require(object, "Points", where), where + ".Points");
    if (points.empty())
        throw SSourceError(where + ".Points", "needs at least one point");
    for (size_t i = 0; i < points.size(); ++i)
        node.points.push_back(Point(points[i], where + ".Points[" + std::to_string(i) + "]"));
    // The points are copied from the source as they were written, after the loop above has checked
    // each of them.
    mObject file{{"Points", points}};
    if (const mValue* flags = Find(object, "Flags"))
        node.flags = Flags(*flags, NodeFlagNames, where + ".Flags");
    // Written even when the source names no flags, so each node in the file has the key.
    file["Flags"] = node.flags;
    if (const mValue* speedMult = Find(object, "SpeedMult"))
    {
        node.speedMult = static_cast<float>(AsNumber(*speedMult, where + ".SpeedMult"));
        file["SpeedMult"] = *speedMult;
    }
    // The check goes one way: the flag without a value is refused, a value without the flag is
    // accepted and written.
    if ((node.flags & GRAPH_NODE_SPEED_MULT) && !Find(object, "SpeedMult"))
        throw SSourceError(where, "the SpeedMult flag needs \"SpeedMult\"");
    return file;
}

// Fills the link for the graph and returns it as the path file stores it. nodeCount is the size of
// the source's node list, and both ends must be positions in that list.
mObject ParseLink(const mValue& value, const std::string& where, int32_t nodeCount, SGraphLink& link)
{
    const mObject& object = AsObject(value, where);
    CheckKeys(object, {"Start", "End", "Flags", "DrawLayer"}, where);
    link.start = AsInteger(Require(object, "Start", where), where + ".Start");
    link.end = AsInteger(Require(object, "End", where), where + ".End");
    // LaneSegments looks up the node at link.end and uses it without a null check, so a bad index
    // must stop here.
    for (int32_t index : {link.start, link.end})
        if (index < 0 || index >= nodeCount)
            throw SSourceError(where, "node " + std::to_string(index) + " does not exist");
    if (const mValue* flags = Find(object, "Flags"))
        link.flags = Flags(*flags, LinkFlagNames, where + ".Flags");
    if (const mValue* drawLayer = Find(object, "DrawLayer"))
        link.drawLayer = AsInteger(*drawLayer, where + ".DrawLayer");
    // GRAPH_LINK_FOLLOW goes into the file alone. The link in the graph keeps just the flags the
    // source named.
    return {{"Start", link.start},
            {"End", link.end},
            {"Flags", link.flags | GRAPH_LINK_FOLLOW},
            {"DrawLayer", link.drawLayer}};
}

// All nodes are added before the first link, so a link may point forwards or backwards in the
// list. "Links" may be missing; the path file then holds an empty list.
void ParsePath(const mObject& source, SSource& map)
{
    const mObject& path = AsObject(Require(source, "Path", "map"), "Path");
    CheckKeys(path, {"Nodes", "Links"}, "Path");
    const mArray& nodes = AsArray(Require(path, "Nodes", "Path"), "Path.Nodes");
    if (nodes.empty())
        throw SSourceError("Path.Nodes", "needs at least one node");
    mArray nodeFiles, linkFiles;
    // Collects the flags of all nodes, so that one test after the loop shows whether a start and
    // an end were seen. A single node that carries both flags satisfies it.
    int32_t ends = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        SGraphNode node;
        nodeFiles.push_back(ParseNode(nodes[i], "Path.Nodes[" + std::to_string(i) + "]", node));
        ends |= node.flags;
        map.graph.AddNode(node);
    }
    if ((ends & (GRAPH_NODE_START | GRAPH_NODE_END)) != (GRAPH_NODE_START | GRAPH_NODE_END))
        throw SSourceError("Path.Nodes", "needs a Start node and an End node");
    if (const mValue* links = Find(path, "Links"))
    {
        const mArray& array = AsArray(*links, "Path.Links");
        for (size_t i = 0; i < array.size(); ++i)
        {
            SGraphLink link;
            linkFiles.push_back(ParseLink(array[i], "Path.Links[" + std::to_string(i) + "]",
                                          static_cast<int32_t>(nodes.size()), link));
            map.graph.AddLink(link);
        }
    }
    map.pathFile = {{"Nodes", nodeFiles}, {"Links", linkFiles}};
}

// Each part is optional and keeps the default from SSource when missing. An empty "Flags" list
// under "Lane" is different from a missing one: it replaces the default with 0, so the lane marks
// no cells.
void ParseMask(const mObject& source, SSource& map)
{
    const mValue* value = Find(source, "Mask");
    if (!value)
        return;
    const mObject& mask = AsObject(*value, "Mask");
    CheckKeys(mask, {"Lane", "Water", "Land", "Blocked", "HudCorners"}, "Mask");
    if (const mValue* lane = Find(mask, "Lane"))
    {
        const mObject& object = AsObject(*lane, "Mask.Lane");
        CheckKeys(object, {"HalfWidth", "Flags"}, "Mask.Lane");
        if (const mValue* halfWidth = Find(object, "HalfWidth"))
            map.laneHalfWidth = static_cast<float>(AsNumber(*halfWidth, "Mask.Lane.HalfWidth"));
        if (const mValue* flags = Find(object, "Flags"))
            map.laneFlags = Flags(*flags, CellFlagNames, "Mask.Lane.Flags");
    }
    map.water = ParseShapes(mask, "Water");
    map.land = ParseShapes(mask, "Land");
    map.blocked = ParseShapes(mask, "Blocked");
    if (const mValue* hudCorners = Find(mask, "HudCorners"))
    {
        if (hudCorners->type() != json_spirit::bool_type)
            throw SSourceError("Mask.HudCorners", "not true or false");
        map.hudCorners = hudCorners->get_bool();
    }
}

// A list of spawn indices as a modifier holds them: each names one of the map's start nodes.
void CheckSpawnIndex(const mValue& value, const std::string& where, int32_t spawnCount)
{
    // spawnCount is the number of start nodes. With 2 of them the indices 0 and 1 pass, and with
    // none no index does.
    const int32_t index = AsInteger(value, where);
    if (index < 0 || index >= spawnCount)
        throw SSourceError(where, "spawn index " + std::to_string(index) + " is not one of the map's " +
                                      std::to_string(spawnCount) + " spawn nodes");
}

// Checks the indices of a pattern. With listsAllowed an entry may be one index or a list of
// indices, for example [0, [0, 1], 1]; without it each entry must be an index. Lists do not nest
// further, since the entries of an inner list must be integers.
void CheckPattern(const mValue& value, const std::string& where, bool listsAllowed, int32_t spawnCount)
{
    const mArray& pattern = AsArray(value, where);
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        const std::string at = where + "[" + std::to_string(i) + "]";
        if (!listsAllowed || pattern[i].type() != json_spirit::array_type)
        {
            CheckSpawnIndex(pattern[i], at, spawnCount);
            continue;
        }
        const mArray& indices = pattern[i].get_array();
        for (size_t j = 0; j < indices.size(); ++j)
            CheckSpawnIndex(indices[j], at + "[" + std::to_string(j) + "]", spawnCount);
    }
}

// Modifiers choose among the spawn nodes (the start nodes, as many either way round), so every
// index they hold must name one.
void ParseModifiers(const mObject& source, SSource& map)
{
    // Start nodes are counted from the graph, so ParsePath has to run first. A missing "Modifiers"
    // leaves the list empty, and Build still writes it.
    const mValue* value = Find(source, "Modifiers");
    if (!value)
        return;
    int32_t spawnCount = 0;
    for (uint32_t node = 0; node < map.graph.GetNodeCount(); ++node)
        if (map.graph.GetNode(node)->flags & GRAPH_NODE_START)
            ++spawnCount;
    const mArray& modifiers = AsArray(*value, "Modifiers");
    for (size_t i = 0; i < modifiers.size(); ++i)
    {
        const std::string where = "Modifiers[" + std::to_string(i) + "]";
        const mObject& modifier = AsObject(modifiers[i], where);
        CheckKeys(modifier, {"type", "pattern", "reversePattern"}, where);
        const mValue& type = Require(modifier, "type", where);
        const bool patterned = type.type() == json_spirit::str_type && type.get_str() == "pattern";
        // A type that is not a string fails the same way as an unknown name, because both tests
        // look at the JSON type before reading the text.
        if (!patterned && !(type.type() == json_spirit::str_type && type.get_str() == "random"))
            throw SSourceError(where + ".type", "neither \"pattern\" nor \"random\"");
        CheckPattern(Require(modifier, "pattern", where), where + ".pattern", patterned, spawnCount);
        if (const mValue* reversePattern = Find(modifier, "reversePattern"))
        {
            if (!patterned)
                throw SSourceError(where, "only a patterned modifier has \"reversePattern\"");
            // Lists are always allowed here, since a "random" modifier with this key was refused
            // just above.
            CheckPattern(*reversePattern, where + ".reversePattern", true, spawnCount);
        }
        // Stored as written in the source, with nothing converted.
        map.modifiers.push_back(modifier);
    }
}

// A crucible map's two plinths: inside the map, the first left of its middle, the second right of it.
void ParsePlinths(const mValue& value, SSource& map)
{
    const mArray& points = AsArray(value, "Props.Plinths");
    if (points.size() != 2)
        throw SSourceError("Props.Plinths", "needs two points, the left plinth's and the right one's");
    // Divided as a float, so an odd width keeps its half: 341 gives 170.5.
    const float middle = static_cast<float>(map.width) / 2;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const std::string where = "Props.Plinths[" + std::to_string(i) + "]";
        const CVec2 point = Point(points[i], where);
        if (point.x < 0 || point.y < 0 || point.x > static_cast<float>(map.width) ||
            point.y > static_cast<float>(map.height))
            throw SSourceError(where, "lies outside the map");
        // True when the point is on the wrong side for its place in the list. On a map 480 wide
        // the middle is 240: a first point at x = 240 passes, and a second one must lie beyond
        // 240.
        if ((i == 0) != (point.x <= middle))
            throw SSourceError(where, i == 0 ? "is the left plinth, at most half the map's width"
                                             : "is the right plinth, beyond half the map's width");
        map.plinths.push_back(point);
    }
}

// The props' own options, checked here so that the game never meets a half pair or triple.
void ParseProps(const mObject& source, SSource& map)
{
    // Works on a source whose size is already known, because lanterns and plinths are tested
    // against the map's width and height. Without "Props" the bridges, lanterns, plinths and
    // options all stay empty.
    const mValue* value = Find(source, "Props");
    if (!value)
        return;
    const mObject& props = AsObject(*value, "Props");
    CheckKeys(props,
              {"Length", "AnimationRoundSteps", "AnimationStartRoundSteps", "ScissorArea", "TreeLayer", "Bridges",
               "Lanterns", "Plinths"},
              "Props");
    // Each of these keys holds a flat list of numbers, and the second value is how many belong
    // together. Six numbers pass for "ScissorArea"; four do not, as 4 % 3 is 1.
    const std::pair<const char*, size_t> lists[] = {
        {"AnimationRoundSteps", 2}, {"AnimationStartRoundSteps", 2}, {"ScissorArea", 3}};
    for (const auto& [key, group] : lists)
        if (const mValue* list = Find(props, key))
        {
            const std::string where = std::string("Props.") + key;
            const mArray& numbers = AsArray(*list, where);
            // Emptiness needs its own test, because 0 % group is 0 and would pass the other one.
            if (numbers.empty() || numbers.size() % group != 0)
                throw SSourceError(where, "needs groups of " + std::to_string(group) + " numbers");
            for (size_t i = 0; i < numbers.size(); ++i)
                AsNumber(numbers[i], where + "[" + std::to_string(i) + "]");
        }
    if (const mValue* length = Find(props, "Length"); length && AsNumber(*length, "Props.Length") <= 0)
        throw SSourceError("Props.Length", "must be above 0");
    // Props later calls get_int on this value without looking at its type, so the integer check
    // here is what that call relies on.
    if (const mValue* layer = Find(props, "TreeLayer"); layer && AsInteger(*layer, "Props.TreeLayer") <= 0)
        throw SSourceError("Props.TreeLayer", "is a layer flag above 0");
    if (const mValue* bridges = Find(props, "Bridges"))
    {
        const mArray& boxes = AsArray(*bridges, "Props.Bridges");
        // Each box is wrapped as a "Rect" shape, which lets ParseShape apply its four-number and
        // x0 < x1, y0 < y1 checks to bridges too.
        for (size_t i = 0; i < boxes.size(); ++i)
            map.bridges.push_back(ParseShape(mObject{{"Rect", boxes[i]}}, "Props.Bridges[" + std::to_string(i) + "]"));
    }
    if (const mValue* lanterns = Find(props, "Lanterns"))
    {
        const mArray& points = AsArray(*lanterns, "Props.Lanterns");
        for (size_t i = 0; i < points.size(); ++i)
        {
            const std::string where = "Props.Lanterns[" + std::to_string(i) + "]";
            const CVec2 point = Point(points[i], where);
            if (point.x < 0 || point.y < 0 || point.x > static_cast<float>(map.width) ||
                point.y > static_cast<float>(map.height))
                throw SSourceError(where, "lies outside the map");
            map.lanterns.push_back(point);
        }
    }
    if (const mValue* plinths = Find(props, "Plinths"))
        ParsePlinths(*plinths, map);
    // Kept whole, lanterns and bridges included, and only once the checks above have passed.
    map.props = props;
}

// The order of the calls matters. The size comes first because ParseProps tests points against it,
// and the path comes before the modifiers because they count its start nodes.
// SkyMapDefinition::Build also needs both size and graph. The first mistake found ends the parse
// with an exception, so one run reports one mistake.
SSource Parse(const std::string& text)
{
    mValue value;
    if (!json_spirit::read(text, value))
        throw SSourceError("map", "not valid JSON");
    const mObject& source = AsObject(value, "map");
    // The keys from "Music" onwards are not read by the parsers here; they go to
    // SkyMapDefinition::Build with the whole source.
    CheckKeys(source, {"Size", "Path", "Mask", "Modifiers", "Props", "Music", "EntryMarkers", "ReverseEntryMarkers",
                       "Effects", "BossSpawn", "StartingTowers"},
              "map");
    SSource map;
    ParseSize(source, map);
    ParsePath(source, map);
    ParseMask(source, map);
    ParseModifiers(source, map);
    map.definition = SkyMapDefinition::Build(source, map.width, map.height, map.graph);
    ParseProps(source, map);
    return map;
}

// A straight stretch in map units. Both ends may be equal, which stands for a single point.
struct SSegment
{
    CVec2 a, b;
};

// Every stretch puffets travel in sight: the nodes' polylines and the links' gaps.
std::vector<SSegment> LaneSegments(const CSparseGraph& graph)
{
    // Used by both the mask and the background, so the two agree on where the lane runs.
    // Underground and covered nodes are not left out: their lines are in the list like the others.
    // ParseNode makes sure that each node has a point, which front() and back() need.
    std::vector<SSegment> segments;
    for (uint32_t i = 0; i < graph.GetNodeCount(); ++i)
    {
        const std::vector<CVec2>& points = graph.GetNode(i)->points;
        // A node of one point has no stretch of its own, so it gets one of zero length; the lane
        // then still covers the cells around the point.
        if (points.size() == 1)
            segments.push_back({points.front(), points.front()});
        for (size_t j = 1; j < points.size(); ++j)
            segments.push_back({points[j - 1], points[j]});
        for (uint32_t l = 0; l < graph.GetNodeLinkCount(static_cast<int>(i)); ++l)
        {
            const SGraphLink& link = graph.GetLink(static_cast<int>(i), static_cast<int>(l));
            // A gap runs from this node's last point to the first point of the node the link leads
            // to. NoGap links add nothing.
            if (!(link.flags & GRAPH_LINK_NO_GAP))
                segments.push_back(
                    {points.back(), graph.GetNode(static_cast<uint32_t>(link.end))->points.front()});
        }
    }
    return segments;
}

// The hill over each underground stretch: the stretch's polyline drawn HillHalfWidth wide with round
// ends, so the line itself comes in that far from either end (or shrinks to its middle when it is
// shorter).
std::vector<std::vector<CVec2>> HillRuns(const CSparseGraph& graph)
{
    // The result serves both Rasterise, which blocks the cells under the hill, and HillProp, which
    // draws it, so changing the inset moves both together.
    std::vector<std::vector<CVec2>> runs;
    for (uint32_t i = 0; i < graph.GetNodeCount(); ++i)
    {
        const SGraphNode& node = *graph.GetNode(i);
        if (!(node.flags & GRAPH_NODE_UNDERGROUND) || node.points.size() < 2)
            continue;
        const std::vector<CVec2>& points = node.points;
        const auto inset = [](const CVec2& end, const CVec2& next)
        {
            const CVec2 along = next - end;
            const float length = along.Length();
            // The share of the first stretch to skip. A stretch of 100 gives 30 / 100, so the end
            // moves in by 30; one of 40 gives 20 / 40, its middle. When two points coincide the
            // length is 0, and the lower bound of 1e-6 makes the share 0 instead of dividing by
            // zero.
            return end + along * (std::min(HillHalfWidth, length / 2) / std::max(length, 1e-6f));
        };
        std::vector<CVec2> run = points;
        // Both ends are worked out from points, not from run. In a run of two points the second
        // inset would otherwise measure from the end that was just moved.
        run.front() = inset(points.front(), points[1]);
        run.back() = inset(points.back(), points[points.size() - 2]);
        runs.push_back(run);
    }
    return runs;
}

// Joins the points within each run and leaves separate runs unconnected. A run that shrank to its
// middle becomes a stretch of zero length.
std::vector<SSegment> RunSegments(const std::vector<std::vector<CVec2>>& runs)
{
    std::vector<SSegment> segments;
    for (const std::vector<CVec2>& run : runs)
        for (size_t j = 1; j < run.size(); ++j)
            segments.push_back({run[j - 1], run[j]});
    return segments;
}

// Tells whether a point lies within reach of at least one stretch, the limit included. It compares
// squares to save a square root, and an empty list gives false.
bool WithinReach(const std::vector<SSegment>& segments, const CVec2& point, float reach)
{
    return std::any_of(segments.begin(), segments.end(),
                       [&](const SSegment& s)
                       {
                           return (CollisionDetection::ClosestPointOnLine(s.a, s.b, point, true) - point)
                                      .LengthSquared() <= reach * reach;
                       });
}

// The screen corners under the HUD, in map units: towers cannot stand there.
std::vector<std::pair<const char*, SShape>> HudCorners(uint32_t width, uint32_t height)
{
    // Doubles are needed here: on a map narrower than 60 the unsigned w - 60 would wrap to a huge
    // number, while a double just becomes negative. On a 480 x 320 map the top-right corner covers
    // x 420 to 480 and y 0 to 110.
    const double w = width, h = height;
    return {{"top-left", {SShape::RECT, {0, 0, 90, 70}, {}}},
            {"bottom-left", {SShape::RECT, {0, h - 70, 70, h}, {}}},
            {"top-right", {SShape::RECT, {w - 60, 0, w, 110}, {}}},
            {"bottom-right", {SShape::RECT, {w - 60, h - 60, w, h}, {}}}};
}

// Gives one byte of flags per cell, row by row from the top. Flags add up, so a cell can be lane,
// water and blocked at once. Each cell is tested against the stretches and shapes directly, so the
// work grows with the map's area times their number; the lists are built once before the loops for
// that reason.
std::vector<uint8_t> Rasterise(const SSource& map)
{
    const std::vector<SSegment> lane = LaneSegments(map.graph);
    const auto corners =
        map.hudCorners ? HudCorners(map.width, map.height) : std::vector<std::pair<const char*, SShape>>();
    const std::vector<SSegment> hills = RunSegments(HillRuns(map.graph));
    std::vector<uint8_t> cells(static_cast<size_t>(map.width) * map.height, 0);
    for (uint32_t row = 0; row < map.height; ++row)
    {
        for (uint32_t column = 0; column < map.width; ++column)
        {
            // Cells are one unit wide, so the centre is half a unit in: the first cell is tested
            // at (0.5, 0.5).
            const CVec2 centre(static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f);
            uint8_t flags = 0;
            const bool onLane = WithinReach(lane, centre, map.laneHalfWidth);
            if (onLane)
                flags |= static_cast<uint8_t>(map.laneFlags);
            const auto contains = [&centre](const SShape& shape) { return shape.Contains(centre.x, centre.y); };
            // Land takes away only the water flag. A cell on an island can still be lane or
            // blocked.
            if (std::any_of(map.water.begin(), map.water.end(), contains) &&
                std::none_of(map.land.begin(), map.land.end(), contains))
                flags |= MAP_MASK_WATER;
            // The hill test measures from the shortened runs, so with HillHalfWidth as the reach
            // the blocked area ends where the underground stretch ends.
            if (std::any_of(map.blocked.begin(), map.blocked.end(), contains) ||
                WithinReach(hills, centre, HillHalfWidth) ||
                std::any_of(map.lanterns.begin(), map.lanterns.end(),
                            [&centre](const CVec2& lantern)
                            { return (lantern - centre).LengthSquared() <= LanternReach * LanternReach; }) ||
                std::any_of(map.plinths.begin(), map.plinths.end(),
                            [&centre](const CVec2& plinth) {
                                return (plinth - centre).LengthSquared() <=
                                       SkyMapPlinths::Reach * SkyMapPlinths::Reach;
                            }))
                flags |= MAP_MASK_BLOCKED;
            for (const auto& [name, corner] : corners)
            {
                if (!corner.Contains(centre.x, centre.y))
                    continue;
                // The lane and a HUD corner must not share a cell, and the build stops at the
                // first one that does. A level lane at y = 80 with half width 12 reaches the
                // centres at y = 69.5, inside the top-left corner that ends at 70; at y = 82 those
                // centres are 12.5 away and it passes. With "HudCorners" false there are no
                // corners to test.
                if (onLane)
                    throw SSourceError("Mask", std::string("the lane crosses the HUD corner at the ") + name);
                flags |= MAP_MASK_BLOCKED;
            }
            cells[static_cast<size_t>(row) * map.width + column] = flags;
        }
    }
    return cells;
}

// What the game will read back, read back here first.
void CheckRoundTrip(const SSource& map, const CSkyMap::SLevelFiles& files)
{
    // Needs all three texts of files filled in. It compares the node count and the mask's size
    // with the source, not every value, and throws like the parsers do, so Build reports a
    // mismatch as an error.
    mValue path;
    CSparseGraph graph;
    if (!json_spirit::read(files.path, path) || path.type() != json_spirit::obj_type ||
        !CSparseGraphHelper::LoadFromObject(path.get_obj(), graph, {}, false) ||
        graph.GetNodeCount() != map.graph.GetNodeCount())
        throw SSourceError("Path", "the path file does not read back");
    CMapMask mask;
    if (!CMapMaskHelper::LoadFromBytes(files.mask.data(), files.mask.size(), mask, "map") ||
        mask.GetWidth() != map.width || mask.GetHeight() != map.height)
        throw SSourceError("Mask", "the mask file does not read back");
    mValue definition;
    if (!json_spirit::read(files.map, definition) || definition.type() != json_spirit::obj_type)
        throw SSourceError("Modifiers", "the map file does not read back");
    const CPathModifierFactory modifiers(0);
    // Build writes the "Modifiers" key even when the list is empty, which is why it can be read
    // here without a check. Each modifier is made with both values of the last argument, as either
    // could fail alone.
    for (const mValue& modifier : definition.get_obj()["Modifiers"].get_array())
        if (!modifiers.Create(modifier.get_obj(), false) || !modifiers.Create(modifier.get_obj(), true))
            throw SSourceError("Modifiers", "the game makes no modifier of " + json_spirit::write(modifier));
}

// The look of the map: one prop per blocked shape, in the box the shape covers.
struct SPropItem
{
    const char* kind;
    double x0, y0, x1, y1;
};

// The kind follows from the shape: a rectangle is a hedge, a circle a tree, an ellipse a bush and
// a polygon a rock. PropRecipe and Props choose the drawing and the layer by these names, so a new
// name has to be handled there too.
SPropItem PropItem(const SShape& shape)
{
    const std::vector<double>& v = shape.values;
    switch (shape.kind)
    {
    case SShape::RECT:
        return {"hedge", v[0], v[1], v[2], v[3]};
    case SShape::CIRCLE:
        return {"tree", v[0] - v[2], v[1] - v[2], v[0] + v[2], v[1] + v[2]};
    case SShape::ELLIPSE:
        return {"bush", v[0] - v[2], v[1] - v[3], v[0] + v[2], v[1] + v[3]};
    case SShape::POLYGON:
        break;
    }
    // The box starts inside out, so the first point sets all four sides. This works because
    // AsNumber keeps coordinates within MaxMagnitude.
    SPropItem rock{"rock", MaxMagnitude, MaxMagnitude, -MaxMagnitude, -MaxMagnitude};
    for (const CVec2& point : shape.points)
    {
        rock.x0 = std::min<double>(rock.x0, point.x);
        rock.y0 = std::min<double>(rock.y0, point.y);
        rock.x1 = std::max<double>(rock.x1, point.x);
        rock.y1 = std::max<double>(rock.y1, point.y);
    }
    return rock;
}

mArray Pair(double a, double b)
{
    return {a, b};
}

// One prop of the map sheet: the box of the map it stands for, its drawing (in a frame of that box
// and a 2-unit margin), the layer it is drawn in and whether it is a light that comes on when a
// round ends.
struct SProp
{
    std::string kind;
    // In map units and without the margin. MapArt takes the middle of this box as the prop's
    // position.
    double x0, y0, x1, y1;
    mObject recipe;
    int32_t layer;
    // MapArt gives such a prop a second keyframe, so it starts dark and is lit from time 1.
    bool lightsBetweenRounds = false;
};

constexpr double PropMargin = 2.0;
// Layers of the props: on the ground under the puffets, or over them.
constexpr int32_t GroundLayer = 1;
constexpr int32_t OverPuffetsLayer = 4;

// The frame is the box plus the margin on both sides, with 2 more in width and 3 more in height
// for the drop shadow. The shadow is moved down by 2.5, which is more than the margin alone would
// hold. A 40 x 20 box gets a 46 x 27 frame.
mObject PropFrame(double width, double height, mArray shapes)
{
    return {{"size", Pair(width + 2 * PropMargin + 2, height + 2 * PropMargin + 3)}, {"shapes", shapes}};
}

// Takes the geometry by value and returns it with paint added; a "fill", "stroke" or "width"
// already in it would be replaced.
mObject Outlined(mObject geometry, const mValue& fill)
{
    geometry["fill"] = fill;
    geometry["stroke"] = "ink";
    geometry["width"] = 1.0;
    return geometry;
}

mObject Shaded(const std::string& base)
{
    return {{"linear", mArray{base + "+12%", base + "-12%"}}};
}

// A prop's drawing of a blocked shape, in a frame of the shape's box.
mObject PropRecipe(const SShape& shape, const SPropItem& item)
{
    const double w = item.x1 - item.x0, h = item.y1 - item.y0, m = PropMargin;
    // The shadow comes first because later shapes are painted over it. It is an ellipse of the
    // box's size for all kinds of prop, moved 1.5 right and 2.5 down.
    mArray shapes{mObject{{"ellipse", mArray{m + w / 2 + 1.5, m + h / 2 + 2.5, w / 2, h / 2}}, {"fill", "ink@0.22"}}};
    // Compared as strings, since kind is a plain character pointer and == on two of those would
    // compare addresses.
    if (std::string(item.kind) == "hedge")
        shapes.push_back(Outlined({{"rrect", mArray{m, m, w, h, std::min(w, h) * 0.45}}}, Shaded("leaf")));
    else if (std::string(item.kind) == "rock")
    {
        mArray points;
        // Moves each point from map units into the frame: a point on the box's left edge ends up
        // at x = 2, just inside the margin.
        for (const CVec2& point : shape.points)
            points.push_back(Pair(point.x - item.x0 + m, point.y - item.y0 + m));
        shapes.push_back(Outlined({{"polygon", points}}, Shaded("rock")));
    }
    else
    {
        // Trees and bushes share this drawing, and a tree comes out round because its box is
        // square. The small pale ellipse towards the top left is a highlight.
        shapes.push_back(Outlined({{"ellipse", mArray{m + w / 2, m + h / 2, w / 2, h / 2}}}, Shaded("leaf")));
        shapes.push_back(mObject{{"ellipse", mArray{m + w * 0.36, m + h * 0.34, w * 0.15, h * 0.12}},
                                 {"fill", "grass_light@0.35"}});
    }
    return PropFrame(w, h, shapes);
}

// A map shape as a recipe shape, in map units.
mObject RecipeShape(const SShape& shape)
{
    const std::vector<double>& v = shape.values;
    switch (shape.kind)
    {
    case SShape::RECT:
        // A recipe rectangle is a corner, a size and a corner radius, while SShape keeps two
        // corners: 10, 20, 50, 40 becomes 10, 20, 40, 20 with radius 0.
        return {{"rrect", mArray{v[0], v[1], v[2] - v[0], v[3] - v[1], 0.0}}};
    case SShape::CIRCLE:
        return {{"circle", mArray{v[0], v[1], v[2]}}};
    case SShape::ELLIPSE:
        return {{"ellipse", mArray{v[0], v[1], v[2], v[3]}}};
    case SShape::POLYGON:
        break;
    }
    mArray points;
    for (const CVec2& point : shape.points)
        points.push_back(Pair(point.x, point.y));
    return {{"polygon", points}};
}

// A shape filled with sand and widened by a sand stroke: a beach.
mObject SandBand(const SShape& shape, double width)
{
    mObject band = RecipeShape(shape);
    band["fill"] = "sand";
    band["stroke"] = "sand";
    band["width"] = width;
    return band;
}

// The ground: grass with mown stripes and soft blotches (placed by a generator seeded with the
// id, so each map keeps its own), water with a sand band and a foam line, then the lane.
mObject BackgroundRecipe(const std::string& id, const SSource& map)
{
    // The order of the list is the order of painting, so each layer below must stay after the ones
    // it covers. MapArt and ThumbnailRecipe both call this, and the same id gives both the same
    // ground.
    const double w = map.width, h = map.height;
    mArray shapes{mObject{{"rrect", mArray{0.0, 0.0, w, h, 0.0}}, {"fill", "grass"}}};
    // Stripes are 24 wide and start every 48 units, which leaves equal bands of plain grass
    // between them.
    for (double x = 0; x < w; x += 48)
        shapes.push_back(mObject{{"rrect", mArray{x, 0.0, 24.0, h, 0.0}}, {"fill", "grass_light@0.3"}});
    uint32_t seed = 2166136261u;
    // Mixes the id's characters into the seed one by one; the unsigned product is meant to wrap.
    // The cast to uint8_t gives the same seed whether char is signed or not.
    for (char c : id)
        seed = (seed ^ static_cast<uint8_t>(c)) * 16777619u;
    // Gives the next number from 0 up to but not including range. It advances the seed it holds by
    // reference and uses the upper 24 bits, divided by 2 to the 24th.
    auto next = [&seed](double range)
    {
        seed = seed * 1664525u + 1013904223u;
        return range * static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int i = 0; i < 14; ++i)
    {
        // The four draws happen in this order, and rx falls between 12 and 38, ry between 8 and
        // 24. Adding, removing or swapping a draw moves the blotches on all maps.
        const double x = next(w), y = next(h), rx = 12 + next(26), ry = 8 + next(16);
        shapes.push_back(mObject{{"ellipse", mArray{x, y, rx, ry}}, {"fill", "grass_dark@0.25"}});
    }
    // Sand goes down for all pools before any water, so the beach of one pool cannot cover the
    // water of its neighbour.
    for (const SShape& water : map.water)
        shapes.push_back(SandBand(water, 12.0));
    // Foam under every pool first, so that pools that overlap show no seam between them.
    for (const SShape& water : map.water)
    {
        mObject foam = RecipeShape(water);
        foam["stroke"] = "water_foam";
        foam["width"] = 3.0;
        shapes.push_back(foam);
    }
    for (const SShape& water : map.water)
    {
        mObject pool = RecipeShape(water);
        pool["fill"] = mObject{{"linear", mArray{"water", "water_deep"}}};
        shapes.push_back(pool);
    }
    // Islands: a sandy shore, then grass lighter towards the top.
    for (const SShape& island : map.land)
    {
        // Drawn after the water, since an island lies within it.
        shapes.push_back(SandBand(island, 10.0));
        mObject grass = RecipeShape(island);
        grass["fill"] = mObject{{"linear", mArray{"grass_light", "grass"}}};
        shapes.push_back(grass);
    }
    // Two full passes, the wider edge first: if each stretch drew both at once, the edge of a
    // later stretch would cut across the lane of an earlier one. The widths are fixed and match
    // the default half width of 12; "HalfWidth" in a source changes the mask but not this picture.
    for (const char* layer : {"lane_edge", "lane"})
        for (const SSegment& segment : LaneSegments(map.graph))
            shapes.push_back(mObject{{"path", mArray{mArray{"M", segment.a.x, segment.a.y},
                                                     mArray{"L", segment.b.x, segment.b.y}}},
                                     {"stroke", layer},
                                     {"width", std::string(layer) == "lane" ? 24.0 : 27.0}});
    // Round joins: a disc of lane at every point where segments meet.
    for (const SSegment& segment : LaneSegments(map.graph))
        shapes.push_back(mObject{{"circle", mArray{segment.b.x, segment.b.y, 12.0}}, {"fill", "lane"}});
    // Only the stones are used here. MapArt builds the plinths again for their recipes, nested
    // stages and actors.
    for (const mValue& stone : SkyMapPlinths::Build(id, map.plinths).stones)
        shapes.push_back(stone);
    return {{"size", Pair(w, h)}, {"shapes", shapes}};
}

// A wooden bridge over the lane's crossing: a plank deck with a rail along each long side.
SProp BridgeProp(const SShape& box)
{
    const std::vector<double>& v = box.values;
    const double w = v[2] - v[0], h = v[3] - v[1], m = PropMargin;
    const bool across = w >= h; // the lane runs along the bridge's long side
    mArray shapes{mObject{{"rrect", mArray{m + 1.5, m + 2.5, w, h, 1.0}}, {"fill", "ink@0.22"}},
                  Outlined({{"rrect", mArray{m, m, w, h, 1.0}}}, Shaded("wood"))};
    const double length = across ? w : h;
    // Seams between planks, each drawn across the short side. A bridge 20 long gets them at 4, 8,
    // 12 and 16; none falls on the far end, because at must stay below the length.
    for (double at = 4; at < length; at += 4)
    {
        const mArray from = across ? Pair(m + at, m) : Pair(m, m + at);
        const mArray to = across ? Pair(m + at, m + h) : Pair(m + w, m + at);
        shapes.push_back(mObject{{"path", mArray{mArray{"M", from[0], from[1]}, mArray{"L", to[0], to[1]}}},
                                 {"stroke", "wood_dark"},
                                 {"width", 0.8}});
    }
    // Side 0 is the near edge and side 1 the far one. Each rail is 3 thick and sticks out by 1:
    // with height h the near one covers m - 1 to m + 2 and the far one m + h - 2 to m + h + 1.
    // Both also run 1 past each end of the deck.
    for (const double side : {0.0, 1.0})
    {
        const mArray rail = across ? mArray{m - 1, m - 1 + side * (h - 1), w + 2, 3.0, 1.5}
                                   : mArray{m - 1 + side * (w - 1), m - 1, 3.0, h + 2, 1.5};
        shapes.push_back(Outlined({{"rrect", rail}}, "wood_dark"));
    }
    return {"bridge", v[0], v[1], v[2], v[3], PropFrame(w, h, shapes), GroundLayer};
}

// A grassy hill over an underground stretch, on the ground under the puffets that come out of it.
SProp HillProp(const std::vector<CVec2>& run)
{
    const double h = HillHalfWidth, m = PropMargin;
    SProp hill{"hill", MaxMagnitude, MaxMagnitude, -MaxMagnitude, -MaxMagnitude, {}, GroundLayer};
    for (const CVec2& point : run)
    {
        // The box grows by the half width around each point, because the line through the points
        // is painted twice that wide.
        hill.x0 = std::min<double>(hill.x0, point.x - h);
        hill.y0 = std::min<double>(hill.y0, point.y - h);
        hill.x1 = std::max<double>(hill.x1, point.x + h);
        hill.y1 = std::max<double>(hill.y1, point.y + h);
    }
    // Draws the run as one path in the frame, moved by dx and dy. It reads hill.x0 and hill.y0 by
    // reference, so it may be called only after the loop above has settled the box. The first
    // point starts the path with "M" and the others follow with "L".
    const auto line = [&](double dx, double dy, const char* paint, double width)
    {
        mArray path;
        for (const CVec2& point : run)
            path.push_back(mArray{path.empty() ? "M" : "L", point.x - hill.x0 + m + dx, point.y - hill.y0 + m + dy});
        return mObject{{"path", path}, {"stroke", paint}, {"width", width}};
    };
    const mArray shapes{line(1.5, 2.5, "ink@0.22", 2 * h), line(0, 0, "ink", 2 * h + 2), line(0, 0, "grass_dark", 2 * h),
                        line(-1.5, -2.5, "grass_light@0.35", h)};
    hill.recipe = PropFrame(hill.x1 - hill.x0, hill.y1 - hill.y0, shapes);
    return hill;
}

// A tunnel mouth where a covered run meets the open lane: a dark opening towards the tunnel, a
// rocky rim behind it and a boulder on each side, over the puffets that go in and come out.
SProp TunnelMouthProp(const CVec2& mouth, const CVec2& into)
{
    // Half the side of the square frame. The drawing keeps this size whatever the width of the
    // lane.
    constexpr double Half = 20.0;
    const double c = PropMargin + Half;
    // The drawing below has its tunnel towards +x and is then turned about its centre c. Only the
    // direction of into counts: (0, 5) gives 90 degrees, and two equal points give 0, which leaves
    // it unturned.
    const double angle = std::atan2(into.y, into.x) * 180.0 / std::numbers::pi;
    mArray inside{
        mObject{{"path", mArray{mArray{"M", c + 2, c - 14},
                                mArray{"C", c + 17, c - 16, c + 17, c + 16, c + 2, c + 14}}},
                {"stroke", "rock_dark"},
                {"width", 4.0}},
        mObject{{"ellipse", mArray{c + 6, c, 7.0, 12.0}}, {"fill", "ink@0.85"}},
        Outlined({{"circle", mArray{c, c - 15, 5.0}}}, Shaded("rock")),
        Outlined({{"circle", mArray{c, c + 15, 5.0}}}, Shaded("rock"))};
    const mArray shapes{
        mObject{{"group", inside}, {"transform", mObject{{"rotate", angle}, {"origin", Pair(c, c)}}}}};
    return {"tunnel", mouth.x - Half, mouth.y - Half, mouth.x + Half, mouth.y + Half,
            PropFrame(2 * Half, 2 * Half, shapes), OverPuffetsLayer};
}

// A harbour lantern on its post, and its glow, which comes on when a round ends.
std::vector<SProp> LanternProps(const CVec2& post)
{
    const double m = PropMargin;
    const mArray lantern{
        mObject{{"ellipse", mArray{m + 5.5, m + 17.5, 3.0, 1.5}}, {"fill", "ink@0.22"}},
        Outlined({{"rrect", mArray{m + 3, m + 7, 2.0, 11.0, 0.5}}}, "wood_dark"),
        Outlined({{"rrect", mArray{m + 1, m + 1, 6.0, 7.0, 1.5}}}, Shaded("ui_gold")),
        Outlined({{"polygon", mArray{Pair(m, m + 1.5), Pair(m + 4, m - 1), Pair(m + 8, m + 1.5)}}}, "wood_dark")};
    constexpr double GlowRadius = 16.0;
    const double g = m + GlowRadius;
    const mArray glow{mObject{{"circle", mArray{g, g, GlowRadius}},
                              {"fill", mObject{{"radial", mArray{"ui_gold@0.75", "ui_gold@0"}},
                                               {"centre", Pair(g, g)},
                                               {"radius", GlowRadius}}}}};
    // The glow is centred 4 above the post's middle, where the lantern's head is drawn, and not on
    // the post itself.
    SProp light{"glow", post.x - GlowRadius, post.y - 4 - GlowRadius, post.x + GlowRadius, post.y - 4 + GlowRadius,
                PropFrame(2 * GlowRadius, 2 * GlowRadius, glow), GroundLayer};
    light.lightsBetweenRounds = true;
    return {{"lantern", post.x - 4, post.y - 9, post.x + 4, post.y + 9, PropFrame(8, 18, lantern), GroundLayer},
            light};
}

// Every prop of the map in drawing order: one per blocked shape (trees in "TreeLayer"), the
// bridges, a hill over every underground stretch, a mouth at each end of every covered run, the lanterns with their glows.
std::vector<SProp> Props(const SSource& map)
{
    // A prop's position in this list becomes its uid and part of its sprite name in MapArt. Adding
    // a kind of prop anywhere but at the end therefore renumbers and renames those behind it.
    std::vector<SProp> props;
    const auto treeLayer = map.props.find("TreeLayer");
    for (const SShape& shape : map.blocked)
    {
        const SPropItem item = PropItem(shape);
        const bool tree = std::string(item.kind) == "tree";
        props.push_back({item.kind, item.x0, item.y0, item.x1, item.y1, PropRecipe(shape, item),
                         !tree                          ? GroundLayer
                         : treeLayer == map.props.end() ? OverPuffetsLayer
                                                        : treeLayer->second.get_int()});
    }
    for (const SShape& bridge : map.bridges)
        props.push_back(BridgeProp(bridge));
    for (const std::vector<CVec2>& run : HillRuns(map.graph))
        props.push_back(HillProp(run));
    for (uint32_t i = 0; i < map.graph.GetNodeCount(); ++i)
    {
        const SGraphNode& node = *map.graph.GetNode(i);
        if (!(node.flags & GRAPH_NODE_COVERED) || node.points.size() < 2)
            continue;
        const std::vector<CVec2>& points = node.points;
        // The second argument points from the end of the run to its neighbour, so at both ends it
        // leads into the tunnel. A covered node of one point has no direction and was skipped
        // above.
        props.push_back(TunnelMouthProp(points.front(), points[1] - points.front()));
        props.push_back(TunnelMouthProp(points.back(), points[points.size() - 2] - points.back()));
    }
    for (const CVec2& lantern : map.lanterns)
        for (SProp& prop : LanternProps(lantern))
            props.push_back(std::move(prop));
    return props;
}

// The track list's picture of the map: the background and its props, scaled to 150 × 100.
mObject ThumbnailRecipe(const std::string& id, const SSource& map)
{
    // Copies the shape list out of the temporary recipe, so that the props can be added behind the
    // ground.
    mArray picture = BackgroundRecipe(id, map)["shapes"].get_array();
    for (const SProp& prop : Props(map))
    {
        // Each recipe draws its box starting at the margin, so the group is moved to the box's
        // corner less that margin. Layers are ignored here, and the glows are included as if lit.
        const mObject at{{"translate", Pair(prop.x0 - PropMargin, prop.y0 - PropMargin)}};
        picture.push_back(mObject{{"group", prop.recipe.at("shapes")}, {"transform", at}});
    }
    // The smaller ratio keeps the proportions and lets the whole map fit. A 600 x 300 map gets
    // 0.25 rather than 0.33 and fills 150 x 75 from the top left, leaving the rest of the height
    // empty.
    const double scale = std::min(CSkyMap::ThumbnailWidth / map.width, CSkyMap::ThumbnailHeight / map.height);
    return {{"size", Pair(CSkyMap::ThumbnailWidth, CSkyMap::ThumbnailHeight)},
            {"shapes", mArray{mObject{{"group", picture}, {"transform", mObject{{"scale", scale}}}}}}};
}

mObject PropActor(int32_t uid, const std::string& sprite, double x, double y)
{
    return {{"type", 1},           {"uid", uid},           {"sprite", sprite}, {"Position", Pair(x, y)},
            {"Scale", Pair(1, 1)}, {"Alignment", Pair(0, 0)}, {"Alpha", 1}};
}

mObject StageOption(const std::string& name, int32_t type, const mArray& values)
{
    return {{"VariableName", name}, {"ValueType", type}, {"Value", values}};
}

mObject Keyframe(double time, const mValue& position, double alpha)
{
    return {{"Time", time}, {"Position", position}, {"Scale", Pair(1, 1)}, {"Alignment", Pair(0, 0)}, {"Alpha", alpha}};
}

// The stage file of the props: actor uid 0 the background at the centre, then the props. A light
// is dark at time 0 and lit from time 1 on, the span "AnimationRoundSteps" plays between rounds.
CSkyMap::SMapArt MapArt(const std::string& id, const SSource& map)
{
    // Sprites, actors, layers and timelines refer to each other by name and uid, so each prop is
    // added to all four in one step. The sprites name the sheet id as their texture, which is the
    // name WriteMapSheet gives that sheet.
    CSkyMap::SMapArt art;
    const std::string background = id + "_bg";
    art.recipes.emplace_back(background, json_spirit::write(BackgroundRecipe(id, map)));
    mArray sprites{mObject{{"SpriteInfo", background}, {"Texture", id}}};
    mArray actors{PropActor(0, background, 0, 0)};
    // A flat list of pairs, uid then layer, so both values must be pushed together.
    mArray layers{0, GroundLayer};
    mArray timelines{mObject{{"spriteuid", 0}, {"stage", mArray{Keyframe(0, Pair(0, 0), 1)}}}};
    const std::vector<SProp> props = Props(map);
    for (size_t i = 0; i < props.size(); ++i)
    {
        const SProp& prop = props[i];
        // The number makes the name unique when a map has several props of a kind: the third prop,
        // if a tree, is "<id>_tree_3".
        const std::string name = id + "_" + prop.kind + "_" + std::to_string(i + 1);
        const int32_t uid = static_cast<int32_t>(i + 1);
        art.recipes.emplace_back(name, json_spirit::write(prop.recipe));
        sprites.push_back(mObject{{"SpriteInfo", name}, {"Texture", id}});
        // Stage positions are measured from the centre of the map. On a 480 x 320 map a box from
        // (100, 60) to (140, 100) has its middle at (120, 80), which becomes (-120, -80).
        const mArray position =
            Pair((prop.x0 + prop.x1) / 2 - map.width / 2.0, (prop.y0 + prop.y1) / 2 - map.height / 2.0);
        actors.push_back(PropActor(uid, name, position[0].get_real(), position[1].get_real()));
        layers.push_back(uid);
        layers.push_back(prop.layer);
        mArray keys{Keyframe(0, position, prop.lightsBetweenRounds ? 0 : 1)};
        if (prop.lightsBetweenRounds)
            keys.push_back(Keyframe(1, position, 1));
        timelines.push_back(mObject{{"spriteuid", uid}, {"stage", keys}});
    }
    SkyMapPlinths::SArt plinths = SkyMapPlinths::Build(id, map.plinths);
    for (auto& recipe : plinths.recipes)
        art.recipes.push_back(std::move(recipe));
    for (const SkyMapPlinths::SNested& nested : plinths.nested)
    {
        // Continues the numbering after the background and the props: with 5 props there are 6
        // actors, so the first nested stage gets uid 6. This holds as long as actors gets exactly
        // one entry per uid.
        const int32_t uid = static_cast<int32_t>(actors.size());
        mObject actor = PropActor(uid, nested.file, nested.position.x - map.width / 2.0,
                                  nested.position.y - map.height / 2.0);
        // Replaces the type that PropActor set, since the name in "sprite" is a stage file here
        // and not a sprite. These actors get no timeline in this stage.
        actor["type"] = static_cast<int>(STAGE_OBJECT_COMPOUND);
        actor["Shown"] = nested.shown;
        actors.push_back(actor);
        layers.push_back(uid);
        layers.push_back(GroundLayer);
    }
    art.stages = std::move(plinths.stages);
    mArray options{StageOption("Layers", STAGE_OPTION_UNSIGNED_LIST, layers)};
    // Options missing from the source are left out of the stage file rather than written with a
    // default.
    for (const char* key : {"AnimationRoundSteps", "AnimationStartRoundSteps", "ScissorArea"})
        if (const mValue* values = Find(map.props, key))
            options.push_back(StageOption(key, STAGE_OPTION_FLOAT_LIST, values->get_array()));
    const mValue* length = Find(map.props, "Length");
    // Without "Length" the stage is 1 long, which still reaches the keyframe at time 1 that lights
    // the lanterns.
    const mObject stage{{"stageOptions", mObject{{"Version", 1},
                                                 {"StageLength", length ? *length : mValue(1)},
                                                 {"SpriteInfo", sprites}}},
                        {"actors", actors},
                        {"timelines", timelines},
                        {"customvariables", options}};
    art.props = json_spirit::write(stage, json_spirit::remove_trailing_zeros);
    art.thumbnail = json_spirit::write(ThumbnailRecipe(id, map));
    return art;
}

} // namespace

// Returns false with the reason in error for any standard exception, whether thrown by the
// parsers, by Rasterise or by the read-back. The members of files are filled one after another, so
// after a failure some may already be set and none should be used.
bool CSkyMap::Build(const std::string& sourceText, SLevelFiles& files, std::string& error)
{
    try
    {
        const SSource map = Parse(sourceText);
        files.path = json_spirit::write(map.pathFile, json_spirit::remove_trailing_zeros);
        files.mask = CMapMaskHelper::Encode(map.width, map.height, Rasterise(map));
        mObject definition = map.definition;
        // Added even when the list is empty, because CheckRoundTrip reads the key as an array.
        definition["Modifiers"] = map.modifiers;
        files.map = json_spirit::write(definition, json_spirit::remove_trailing_zeros);
        CheckRoundTrip(map, files);
        return true;
    }
    catch (const std::exception& problem)
    {
        error = problem.what();
        return false;
    }
}

// Parses the text on its own and does not rasterise, so a lane that crosses a HUD corner is
// reported by Build and not here. art is assigned only when everything has succeeded and otherwise
// keeps its old content.
bool CSkyMap::BuildArt(const std::string& id, const std::string& sourceText, SMapArt& art, std::string& error)
{
    try
    {
        art = MapArt(id, Parse(sourceText));
        return true;
    }
    catch (const std::exception& problem)
    {
        error = problem.what();
        return false;
    }
}

namespace
{
constexpr int ThumbnailQuality = 90;

// The map sheet <id>: JPEG colour with a PNG alpha plane, since the props need their edges; and the
// track thumbnail "track_thumbs/<id>_thumb", a JPEG of its own.
void WriteMapSheet(const std::string& id, const CSkyMap::SMapArt& art, const CPalette& palette,
                   const fs::path& assetRoot)
{
    // Failures to write the thumbnail leave as exceptions, which BuildAll catches and files under
    // the map's id.
    SSheet sheet;
    sheet.name = id;
    sheet.options.type = "jpng";
    for (const auto& [name, recipe] : art.recipes)
        sheet.recipes.push_back(ParseRecipe(name, recipe, palette));
    WriteSheet(sheet, assetRoot, {LowClass, HighClass});
    const SRecipe thumbnail = ParseRecipe(id + "_thumb", art.thumbnail, palette);
    // The thumbnail is painted afresh at each class's own scale rather than resized from one
    // picture, and goes into that class's folder.
    for (const SSizeClass& sizeClass : {LowClass, HighClass})
    {
        const SImage image = PaintRecipe(thumbnail, 0, sizeClass.pixelsPerUnit);
        const fs::path file = assetRoot / "Assets/Textures" / sizeClass.folder / "track_thumbs" / (id + "_thumb.jpg");
        fs::create_directories(file.parent_path());
        if (!WriteJPEG(file.string(), image.width, image.height, image.rgba.data(), ThumbnailQuality))
            throw std::runtime_error("cannot write " + file.string());
    }
}

// Every map's picture as the frame "<prefix><id>_thumb" of one sheet: the track tiles' stand-ins
// while a thumbnail streams in, and the pictures of the map unlock pages.
void WriteThumbnailSheet(const std::string& sheetName, const std::string& prefix,
                         const std::vector<std::pair<std::string, std::string>>& thumbnails, const CPalette& palette,
                         const fs::path& assetRoot)
{
    SSheet sheet;
    sheet.name = sheetName;
    // The prefix keeps the frame names of the two sheets apart, as both are made from the same
    // list of maps.
    for (const auto& [id, recipe] : thumbnails)
        sheet.recipes.push_back(ParseRecipe(prefix + id + "_thumb", recipe, palette));
    WriteSheet(sheet, assetRoot, {LowClass, HighClass});
}
} // namespace

// Adds to errors and goes on with the next map, so one broken source does not hold up the others.
// An empty palettePath means that no pictures are written, only the level files. A palette that
// fails to parse ends the run before any map is touched.
bool CSkyMap::BuildAll(const fs::path& mapsFolder, const fs::path& assetRoot, std::vector<std::string>& errors,
                       const fs::path& palettePath)
{
    std::optional<CPalette> palette;
    if (!palettePath.empty())
    {
        std::ifstream in(palettePath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        try
        {
            palette = CPalette::Parse(text.str());
        }
        catch (const std::exception& problem)
        {
            errors.push_back(palettePath.string() + ": " + problem.what());
            return false;
        }
    }
    std::error_code error;
    std::vector<fs::path> sources;
    // With the error code a missing folder is reported below instead of throwing, and the loop
    // then simply does not run. Folders without a source file are passed over without an error.
    for (const fs::directory_entry& entry : fs::directory_iterator(mapsFolder, error))
        if (entry.is_directory() && fs::is_regular_file(entry.path() / SourceName))
            sources.push_back(entry.path());
    if (error)
        errors.push_back(mapsFolder.string() + ": " + error.message());
    // The order in which a folder is listed is not specified. Sorting keeps the order of errors
    // and of the frames in the thumbnail sheets the same from run to run.
    std::sort(sources.begin(), sources.end());
    std::vector<std::pair<std::string, std::string>> thumbnails; // map id, recipe
    for (const fs::path& folder : sources)
    {
        const std::string id = folder.filename().string();
        std::ifstream in(folder / SourceName, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        SLevelFiles files;
        std::string problem;
        // Neither the level files nor the art of a map are written until both builds have
        // succeeded, so a mistake in the source leaves the files of the last good run in place.
        if (!Build(text.str(), files, problem))
        {
            errors.push_back(id + ": " + problem);
            continue;
        }
        SMapArt art;
        if (!BuildArt(id, text.str(), art, problem))
        {
            errors.push_back(id + ": " + problem);
            continue;
        }
        if (palette)
        {
            try
            {
                WriteMapSheet(id, art, *palette, assetRoot);
                // Added only once the map's own sheet is written, so a map whose painting failed
                // is missing from the shared sheets too. Its level files are still written below.
                thumbnails.emplace_back(id, art.thumbnail);
            }
            catch (const std::exception& failure)
            {
                errors.push_back(id + ": " + failure.what());
            }
        }
        const fs::path level = assetRoot / LevelFolder / id;
        // The chain stops at the first write that fails, so the files after it keep their old
        // content and the map gets one message for the four.
        if (!ToolFiles::WriteIfChanged(level / (id + ".props"), art.props) ||
            !ToolFiles::WriteIfChanged(level / (id + ".path"), files.path) ||
            !ToolFiles::WriteIfChanged(level / (id + ".mask"),
                                       std::string(files.mask.begin(), files.mask.end())) ||
            !ToolFiles::WriteIfChanged(level / (id + ".map"), files.map))
            errors.push_back(id + ": cannot write into " + level.string());
        // The nested stages belong beside the ".props" file that names them. Each is tried on its
        // own, so each failure gets its own message.
        for (const auto& [file, stage] : art.stages)
            if (!ToolFiles::WriteIfChanged(level / file, stage))
                errors.push_back(id + ": cannot write " + file + " into " + level.string());
    }
    // Runs after the loop because each of the two sheets holds the pictures of all maps gathered
    // there. A failure in one does not stop the other.
    if (palette && !thumbnails.empty())
        for (const auto& [sheet, prefix] : {std::pair{PreviewSheet, "preview_"}, std::pair{UnlockSheet, "random_"}})
        {
            try
            {
                WriteThumbnailSheet(sheet, prefix, thumbnails, *palette, assetRoot);
            }
            catch (const std::exception& failure)
            {
                errors.push_back(std::string(sheet) + ": " + failure.what());
            }
        }
    // Judges the whole list, so a caller that passes in a vector with older entries gets false
    // even if this run went well.
    return errors.empty();
}
