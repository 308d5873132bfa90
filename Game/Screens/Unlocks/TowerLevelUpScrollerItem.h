#pragma once

#include "Game/Objects/UI/ObjectScrollerItem.h"
#include "Math/Transitions/Transitions.h"

#include <memory>

class CSparkleLayer;
class CSprite;
class CTextureManager;

// One page of the tower level-up popup: a new upgrade level, whose icon pulses over the tower's
// avatar with a burst of sparkles at each pulse, or the tower's Pro version, which sparkles all
// the time. The sparkles are drawn under the page, where its avatar stands on the screen.
class CTowerLevelUpScrollerItem : public CObjectScrollerItem
{
public:
    // Where the upgrade icon sits on the avatar.
    static constexpr float IconX = 55.0f;
    static constexpr float IconY = -45.0f;

    // The item owns the page; the avatar group and the icon (null on a Pro page) are in it.
    CTowerLevelUpScrollerItem(CBasePositionableObject* page, CBasePositionableObject* avatarGroup,
                              CSprite* upgradeIcon, bool pro, CTransitions* transitions,
                              CTextureManager* textures);
    ~CTowerLevelUpScrollerItem() override;

    // The pulse, and a burst of sparkles each time it comes round.
    void Process(const GameTime& time) override;
    // The scroller processes its items twice a frame (directly and as children), so the owner
    // moves the sparkles on once a frame.
    void ProcessSparkles(const GameTime& time);
    void Draw(bool drawChildren) override;
    // Before the scroller goes: the pulse and the sparkles stop and the page's parts are
    // forgotten.
    void CleanUp();

    bool IsPro() const { return m_bPro; }
    CSprite* GetUpgradeIcon() const { return m_pUpgradeIcon; }
    CSparkleLayer* GetSparkles() const { return m_pSparkles.get(); }
    TRANS_ID GetPulse() const { return m_PulseTransition; }

private:
    void PlaceSparkles();

    TRANS_ID m_PulseTransition = InvalidTransition;
    CSprite* m_pUpgradeIcon;
    bool m_bPro;
    CBasePositionableObject* m_pAvatarGroup;
    std::unique_ptr<CSparkleLayer> m_pSparkles;
    CTransitions* m_pTransitions;
};
