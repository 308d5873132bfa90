/*
 * Lays a text out as one block and then splits it into a separate text object for each glyph, so
 * that letters can be moved and coloured singly. RefreshVertices runs the base layout, cuts its
 * vertex array up through MakeLetter and hangs the results under one container. The colour setters
 * store the colour for letters made later and pass it to those that exist now. Draw refreshes
 * dirty text first and then draws only through the children.
 */
#include "Graphics/Objects/ExplodedTextObject.h"

#include "Graphics/Font/Font.h"

#include <iterator>
#include <utf8.h>

CExplodedTextObject::CExplodedTextObject(const std::shared_ptr<CFont>& font)
{
    SetFont(font);
}

CExplodedTextObject::~CExplodedTextObject()
{
    DestroyContainer();
}

// The letters belong to the container, so the two vectors hold pointers that must not outlive it
// and are cleared with it.
void CExplodedTextObject::DestroyContainer()
{
    if (m_container)
    {
        m_container->DestroyChildren();
        delete m_container;
        m_container = nullptr;
    }
    m_letters.clear();
    m_letterOffsets.clear();
}

void CExplodedTextObject::DestroyChildren()
{
    DestroyContainer();
    CTextObject::DestroyChildren();
}

void CExplodedTextObject::SetAlpha(float alpha)
{
    m_topColour.a = CRGBA(0.0f, 0.0f, 0.0f, alpha).a;
    for (CTextObject* letter : m_letters)
        letter->SetAlpha(alpha);
}

void CExplodedTextObject::SetColour(const CRGBA& colour, int32_t)
{
    m_topColour = m_bottomColour = colour;
    for (CTextObject* letter : m_letters)
        letter->SetColour(colour, 0);
}

void CExplodedTextObject::SetGradientColour(const CRGBA& top, const CRGBA& bottom, int32_t)
{
    m_topColour = top;
    m_bottomColour = bottom;
    for (CTextObject* letter : m_letters)
        letter->SetGradientColour(top, bottom, 0);
}

void CExplodedTextObject::RefreshVertices()
{
    // A needless refresh would replace the letters and lose whatever positions and scales callers
    // had given them.
    if (!GetFont() || !IsTextDirty())
        return;
    if (m_container)
        m_container->DestroyChildren();
    else
        m_container = new CBasePositionableObject();
    m_container->SetParent(this);
    m_letters.clear();
    m_letterOffsets.clear();
    // The base layout fills the glyph list and the vertices that MakeLetter cuts up.
    CTextObject::RefreshVertices();
    if (GetText().empty())
        return;
    const bool field = IsDistanceField();
    // Set before the loop, because each letter copies this object's shader id.
    SetShader(field ? (HasOutline() ? SdfOutlineShaderId() : SdfShaderId()) : DefaultShaderId());
    for (const SCharRenderInfo& glyph : GetGlyphs())
    {
        CTextObject* letter = MakeLetter(glyph);
        letter->SetParent(m_container);
        m_letters.push_back(letter);
        m_letterOffsets.push_back(letter->GetXY());
    }
    ClearTextDirty();
}

// The glyph's six vertices, moved to be centred on the letter's position.
CTextObject* CExplodedTextObject::MakeLetter(const SCharRenderInfo& glyph)
{
    std::vector<STexturedVertex> vertices(m_vertices.begin() + glyph.firstVertex,
                                          m_vertices.begin() + glyph.firstVertex + 6);
    // Vertices 0 and 3 are taken as opposite corners: (10, 4) and (18, 20) give the centre (14,
    // 12), and vertex 0 becomes (-4, -8).
    const CVec2 centre((vertices[0].x + vertices[3].x) / 2.0f, (vertices[0].y + vertices[3].y) / 2.0f);
    for (STexturedVertex& vertex : vertices)
    {
        vertex.x -= centre.x;
        vertex.y -= centre.y;
    }
    std::string text;
    utf8::append(static_cast<uint32_t>(glyph.codePoint), std::back_inserter(text));
    auto* letter = new CTextObject();
    letter->SetFont(GetFont());
    letter->SetText(text);
    // The letter's own layout comes first, so that the vertices cut from the whole text replace it
    // and not the other way round.
    letter->RefreshVertices();
    letter->SetVertexArray(std::move(vertices));
    letter->SetTexture(GetTexture());
    letter->SetShader(GetShaderId());
    letter->SetXY(centre);
    if (m_topColour == m_bottomColour)
        letter->SetColour(m_topColour, 0);
    else
        letter->SetGradientColour(m_topColour, m_bottomColour, 0);
    letter->CopyOutline(*this);
    return letter;
}

void CExplodedTextObject::Draw(bool drawChildren)
{
    UpdateMatrix(false);
    if (!IsVisible())
        return;
    if (IsTextDirty())
        RefreshVertices();
    if (drawChildren)
        DrawChildren();
    else if (m_container)
        m_container->Draw(false);
}
