#pragma once

#include "Math/Vec2.h"

#include <string>
#include <vector>

class CBaseFileIO;

// One small clickable picture on a building: a compound sprite and a square touch area
// around Position + ButtonOffset.
struct SVillageSubItem
{
    std::string type; // the touch area's button name
    CVec2 position;
    std::string spriteFile;
    float radius = 40.0f; // half the touch area's side
    CVec2 buttonOffset;   // (0, 0) when the record has none
    std::string tower;    // the tower a "Present" stands for
};

// One building of the village in file order: the screen it opens (also its button name), its
// stage in the layout folder, the string id of its title and its kind.
struct SVillageBuilding
{
    std::string screen;
    std::string spriteFile;
    std::string name;
    std::string type;
    std::vector<SVillageSubItem> subItems;
};

// The menu's building list.
inline constexpr const char* VillageBuildingFile =
    "Assets/JSON/ScreenDefinitions/MainMenu/BuildingsNoSocial.json";
// The one kind of building the village builds itself; the others come with their own screens.
inline constexpr const char* CompoundBuildingType = "Compound";

// The "Buildings" of a building file. A bad record (a missing key, a value of the wrong type, a
// position that is not two numbers) is logged and ends the list: the buildings before it stay.
std::vector<SVillageBuilding> ReadVillageBuildings(CBaseFileIO* fileIO, const std::string& path);
