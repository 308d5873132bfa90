#pragma once

#include <cstdint>
#include <map>
#include <vector>

class CTexture;

// One glyph of a font atlas. Metrics are in pixels of the atlas; y runs downward from the top
// of the line. An all-zero record stands for a missing glyph: an empty quad, no advance.
struct SCharInfo
{
    uint32_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    float xAdvance = 0.0f;
    // (u, v) of the corners top-left, bottom-left, top-right, bottom-right.
    float texCoords[8] = {};
    // Pen adjustment when this glyph follows the code point of the key.
    std::map<uint32_t, float> kernings;

    float GetKerning(uint32_t previous) const
    {
        auto found = kernings.find(previous);
        return found == kernings.end() ? 0.0f : found->second;
    }
};

// A font definition as read from its file; never changed once built, shared by every font
// that names the file.
struct SFontDefinition
{
    std::vector<CTexture*> pages; // owned by the texture manager; only the first is drawn
    std::map<uint32_t, SCharInfo> characters;
    uint32_t size = 0;
    float lineHeight = 0.0f;
    bool signedDistanceField = false;
};
