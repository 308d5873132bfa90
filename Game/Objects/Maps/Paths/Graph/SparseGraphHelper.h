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
    // The farthest a point may lie from the map's origin on either axis, in map units: eight
    // screens and more, and a puffet walks any stretch within it in one round. A coordinate
    // beyond it is held to it.
    static constexpr double MaxCoordinate = 4096.0;
    // A node's speed multiplier is held to these: at 0 or below its puffets would never reach
    // the end, and their round would never end.
    static constexpr double MinSpeedMult = 0.05;
    static constexpr double MaxSpeedMult = 100.0;

    // Reads the file through the wrapper's asset policy; a file that is missing or does not
    // parse has no "Nodes".
    static bool Load(CJSONWrapper& json, const std::string& path, CSparseGraph& graph, const CVec2& offset,
                     bool reverse);
    // Replaces the graph with the file's nodes and links, turned around when reverse is set.
    // False for a file without "Nodes" and for a value of the wrong type anywhere, in which
    // case what was read before the bad value stays.
    static bool LoadFromObject(const json_spirit::mObject& file, CSparseGraph& graph, const CVec2& offset,
                               bool reverse);
    // Throw std::runtime_error for a value of the wrong type. Numbers beyond their bounds are
    // held to them, with a line for each node that had any.
    static void JSONToNode(const json_spirit::mObject& object, SGraphNode& node);
    static void JSONToLink(const json_spirit::mObject& object, SGraphLink& link);
};
