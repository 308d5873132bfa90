/*
 * Keeps an on/off state in the visibility of a mark sprite and in an optional label. SetToggled
 * writes both, and IsToggled derives the state from the mark, with the inverted flag swapping what
 * shown and hidden mean.
 */
#include "Game/Objects/UI/ToggleButton.h"

#include "Game/Objects/UI/MainButton.h"
#include "Graphics/Objects/TextObject.h"

namespace
{
const CVec2 ToggleLabelPosition(-7.0f, 0.0f);
} // namespace

CToggleButton::CToggleButton(CInput* input, IButtonDelegate* delegate, const std::string& name,
                             SSpriteInfo* buttonFrame, SSpriteInfo* iconFrame, SSpriteInfo* markFrame,
                             bool inverted, const CVec2& iconPosition, const CVec2& markPosition)
    : CSpriteButton(input, name, buttonFrame, false, 0.0f, 0.0f), m_bInverted(inverted)
{
    RegisterButtonTapDelegate(*this, delegate);
    if (iconFrame)
    {
        m_pIcon = new CSprite(iconFrame, false, iconPosition.x, iconPosition.y);
        m_pIcon->SetParent(this);
    }
    m_pMark = new CSprite(markFrame, false, markPosition.x, markPosition.y);
    m_pMark->SetParent(this);
    SetPressLook(true);
    SetHoverLook(true);
}

CToggleButton::~CToggleButton()
{
    // Still held only when the tree did not destroy the parts first.
    delete m_pIcon;
    delete m_pMark;
    delete m_pLabel;
}

// Called as the tree takes the parts down: with the pointers null, the deletes in the destructor
// do nothing and no part is freed twice.
void CToggleButton::PreDestroyChildren()
{
    m_pIcon = nullptr;
    m_pMark = nullptr;
    m_pLabel = nullptr;
}

void CToggleButton::SetXAlignment(SPRITE_ALIGNMENT alignment)
{
    CSpriteButton::SetXAlignment(alignment);
    if (m_pMark)
        m_pMark->SetXAlignment(alignment);
}

void CToggleButton::SetLabelTexts(const std::shared_ptr<CFont>& font, const std::string& onText,
                                  const std::string& offText, const CRGBA& colour)
{
    m_OnText = onText;
    m_OffText = offText;
    if (!m_pLabel)
    {
        m_pLabel = new CTextObject(ToggleLabelPosition, font, "");
        m_pLabel->SetParent(this);
    }
    m_pLabel->SetColour(colour, 0);
    m_pLabel->SetText(m_bToggled ? m_OnText : m_OffText);
}

bool CToggleButton::IsToggled() const
{
    // An inverted button with a hidden mark gives false != true, so it is on; with the mark shown
    // it is off.
    return m_pMark && m_pMark->IsVisible() != m_bInverted;
}

void CToggleButton::SetToggled(bool on)
{
    // Kept apart from the mark so that SetLabelTexts can pick the right text for a label made
    // later.
    m_bToggled = on;
    if (m_pMark)
        m_pMark->SetVisible(on != m_bInverted);
    if (m_pLabel)
        m_pLabel->SetText(on ? m_OnText : m_OffText);
}
