/*
 * Builds a CSparseGraph from parsed JSON. Load reads the object and passes it to LoadFromObject,
 * which converts and adds the nodes first, then the links that refer to them by position, and
 * turns the graph around last. Wrong types are thrown by the JSON getters and caught in
 * LoadFromObject, while numbers out of bounds are only held to them and logged.
 */
#include "Game/Objects/Maps/Paths/Graph/SparseGraphHelper.h"

#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <stdexcept>

namespace
{
const json_spirit::mValue* Find(const json_spirit::mObject& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &found->second;
}

// The coordinates of a node held to the bound: how many, and the first of them as read.
struct SHeldCoordinates
{
    size_t count = 0;
    double first = 0.0;

    float Hold(double value)
    {
        const double held =
            std::clamp(value, -CSparseGraphHelper::MaxCoordinate, CSparseGraphHelper::MaxCoordinate);
        // The counter goes up only for a value that was changed, and its old value of 0 marks the
        // first of them.
        if (held != value && count++ == 0)
            first = value;
        return static_cast<float>(held);
    }
};
} // namespace

void CSparseGraphHelper::JSONToNode(const json_spirit::mObject& object, SGraphNode& node)
{
    // Read once for the node, so its points all share one scale.
    const float scale = CScreenInfo::GetInstance()->mapScale;
    if (const json_spirit::mValue* points = Find(object, "Points"))
    {
        SHeldCoordinates held;
        for (const json_spirit::mValue& point : points->get_array())
        {
            const json_spirit::mArray& xy = point.get_array();
            // Thrown, not skipped, so a malformed point stops the load like a value of the wrong
            // type.
            if (xy.size() < 2)
                throw std::runtime_error("a point has fewer than two coordinates");
            const float x = held.Hold(xy[0].get_real());
            // The bound applies before the scale: at a scale of 2, a coordinate of 5000 is held to
            // 4096 and stored as 8192.
            node.points.emplace_back(x * scale, held.Hold(xy[1].get_real()) * scale);
        }
        if (held.count > 0)
            SKY_LOG("A path node has %d coordinates beyond %g map units, held to it (the first is %g)",
                    held.count, MaxCoordinate, held.first);
    }
    if (const json_spirit::mValue* flags = Find(object, "Flags"))
        node.flags = flags->get_int();
    if (const json_spirit::mValue* speedMult = Find(object, "SpeedMult"))
    {
        const double read = speedMult->get_real();
        // A multiplier of 0 becomes 0.05. Without the key, the node keeps its default of 1.
        const double held = std::clamp(read, MinSpeedMult, MaxSpeedMult);
        if (held != read)
            SKY_LOG("A path node's \"SpeedMult\" of %g is held to %g", read, held);
        node.speedMult = static_cast<float>(held);
    }
}

void CSparseGraphHelper::JSONToLink(const json_spirit::mObject& object, SGraphLink& link)
{
    const json_spirit::mValue* start = Find(object, "Start");
    const json_spirit::mValue* end = Find(object, "End");
    const json_spirit::mValue* flags = Find(object, "Flags");
    if (!start || !end || !flags)
    {
        SKY_LOG("Link object does not contain all requirements");
        // The link keeps its start and end of -1, which AddLink then refuses with a log line, so
        // one incomplete link does not stop the load.
        return;
    }
    link.start = start->get_int();
    link.end = end->get_int();
    link.flags = flags->get_int();
    if (const json_spirit::mValue* drawLayer = Find(object, "DrawLayer"))
        link.drawLayer = drawLayer->get_int();
}

bool CSparseGraphHelper::LoadFromObject(const json_spirit::mObject& file, CSparseGraph& graph,
                                        const CVec2& offset, bool reverse)
{
    // Done before anything is checked, so the old graph is gone even when the load fails.
    graph.Clear();
    const json_spirit::mValue* nodes = Find(file, "Nodes");
    if (!nodes)
    {
        SKY_LOG("Graph contains no nodes");
        return false;
    }
    try
    {
        for (const json_spirit::mValue& value : nodes->get_array())
        {
            SGraphNode node;
            JSONToNode(value.get_obj(), node);
            // The offset is already in scaled units and is added after the coordinates were held,
            // so a moved point may lie beyond the bound.
            for (CVec2& point : node.points)
                point += offset;
            graph.AddNode(node);
        }
        // Links are optional. One that names a missing node is logged and left out by AddLink, and
        // the load still succeeds.
        if (const json_spirit::mValue* links = Find(file, "Links"))
        {
            for (const json_spirit::mValue& value : links->get_array())
            {
                SGraphLink link;
                JSONToLink(value.get_obj(), link);
                graph.AddLink(link);
            }
        }
    }
    catch (const std::exception& error)
    {
        SKY_LOG("Failed to load graph. %s", error.what());
        return false;
    }
    // Has to come last, since only nodes and links that are already in the graph are turned
    // around. A failed load returns earlier and is never reversed.
    if (reverse)
        graph.Reverse();
    return true;
}

bool CSparseGraphHelper::Load(CJSONWrapper& json, const std::string& path, CSparseGraph& graph,
                              const CVec2& offset, bool reverse)
{
    return LoadFromObject(json.ReadObject(path, false), graph, offset, reverse);
}
