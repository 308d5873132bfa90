#pragma once

#include "Graphics/Objects/SpriteButton.h"
#include "Math/RGBA.h"
#include "Math/Vec2.h"

#include <memory>
#include <string>

class CFont;
class CTextObject;
class IButtonDelegate;

// An on/off button: a button sprite, an optional fixed icon, a mark shown or hidden with the
// state and an optional label that follows the state. Pressing it changes nothing: the delegate
// decides and calls SetToggled.
class CToggleButton : public CSpriteButton
{
public:
    // iconFrame may be null; markFrame must be given. An inverted button shows its mark when off.
    CToggleButton(CInput* input, IButtonDelegate* delegate, const std::string& name, SSpriteInfo* buttonFrame,
                  SSpriteInfo* iconFrame, SSpriteInfo* markFrame, bool inverted, const CVec2& iconPosition,
                  const CVec2& markPosition);
    ~CToggleButton() override;

    // The mark follows the button; the icon and the label keep their own alignment.
    void SetXAlignment(SPRITE_ALIGNMENT alignment) override;
    void PreDestroyChildren() override;

    void SetLabelTexts(const std::shared_ptr<CFont>& font, const std::string& onText,
                       const std::string& offText, const CRGBA& colour);
    // Read back from the mark, not from the last SetToggled.
    bool IsToggled() const;
    void SetToggled(bool on);

    CSprite* GetIcon() const { return m_pIcon; }
    CSprite* GetMark() const { return m_pMark; }
    CTextObject* GetLabel() const { return m_pLabel; }

private:
    CSprite* m_pIcon = nullptr;
    CSprite* m_pMark = nullptr;
    bool m_bInverted;
    bool m_bToggled = false;
    CTextObject* m_pLabel = nullptr;
    std::string m_OnText;
    std::string m_OffText;
};
