/*
 * Holds a speed factor for a limited time: the constructor fills in the base's speed rule and
 * factor, and Process only watches the clock.
 */
#include "Game/Objects/Puffets/StatusEffects/ModifySpeedStatusEffect.h"

#include "BaseApplication/GameTime.h"

CModifySpeedStatusEffect::CModifySpeedStatusEffect(uint32_t type, int32_t layers, float speedFactor,
                                                   float duration)
    : CStatusEffect(layers), Type(type)
{
    SpeedRule = ESpeedRule::Scales;
    SpeedFactor = speedFactor;
    Duration = duration;
}

CStatusEffect* CModifySpeedStatusEffect::Clone() const
{
    // Elapsed is not carried over, so a clone runs for the whole duration again.
    auto* clone = new CModifySpeedStatusEffect(Type, Layers, SpeedFactor, Duration);
    CopyLayers(*this, clone);
    return clone;
}

void CModifySpeedStatusEffect::Process(const GameTime& time)
{
    // A negative duration never expires here; zero expires on the first step.
    if (Duration < 0.0f)
        return;
    Elapsed += time.deltaSeconds;
    if (Elapsed >= Duration)
        Expired = true;
}

void CModifySpeedStatusEffect::CopyLayers(const CStatusEffect& source, CStatusEffect* target)
{
    if (!target)
        return;
    target->Layers = source.Layers;
    target->LayersRemaining = source.LayersRemaining;
}
