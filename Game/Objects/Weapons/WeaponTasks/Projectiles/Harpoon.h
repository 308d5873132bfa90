#pragma once

#include "Game/Objects/Puffets/PuffetHandle.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"
#include "Graphics/Objects/ThickLines.h"

// A projectile that trails a rope from where it was launched and only counts what it touches:
// when its movement ends it fires its sub-tasks at the puffet it was launched at, wherever that
// puffet is by then. A puffet that leaves play first takes the payload with it: the harpoon ends
// without firing.
class CHarpoon : public CProjectile
{
public:
    CHarpoon(CWeaponFactory* factory, SSpriteInfo* frame, float x = 0.0f, float y = 0.0f);
    CHarpoon(CWeaponFactory* factory, SCompoundSprite* compound, float x = 0.0f, float y = 0.0f);
    // The projectile's copy with the rope start and the harpoon's target; a rope of its own.
    CHarpoon(const CHarpoon& source);
    ~CHarpoon() override;

    // The template of a definition, read like a projectile's.
    static std::unique_ptr<CWeaponTask> Make(const SWeaponTaskReadContext& context);

    std::unique_ptr<CWeaponTask> Clone() const override;
    // Without a target the harpoon ends at once.
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override;
    void OnMovementEnd() override;
    void DrawTask() override;
    // Skins leave the harpoon as it is.
    CSprite* GetSkinnedSprite() override { return nullptr; }
    // Counts the hit against the persist count; fires nothing and is never blocked.
    void OnCollision(CPuffet* puffet) override;

    // The rope's frame in the sheet of task frames.
    static constexpr const char* RopeFrame = "puffetsday_laser_flare_01";

    CPuffet* GetHarpoonTarget() const { return m_HarpoonTarget.Get(); }
    CVec2 GetRopeStart() const { return m_RopeStart; }
    const CThickLines& GetRope() const { return m_Rope; }

private:
    // The rope's frame in the in-game sheet; null (logged once) when the sheet lacks it.
    SSpriteInfo* FindRopeFrame() const;
    CEventManager* EventManager() const;

    CVec2 m_RopeStart;
    CPuffetHandle m_HarpoonTarget;
    CThickLines m_Rope;
    SSpriteInfo* m_pRopeFrame = nullptr;
};
