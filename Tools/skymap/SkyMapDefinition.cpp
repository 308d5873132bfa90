/*
 * Checks the optional definition keys of a map source and gathers them into the object for the map
 * definition file. An absent key adds nothing to the result, so a source with none of them yields
 * an empty object. Values that pass are copied as written, while some move to another key name or
 * one level deeper. The first wrong value throws a std::runtime_error that starts with its place
 * in the source, so a caller gets a complete definition or none. The path graph must already hold
 * its nodes and flags, because the boss spawn is checked against them.
 */
#include "SkyMapDefinition.h"

#include "Game/Factories/Vocabulary/MapVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/Maps/Paths/Graph/SparseGraph.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>

using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;

namespace
{
// Both texts are built before the check runs, even when it holds, so an argument must not read a
// value in a way that depends on the condition being true.
void Expect(bool holds, const std::string& where, const std::string& what)
{
    if (!holds)
        throw std::runtime_error(where + ": " + what);
}

// A size of 0 accepts an array of any length, including an empty one. The result refers into the
// given value and lives only as long as it does.
const mArray& ArrayAt(const mValue& value, const std::string& where, size_t size = 0)
{
    Expect(value.type() == json_spirit::array_type, where, "not an array");
    Expect(size == 0 || value.get_array().size() == size, where,
           "needs " + std::to_string(size) + " elements");
    return value.get_array();
}

double NumberAt(const mValue& value, const std::string& where)
{
    Expect(value.type() == json_spirit::int_type || value.type() == json_spirit::real_type, where,
           "not a number");
    // get_real also converts a whole number, so 12 and 12.0 both pass.
    return value.get_real();
}

// [x, y] inside the map.
mArray PointIn(const mValue& value, const std::string& where, uint32_t width, uint32_t height)
{
    const mArray& xy = ArrayAt(value, where, 2);
    const double x = NumberAt(xy[0], where + "[0]"), y = NumberAt(xy[1], where + "[1]");
    // The edges count as inside: on a 480 by 320 map [480, 320] passes and [480.5, 0] throws.
    Expect(x >= 0 && x <= width && y >= 0 && y <= height, where, "lies outside the map");
    return xy;
}

// A marker is a point with an angle, such as [[0, 160], 90]. Order and duplicates are kept, and an
// empty list gives an empty result.
mArray Markers(const mValue& value, const std::string& where, uint32_t width, uint32_t height)
{
    mArray markers;
    const mArray& list = ArrayAt(value, where);
    for (size_t i = 0; i < list.size(); ++i)
    {
        const std::string at = where + "[" + std::to_string(i) + "]";
        const mArray& marker = ArrayAt(list[i], at, 2);
        const double angle = NumberAt(marker[1], at + "[1]");
        Expect(std::fabs(angle) <= 360.0, at + "[1]", "an angle from -360 to 360");
        markers.push_back(mArray{PointIn(marker[0], at + "[0]", width, height), marker[1]});
    }
    return markers;
}

mArray Effects(const mValue& value)
{
    for (const mValue& name : ArrayAt(value, "Effects"))
    {
        // The type is tested first because get_str throws on anything but a string, and that error
        // would not name the key.
        const bool known = name.type() == json_spirit::str_type &&
                           std::find(std::begin(MapEffect::Names), std::end(MapEffect::Names),
                                     name.get_str()) != std::end(MapEffect::Names);
        Expect(known, "Effects", "unknown effect " + json_spirit::write(name));
    }
    return value.get_array();
}

mObject StartingTower(const mValue& value, const std::string& where, uint32_t width, uint32_t height)
{
    Expect(value.type() == json_spirit::obj_type, where, "not an object");
    const mObject& tower = value.get_obj();
    // Keys are unique, so three entries with these three names present leave no room for an
    // unknown one, and the at() calls below always find theirs.
    Expect(tower.size() == 3 && tower.count("Type") && tower.count("Position") && tower.count("Upgrades"),
           where, "needs exactly \"Type\", \"Position\" and \"Upgrades\"");
    const mValue& type = tower.at("Type");
    const bool known = type.type() == json_spirit::str_type &&
                       std::find(std::begin(TowerType::Names), std::end(TowerType::Names), type.get_str()) !=
                           std::end(TowerType::Names);
    Expect(known, where + ".Type", "not a tower type: " + json_spirit::write(type));
    const mArray& upgrades = ArrayAt(tower.at("Upgrades"), where + ".Upgrades", 2);
    // 0 and 5 pass; 6 fails, and so does 2.0, which is parsed as a real number.
    for (const mValue& count : upgrades)
        Expect(count.type() == json_spirit::int_type && count.get_int() >= 0 && count.get_int() <= 5,
               where + ".Upgrades", "counts are whole numbers from 0 to 5");
    return {{"Type", type},
            {"Position", PointIn(tower.at("Position"), where + ".Position", width, height)},
            {"Upgrades", upgrades}};
}
} // namespace

mObject SkyMapDefinition::Build(const mObject& source, uint32_t width, uint32_t height,
                                const CSparseGraph& graph)
{
    mObject definition;
    if (const auto music = source.find("Music"); music != source.end())
    {
        Expect(music->second.type() == json_spirit::str_type && !music->second.get_str().empty(), "Music",
               "not a file name");
        definition["Music"] = music->second;
    }
    const std::pair<const char*, const char*> markerKeys[] = {{"EntryMarkers", "entryMarkers"},
                                                              {"ReverseEntryMarkers", "reverseEntryMarkers"}};
    // Errors name the key as the source spells it, not the output spelling.
    for (const auto& [key, output] : markerKeys)
        if (const auto markers = source.find(key); markers != source.end())
            definition[output] = Markers(markers->second, key, width, height);
    if (const auto effects = source.find("Effects"); effects != source.end())
        definition["Effects"] = Effects(effects->second);
    if (const auto boss = source.find("BossSpawn"); boss != source.end())
    {
        // The sign is tested before the cast, since -1 would turn into 4294967295.
        const bool isNode = boss->second.type() == json_spirit::int_type && boss->second.get_int() >= 0 &&
                            static_cast<uint32_t>(boss->second.get_int()) < graph.GetNodeCount();
        // GetNode runs only once isNode holds, so it gets an index below the node count.
        Expect(isNode &&
                   (graph.GetNode(static_cast<uint32_t>(boss->second.get_int()))->flags & GRAPH_NODE_START),
               "BossSpawn", "not a start node of the path");
        definition["BossSpawn"] = boss->second;
    }
    if (const auto towers = source.find("StartingTowers"); towers != source.end())
    {
        mArray list;
        const mArray& entries = ArrayAt(towers->second, "StartingTowers");
        for (size_t i = 0; i < entries.size(); ++i)
            list.push_back(
                StartingTower(entries[i], "StartingTowers[" + std::to_string(i) + "]", width, height));
        // An empty source list still writes "OnNewGame", with no towers in it.
        definition["OnNewGame"] = mObject{{"Towers", list}};
    }
    return definition;
}
