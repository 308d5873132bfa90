#pragma once

#include "Graphics/Objects/TextObject.h"

#include <vector>

// A text laid out as usual and then drawn as one small text object per glyph, each centred on
// its glyph, so that letters can be moved, scaled and coloured one by one. The letters are
// children of a container that is this object's child; every refresh makes new ones.
class CExplodedTextObject : public CTextObject
{
public:
    explicit CExplodedTextObject(const std::shared_ptr<CFont>& font);
    ~CExplodedTextObject() override;

    // Only the letters are drawn, and only with drawChildren.
    void Draw(bool drawChildren) override;
    void DestroyChildren() override;
    void SetAlpha(float alpha) override;
    void SetColour(const CRGBA& colour, int32_t firstGlyph) override;
    // Letters are coloured one by one instead.
    void SetSubstringColour(const CRGBA&, const std::string&) override {}
    void SetGradientColour(const CRGBA& top, const CRGBA& bottom, int32_t firstGlyph) override;
    void RefreshVertices() override;

    const std::vector<CTextObject*>& GetLetters() const { return m_letters; }
    // Where each letter sits in the laid-out text (its glyph's centre): moving a letter from
    // there keeps it on the line.
    const std::vector<CVec2>& GetLetterOffsets() const { return m_letterOffsets; }

private:
    void DestroyContainer();
    CTextObject* MakeLetter(const SCharRenderInfo& glyph);

    CBasePositionableObject* m_container = nullptr;
    std::vector<CTextObject*> m_letters; // children of the container
    std::vector<CVec2> m_letterOffsets;
};
