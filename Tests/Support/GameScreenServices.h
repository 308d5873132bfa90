#pragma once

#include "BaseApplication/BasePointers.h"
#include "BaseApplication/BaseScreen.h"
#include "BaseApplication/Input.h"
#include "Events/EventManager.h"
#include "Game/Application/GameSystemBuilder.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Math/Transitions/Transitions.h"

#include <cstdint>
#include <memory>
#include <span>

// What games on the test pack's TestMap need beside the file IO, opened on a root screen as the
// loading screen opens them: textures without a render thread, events, transitions, a real input,
// and the registry over them for a new player who has seen the first game's tip. Tests and fuzz
// targets open their games through it.
struct GameScreenServices
{
    explicit GameScreenServices(CBaseFileIO* io)
    {
        loader = std::make_unique<CTextureLoader>(io);
        textures = std::make_unique<CTextureManager>(loader.get(), io);
        services.m_pFileIO = io;
        services.m_pTextureManager = textures.get();
        services.m_pEventManager = &events;
        services.m_pTransitions = &transitions;
        services.m_pInput = &input;
        registry = BuildGameSystemPointers(services, {.PlayerProfile = new CPlayerProfileV1()});
        // The first game's tower tip holds the game until it is acknowledged: it does not show again.
        registry->m_pPlayerProfile->TipsSeen = 1u << 12;
        root = new CBaseScreen("Root");
        root->CopyPointers(services);
    }
    ~GameScreenServices()
    {
        root->DestroyScreenTree();
        registry.reset();
    }
    GameScreenServices(const GameScreenServices&) = delete;
    GameScreenServices& operator=(const GameScreenServices&) = delete;

    // The test pack's default, Easy and TestMap modes on TestMap.
    static SGameScreenPacket Packet(int32_t gameType)
    {
        SGameScreenPacket packet;
        packet.gameType = gameType;
        packet.mapName = "TestMap";
        packet.modeFiles = {"Default/Default.mode", "Difficulty/Easy.mode", "Maps/TestMap.mode"};
        return packet;
    }
    // The game makes its HUD and popups from these screens.
    CGameScreen& Open(const SGameScreenPacket& packet, std::span<const SScreenEntry> screens = GetGameScreens())
    {
        auto* screen = new CGameScreen(registry.get());
        screen->m_ScreenTable = screens;
        screen->KeepSentRecords(); // the tests read what the game sends
        root->AddChildScreen(screen, &packet, 0, 0.0f);
        return *screen;
    }
    void Close(CGameScreen& screen)
    {
        root->RemoveChildScreen(&screen);
        screen.DestroyScreenTree();
    }

    CEventManager events;
    CTransitions transitions;
    CInput input;
    std::unique_ptr<CTextureLoader> loader;
    std::unique_ptr<CTextureManager> textures;
    IBasePointers services;
    std::unique_ptr<CGameSystemPointers> registry;
    CBaseScreen* root = nullptr;
};
