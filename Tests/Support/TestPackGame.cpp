/*
 * Prepares a game on a fixed map in its constructor; wave text that does not parse skips the setup
 * and leaves Ready() false.
 */
#include "Support/TestPackGame.h"

#include "TestPaths.h"

CTestPackGame::CTestPackGame(const std::string& waves) : m_Game(&m_Files)
{
    m_Files.SetAssetRoot(SKYRALLY_TEST_PACK_DIR);
    SSimulationSetup setup;
    setup.Map = "TestMap";
    setup.Modes = {"Default/Default.mode", "Maps/TestMap.mode"};
    std::string error;
    const auto parsed = ParseWaves(waves, error);
    if (parsed)
        setup.Waves = *parsed;
    m_Ready = parsed && m_Game.Setup(setup);
}
