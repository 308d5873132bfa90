#pragma once

#include "Game/Simulation/GameSimulation.h"
#include "Platform/Linux/LinuxFileIO.h"

#include <string>

// A headless game on the files of an asset root, playing one round of the waves (shorthand).
// Ready() is false, with the setup logged, when it could not be set up.
class CSimulatedGame
{
public:
    CSimulatedGame(const std::string& assetRoot, SSimulationSetup setup, const std::string& waves);
    // The test pack's TestMap under its default and map modes.
    static CSimulatedGame OnTestMap(const std::string& waves);
    CSimulatedGame(const CSimulatedGame&) = delete;
    CSimulatedGame& operator=(const CSimulatedGame&) = delete;

    bool Ready() const { return m_Ready; }
    CGameSimulation& Game() { return m_Game; }

private:
    CLinuxFileIO m_Files;
    CGameSimulation m_Game;
    bool m_Ready = false;
};
