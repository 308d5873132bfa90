#pragma once

#include "Utilities/BlockPool.h"

#include <cstdint>

class CBaseTower;
class CPuffet;
struct GameTime;

// A lasting condition on one puffet: it may slow or hold it, hurt it over time, change what
// hurts it and draw on it, and it survives a number of the puffet's layers as it pops. The
// puffet owns its effects, at most one per type, and steps them in ascending type order.
class CStatusEffect
{
public:
    explicit CStatusEffect(int32_t layers);
    virtual ~CStatusEffect();
    CStatusEffect(const CStatusEffect&) = delete;
    CStatusEffect& operator=(const CStatusEffect&) = delete;
    // From the thread's block pool, like the puffets that carry them.
    static void* operator new(size_t size) { return CBlockPool::Allocate(size); }
    static void operator delete(void* effect) noexcept { CBlockPool::Release(effect); }

    virtual CStatusEffect* Clone() const = 0;
    // The effect's status-effect flag: one bit.
    virtual uint32_t GetType() const = 0;
    // Once, when the puffet accepts the effect (Owner is set).
    virtual void OnApply() = 0;
    // Once, before the puffet deletes the effect. Effects without a lasting trace, steps or look
    // leave these three as they are.
    virtual void OnRemove() {}
    virtual void Process(const GameTime& /*time*/) {}
    virtual void Draw() {}
    // What the effect makes of the speed the lower effects left. Most keep it or scale it by a
    // factor: those are read from the effect's own fields, and only a rule of its own costs a
    // call, as the speed pass runs for every effect of every puffet every step.
    float ModifySpeed(float speed)
    {
        switch (SpeedRule)
        {
        case ESpeedRule::Keeps:
            return speed;
        case ESpeedRule::Scales:
            return speed * SpeedFactor;
        case ESpeedRule::Own:
            break;
        }
        return OwnSpeed(speed);
    }
    // Pops the effect caused, credited to its tower when it has one.
    virtual void CreditPops(uint32_t count);

    // Holds a counted reference on the tower (null for none).
    void SetTower(CBaseTower* tower);
    CBaseTower* GetTower() const { return Tower; }

    CPuffet* Owner = nullptr;
    bool HoldsInPlace = false;
    float Duration = 2.0f;
    float TimeRemaining = 2.0f;
    bool Expired = false;
    int32_t Layers;
    int32_t LayersRemaining;
    // 0 drawn above the puffet, 1 beneath it.
    int32_t DrawOrder = 0;

protected:
    enum class ESpeedRule : uint8_t
    {
        Keeps,
        Scales, // by SpeedFactor
        Own,    // OwnSpeed
    };
    // The rule of an effect whose SpeedRule is Own.
    virtual float OwnSpeed(float speed) { return speed; }

    ESpeedRule SpeedRule = ESpeedRule::Keeps;
    float SpeedFactor = 1.0f;

    // Layers, layers left and time left of another effect (clones carry them over).
    void CopyStateFrom(const CStatusEffect& source);
    // A uniform draw in [0, 1) from the tower's generator, so co-op partners see the same play;
    // 0 without a tower.
    float NextTowerUnit();

private:
    CBaseTower* Tower = nullptr;
};
