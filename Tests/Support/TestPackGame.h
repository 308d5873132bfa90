#pragma once

#include "Game/Simulation/GameSimulation.h"
#include "Platform/Linux/LinuxFileIO.h"

#include <string>

// A game on the test pack's TestMap under its default and map modes, playing one round of the
// waves (shorthand). Ready() is false, with the setup logged, when it could not be set up.
class CTestPackGame
{
public:
    explicit CTestPackGame(const std::string& waves);

    bool Ready() const { return m_Ready; }
    CGameSimulation& Game() { return m_Game; }

private:
    CLinuxFileIO m_Files;
    CGameSimulation m_Game;
    bool m_Ready = false;
};
