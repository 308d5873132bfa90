#include "Support/GameScreenWorld.h"
#include "TestPaths.h"

#include "BaseApplication/BaseScreen.h"
#include "BaseApplication/GameTime.h"
#include "Game/Profile/GameProfile.h"

#include <cstdlib>

GameScreenDocuments::GameScreenDocuments(FaultyFileIO::eFault fault, int occurrence)
{
    *CScreenInfo::GetInstance() = CScreenInfo();
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    io = std::make_unique<FaultyFileIO>(fault, occurrence);
    io->SetAssetRoot(SKYRALLY_TEST_PACK_DIR);
}

GameScreenDocuments::~GameScreenDocuments()
{
    *CScreenInfo::GetInstance() = savedScreen;
}

std::filesystem::path GameScreenWorld::Document(const std::string& name) const
{
    return folder / ("data/skyrally/Documents/" + name);
}

void GameScreenWorld::SaveAtRound(int32_t gameType, int32_t round)
{
    CGameScreen& game = Open(Packet(gameType));
    game.GetGameProfile()->m_CurrentRound = round;
    game.SaveGameProgress();
    Close(game);
}

void GameScreenWorld::Step(CBaseScreen& screen, float seconds)
{
    transitions.Process(seconds);
    GameTime time;
    time.deltaSeconds = seconds;
    if (screen.GetState() == CBaseScreen::STATE_RUNNING)
    {
        screen.ProcessInput(time);
        screen.Process(time);
    }
    input.EndFrame();
}
