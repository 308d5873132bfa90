#pragma once

#include "Events/Observer.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Objects/Geometry/MotionCurve.h"
#include "Game/Objects/Puffets/StatusEffects/StatusEffect.h"
#include "Math/Vec2.h"

#include <cstdint>

// Flies a held puffet in the air from behind its tower back to its path point in 0.8 s, then
// keeps it there until its time is up. Without a tower there is no curve: the puffet waits on
// its path point.
class CMoveOnCurveStatusEffect : public CStatusEffect
{
public:
    static constexpr float FlightSeconds = 0.8f;

    explicit CMoveOnCurveStatusEffect(float duration);

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
    void OnApply() override;
    void OnRemove() override;
    void Process(const GameTime& time) override;

    const CMotionCurve& GetCurve() const { return Curve; }

private:
    void PlaceOnCurve();

    CMotionCurve Curve;
    uint32_t SavedLayer = 0;
    float Elapsed = 0.0f;
};

// Vacuum: pulls the puffet off its path to a ring around its tower, holds it there while the
// tower's ability lasts, then slides it back to its path. The tower's removal or the puffet's pop
// lets it go at once.
class CVacStatusEffect : public CStatusEffect,
                         public CObserver<CPuffetPoppedEvent>,
                         public CObserver<CTowerRemovedEvent>
{
public:
    static constexpr float PullSpeed = 50.0f;

    CVacStatusEffect(int32_t layers, float duration);

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
    void OnApply() override;
    void OnRemove() override;
    void Process(const GameTime& time) override;

    using CObserver<CPuffetPoppedEvent>::HandleEvent;
    using CObserver<CTowerRemovedEvent>::HandleEvent;
    void HandleEvent(CPuffetPoppedEvent* event) override;
    void HandleEvent(CTowerRemovedEvent* event) override;

    // Hands the puffet to a forced push-back with the factors and lets go of it.
    void ReleaseToPath(float minFactor, float maxFactor);

    const CVec2& GetPullOffset() const { return PullOffset; }
    bool HasArrived() const { return Arrived; }

private:
    CVec2 PullOffset;
    bool Arrived = false;
    bool TookLayer = false;
    uint32_t SavedLayer = 0;
};

// A mark that targeting filters can see among the puffet's effects; the other pulling effects
// and the shredder take it off.
class CPuffetChipperSuckStatusEffect : public CStatusEffect
{
public:
    explicit CPuffetChipperSuckStatusEffect(int32_t layers) : CStatusEffect(layers) {}

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
    void OnApply() override {}
};
