/*
 * Fits a live preview into a thumb box. The constructor measures, scales and centres the preview
 * as the button's child; after that Draw renders only the box, while Process steps the preview's
 * effects.
 */
#include "Game/Screens/Hud/PuffetSelectionButton.h"

#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Puffets/StatusEffects/StatusEffect.h"

CPuffetSelectionButton::CPuffetSelectionButton(CInput* input, SSpriteInfo* frame, const std::string& typeName,
                                               std::unique_ptr<CPuffet> preview, float x, float y,
                                               float minimumHeight, float maximumHeight)
    : CSpriteButton(input, typeName, frame, false, x, y), m_pPreview(std::move(preview)), m_TypeName(typeName)
{
    if (!m_pPreview)
        return;
    m_pPreview->CalculateBounds(false);
    AddChild(m_pPreview.get());
    const float* bounds = m_pPreview->GetBounds();
    const float height = bounds[3] - bounds[1];
    // A preview already in range keeps scale 1, and so does one of zero height, which would
    // otherwise divide by zero.
    float scale = 1.0f;
    if (height > 0.0f && height < minimumHeight)
        scale = minimumHeight / height;
    else if (height > maximumHeight)
        scale = maximumHeight / height;
    m_pPreview->SetScale(scale, scale);
    // Moves the scaled middle onto the box's centre: bounds 10 to 30 at scale 2 give y = -40.
    m_pPreview->SetXY(0.0f, -(bounds[1] + bounds[3]) * 0.5f * scale);
}

CPuffetSelectionButton::~CPuffetSelectionButton()
{
    m_pPreview.reset();
}

void CPuffetSelectionButton::Draw(bool /*drawChildren*/)
{
    if (!IsVisible())
        return;
    UpdateMatrix(false);
    CSpriteButton::Draw(false);
}

void CPuffetSelectionButton::Process(const GameTime& time)
{
    CSpriteButton::Process(time);
    if (!m_pPreview)
        return;
    for (const auto& [type, effect] : m_pPreview->GetStatusEffects())
        effect->Process(time);
}
