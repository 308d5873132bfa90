/*
 * Runs a text panel that slides out and back. A new text is laid out and sets the box's width;
 * that width times the slide's value, 0 to 1, places the container along the direction. Show and
 * Hide only restart the slide from where the box stands, and Process advances it, settles the
 * state and counts down the display time, so a slide stands still without it.
 */
#include "Game/Screens/Upgrade/TowerUpgradeInfoBox.h"

#include "BaseApplication/BasePointers.h"
#include "BaseApplication/GameTime.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
// Dark brown on the parchment of the layouts, as the popups write on paper.
const CRGBA InfoBoxInk(39, 27, 10, 255);

// The compound a box draws behind its text; null (logged by the texture manager) when missing.
std::unique_ptr<CCompoundSprite> MakeInfoBoxLayout(IBasePointers* pointers, bool narrow)
{
    CTextureManager* textures = pointers ? pointers->m_pTextureManager : nullptr;
    SCompoundSprite* definition = textures
                                      ? textures->LoadCompound(CTowerUpgradeInfoBox::LayoutFolder,
                                                               narrow ? CTowerUpgradeInfoBox::NarrowLayout
                                                                      : CTowerUpgradeInfoBox::NormalLayout,
                                                               false)
                                      : nullptr;
    if (!definition)
        return nullptr;
    auto sprite = std::make_unique<CCompoundSprite>(CVec2{}, definition, pointers->m_pEventManager);
    sprite->CalculateBounds(false);
    // Its right edge on the box's origin: a box at rest lies under the menu, the strip it shows
    // when out is where the text stands (left of the origin, or right of it mirrored).
    sprite->SetAlignment(SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_TOP);
    return sprite;
}
} // namespace

CTowerUpgradeInfoBox::CTowerUpgradeInfoBox(IBasePointers* pointers, const bool* mirror, const bool* narrow,
                                           float directionX, float directionY, float initialWidth)
    : m_pPointers(pointers), m_Direction(directionX, directionY), m_Width(initialWidth),
      m_bMirror(mirror && *mirror)
{
    m_pContainer = std::make_unique<CBasePositionableObject>();
    AddChild(m_pContainer.get());
    m_pLayoutSprite = MakeInfoBoxLayout(pointers, narrow && *narrow);
    if (m_pLayoutSprite)
    {
        // A negative x scale flips the artwork to the other side of the origin, where SetWidth and
        // Layout then place the text.
        if (m_bMirror)
            m_pLayoutSprite->SetScaleX(-m_pLayoutSprite->GetScale().x);
        m_pContainer->SetWH(m_pLayoutSprite->GetW(), m_pLayoutSprite->GetH());
        m_pContainer->AddChild(m_pLayoutSprite.get());
    }
    std::shared_ptr<CFont> font =
        pointers && pointers->m_pFontManager ? pointers->m_pFontManager->GetFont(FontName) : nullptr;
    m_pText = std::make_unique<CTextObject>(m_Margin, font, "");
    m_pText->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    m_pText->SetColour(InfoBoxInk, 0);
    m_pContainer->AddChild(m_pText.get());
    // A step resting at 0 keeps the box tucked in until the first Show, even if a text is laid out
    // before that.
    m_Slide.AddStep(0, TRANSITION_QUAD_IN_OUT, 0.0f, 0.0f, 0.0f);
}

CTowerUpgradeInfoBox::~CTowerUpgradeInfoBox()
{
    // The child lists hold raw pointers to objects the members own, so they are emptied before
    // those members are destroyed.
    RemoveAllChildren();
    if (m_pContainer)
        m_pContainer->RemoveAllChildren();
}

void CTowerUpgradeInfoBox::SetTextId(const std::string& id)
{
    if (id == m_TextId)
        return;
    m_TextId = id;
    m_Text = m_pPointers && m_pPointers->m_pLoc ? m_pPointers->m_pLoc->GetText(id) : id;
    Layout();
}

void CTowerUpgradeInfoBox::SetText(const std::string& text)
{
    if (text == m_Text)
        return;
    // Forgetting the id lets a later SetTextId with the old id lay its text out again instead of
    // returning early.
    m_TextId.clear();
    m_Text = text;
    Layout();
}

void CTowerUpgradeInfoBox::SetTextOffset(float x, float y)
{
    m_Margin = {x, y};
    m_pText->SetXY(m_Margin);
    Layout();
}

void CTowerUpgradeInfoBox::SetWidth(float width)
{
    m_Width = width;
    if (m_Direction.x != 0.0f)
        m_pText->SetX(m_Margin.x - (m_bMirror ? 0.0f : width));
    ApplySlide();
}

void CTowerUpgradeInfoBox::Layout()
{
    ++m_LayoutCount;
    if (CScreenInfo::GetInstance()->tablet == 1)
    {
        m_pText->SetWrapWidth(false, m_pContainer->GetScaledW() - 2.0f * m_Margin.x);
        m_pText->SetText(m_Text);
    }
    else
        WrapForPhone();
    m_pText->RefreshVertices();
    if (m_Direction.x != 0.0f)
    {
        // Text 164 wide with a margin of 18 gives a width of 200. Unmirrored, the text starts at
        // 18 - 200 = -182 and ends 18 short of the origin; mirrored, it starts at 18.
        m_Width = m_pText->GetScaledW() + 2.0f * m_Margin.x;
        m_pText->SetX(m_bMirror ? m_Margin.x : m_Margin.x - m_Width);
    }
    else
        m_Width = m_pText->GetScaledH() + 2.0f * m_Margin.y;
    ApplySlide();
}

void CTowerUpgradeInfoBox::WrapForPhone()
{
    // With a container 150 high and a margin of 10 the limit is 100 - 20 = 80, so the wraps tried
    // are 160, 240, 360, 540 and 810. If the text is still too tall at 810, that last layout
    // stays.
    const float limit = 2.0f / 3.0f * m_pContainer->GetH() - 2.0f * m_Margin.y;
    float wrap = 2.0f * limit;
    for (int32_t attempt = 0; attempt < WidenTries; ++attempt)
    {
        m_WrapWidth = wrap;
        m_pText->SetWrapWidth(false, wrap);
        m_pText->SetText(m_Text);
        m_pText->RefreshVertices();
        if (m_pText->GetScaledH() <= limit)
            return;
        wrap *= WidenFactor;
    }
}

float CTowerUpgradeInfoBox::GetSlideOffset() const
{
    return std::hypot(m_pContainer->GetX(), m_pContainer->GetY());
}

float CTowerUpgradeInfoBox::SlideFraction() const
{
    // A width of 0 counts as fully in, which also avoids dividing by zero.
    return m_Width != 0.0f ? std::clamp(GetSlideOffset() / std::fabs(m_Width), 0.0f, 1.0f) : 0.0f;
}

void CTowerUpgradeInfoBox::ApplySlide()
{
    const float t = m_Slide.value;
    m_pContainer->SetXY(m_Direction.x * m_Width * t, m_Direction.y * m_Width * t);
}

void CTowerUpgradeInfoBox::StartSlide(float from, float to, float advance)
{
    m_Slide.ClearSteps();
    m_Slide.AddStep(0, TRANSITION_QUAD_IN_OUT, from, to, SlideSeconds);
    m_Slide.Reset();
    m_Slide.Process(advance);
    m_bSliding = true;
}

void CTowerUpgradeInfoBox::Show(float duration)
{
    m_DisplayTimer = duration;
    // The part already travelled is skipped: a box halfway out starts 0.125 s into the 0.25 s
    // slide.
    StartSlide(0.0f, 1.0f, SlideFraction() * SlideSeconds);
    m_State = SlidingOut;
}

void CTowerUpgradeInfoBox::Hide()
{
    // Mirrors Show: a box 40% out has 60% of the way back behind it, so it starts 0.15 s in.
    StartSlide(1.0f, 0.0f, (1.0f - SlideFraction()) * SlideSeconds);
    m_State = SlidingBack;
}

void CTowerUpgradeInfoBox::Process(const GameTime& time)
{
    // Time counts only once the box is fully out, so the slide does not shorten the display.
    // NoLimit is negative and never enters here.
    if (m_State == Out && m_DisplayTimer > 0.0f)
    {
        m_DisplayTimer -= time.deltaSeconds;
        if (m_DisplayTimer <= 0.0f)
        {
            m_DisplayTimer = NoLimit;
            Hide();
        }
    }
    if (!m_bSliding)
        return;
    m_Slide.Process(time.deltaSeconds);
    ApplySlide();
    if (m_Slide.endReached)
    {
        // The end value tells which slide has finished: 0 after Hide, 1 after Show.
        m_State = m_Slide.value == 0.0f ? Hidden : Out;
        m_bSliding = false;
    }
}

void CTowerUpgradeInfoBox::Draw(bool drawChildren)
{
    if (!IsVisible())
        return;
    UpdateMatrix(false);
    if (drawChildren)
        DrawChildren();
}
