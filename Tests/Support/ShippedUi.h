#pragma once

#include "Support/ContentServices.h"

#include "Graphics/Font/FontManager.h"
#include "Loc/Loc.h"
#include "Math/Transitions/Transitions.h"

#include <memory>
#include <string>

// The shipped sheets, stage files, English texts and fonts on a 480 × 320 phone, with a
// transition registry for the widgets: what menu widgets need, without a screen.
struct ShippedUi
{
    ShippedUi()
    {
        loc.LoadLanguage("en", false);
        loc.SetLanguage("en", false);
        if (const std::vector<SLocalisedFontInfo>* list = loc.GetFontInfo())
            fonts.SetLocalisedFonts(*list);
    }

    CTextureManager* Textures() { return services.app.m_pTextureManager; }
    SSpriteInfo* Frame(const std::string& sheet, const std::string& sprite)
    {
        return Textures()->GetSpriteInfoPtr(sheet, sprite);
    }
    std::shared_ptr<CFont> Font(const std::string& name = "oetztype_24") { return fonts.GetFont(name); }
    // One frame of the given length: the transitions first, then the widget.
    template <typename Widget> void Step(Widget& widget, float seconds)
    {
        transitions.Process(seconds);
        GameTime time;
        time.deltaSeconds = seconds;
        widget.ProcessRecursive(time);
    }

    ContentServices services;
    CLoc loc{services.app.m_pFileIO};
    CFontManager fonts{services.app.m_pTextureManager, services.app.m_pFileIO};
    CTransitions transitions;
};
