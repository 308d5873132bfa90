/*
 * Sets up the folders and screen metrics for a game world and drives its screens by hand. The
 * documents base is built before the services base, which needs its file IO, and is destroyed
 * after it. Tests open a screen and advance it with Step.
 */
#include "Support/GameScreenWorld.h"
#include "TestPaths.h"

#include "BaseApplication/BaseScreen.h"
#include "BaseApplication/GameTime.h"
#include "Game/Profile/GameProfile.h"
#include "Graphics/Management/TextureManager.h"
#include "IO/File/FilePolicy.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The member savedScreen is copied before this body runs, so it holds the metrics from before the
// reset.
GameScreenDocuments::GameScreenDocuments(FaultyFileIO::eFault fault, int occurrence)
{
    *CScreenInfo::GetInstance() = CScreenInfo();
    // Set before the file IO is made, so it finds the temporary folders whenever it looks the
    // variables up.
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
    // The round is written straight into the profile, so no rounds need to be played.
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
    // Input ages even in a frame where the screen is not running.
    input.EndFrame();
}

bool GameScreenWorld::UseShippedSheets(std::initializer_list<const char*> sheets)
{
    const std::string shipped = std::string(SKYRALLY_ASSET_ROOT) + "/";
    CFilePolicy assets("Asset");
    assets.AddPath(CFilePolicy::ENTRY_DIRECTORY, shipped);
    assets.AddLocation(eFileLocation::Asset);
    io->AssetPolicy = assets;
    CFilePolicy shippedOnly("Shipped");
    shippedOnly.AddPath(CFilePolicy::ENTRY_DIRECTORY, shipped);
    // Loading goes on after a bad sheet, so one run reports every sheet that could not be read.
    bool loaded = true;
    for (const char* sheet : sheets)
        if (!textures->LoadTextureXMLFile(std::string("Assets/Textures/Low/") + sheet + ".xml", shippedOnly, false))
        {
            ADD_FAILURE() << "the shipped sheet " << sheet << " could not be read";
            loaded = false;
        }
    return loaded;
}
