#pragma once

#include "Game/Objects/Maps/Paths/Graph/SparseGraph.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <string>
#include <vector>

class CJSONWrapper;

// Fills graphs from path-graph files: {"Nodes":[{"Points":[[x,y]...],"Flags":i,"SpeedMult":f}],
// "Links":[{"Start":i,"End":i,"Flags":i,"DrawLayer":i}]}, node numbers being positions in "Nodes".
// Points are in map units, scaled by the screen's map scale and moved by the map's offset.
class CSparseGraphHelper
{
public:
    // Reads the file through the wrapper's asset policy; a file that is missing or does not
    // parse has no "Nodes".
    static bool Load(CJSONWrapper& json, const std::string& path, CSparseGraph& graph, const CVec2& offset,
                     bool reverse);
    // Replaces the graph with the file's nodes and links, turned around when reverse is set.
    // False for a file without "Nodes" and for a value of the wrong type anywhere, in which
    // case what was read before the bad value stays.
    static bool LoadFromObject(const json_spirit::mObject& file, CSparseGraph& graph, const CVec2& offset,
                               bool reverse);
    // Throw std::runtime_error for a value of the wrong type.
    static void JSONToNode(const json_spirit::mObject& object, SGraphNode& node);
    static void JSONToLink(const json_spirit::mObject& object, SGraphLink& link);
};
