/*
 * Reads a JSON building list into plain structs. ReadVillageBuildings loads the file and passes
 * each record to ReadBuilding, which passes nested records to ReadSubItem. Bad values are reported
 * by throwing, and the one catch in ReadVillageBuildings turns that into a log line and a shorter
 * list. A building is appended only once it has been read whole, so the list holds no half-filled
 * one.
 */
#include "Game/Screens/MainMenu/VillageBuildings.h"

#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <exception>

namespace
{
JSON_PropertyReader ReaderOf(const json_spirit::mValue& value, const char* what)
{
    if (value.type() != json_spirit::obj_type)
        throw JSON_PropertyException(what, "is not an object");
    JSON_PropertyReader reader;
    // The reader points into value, which has to outlive it.
    reader.PropertyObject = &value.get_obj();
    return reader;
}

CVec2 PairOf(const std::vector<double>& numbers, const std::string& key)
{
    // Numbers after the second are ignored: 3, 4, 5 gives (3, 4).
    if (numbers.size() < 2)
        throw JSON_PropertyException(key, "needs two numbers");
    return {static_cast<float>(numbers[0]), static_cast<float>(numbers[1])};
}

SVillageSubItem ReadSubItem(const json_spirit::mValue& value)
{
    JSON_PropertyReader reader = ReaderOf(value, "SubItems");
    SVillageSubItem item;
    reader.Read(item.type, "Type");
    std::vector<double> numbers;
    reader.Read(numbers, "Position");
    item.position = PairOf(numbers, "Position");
    reader.Read(item.spriteFile, "SpriteFile");
    // Applies to the reads that follow, so the required keys have to be read above this line.
    reader.Optional = true;
    reader.Read(item.radius, "Radius");
    reader.Read(item.tower, "Tower");
    // The vector still holds the position's numbers.
    numbers.clear();
    if (reader.ReadIfPresent(numbers, "ButtonOffset"))
        item.buttonOffset = PairOf(numbers, "ButtonOffset");
    return item;
}

SVillageBuilding ReadBuilding(const json_spirit::mValue& value)
{
    JSON_PropertyReader reader = ReaderOf(value, "Buildings");
    SVillageBuilding building;
    reader.Read(building.screen, "Screen");
    reader.Read(building.spriteFile, "SpriteFile");
    reader.Read(building.name, "Name");
    reader.Read(building.type, "Type");
    json_spirit::mArray subItems;
    reader.Optional = true;
    reader.Read(subItems, "SubItems");
    for (const json_spirit::mValue& item : subItems)
        building.subItems.push_back(ReadSubItem(item));
    return building;
}
} // namespace

std::vector<SVillageBuilding> ReadVillageBuildings(CBaseFileIO* fileIO, const std::string& path)
{
    CJSONWrapper json(fileIO);
    const json_spirit::mObject file = json.ReadObject(path, false);
    std::vector<SVillageBuilding> buildings;
    try
    {
        JSON_PropertyReader reader;
        reader.PropertyObject = &file;
        json_spirit::mArray records;
        reader.Read(records, "Buildings");
        // A bad third record leaves two buildings: the exception leaves the loop, so later records
        // are not tried.
        for (const json_spirit::mValue& record : records)
            buildings.push_back(ReadBuilding(record));
    }
    catch (const std::exception& error)
    {
        SKY_LOG("The building file %s stops at a bad value (%s); the %d buildings read before it stay", path,
                error.what(), buildings.size());
    }
    return buildings;
}
