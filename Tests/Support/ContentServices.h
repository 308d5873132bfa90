#pragma once

#include "TestPaths.h"
#include "Support/TempFolder.h"

#include "BaseApplication/App.h"
#include "Graphics/Management/TextureManager.h"
#include "Utilities/ScreenInfo.h"

#include <cstdlib>
#include <string>

// The engine services over the content the build made, without a render thread: the records of
// every sheet and the stage files read, nothing uploaded. The screen metrics are those of a 480 × 320 phone
// without insets until the object goes. What the app writes (documents, cache) stays in a
// temporary folder of its own, never in the user's.
struct ContentServices
{
    class App : public CApp
    {
    public:
        std::string GetGameCode() const override { return "test"; }
    };

    ContentServices()
    {
        CScreenInfo& screen = *CScreenInfo::GetInstance();
        screen = CScreenInfo();
        KeepInTestFolder("XDG_DATA_HOME", written / "data");
        KeepInTestFolder("XDG_CACHE_HOME", written / "cache");
        app.SetAssetRoot(SKYRALLY_ASSET_ROOT);
        app.PreInit();
        app.SetupSprites();
        app.m_pTextureManager->LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
    }
    ~ContentServices() { *CScreenInfo::GetInstance() = savedScreen; }

    // Points the variable at the folder, unless a fixture made before this one already pointed it
    // at a test folder of its own, which the app then shares.
    static void KeepInTestFolder(const char* variable, const std::string& folder)
    {
        const char* current = std::getenv(variable);
        if (!current || !TempFolder::IsTestFolder(current))
            setenv(variable, folder.c_str(), 1);
    }

    CScreenInfo savedScreen = *CScreenInfo::GetInstance();
    TempFolder written;
    App app;
};
