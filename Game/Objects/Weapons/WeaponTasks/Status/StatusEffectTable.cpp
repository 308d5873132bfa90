#include "Game/Objects/Weapons/WeaponTasks/Status/StatusEffectTable.h"

#include "Game/Application/GameSystemPointers.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Puffets/StatusEffects/AbsoluteZeroStatusEffect.h"
#include "Game/Objects/Puffets/StatusEffects/GlueStatusEffect.h"
#include "Game/Objects/Puffets/StatusEffects/LineStatusEffects.h"
#include "Game/Objects/Puffets/StatusEffects/SpeedStatusEffects.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Status/ApplyStatusEffectTask.h"
#include "Utilities/Logger.h"

#include <array>
#include <bitset>

namespace
{
// Never ends by time.
constexpr float EndlessDuration = -1.0f;

using tMakeStatusEffect = CStatusEffect* (*)(const SStatusEffectOrder& order);

// One row: a status type and how its effect is made. A row without a maker stands for an
// effect this build does not have yet: it logs and applies nothing.
struct SStatusEffectRow
{
    uint32_t Status;
    tMakeStatusEffect Make;
};

CTextureManager* OrderTextures(const SStatusEffectOrder& order)
{
    const CGameSystemPointers* registry = order.Task.GetSystemPointers();
    return registry ? registry->m_pTextureManager : nullptr;
}

CBaseFileIO* OrderFileIO(const SStatusEffectOrder& order)
{
    const CGameSystemPointers* registry = order.Task.GetSystemPointers();
    return registry ? registry->m_pFileIO : nullptr;
}

int32_t OrderLayers(const SStatusEffectOrder& order)
{
    return order.Task.NumPersists;
}

uint32_t OrderType(const SStatusEffectOrder& order)
{
    return static_cast<uint32_t>(order.Task.Status);
}

CStatusEffect* PlainSpeedEffect(const SStatusEffectOrder& order, float duration)
{
    return new CModifySpeedStatusEffect(OrderType(order), OrderLayers(order), order.SpeedScale, duration);
}

CStatusEffect* MakeIce(const SStatusEffectOrder& order)
{
    return new CIceStatusEffect(OrderTextures(order), OrderLayers(order), order.Duration);
}

CStatusEffect* MakeGlue(const SStatusEffectOrder& order)
{
    return new CGlueStatusEffect(OrderTextures(order), OrderLayers(order), order.Duration, order.SpeedScale,
                                 order.Task.DamageRate, order.Task.InitialTimer);
}

CStatusEffect* MakeStun(const SStatusEffectOrder& order)
{
    return new CStunStatusEffect(OrderTextures(order), OrderFileIO(order), OrderLayers(order), order.Duration);
}

CStatusEffect* MakeDaze(const SStatusEffectOrder& order)
{
    return new CDazeStatusEffect(OrderTextures(order), OrderFileIO(order), OrderLayers(order), order.Duration);
}

CStatusEffect* MakeMultiLayerDamage(const SStatusEffectOrder& order)
{
    return new CMultiLayerDamageEffect(order.Task.Kill);
}

CStatusEffect* MakeEndlessSpeedEffect(const SStatusEffectOrder& order)
{
    return PlainSpeedEffect(order, EndlessDuration);
}

// A boss keeps the target speed itself; anything else is scaled.
CStatusEffect* MakeSlow(const SStatusEffectOrder& order)
{
    if (order.Target.IsBoss)
        return new CBossModifySpeedStatusEffect(OrderType(order), OrderLayers(order), order.Task.TargetSpeed,
                                                order.Duration);
    return PlainSpeedEffect(order, order.Duration);
}

// Never on a boss, and with a lifetime of 0 or more only on puffets no older than it.
CStatusEffect* MakeSabotage(const SStatusEffectOrder& order)
{
    const float lifetime = order.Task.PuffetLifetime;
    if (order.Target.IsBoss || (lifetime >= 0.0f && lifetime < order.Target.TimeAlive))
        return nullptr;
    return PlainSpeedEffect(order, order.Duration);
}

CStatusEffect* MakeSignalFlare(const SStatusEffectOrder& /*order*/)
{
    return new CSignalFlareStatusEffect();
}

CStatusEffect* MakeAbsoluteZero(const SStatusEffectOrder& order)
{
    return new CAbsoluteZeroStatusEffect(OrderTextures(order), OrderLayers(order), order.Duration);
}

constexpr std::array<SStatusEffectRow, 26> StatusEffectRows = {{
    {StatusEffect::Ice, MakeIce},
    {StatusEffect::Glue, MakeGlue},
    {StatusEffect::GlueOnTrack, nullptr},
    {StatusEffect::Napalm, nullptr},
    {StatusEffect::MoveToPath, nullptr},
    {StatusEffect::Stun, MakeStun},
    {StatusEffect::CrippleVAZI, nullptr},
    {StatusEffect::ViralFrost, nullptr},
    {StatusEffect::IceShards, nullptr},
    {StatusEffect::MultiLayerDamage, MakeMultiLayerDamage},
    {StatusEffect::Permafrost, MakeEndlessSpeedEffect},
    {StatusEffect::Slow, MakeSlow},
    {StatusEffect::Sabotage, MakeSabotage},
    {StatusEffect::SignalFlare, MakeSignalFlare},
    {StatusEffect::BeeTarget, nullptr},
    {StatusEffect::BeeSting, nullptr},
    {StatusEffect::AbsoluteZero, MakeAbsoluteZero},
    {StatusEffect::AbsoluteZeroPermafrost, MakeEndlessSpeedEffect},
    {StatusEffect::Foam, nullptr},
    {StatusEffect::ShredPuffet, nullptr},
    {StatusEffect::MoveOnCurve, nullptr},
    {StatusEffect::DazeEffect, MakeDaze},
    {StatusEffect::VacStatus, nullptr},
    {StatusEffect::PuffetChipperSuck, nullptr},
    {StatusEffect::DamageOverTime, nullptr},
    {StatusEffect::DamageMultiplier, nullptr},
}};

const SStatusEffectRow* FindStatusEffectRow(uint64_t status)
{
    for (const SStatusEffectRow& row : StatusEffectRows)
        if (row.Status == status)
            return &row;
    return nullptr;
}

// Once per type, so a busy tower does not flood the log.
void ReportEffectNotBuilt(uint32_t status)
{
    static std::bitset<StatusEffect::Count> reported;
    const size_t index = static_cast<size_t>(std::countr_zero(status));
    if (reported.test(index))
        return;
    reported.set(index);
    SKY_LOG("Status effect %s is not built; the status task applies nothing",
            NameOfBit(StatusEffect::Names, status));
}
} // namespace

CStatusEffect* MakeStatusEffect(const SStatusEffectOrder& order)
{
    const SStatusEffectRow* row = FindStatusEffectRow(order.Task.Status);
    if (!row)
        return nullptr;
    if (!row->Make)
    {
        ReportEffectNotBuilt(row->Status);
        return nullptr;
    }
    return row->Make(order);
}
