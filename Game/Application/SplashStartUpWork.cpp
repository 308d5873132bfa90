#include "Game/Application/SplashStartUpWork.h"

#include "Game/Application/GameSystemPointers.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/GameMusicManager.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Screens/Hints/HintsData.h"
#include "Graphics/Management/TextureManager.h"
#include "IO/File/BaseFileIO.h"
#include "Utilities/Logger.h"

#include <exception>

namespace
{
constexpr const char* FullSpriteInfo = "Assets/Textures/FullSpriteInfo.xml";
constexpr const char* ExtraSpriteInfo = "Assets/Textures/ExtraSpriteInfo.xml";

// A broken list leaves that cache empty rather than ending the start-up.
template <typename TFactory> void RebuildSplashCache(TFactory* factory, const char* name)
{
    if (!factory)
        return;
    try
    {
        factory->RebuildCache();
    }
    catch (const std::exception& error)
    {
        SKY_LOG("Start-up: the %s definitions could not be read: %s", name, error.what());
    }
}
} // namespace

void RunSplashPreload(CGameSystemPointers& pointers)
{
    CTextureManager& textures = *pointers.m_pTextureManager;
    textures.LoadTextureXMLFile(FullSpriteInfo, false);
    if (pointers.m_pFileIO->FileExists(ExtraSpriteInfo, pointers.m_pFileIO->AssetPolicy))
        textures.LoadTextureXMLFile(ExtraSpriteInfo, false);
    RebuildSplashCache(pointers.m_pPuffetFactory, "puffet");
    RebuildSplashCache(pointers.m_pSpecialtyFactory, "specialty");
    CSpecialsManager::GetInstance()->ApplySubscriptionSpecials();
    SKY_LOG("Start-up: splash preload done");
}

void StartSplashMenuServices(CGameSystemPointers& pointers)
{
    // The audio and the hints first: their files are read before the caching run reads the
    // definitions beside the game thread.
    StartMenuAudio(pointers);
    CHintsData& hints = *CHintsData::GetInstance();
    hints.Init(&pointers);
    if (!hints.IsLoaded())
        hints.Load();
    pointers.CacheTowerDefinitions();
    if (pointers.m_pTowerFactory)
        pointers.m_pTowerFactory->StartWeaponCaching();
    SKY_LOG("Start-up: menu services started");
}

void RunSplashStartUpWork(CGameSystemPointers& pointers)
{
    RunSplashPreload(pointers);
    StartSplashMenuServices(pointers);
    if (pointers.m_pTowerFactory)
        pointers.m_pTowerFactory->WaitForWeaponCaching();
}

void StartMenuAudio(CGameSystemPointers& pointers)
{
    C_GameSFXManager& effects = *C_GameSFXManager::GetInstance();
    effects.Init(&pointers);
    effects.LoadSounds(eSoundSet::Global, true);
    effects.LoadSounds(eSoundSet::Menu, true);
    C_GameMusicManager& music = *C_GameMusicManager::GetInstance();
    music.Init(&pointers);
    music.PlayMusic(C_GameMusicManager::MenuTrack);
}
