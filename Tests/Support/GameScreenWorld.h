#pragma once

#include "BaseApplication/BasePointers.h"
#include "BaseApplication/BaseScreen.h"
#include "BaseApplication/Input.h"
#include "Events/EventManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Math/Transitions/Transitions.h"
#include "Support/FaultyFileIO.h"
#include "Support/TempFolder.h"
#include "Utilities/ScreenInfo.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

class CGameScreen;

// Games on the test pack's TestMap, opened on a root screen as the loading screen opens them, for
// a player who has seen the first game's tip, with the documents in a temporary folder and a real input the
// tests feed touches into. The file IO fails its n-th write when asked to.
struct GameScreenWorld
{
    explicit GameScreenWorld(FaultyFileIO::eFault fault = FaultyFileIO::eFault::None, int occurrence = 0);
    ~GameScreenWorld();

    // The test pack's default, Easy and TestMap modes on TestMap.
    static SGameScreenPacket Packet(int32_t gameType);
    CGameScreen& Open(const SGameScreenPacket& packet);
    // The game makes its HUD and popups from these screens.
    CGameScreen& Open(const SGameScreenPacket& packet, std::span<const SScreenEntry> screens);
    void Close(CGameScreen& screen);
    std::filesystem::path Document(const std::string& name) const;
    // A saved game of the type at the round, written by a game of that type.
    void SaveAtRound(int32_t gameType, int32_t round);

    CScreenInfo savedScreen = *CScreenInfo::GetInstance();
    TempFolder folder;
    std::unique_ptr<FaultyFileIO> io;
    CEventManager events;
    CTransitions transitions;
    CInput input;
    std::unique_ptr<CTextureLoader> loader;
    std::unique_ptr<CTextureManager> textures;
    IBasePointers services;
    std::unique_ptr<CGameSystemPointers> registry;
    CBaseScreen* root = nullptr;
};
