#pragma once

#include "TestPaths.h"

#include "BaseApplication/App.h"
#include "Graphics/Management/TextureManager.h"
#include "Utilities/ScreenInfo.h"

#include <string>

// The engine services over the content the build made, without a render thread: the records of
// every sheet and the stage files read, nothing uploaded. The screen metrics are those of a 480 × 320 phone
// without insets until the object goes.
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
        app.SetAssetRoot(SKYRALLY_ASSET_ROOT);
        app.PreInit();
        app.SetupSprites();
        app.m_pTextureManager->LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
    }
    ~ContentServices() { *CScreenInfo::GetInstance() = savedScreen; }

    CScreenInfo savedScreen = *CScreenInfo::GetInstance();
    App app;
};
