/*
 * Loads what the first screen relies on, working through the shared registry and the managers'
 * singletons. The work comes in two halves, sprite records and definitions first, then the
 * services behind the menu, and the second half counts on the first having run. A caller can run
 * the halves separately or both in one call.
 */
#include "Game/Application/SplashStartUpWork.h"

#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/GameMusicManager.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Registry/GameSystemPointers.h"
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
    // A registry without this factory skips the step, and the rest of the preload goes on.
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
    // The extra list is optional, so it is looked for first under the asset policy; the full list
    // above is loaded without such a check.
    if (pointers.m_pFileIO->FileExists(ExtraSpriteInfo, pointers.m_pFileIO->AssetPolicy))
        textures.LoadTextureXMLFile(ExtraSpriteInfo, false);
    RebuildSplashCache(pointers.m_pPuffetFactory, "puffet");
    RebuildSplashCache(pointers.m_pSpecialtyFactory, "specialty");
    // Read first with the profile, before the full sprite list: only now do the frames they name
    // (upgrade icons and avatars) exist to be found.
    pointers.CacheTowerDefinitions();
    CSpecialsManager::GetInstance()->ApplySubscriptionSpecials();
    SKY_LOG("Start-up: splash preload done");
}

void RunSplashMenuServices(CGameSystemPointers& pointers)
{
    StartMenuAudio(pointers);
    CHintsData& hints = *CHintsData::GetInstance();
    // The hints object is a singleton: it takes the current registry on each call, while the
    // reading is skipped when the data is already loaded.
    hints.Init(&pointers);
    if (!hints.IsLoaded())
        hints.Load();
    pointers.CacheTowerDefinitions();
    if (CTowerFactory* towers = pointers.m_pTowerFactory)
    {
        towers->StartWeaponCaching();
        towers->WaitForWeaponCaching();
    }
    SKY_LOG("Start-up: menu services ready");
}

void RunSplashStartUpWork(CGameSystemPointers& pointers)
{
    RunSplashPreload(pointers);
    RunSplashMenuServices(pointers);
}

// Each manager is a singleton and gets the registry through Init before it is asked to load or
// play.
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
