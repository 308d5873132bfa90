/*
 * Puts a button together from its own sprite, an optional icon and label, and overlays that are
 * added later. The constructor decides whether icon and label exist, and the setters for them test
 * the kept pointers. The padlock overlay and the active flag both change the look through
 * SetLookAlphas, which keeps no record of who called it.
 */
#include "Game/Objects/UI/MainButton.h"

#include "Graphics/Objects/TextObject.h"

namespace
{
// Main and toggle buttons answer a tap of the first touch only.
constexpr uint32_t FirstTouchMask = 1;

constexpr float DimmedButtonAlpha = 0.5f;
constexpr float DimmedIconAlpha = 0.3f;

bool IsOverlaySlot(int32_t slot)
{
    // Guards the array index: 0 and 3 pass, -1 and 4 do not.
    return slot >= 0 && slot < CMainButton::OverlaySlots;
}
} // namespace

void RegisterButtonTapDelegate(CBaseButton& button, IButtonDelegate* delegate)
{
    if (delegate)
        button.AddDelegate({FirstTouchMask, BUTTON_EVENT_TAPPED, delegate});
}

CMainButton::CMainButton(CInput* input, IButtonDelegate* delegate, const std::string& name,
                         const std::string& labelText, SSpriteInfo* buttonFrame, SSpriteInfo* iconFrame,
                         const SButtonStyle& style)
    : CSpriteButton(input, name, buttonFrame, false, 0.0f, 0.0f), m_Style(style)
{
    RegisterButtonTapDelegate(*this, delegate);
    if (iconFrame)
    {
        // The icon is attached before the label, so the label is drawn over it.
        m_pIcon = new CSprite(iconFrame, false, m_Style.iconOffset.x, m_Style.iconOffset.y);
        m_pIcon->SetParent(this);
    }
    if (!labelText.empty())
    {
        m_pLabel = new CTextObject(m_Style.labelOffset, m_Style.font, labelText);
        m_pLabel->SetWrapWidth(true, static_cast<float>(m_Style.wrapWidth));
        // The style holds its alignments as plain integers, hence the casts back to the enum.
        m_pLabel->SetAlignment(static_cast<SPRITE_ALIGNMENT>(m_Style.xAlignment),
                               static_cast<SPRITE_ALIGNMENT>(m_Style.yAlignment));
        m_pLabel->SetColour(m_Style.colour, 0);
        AddChild(m_pLabel);
    }
    SetPressLook(true);
    SetHoverLook(true);
}

CSprite* CMainButton::GetOverlay(int32_t slot) const
{
    return IsOverlaySlot(slot) ? m_Overlays[slot] : nullptr;
}

void CMainButton::AddOverlaySprite(int32_t slot, SSpriteInfo* frame, float x, float y)
{
    if (!IsOverlaySlot(slot))
        return;
    auto* overlay = new CSprite(frame, false, x, y);
    overlay->SetVisible(false);
    AddChild(overlay);
    m_Overlays[slot] = overlay;
}

void CMainButton::SetOverlayVisible(int32_t slot, bool visible)
{
    CSprite* overlay = GetOverlay(slot);
    if (!overlay)
        return;
    overlay->SetVisible(visible);
    // Hiding the padlock sets full alpha even after SetActive(false). The flag itself is not
    // touched, so IsActive still returns what SetActive was last given.
    if (slot == PadlockSlot)
        SetLookAlphas(visible ? DimmedButtonAlpha : 1.0f, visible ? DimmedIconAlpha : 1.0f);
}

void CMainButton::SetActive(bool active)
{
    // Stores the flag and changes the look; the tap delegate stays registered.
    m_bActive = active;
    SetLookAlphas(active ? 1.0f : DimmedButtonAlpha, active ? 1.0f : DimmedIconAlpha);
}

void CMainButton::SetLookAlphas(float button, float icon)
{
    SetAlpha(button, AllCorners);
    // The icon has an alpha of its own, so that it can be dimmed further than the button: 0.3
    // against 0.5.
    if (m_pIcon)
        m_pIcon->SetAlpha(icon, AllCorners);
}

CSprite* CMainButton::AddSprite(SSpriteInfo* frame, SPRITE_ALIGNMENT xAlign, SPRITE_ALIGNMENT yAlign, float x,
                                float y)
{
    auto* sprite = new CSprite(frame, false, x, y);
    sprite->SetAlignment(xAlign, yAlign);
    AddChild(sprite);
    // The tree owns the sprite: callers may adjust it through this pointer but must not delete it.
    return sprite;
}

CTextObject* CMainButton::AddText(const std::shared_ptr<CFont>& font, const std::string& text,
                                  const CRGBA& colour, float x, float y)
{
    auto* textObject = new CTextObject(CVec2(x, y), font, text);
    textObject->SetColour(colour, 0);
    AddChild(textObject);
    return textObject;
}

void CMainButton::SetIconSprite(SSpriteInfo* frame)
{
    if (m_pIcon)
        m_pIcon->SetSpriteInfo(frame, true);
}

void CMainButton::SetLabelText(const std::string& text)
{
    if (m_pLabel)
        m_pLabel->SetText(text);
}
