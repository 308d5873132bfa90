#pragma once

#include "Graphics/Objects/SpriteButton.h"
#include "Math/RGBA.h"
#include "Math/Vec2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CFont;
class CTextObject;
class IButtonDelegate;

// Registers the delegate (when given) for a tap of the first touch, as main and toggle buttons do.
void RegisterButtonTapDelegate(CBaseButton& button, IButtonDelegate* delegate);

// How a button's label and icon are laid out. The button never reads the two sheet names: they
// travel with the style so that whoever builds buttons knows where to find the frames.
struct SButtonStyle
{
    std::shared_ptr<CFont> font;
    CRGBA colour{72, 185, 255, 255};
    CVec2 labelOffset;
    CVec2 iconOffset;
    std::string buttonSheet = "shared_sheet";
    std::string iconSheet = "shared_sheet";
    int32_t wrapWidth = 0;
    int32_t xAlignment = SPRITE_ALIGN_CENTRE;
    int32_t yAlignment = SPRITE_ALIGN_CENTRE;
};

// The standard labelled button: a button sprite with an optional icon, an optional label, four
// overlay slots for state marks and an active look. Its parts are children of the button's
// sprite, later ones drawn over earlier ones; the tree deletes them.
class CMainButton : public CSpriteButton
{
public:
    static constexpr int32_t OverlaySlots = 4;
    // Slots by the convention of the screens that use them.
    static constexpr int32_t NewSashSlot = 0;
    static constexpr int32_t PadlockSlot = 1; // showing it also dims the button
    static constexpr int32_t CrossSlot = 2;

    // No icon without an iconFrame, no label for an empty labelText. The button stands at 0, 0.
    CMainButton(CInput* input, IButtonDelegate* delegate, const std::string& name,
                const std::string& labelText, SSpriteInfo* buttonFrame, SSpriteInfo* iconFrame,
                const SButtonStyle& style);

    // A hidden sprite in slot 0 to 3; other slots are ignored.
    void AddOverlaySprite(int32_t slot, SSpriteInfo* frame, float x, float y);
    // An empty slot or a slot outside 0 to 3 does nothing.
    void SetOverlayVisible(int32_t slot, bool visible);
    // Whichever of this and the padlock's SetOverlayVisible runs last decides the alpha.
    void SetActive(bool active);
    CSprite* AddSprite(SSpriteInfo* frame, SPRITE_ALIGNMENT xAlign, SPRITE_ALIGNMENT yAlign, float x,
                       float y);
    CTextObject* AddText(const std::shared_ptr<CFont>& font, const std::string& text, const CRGBA& colour,
                         float x, float y);
    // Ignored by a button without an icon.
    void SetIconSprite(SSpriteInfo* frame);
    // Ignored by a button without a label.
    void SetLabelText(const std::string& text);

    bool IsActive() const { return m_bActive; }
    CSprite* GetIcon() const { return m_pIcon; }
    // Null for an empty slot or a slot outside 0 to 3.
    CSprite* GetOverlay(int32_t slot) const;
    CTextObject* GetLabel() const { return m_pLabel; }
    const SButtonStyle& GetStyle() const { return m_Style; }

private:
    void SetLookAlphas(float button, float icon);

    CSprite* m_pIcon = nullptr;
    std::array<CSprite*, OverlaySlots> m_Overlays{};
    CTextObject* m_pLabel = nullptr;
    SButtonStyle m_Style;
    bool m_bActive = true;
};
