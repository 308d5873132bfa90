#pragma once

// The game as the launcher starts it, its documents in a temporary folder of the given name, with
// a quick-play game on a shipped map added straight to the screen manager (its Init builds the
// game). Benchmarks fill the game they need from there; prepare, when given, fills the folder
// before the game starts, and adjust, when given, changes the game's packet (a co-op game).
#include "BaseApplication/ScreenManager.h"
#include "Game/Application/SkyrallyGame.h"
#include "Game/Application/SplashStartUpWork.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/QuickPlay.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// A fresh temporary folder of the name for a benchmark's documents and files.
inline std::filesystem::path BenchHome(const std::string& folderName)
{
    const std::filesystem::path home = std::filesystem::temp_directory_path() / folderName;
    std::filesystem::remove_all(home);
    return home;
}

// The game as the launcher starts it without its splash, its documents and cache in the folder,
// with the splash's start-up work done.
// The options may bring settings and a clock of their own.
inline std::unique_ptr<CSkyrallyGame> StartBenchGame(const std::filesystem::path& home,
                                                     SGameStartOptions start = {})
{
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    start.seed = 1;
    start.openSplash = false;
    auto game = std::make_unique<CSkyrallyGame>(start);
    game->SetAssetRoot(SKYRALLY_ASSET_ROOT);
    game->PreInit();
    if (!game->Initialise())
        std::abort();
    RunSplashStartUpWork(*game->GetSystemPointers());
    return game;
}

struct SBenchGameScreen
{
    SBenchGameScreen(const std::string& folderName, const std::string& mapName,
                     const std::function<void(const std::filesystem::path&)>& prepare = {},
                     const std::function<void(SGameScreenPacket&)>& adjust = {})
    {
        const std::filesystem::path home = BenchHome(folderName);
        if (prepare)
            prepare(home);
        game = StartBenchGame(home);
        registry = game->GetSystemPointers();
        screen = new CGameScreen(registry);
        const auto packet = MakeQuickPlayPacket(SQuickPlayGame::OnMap(mapName, EasyDifficulty), registry);
        if (adjust)
            adjust(*packet);
        game->m_pScreenManager->AddChildScreen(screen, packet.get(), 0, 6.0f);
        record = registry->m_pGameProfile;
        if (!record)
            std::abort();
    }

    std::unique_ptr<CSkyrallyGame> game;
    CGameSystemPointers* registry = nullptr;
    CGameScreen* screen = nullptr;
    CGameProfile* record = nullptr;
};
