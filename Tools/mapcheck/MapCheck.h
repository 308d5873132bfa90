#pragma once

#include "Game/Objects/Maps/Masks/MapMask.h"
#include "Game/Objects/Maps/Paths/Graph/SparseGraph.h"

#include <cstdint>
#include <string>
#include <vector>

class CBaseFileIO;

// mapcheck loads a map's path graph and mask the way the game does (through the file IO's asset
// policy: the mounted archive, then the asset folder) and describes them: the route the path
// finder gives from each start node, with its length (and how much of it runs hidden, under
// ground or covered) and places at given distances, and a picture of the mask.
class CMapCheck
{
public:
    // A map's level files without their endings: "Assets/JSON/LevelDefinitions/<id>/<id>".
    static std::string LevelPath(const std::string& id);
    // False, with the reason in text, when a level file does not load.
    static bool Describe(CBaseFileIO& files, const std::string& id, const std::vector<float>& distances,
                         std::string& text);

    // A picture of where a tower of the type may stand on the map as the game loads it (its
    // mask, play area and starting towers): one character per 8 x 8 block for a tower centred in
    // the block, 'o' when it may stand there, else the rule that refuses it: '=' path, '~' water
    // (or land for a water tower), '#' blocked, '-' play area, 'x' overlap, '!' other. False,
    // with the reason in text, when the map or the tower does not load.
    static bool DrawPlacement(CBaseFileIO& files, const std::string& id, const std::string& type,
                              std::string& text);

    // One character per block of cells, by the block's most common kind of cell:
    // '=' track, '~' water, '#' blocked, '.' land.
    static std::string DrawMask(const CMapMask& mask, uint32_t cellsPerCharacter);
};
