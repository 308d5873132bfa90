#include "BuildPaths.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Utilities/JsonSpirit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace
{
json_spirit::mValue ReadShippedJSON(const std::string& path)
{
    std::ifstream file(std::string(SKYRALLY_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << file.rdbuf();
    json_spirit::mValue value;
    EXPECT_TRUE(json_spirit::read(text.str(), value)) << path;
    return value;
}

// The towers the two rows of the shipped tower panel offer, by list name.
std::set<std::string> ShippedPanelTowers()
{
    std::set<std::string> towers;
    for (const char* row : {"TowerOrderTop.json", "TowerOrderBottom.json"})
    {
        const json_spirit::mValue order =
            ReadShippedJSON(std::string("Content/JSON/ScreenDefinitions/TowerSelectionScreen/") + row);
        if (order.type() != json_spirit::obj_type)
            continue;
        for (const json_spirit::mValue& item : order.get_obj().at("Items").get_array())
            EXPECT_TRUE(towers.insert(item.get_obj().at("FactoryName").get_str()).second)
                << item.get_obj().at("FactoryName").get_str() << " has two buttons";
    }
    return towers;
}
} // namespace

// An event that names towers (a preferred-zedezo pool, the towers an invasion day or a
// mix-and-match game allows) can only be played if the panel has a button for each of them: every
// tower the published calendar's events name is on one of the two rows.
TEST(ShippedTowerOrderTest, EveryTowerTheCalendarsEventsNameHasAPanelButton)
{
    const std::set<std::string> panel = ShippedPanelTowers();
    const json_spirit::mValue calendar = ReadShippedJSON("Tools/TestServers/published/calendar.json");
    ASSERT_EQ(calendar.type(), json_spirit::obj_type);
    std::set<std::string> named;
    for (const json_spirit::mValue& entry : calendar.get_obj().at("entries").get_array())
    {
        const auto metadata = entry.get_obj().find("metadata");
        if (metadata == entry.get_obj().end() || metadata->second.type() != json_spirit::obj_type)
            continue;
        for (const auto& [key, value] : metadata->second.get_obj())
            if (value.type() == json_spirit::array_type)
                for (const json_spirit::mValue& name : value.get_array())
                    if (name.type() == json_spirit::str_type &&
                        BitOfName(TowerType::Names, name.get_str()) != 0)
                        named.insert(name.get_str());
    }
    ASSERT_TRUE(named.contains("IceTower"));
    for (const std::string& tower : named)
        EXPECT_TRUE(panel.contains(tower)) << tower << " is named by an event but has no panel button";
}
