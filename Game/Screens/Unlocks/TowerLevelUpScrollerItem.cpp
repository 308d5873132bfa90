/*
 * Drives the pulsing icon and the sparkles of a level-up page on top of the base scroller item.
 * The constructor builds one transition and one sparkle layer; Process feeds the transition's
 * value to the icon's scale and bursts the sparkles at the end of a cycle, while ProcessSparkles
 * and Draw keep the layer on the avatar. A Pro page keeps its transition paused and its sparkles
 * switched on. CleanUp releases both and disarms the other methods.
 */
#include "Game/Screens/Unlocks/TowerLevelUpScrollerItem.h"

#include "Game/Screens/Unlocks/UnlockPopupParts.h"
#include "Graphics/Objects/Sprite.h"

namespace
{
const CSparkleLayer::SSettings ProSparkles{3, 0.8f, 0.3f, 75.0f, 20.0f};
const CSparkleLayer::SSettings UpgradeSparkles{16, 0.4f, 0.35f, 40.0f, 38.0f};
constexpr float PulseTop = 1.4f;
} // namespace

CTowerLevelUpScrollerItem::CTowerLevelUpScrollerItem(CBasePositionableObject* page,
                                                     CBasePositionableObject* avatarGroup,
                                                     CSprite* upgradeIcon, bool pro,
                                                     CTransitions* transitions, CTextureManager* textures)
    : CObjectScrollerItem(page), m_pUpgradeIcon(upgradeIcon), m_bPro(pro), m_pAvatarGroup(avatarGroup),
      m_pTransitions(transitions)
{
    m_pSparkles.reset(UnlockPopupParts::MakeSparkles(textures, pro ? ProSparkles : UpgradeSparkles));
    if (m_pTransitions)
    {
        m_PulseTransition = m_pTransitions->CreateTransition(0, true);
        // One cycle lasts 0.2 + 0.5 + 2.5 = 3.2: a quick swell to 1.4, a slower return to 1, then
        // a rest at 1 that spaces the pulses.
        m_pTransitions->AddStep(m_PulseTransition, TRANSITION_QUAD_IN_OUT, 1.0f, PulseTop, 0.2f);
        m_pTransitions->AddStep(m_PulseTransition, TRANSITION_QUAD_IN_OUT, PulseTop, 1.0f, 0.5f);
        m_pTransitions->AddStep(m_PulseTransition, TRANSITION_LINEAR, 1.0f, 1.0f, 2.5f);
        m_pTransitions->ResetTransition(m_PulseTransition);
        m_pTransitions->PauseTransition(m_PulseTransition);
    }
    if (m_pSparkles)
    {
        PlaceSparkles();
        m_pSparkles->SwitchOn();
        if (!m_bPro)
            m_pSparkles->SwitchOff();
    }
    if (!m_bPro && m_pTransitions)
        m_pTransitions->ResumeTransition(m_PulseTransition);
}

CTowerLevelUpScrollerItem::~CTowerLevelUpScrollerItem()
{
    CleanUp();
}

void CTowerLevelUpScrollerItem::CleanUp()
{
    // The id is invalidated after deletion, so the destructor can run this again after an earlier
    // call without deleting the transition twice.
    if (m_pTransitions && m_PulseTransition != InvalidTransition)
        m_pTransitions->DeleteTransition(m_PulseTransition);
    m_PulseTransition = InvalidTransition;
    m_pSparkles.reset();
    m_pUpgradeIcon = nullptr;
    m_pAvatarGroup = nullptr;
}

// Callers must have checked m_pSparkles. An upgrade page with its avatar at (200, 300) puts the
// sparkles at (255, 255); a Pro page puts them at (200, 300).
void CTowerLevelUpScrollerItem::PlaceSparkles()
{
    if (!m_pAvatarGroup)
        return;
    m_pAvatarGroup->UpdateMatrix(true);
    const CVec3 at = m_pAvatarGroup->GetAbsolutePosition();
    m_pSparkles->SetXY(at.x + (m_bPro ? 0.0f : IconX), at.y + (m_bPro ? 0.0f : IconY));
}

void CTowerLevelUpScrollerItem::Process(const GameTime& time)
{
    CObjectScrollerItem::Process(time);
    if (m_bPro || !m_pTransitions || m_PulseTransition == InvalidTransition)
        return;
    // The first burst comes after one whole cycle. Restarting here, before the scale is read,
    // gives the icon the new cycle's value.
    if (m_pTransitions->IsEnded(m_PulseTransition))
    {
        if (m_pSparkles)
            m_pSparkles->Burst();
        m_pTransitions->ResetTransition(m_PulseTransition);
        m_pTransitions->ResumeTransition(m_PulseTransition);
    }
    if (m_pUpgradeIcon)
        m_pUpgradeIcon->SetUniformScale(m_pTransitions->GetValue(m_PulseTransition), false);
}

void CTowerLevelUpScrollerItem::ProcessSparkles(const GameTime& time)
{
    if (!m_pSparkles)
        return;
    PlaceSparkles();
    m_pSparkles->Process(time);
}

void CTowerLevelUpScrollerItem::Draw(bool drawChildren)
{
    if (m_pSparkles && IsVisible())
    {
        PlaceSparkles();
        m_pSparkles->Draw(true);
    }
    CObjectScrollerItem::Draw(drawChildren);
}
