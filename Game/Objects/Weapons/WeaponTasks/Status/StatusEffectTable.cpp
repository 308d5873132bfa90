/*
 * Turns a status task's order into a newly allocated effect. MakeStatusEffect finds the task's
 * status in StatusEffectRows and calls that row's maker; null, from a missing row or a failed
 * condition, means nothing is applied. The order carries the duration and speed scale after
 * modifiers, beside the task with its values as written, so a maker picks which of them its effect
 * receives. Small helpers reach the textures, file access, random draws and slot weapons through
 * the task. The result is a raw pointer that the caller takes over.
 */
#include "Game/Objects/Weapons/WeaponTasks/Status/StatusEffectTable.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Puffets/StatusEffects/AbsoluteZeroStatusEffect.h"
#include "Game/Objects/Puffets/StatusEffects/BeeStatusEffects.h"
#include "Game/Objects/Puffets/StatusEffects/CrippleStatusEffects.h"
#include "Game/Objects/Puffets/StatusEffects/DamageStatusEffects.h"
#include "Game/Objects/Puffets/StatusEffects/GlueStatusEffect.h"
#include "Game/Objects/Puffets/StatusEffects/LineStatusEffects.h"
#include "Game/Objects/Puffets/StatusEffects/PullingStatusEffects.h"
#include "Game/Objects/Puffets/StatusEffects/ShredPuffet.h"
#include "Game/Objects/Puffets/StatusEffects/SpeedStatusEffects.h"
#include "Game/Objects/Puffets/StatusEffects/WeaponStatusEffects.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Status/ApplyStatusEffectTask.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Math/RandomNumberGenerator.h"
#include "Utilities/Logger.h"

#include <array>
#include <bitset>

namespace
{
// Never ends by time.
constexpr float EndlessDuration = -1.0f;
// The weapon slots the weapon-firing types fire.
constexpr size_t GlueOnTrackSlot = 2;
constexpr size_t IceShardsSlot = 3;
constexpr size_t ViralFrostSlot = 4;
// What a push-back strips, and the range of the fraction of its way it is sent back to.
constexpr uint32_t PushBackRemoveMask = 35;
constexpr float PushBackMinFactor = 0.05f;
constexpr float PushBackMaxFactor = 0.7f;
// A DADE is crippled for this share of the task's time.
constexpr float DadeCrippleShare = 0.35f;

using tMakeStatusEffect = CStatusEffect* (*)(const SStatusEffectOrder& order);

// One row: a status type and how its effect is made (null when a condition of the row fails).
struct SStatusEffectRow
{
    // Narrower than the task's 64-bit status; the comparison widens it, so a task flag above bit
    // 31 can match no row.
    uint32_t Status;
    tMakeStatusEffect Make;
};

// Without a registry the result is null, and the makers pass that null on to the effect's
// constructor unchecked.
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

// The task's persist count serves as the effect's layer count, as written and without modifiers.
int32_t OrderLayers(const SStatusEffectOrder& order)
{
    return order.Task.NumPersists;
}

uint32_t OrderType(const SStatusEffectOrder& order)
{
    // The cast loses nothing, because a maker runs only after the status has equalled a row's
    // 32-bit value.
    return static_cast<uint32_t>(order.Task.Status);
}

// Several statuses share this effect class and differ in the type passed in. The duration is a
// parameter because the endless ones do not use the order's.
CStatusEffect* PlainSpeedEffect(const SStatusEffectOrder& order, float duration)
{
    return new CModifySpeedStatusEffect(OrderType(order), OrderLayers(order), order.SpeedScale, duration);
}

// The chance is met when it is at least the tower's next draw in [0, 1); without a tower only a
// certain chance is met.
bool ChanceMet(const SStatusEffectOrder& order)
{
    CBaseTower* tower = order.Task.GetTower();
    const float draw = tower ? tower->NextRandomUnit() : 1.0f;
    return order.Task.PercentageChance >= draw;
}

// Once per type: a tower without the slot would log on every hit.
void ReportMissingSlot(const SStatusEffectOrder& order, size_t slot)
{
    // Static, so the record is shared by all towers and lasts as long as the program: a second
    // tower lacking the same slot is not reported.
    static std::bitset<StatusEffect::Count> reported;
    // The position of the single set bit serves as the index: binary 1000 gives 3. The status must
    // be a single flag below Count, since test throws on an index out of range.
    const size_t index = static_cast<size_t>(std::countr_zero(order.Task.Status));
    if (reported.test(index))
        return;
    reported.set(index);
    SKY_LOG("Status effect %s fires the weapon of slot %zu, which the tower does not have; the status task "
            "applies nothing",
            NameOfBit(StatusEffect::Names, order.Task.Status), slot);
}

// The weapon in the slot of the task's tower; null (logged) when there is none.
CWeapon* SlotWeapon(const SStatusEffectOrder& order, size_t slot)
{
    const CBaseTower* tower = order.Task.GetTower();
    // No tower, no such slot and a slot without a weapon all end as a null weapon, so callers need
    // one test.
    const CWeaponSlot* found = tower ? tower->GetWeaponSlot(slot) : nullptr;
    CWeapon* weapon = found ? found->GetWeapon() : nullptr;
    if (!weapon)
        ReportMissingSlot(order, slot);
    return weapon;
}

CStatusEffect* MakeIce(const SStatusEffectOrder& order)
{
    return new CIceStatusEffect(OrderTextures(order), OrderLayers(order), order.Duration);
}

CStatusEffect* MakeGlue(const SStatusEffectOrder& order)
{
    // The duration and speed scale are the modified ones, while the damage rate and first timer
    // come straight from the task.
    return new CGlueStatusEffect(OrderTextures(order), OrderLayers(order), order.Duration, order.SpeedScale,
                                 order.Task.DamageRate, order.Task.InitialTimer);
}

CStatusEffect* MakeGlueOnTrack(const SStatusEffectOrder& order)
{
    CWeapon* weapon = SlotWeapon(order, GlueOnTrackSlot);
    if (!weapon)
        return nullptr;
    // The fire mode and the last two numbers are fixed here, so the task's "FireMode",
    // "NumPersists" and "ApplyDelay" do not affect this status.
    return new CWeaponStatusEffect(StatusEffect::GlueOnTrack, FireMode::FireOnLastPop, weapon, -1, 0);
}

CStatusEffect* MakeNapalm(const SStatusEffectOrder& order)
{
    return new CNapalmStatusEffect(OrderTextures(order), OrderFileIO(order), order.Duration,
                                   order.Task.DamageRate);
}

CStatusEffect* MakePushBack(const SStatusEffectOrder& order)
{
    // This is the one maker that looks at "PercentageChance"; for the other statuses the key
    // changes nothing.
    if (!ChanceMet(order))
        return nullptr;
    return new CMoveToPathStatusEffect(PushBackRemoveMask, PushBackMinFactor, PushBackMaxFactor);
}

CStatusEffect* MakeStun(const SStatusEffectOrder& order)
{
    return new CStunStatusEffect(OrderTextures(order), OrderFileIO(order), OrderLayers(order),
                                 order.Duration);
}

CStatusEffect* MakeDaze(const SStatusEffectOrder& order)
{
    return new CDazeStatusEffect(OrderTextures(order), OrderFileIO(order), OrderLayers(order),
                                 order.Duration);
}

// A new cripple replaces the one held; a DADE gets a share of the time.
CStatusEffect* MakeCripple(const SStatusEffectOrder& order)
{
    // The puffet keeps one effect of a type, so the old cripple is taken off before the new one is
    // offered. This maker therefore changes the target even before the effect is added.
    order.Target.RemoveStatusEffects(StatusEffect::CrippleVAZI);
    const bool dade = order.Target.GetType() == PuffetType::DADE;
    // The share applies to the modified duration: 10 becomes 3.5 on a DADE and stays 10 on other
    // types.
    return new CCrippleVAZIEffect(dade ? order.Duration * DadeCrippleShare : order.Duration);
}

// The spread lasts as written: the tower's status modifiers do not reach it.
CStatusEffect* MakeViralFrost(const SStatusEffectOrder& order)
{
    CWeapon* weapon = SlotWeapon(order, ViralFrostSlot);
    if (!weapon)
        return nullptr;
    // This reads the task's Duration, not the order's; swapping them would let the modifiers
    // lengthen or shorten the spread.
    return new CViralFrostStatusEffect(weapon, static_cast<int32_t>(order.Task.ViralDepth),
                                       order.Task.Duration);
}

CStatusEffect* MakeIceShards(const SStatusEffectOrder& order)
{
    CWeapon* weapon = SlotWeapon(order, IceShardsSlot);
    if (!weapon)
        return nullptr;
    // Unlike glue on the track, the fire mode, layers and delay all come from the task here.
    return new CWeaponStatusEffect(StatusEffect::IceShards, order.Task.FireMode, weapon, OrderLayers(order),
                                   static_cast<int32_t>(order.Task.ApplyDelay));
}

CStatusEffect* MakeMultiLayerDamage(const SStatusEffectOrder& order)
{
    // The effect receives the kill flag and nothing else, so a "Duration" in the definition has no
    // influence.
    return new CMultiLayerDamageEffect(order.Task.Kill);
}

CStatusEffect* MakeEndlessSpeedEffect(const SStatusEffectOrder& order)
{
    // The task's own duration is ignored, while the modified speed scale still applies. Both
    // permafrost statuses come through here and are told apart by their type.
    return PlainSpeedEffect(order, EndlessDuration);
}

// A boss keeps the target speed itself; anything else is scaled.
CStatusEffect* MakeSlow(const SStatusEffectOrder& order)
{
    // The boss effect takes "TargetSpeed" and leaves the speed scale unused; for other puffets it
    // is the reverse. The duration is the modified one in both cases.
    if (order.Target.IsBoss)
        return new CBossModifySpeedStatusEffect(OrderType(order), OrderLayers(order), order.Task.TargetSpeed,
                                                order.Duration);
    return PlainSpeedEffect(order, order.Duration);
}

// Never on a boss, and with a lifetime of 0 or more only on puffets no older than it.
CStatusEffect* MakeSabotage(const SStatusEffectOrder& order)
{
    const float lifetime = order.Task.PuffetLifetime;
    // With a lifetime of 2, a puffet alive for exactly 2 is accepted and one alive for 2.1 is
    // refused. The default of -1 switches the age test off.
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

CStatusEffect* MakeFoam(const SStatusEffectOrder& /*order*/)
{
    return new CFoamStatusEffect();
}

CStatusEffect* MakeShred(const SStatusEffectOrder& order)
{
    // The damage rate is passed with its sign, and a negative one means that nothing is shredded
    // before the duration ends.
    return new CShredPuffet(order.Task.Amount, order.Task.ShredsMultipleLayers, order.Duration,
                            order.Task.DamageRate);
}

CStatusEffect* MakeMoveOnCurve(const SStatusEffectOrder& order)
{
    return new CMoveOnCurveStatusEffect(order.Duration);
}

CStatusEffect* MakeVacuum(const SStatusEffectOrder& order)
{
    return new CVacStatusEffect(OrderLayers(order), order.Duration);
}

CStatusEffect* MakeChipperSuck(const SStatusEffectOrder& order)
{
    // No duration is passed, so one written in the definition does not reach this effect.
    return new CPuffetChipperSuckStatusEffect(OrderLayers(order));
}

CStatusEffect* MakeDamageOverTime(const SStatusEffectOrder& order)
{
    // The range was already scaled when the key was read, so it must not be scaled again here. The
    // task's duration is not passed on.
    return new CDamageOverTimeStatusEffect(OrderLayers(order), order.Task.DamageRate,
                                           order.Task.RangeFromTower);
}

// The weakening lasts as written: the tower's status modifiers do not reach it.
CStatusEffect* MakeDamageMultiplier(const SStatusEffectOrder& order)
{
    return new CDamageMultiplierStatusEffect(order.Task.Duration);
}

CStatusEffect* MakeBeeTarget(const SStatusEffectOrder& /*order*/)
{
    return new CBeeTarget();
}

// The sting lasts as written: the tower's status modifiers do not reach it.
CStatusEffect* MakeBeeSting(const SStatusEffectOrder& order)
{
    return new CBeeSting(order.Task.Duration, order.Task.DamageRate);
}

// The size must match the number of rows. A size too large would add zero-filled rows with status
// 0 and a null maker, which a task without a status would match and then call. A status also needs
// its row here before a task can apply it.
constexpr std::array<SStatusEffectRow, 26> StatusEffectRows = {{
    {StatusEffect::Ice, MakeIce},
    {StatusEffect::Glue, MakeGlue},
    {StatusEffect::GlueOnTrack, MakeGlueOnTrack},
    {StatusEffect::Napalm, MakeNapalm},
    {StatusEffect::MoveToPath, MakePushBack},
    {StatusEffect::Stun, MakeStun},
    {StatusEffect::CrippleVAZI, MakeCripple},
    {StatusEffect::ViralFrost, MakeViralFrost},
    {StatusEffect::IceShards, MakeIceShards},
    {StatusEffect::MultiLayerDamage, MakeMultiLayerDamage},
    {StatusEffect::Permafrost, MakeEndlessSpeedEffect},
    {StatusEffect::Slow, MakeSlow},
    {StatusEffect::Sabotage, MakeSabotage},
    {StatusEffect::SignalFlare, MakeSignalFlare},
    {StatusEffect::BeeTarget, MakeBeeTarget},
    {StatusEffect::BeeSting, MakeBeeSting},
    {StatusEffect::AbsoluteZero, MakeAbsoluteZero},
    {StatusEffect::AbsoluteZeroPermafrost, MakeEndlessSpeedEffect},
    {StatusEffect::Foam, MakeFoam},
    {StatusEffect::ShredPuffet, MakeShred},
    {StatusEffect::MoveOnCurve, MakeMoveOnCurve},
    {StatusEffect::DazeEffect, MakeDaze},
    {StatusEffect::VacStatus, MakeVacuum},
    {StatusEffect::PuffetChipperSuck, MakeChipperSuck},
    {StatusEffect::DamageOverTime, MakeDamageOverTime},
    {StatusEffect::DamageMultiplier, MakeDamageMultiplier},
}};

const SStatusEffectRow* FindStatusEffectRow(uint64_t status)
{
    // Compares whole values instead of testing bits, so a combination of flags finds nothing. The
    // first match wins, which makes a second row for the same status unreachable.
    for (const SStatusEffectRow& row : StatusEffectRows)
        if (row.Status == status)
            return &row;
    return nullptr;
}

} // namespace

CStatusEffect* MakeStatusEffect(const SStatusEffectOrder& order)
{
    const SStatusEffectRow* row = FindStatusEffectRow(order.Task.Status);
    // An unknown status gives null just as a failed condition does, so the caller cannot tell the
    // two apart.
    return row ? row->Make(order) : nullptr;
}
