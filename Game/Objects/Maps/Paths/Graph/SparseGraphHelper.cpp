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
} // namespace

void CSparseGraphHelper::JSONToNode(const json_spirit::mObject& object, SGraphNode& node)
{
    const float scale = CScreenInfo::GetInstance()->mapScale;
    if (const json_spirit::mValue* points = Find(object, "Points"))
    {
        for (const json_spirit::mValue& point : points->get_array())
        {
            const json_spirit::mArray& xy = point.get_array();
            if (xy.size() < 2)
                throw std::runtime_error("a point has fewer than two coordinates");
            node.points.emplace_back(static_cast<float>(xy[0].get_real()) * scale,
                                     static_cast<float>(xy[1].get_real()) * scale);
        }
    }
    if (const json_spirit::mValue* flags = Find(object, "Flags"))
        node.flags = flags->get_int();
    if (const json_spirit::mValue* speedMult = Find(object, "SpeedMult"))
        node.speedMult = static_cast<float>(speedMult->get_real());
}

void CSparseGraphHelper::JSONToLink(const json_spirit::mObject& object, SGraphLink& link)
{
    const json_spirit::mValue* start = Find(object, "Start");
    const json_spirit::mValue* end = Find(object, "End");
    const json_spirit::mValue* flags = Find(object, "Flags");
    if (!start || !end || !flags)
    {
        SKY_LOG("Link object does not contain all requirements");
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
            for (CVec2& point : node.points)
                point += offset;
            graph.AddNode(node);
        }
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
    if (reverse)
        graph.Reverse();
    return true;
}

bool CSparseGraphHelper::Load(CJSONWrapper& json, const std::string& path, CSparseGraph& graph,
                              const CVec2& offset, bool reverse)
{
    return LoadFromObject(json.ReadObject(path, false), graph, offset, reverse);
}
