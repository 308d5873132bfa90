// A saved game from arbitrary bytes: each input that parses as a JSON object is written as
// Game.save, as the game writes one, and resumed into a headless game on the test pack's TestMap
// with its towers, then its towers and aircraft are taken off again. Whatever the save holds, resuming it ends
// in a game or in a logged refusal.
#include "FuzzFolder.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Simulation/GameSimulation.h"
#include "Game/Simulation/WaveShorthand.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Utilities/JSON/SaveFile.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// The documents go to a folder of the target's own, set before the file IO reads where they live.
struct SResumedGame
{
    SResumedGame()
    {
        UseFuzzUserFolders();
        files = std::make_unique<CLinuxFileIO>();
        files->SetAssetRoot(FuzzPackRoot().string());
        game = std::make_unique<CGameSimulation>(files.get());
        SSimulationSetup setup;
        setup.Map = "TestMap";
        setup.Modes = {"Default/Default.mode", "Maps/TestMap.mode"};
        std::string error;
        setup.Waves = ParseWaves("1R@0/0", error).value();
        if (!game->Setup(setup))
            std::abort();
    }

    std::unique_ptr<CLinuxFileIO> files;
    std::unique_ptr<CGameSimulation> game;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SResumedGame resumed;
    json_spirit::mValue value;
    if (!json_spirit::read(std::string(reinterpret_cast<const char*>(data), size), value) ||
        value.type() != json_spirit::obj_type)
        return 0;
    CGameSystemPointers& registry = resumed.game->Registry();
    if (CSaveFile(registry.m_pFileIO, "Game.save").Write(value).status != FILEIO_SUCCESS)
        std::abort();
    CGameProfile record(&registry, 0);
    record.m_GameType = StandardGame;
    record.m_MapName = "TestMap";
    record.Load(StandardGame, true);
    registry.m_pAircraftManager->Clear();
    registry.m_pTowerManager->Clear();
    return 0;
}
