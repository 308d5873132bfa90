#pragma once

#include "BaseApplication/Input.h"
#include "Graphics/Font/FontManager.h"
#include "Loc/Loc.h"
#include "Math/Transitions/Transitions.h"
#include "Support/ContentServices.h"

// The content's services with what the application starts beside them for its screens: the
// English texts, the input, the transitions and the fonts, handed to the application while the
// object lives. Fixtures derive from it, so that their tests name these members directly.
struct ContentUiServices
{
    ContentUiServices()
    {
        services.app.m_pLoc = &loc;
        services.app.m_pInput = &input;
        services.app.m_pTransitions = &transitions;
        services.app.m_pFontManager = &fonts;
        if (loc.LoadLanguage("en", true))
            loc.SetLanguage("en", true);
        services.app.SetupFonts();
    }
    ~ContentUiServices()
    {
        services.app.m_pLoc = nullptr;
        services.app.m_pInput = nullptr;
        services.app.m_pTransitions = nullptr;
        services.app.m_pFontManager = nullptr;
    }
    ContentUiServices(const ContentUiServices&) = delete;
    ContentUiServices& operator=(const ContentUiServices&) = delete;

    ContentServices services;
    CLoc loc{services.app.m_pFileIO};
    CInput input;
    CTransitions transitions;
    CFontManager fonts{services.app.m_pTextureManager, services.app.m_pFileIO};
};
