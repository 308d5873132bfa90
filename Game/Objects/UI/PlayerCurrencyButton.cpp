/*
 * Adds to a sprite button a second sprite behind it, an amount text and a place in a top corner of
 * the screen. The second sprite is owned separately and is no child of the button, so drawing,
 * processing, scale and visibility are each passed on to it by hand. The amount text is a child
 * and comes along with the button's own drawing.
 */
#include "Game/Objects/UI/PlayerCurrencyButton.h"

#include "Graphics/Font/Font.h"
#include "Graphics/Objects/TextObject.h"
#include "Math/MathHelper.h"
#include "Utilities/ScreenInfo.h"

CSpriteButtonExtra::CSpriteButtonExtra(CGameSystemPointers* pointers, CInput* input, const std::string& name,
                                       SSpriteInfo* frame, bool pressLook, float x, float y)
    : CSpriteButton(input, name, frame, pressLook, x, y), m_pPointers(pointers)
{
    SetHoverLook(false);
}

CSpriteButtonExtra::~CSpriteButtonExtra()
{
    // The amount text and the add marks hang under the button's sprite.
    DestroyChildren();
    m_pAmountText = nullptr;
}

void CSpriteButtonExtra::Draw(bool drawChildren)
{
    // A disabled button vanishes completely, its second sprite included.
    if (IsDisabled())
        return;
    if (m_pExtraSprite)
    {
        // The place is set anew at each draw, which is how the second sprite follows a button that
        // has moved.
        m_pExtraSprite->SetXY(GetXY() + m_ExtraOffset);
        m_pExtraSprite->Draw(true);
    }
    CSpriteButton::Draw(drawChildren);
}

void CSpriteButtonExtra::Process(const GameTime& time)
{
    CSpriteButton::Process(time);
    if (m_pExtraSprite)
        m_pExtraSprite->Process(time);
}

void CSpriteButtonExtra::SetExtraSprite(SSpriteInfo* frame, float offsetX, float offsetY, float scaleX,
                                        float scaleY)
{
    m_ExtraOffset = CVec2(offsetX, offsetY);
    const CVec2 position = GetXY() + m_ExtraOffset;
    m_pExtraSprite = std::make_unique<CSprite>(frame, false, position.x, position.y);
    m_pExtraSprite->SetScale(scaleX, scaleY);
}

void CSpriteButtonExtra::SetupAmountText(const std::shared_ptr<CFont>& font, const std::string& text,
                                         const CRGBA& colour, SPRITE_ALIGNMENT xAlign,
                                         SPRITE_ALIGNMENT yAlign, float x, float y)
{
    m_pAmountFont = font;
    m_pAmountText = new CTextObject(CVec2(x, y), font, text);
    m_pAmountText->SetAlignment(xAlign, yAlign);
    m_pAmountText->SetColour(colour, 0);
    AddChild(m_pAmountText);
}

void CSpriteButtonExtra::SetAmountText(const std::string& text)
{
    if (m_pAmountText)
        m_pAmountText->SetText(text);
}

void CSpriteButtonExtra::SetCorner(int32_t side, bool alignToScreenEdge)
{
    m_Side = side;
    m_AlignToScreenEdge = alignToScreenEdge;
    CalculatePosition();
}

CVec2 CSpriteButtonExtra::CornerPosition(const CScreenInfo& screen, int32_t side, bool alignToScreenEdge,
                                         float halfWidth, float halfHeight)
{
    const int32_t usable = screen.width;
    const int32_t full = screen.fullWidth;
    float x;
    float y;
    if (side == 0)
    {
        // The edge may lie outside the usable area. With a usable width of 960 and a full width of
        // 1136, aligning to the screen edge gives -88 + 5 = -83 on the left and 960 + 88 - 5 =
        // 1043 on the right; a half width of 40 then puts the centres at -43 and 1003.
        x = halfWidth + (alignToScreenEdge ? static_cast<float>((usable - full) / 2 + 5) : 5.0f);
        y = halfHeight + 5.0f;
    }
    else
    {
        // The right-hand button stands at a fixed height whatever its size.
        const int32_t edge = alignToScreenEdge ? usable + (full - usable) / 2 - 5 : usable - 5;
        x = static_cast<float>(edge) - halfWidth;
        y = 23.0f;
    }
    return {MathHelper::Round(x), MathHelper::Round(y)};
}

void CSpriteButtonExtra::CalculatePosition()
{
    // Uses the screen and button sizes of this moment, so a later change of either needs another
    // call.
    SetXY(CornerPosition(*CScreenInfo::GetInstance(), m_Side, m_AlignToScreenEdge, GetHalfW(), GetHalfH()));
}

void CSpriteButtonExtra::SetButtonScale(bool includeExtra, float scaleX, float scaleY)
{
    SetScale(scaleX, scaleY);
    SetMatrixDirty();
    // Gives the second sprite the same scale, replacing whatever SetExtraSprite or SetExtraScale
    // gave it.
    if (includeExtra && m_pExtraSprite)
        m_pExtraSprite->SetScale(scaleX, scaleY);
}

void CSpriteButtonExtra::SetExtraScale(float scaleX, float scaleY)
{
    if (m_pExtraSprite)
        m_pExtraSprite->SetScale(scaleX, scaleY);
}

void CSpriteButtonExtra::SetVisible(bool visible)
{
    CSpriteButton::SetVisible(visible);
    if (m_pExtraSprite)
        m_pExtraSprite->SetVisible(visible);
}

void CPlayerCurrencyButton::SetAddSymbolVisible(bool visible)
{
    // Does nothing while there is no add symbol group.
    if (m_pAddSymbolGroup)
        m_pAddSymbolGroup->SetVisible(visible);
}
