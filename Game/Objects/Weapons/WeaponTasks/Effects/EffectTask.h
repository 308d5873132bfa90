#pragma once

#include "Events/Observer.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <cstdint>
#include <memory>

class CCompoundSprite;
class CSprite;
struct SCompoundSprite;
struct SSpriteInfo;
struct SWeaponTaskReadContext;

// A task that is only seen ("Effect"): a sprite, or an animated compound, where it is fired,
// with an optional sound. It can sit on a tower and turn with it, and fires its own sub-tasks
// when it ends: after its animation's plays, its duration, or its tower's removal.
class CEffectTask : public CWeaponTask, public CObserver<CTowerRemovedEvent>
{
public:
    // Without a display: the effect shows and ends nothing by itself.
    explicit CEffectTask(CWeaponFactory* factory);
    CEffectTask(SCompoundSprite* compound, CWeaponFactory* factory);
    CEffectTask(SSpriteInfo* frame, CWeaponFactory* factory);
    CEffectTask(const CEffectTask& source);
    ~CEffectTask() override;

    // A new effect of the definition's "SpriteFile" compound, else its "Graphic" frame; none
    // (logged) when it names neither.
    static std::unique_ptr<CWeaponTask> Make(const SWeaponTaskReadContext& context);
    void ReadKeys(const SWeaponTaskReadContext& context);

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override;
    void DrawTask() override;
    CSprite* GetSkinnedSprite() override { return m_pDisplay.get(); }
    // Fires the sub-tasks, once.
    void Terminate() override;
    using CObserver<CTowerRemovedEvent>::HandleEvent;
    void HandleEvent(CTowerRemovedEvent* event) override;

    // "Position": the effect shows there rather than where it is fired.
    void SetPosition(float x, float y);
    // An upgrade's new picture; a display of the other kind is left alone. The display hides
    // until the next firing.
    void SetCompoundGraphic(SCompoundSprite* compound);
    void SetSpriteGraphic(SSpriteInfo* frame);

    CSprite* GetDisplay() const { return m_pDisplay.get(); }
    CCompoundSprite* GetCompoundDisplay() const;
    CBaseTower* GetAttachedTower() const { return m_pAttachedTower; }
    // Degrees: the display's own angle, or its tower's while it sits on one.
    float GetShownAngle() const;

    float Duration = -1.0f; // 0 or less: no time limit
    CVec2 FixedPosition;
    float Scale = 1.0f;
    float AnimationStartTime = 0.0f;
    int32_t LoopCount = 1;
    bool LoopForever = false;
    bool UseDirection = false;
    bool HasFixedPosition = false;
    bool AppliedToTower = false;
    int32_t SoundCue = -1;

private:
    void StartAnimation();
    void AttachToTower(CBaseTower* tower);
    // Takes the display off the tower and lets go of the tower's reference.
    void DetachFromTower();

    std::unique_ptr<CSprite> m_pDisplay;
    CBaseTower* m_pAttachedTower = nullptr; // counted while attached
};
