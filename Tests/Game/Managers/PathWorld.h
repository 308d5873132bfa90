#pragma once

#include "Events/EventManager.h"
#include "Game/Application/GameSystemBuilder.h"
#include "Game/Managers/PathManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/Maps/Paths/PathModifiers.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"
#include "Support/TestJson.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The registry as the game builds it, over files written by the tests, with the map "Fork": four
// entrances (nodes 0-3) joining the exit node 4; node 0 may also leave by node 5, through its
// second link.
//
//        3  1
//         \ |
//   0 ----- + ----- 4        node 1 (100,-50)-(100,0), node 2 (100,50)-(100,0),
//           |\               node 3 (50,-50)-(100,0), node 5 (100,0)-(100,100)
//           2 5
class PathWorld : public testing::Test
{
protected:
    static constexpr const char* ForkGraph =
        R"({"Nodes": [{"Points": [[0, 0], [100, 0]], "Flags": 1},
                      {"Points": [[100, -50], [100, 0]], "Flags": 1},
                      {"Points": [[100, 50], [100, 0]], "Flags": 1},
                      {"Points": [[50, -50], [100, 0]], "Flags": 1},
                      {"Points": [[100, 0], [200, 0]], "Flags": 2},
                      {"Points": [[100, 0], [100, 100]], "Flags": 2}],
            "Links": [{"Start": 0, "End": 4, "Flags": 1}, {"Start": 0, "End": 5, "Flags": 1},
                      {"Start": 1, "End": 4, "Flags": 1}, {"Start": 2, "End": 4, "Flags": 1},
                      {"Start": 3, "End": 4, "Flags": 1}]})";

    PathWorld()
    {
        services.m_pFileIO = files.io.get();
        services.m_pEventManager = &events;
        registry = BuildGameSystemPointers(services, {});
        WriteGraph("Fork", ForkGraph);
    }

    static std::string BasePath(const std::string& map)
    {
        return "Assets/JSON/LevelDefinitions/" + map + "/" + map;
    }

    void WriteGraph(const std::string& map, const std::string& text)
    {
        files.folder.Write(TestFileIO::AssetFolder() + BasePath(map) + ".path", text);
    }

    bool LoadFork(bool reverse = false, bool withOpposite = false)
    {
        return Paths().Load(BasePath("Fork"), CVec2(0.0f, 0.0f), reverse, withOpposite);
    }

    CPathManager& Paths() { return *registry->m_pPathManager; }
    CPuffetManager& Puffets() { return *registry->m_pPuffetManager; }

    // Adds a puffet as a wave would; its path's first node, or -1 when it had no path.
    int32_t SpawnOne()
    {
        auto* puffet = new CPuffet(nullptr, 0.0f, 0.0f);
        Puffets().Add(puffet);
        return puffet->Path ? static_cast<int32_t>(puffet->Path->GetNodes().front()) : -1;
    }

    LogCapture log;
    TestFileIO files;
    CEventManager events;
    IBasePointers services;
    std::unique_ptr<CGameSystemPointers> registry;
};
