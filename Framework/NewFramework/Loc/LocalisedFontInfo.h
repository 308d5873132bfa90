#pragma once

#include "Math/RGBA.h"

#include <string>

// One font of a language's font set: the name the game asks for and the definition file,
// scale and outline it stands for in that language.
struct SLocalisedFontInfo
{
    std::string name;
    std::string file; // definition file name without folder or extension
    float scale = 1.0f;
    bool gray = false; // atlas uploaded as grey plus alpha, premultiplied
    bool reverseLineSplit = false;
    bool outline = false;
    CRGBA outlineColour{0, 0, 0, 255};
    float outlineThickness = 0.04f;
};
