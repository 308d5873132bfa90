/*
 * Sets up a whole game in the constructor: the asset root comes first, then the wave text is
 * parsed, and the game's setup runs only if that worked.
 */
#include "Support/SimulatedGame.h"

#include "TestPaths.h"

CSimulatedGame::CSimulatedGame(const std::string& assetRoot, SSimulationSetup setup, const std::string& waves)
    : m_Game(&m_Files)
{
    m_Files.SetAssetRoot(assetRoot);
    std::string error;
    const auto parsed = ParseWaves(waves, error);
    if (parsed)
        setup.Waves = *parsed;
    m_Ready = parsed && m_Game.Setup(setup);
}

CSimulatedGame CSimulatedGame::OnTestMap(const std::string& waves)
{
    SSimulationSetup setup;
    setup.Map = "TestMap";
    setup.Modes = {"Default/Default.mode", "Maps/TestMap.mode"};
    // Copying is deleted, so this has to stay an unnamed temporary, which is built directly in the
    // caller's object.
    return CSimulatedGame(SKYRALLY_TEST_PACK_DIR, setup, waves);
}
