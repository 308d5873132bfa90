#include "Support/GameScreenWorld.h"
#include "TestPaths.h"

#include "Game/Application/GameSystemBuilder.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/GameScreen.h"

#include <cstdlib>

GameScreenWorld::GameScreenWorld(FaultyFileIO::eFault fault, int occurrence)
{
    *CScreenInfo::GetInstance() = CScreenInfo();
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    io = std::make_unique<FaultyFileIO>(fault, occurrence);
    io->SetAssetRoot(SKYRALLY_TEST_PACK_DIR);
    loader = std::make_unique<CTextureLoader>(io.get());
    textures = std::make_unique<CTextureManager>(loader.get(), io.get());
    services.m_pFileIO = io.get();
    services.m_pTextureManager = textures.get();
    services.m_pEventManager = &events;
    services.m_pTransitions = &transitions;
    services.m_pInput = &input;
    registry = BuildGameSystemPointers(services, {.PlayerProfile = new CPlayerProfileV1()});
    // The player has been through a first game: its tower tip, which holds the game until it is
    // acknowledged, does not show again.
    registry->m_pPlayerProfile->TipsSeen = 1u << 12;
    root = new CBaseScreen("Root");
    root->CopyPointers(services);
}

GameScreenWorld::~GameScreenWorld()
{
    root->DestroyScreenTree();
    registry.reset();
    *CScreenInfo::GetInstance() = savedScreen;
}

SGameScreenPacket GameScreenWorld::Packet(int32_t gameType)
{
    SGameScreenPacket packet;
    packet.gameType = gameType;
    packet.mapName = "TestMap";
    packet.modeFiles = {"Default/Default.mode", "Difficulty/Easy.mode", "Maps/TestMap.mode"};
    return packet;
}

CGameScreen& GameScreenWorld::Open(const SGameScreenPacket& packet)
{
    return Open(packet, GetGameScreens());
}

CGameScreen& GameScreenWorld::Open(const SGameScreenPacket& packet, std::span<const SScreenEntry> screens)
{
    auto* screen = new CGameScreen(registry.get());
    screen->m_ScreenTable = screens;
    root->AddChildScreen(screen, &packet, 0, 0.0f);
    return *screen;
}

void GameScreenWorld::Close(CGameScreen& screen)
{
    root->RemoveChildScreen(&screen);
    screen.DestroyScreenTree();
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
