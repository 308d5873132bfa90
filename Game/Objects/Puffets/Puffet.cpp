/*
 * Moves a puffet along its path, takes its damage and runs its status effects. Process advances
 * the animation, then ProcessPlay passes the round's speed through each effect and hands the
 * result to the path move, which updates distance, location, visibility and position in that
 * order. Damage lowers health, may mark the puffet as popped, tells listeners and then picks the
 * picture that suits the health left. Effects are owned by a map ordered by type; each insertion
 * or removal raises StatusEffectEdits, which tells a running walk that its iterator may be dead.
 */
#include "Game/Objects/Puffets/Puffet.h"

#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/PuffetInfo.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/PuffetAbilityManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/Puffets/StatusEffects/StatusEffect.h"
#include "Game/Objects/Weapons/StatModifiers/TowerStatModifier.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Math/Saturating.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

namespace
{
// Raised before use, so the first puffet gets id 1 and LastIssuedId returns 0 until then.
uint32_t LastPuffetId = 0;

// Every boss but the Vortex is drawn a little smaller than its sprite.
bool IsShrunkBoss(uint32_t type)
{
    return type == PuffetType::Vedezidozav || type == PuffetType::Vurizodivuzido ||
           type == PuffetType::Raruzerizev;
}
constexpr float BossScale = 0.9f;
constexpr float SkinFrameStep = 0.05f;
constexpr float DamageSpriteStartTime = 0.001f;

// Late rounds move puffets faster; this factor enters the movement on top of the rules' own.
float LateRoundRamp(int32_t round)
{
    // The ramp first rises above 1 at round 103, with 18 / 115 × 6.6 = 1.03, and reaches 6.6 at
    // round 200. Earlier rounds, including those where the term is negative, stay at 1.
    return std::max(1.0f, static_cast<float>(round - 85) / 115.0f * 6.6f);
}

// The entry with the greatest key not above the health; the smallest key's when all are above.
template <typename Map> typename Map::const_iterator EntryForHealth(const Map& table, int32_t health)
{
    // With keys 1, 5 and 10, health 7 finds 10 and steps back to 5; health 0 finds 1 and stays
    // there. The table must not be empty, or the result is its end; callers check that first.
    auto found = table.upper_bound(health);
    return found == table.begin() ? found : std::prev(found);
}
} // namespace

CPuffet::CPuffet(SCompoundSprite* definition, float x, float y)
    : CCompoundSprite(CVec2(x, y), definition, nullptr), Id(++LastPuffetId)
{
}

CPuffet::~CPuffet()
{
    // Set before the effects go, so their OnRemove already meets a puffet marked as discarded.
    Discarded = true;
    ReleaseStatusEffects(false);
    // Abilities reach their owner through a plain pointer, so they have to be taken out before the
    // puffet is gone.
    if (Abilities && SystemPointers && SystemPointers->m_pPuffetAbilities)
        SystemPointers->m_pPuffetAbilities->RemoveAbilitiesOf(this);
}

thread_local uint64_t CPuffet::ThreadGeometryEdits = 0;

// Like the setters below, this notes the edit before the sprite moves. Another way of moving the
// puffet has to do the same, or its move goes unnoted.
void CPuffet::SetXYZ(float x, float y, float z)
{
    NoteGeometryEdit();
    CCompoundSprite::SetXYZ(x, y, z);
}

void CPuffet::SetXY(float x, float y)
{
    NoteGeometryEdit();
    CCompoundSprite::SetXY(x, y);
}

void CPuffet::SetX(float x)
{
    NoteGeometryEdit();
    CCompoundSprite::SetX(x);
}

void CPuffet::SetY(float y)
{
    NoteGeometryEdit();
    CCompoundSprite::SetY(y);
}

uint32_t CPuffet::LastIssuedId()
{
    return LastPuffetId;
}

int32_t CPuffet::CurrentRound() const
{
    return SystemPointers && SystemPointers->m_pRoundManager
               ? SystemPointers->m_pRoundManager->GetRoundNumber()
               : 0;
}

// Without rules (a bare puffet in a tool) the speed is that of an early round under plain rules.
float CPuffet::GetSpeed() const
{
    return SpeedInRound(CurrentRound());
}

float CPuffet::SpeedInRound(int32_t round) const
{
    if (!Info)
        return 0.0f;
    const CGameRules* rules = SystemPointers ? SystemPointers->m_pGameRules : nullptr;
    const float roundMultiplier = rules ? rules->GetPuffetSpeedMultiplier(round) : 1.0f;
    // The two multipliers are added, not multiplied: base 100 with 0.2 of its own and 1.5 for the
    // round gives 170.
    return Info->BaseSpeed * (Info->SpeedMultiplier + roundMultiplier);
}

void CPuffet::Prefetch() const
{
    constexpr size_t CacheLine = 64;
    // IsBoss marks the end of the range, so a field laid out well beyond it is not fetched.
    const auto* last = reinterpret_cast<const std::byte*>(&IsBoss);
    for (const auto* line = reinterpret_cast<const std::byte*>(this); line <= last; line += CacheLine)
        __builtin_prefetch(line);
}

void CPuffet::Process(const GameTime& time)
{
    // The effects live in blocks of their own and the move ends at the holder: asking for them
    // first overlaps their loads with the animation instead of waiting for each in turn.
    for (const auto& entry : StatusEffects)
        __builtin_prefetch(entry.second);
    // The second argument asks for the memory for writing, as the move sets the holder's position
    // and angle.
    __builtin_prefetch(&Holder, 1);
    CCompoundSprite::Process(time);
    ProcessPlay(time);
}

void CPuffet::ProcessPlay(const GameTime& time)
{
    if (IsShrunkBoss(GetType()))
        SetScale(BossScale, BossScale);
    // A removed puffet neither ages nor moves, and its effects stand still.
    if (Removed)
        return;
    TimeAlive += time.deltaSeconds;
    // Nothing a puffet's step does changes the round: it is read once for both uses.
    const int32_t round = CurrentRound();
    float speed = SpeedInRound(round);
    // A local copy: an effect that holds the puffet does so for this step only and leaves Held as
    // it was.
    bool held = Held;
    // Effects may add or remove effects while they run: after any such edit the walk goes on by
    // key, looking the effect up again; otherwise the iterator is still good.
    for (auto next = StatusEffects.begin(); next != StatusEffects.end();)
    {
        // The key is saved before the effect runs, since the entry may be gone afterwards.
        const uint32_t type = next->first;
        const uint32_t edits = StatusEffectEdits;
        next->second->Process(time);
        const auto found = edits == StatusEffectEdits ? next : StatusEffects.find(type);
        if (found != StatusEffects.end())
        {
            CStatusEffect* effect = found->second;
            // Effects chain in type order, each working on the speed the one before it left. An
            // expired effect still changes the speed in its last step, but no longer holds the
            // puffet.
            speed = effect->ModifySpeed(speed);
            if (effect->Expired)
                RemoveEffectAt(found);
            else if (effect->HoldsInPlace)
                held = true;
        }
        // RemoveEffectAt raises the edit count too, so an erased iterator is never stepped on
        // from; the walk then goes on at the next greater type.
        next = edits == StatusEffectEdits ? std::next(found) : StatusEffects.upper_bound(type);
    }
    if (!held && !PathMoveSuspended)
        MoveAlongPathInRound(time.deltaSeconds, speed, round);
}

void CPuffet::MoveAlongPath(float seconds, float speed)
{
    MoveAlongPathInRound(seconds, speed, CurrentRound());
}

void CPuffet::MoveAlongPathInRound(float seconds, float speed, int32_t round)
{
    if (!Path)
        return;
    // The factor comes from the location reached in the step before, as the new one is not known
    // yet.
    const float factor = (Location.flags & LOCATION_SPEED_MULT) ? Location.speedMult : 1.0f;
    NoteGeometryEdit();
    // In round 200, 0.1 seconds at speed 100 and factor 1 cover 0.1 × 6.6 × 100 = 66. A negative
    // speed moves the puffet back, but not past the start.
    Distance = std::max(0.0f, Distance + seconds * LateRoundRamp(round) * speed * factor);
    // Must be read before Location is replaced: it tells whether the puffet was above ground until
    // now.
    const bool wasOpen =
        !(Location.flags & LOCATION_UNDERGROUND) &&
        (!(Location.flags & LOCATION_ON_GAP) || !(Location.drawLayer & DRAW_LAYER_UNDERGROUND));
    Location = Path->GetPositionAtDistanceFrom(Distance, Location);
    // The path has the last word on the distance, so Distance and Location agree afterwards.
    Distance = Location.distance;
    LocationFlags = Location.flags;
    UpdateVisibilityUnderground(wasOpen);
    SetXY(Location.position);

    const float angle = PathHeadingDegrees();
    if (Info && Info->RotateToPathDirection)
    {
        // Bosses take the heading as it is, others a quarter turn more. The holder is not moved in
        // this case.
        SetAngle(IsBoss ? angle : angle + 90.0f);
        return;
    }
    // Here the sprite keeps its own angle, and the holder carries the heading for whatever is
    // attached to it.
    Holder.SetXY(Location.position);
    Holder.SetAngle(angle);
}

// The same bits give the same heading: a signed zero is told from the other.
float CPuffet::PathHeadingDegrees()
{
    const CVec2& direction = Location.direction;
    if (std::bit_cast<uint32_t>(direction.x) == std::bit_cast<uint32_t>(HeadingDirection.x) &&
        std::bit_cast<uint32_t>(direction.y) == std::bit_cast<uint32_t>(HeadingDirection.y))
        return HeadingDegrees;
    float angle = std::atan2(direction.y, direction.x);
    // atan2 gives -180 to 180 degrees; a full turn is added to the negative half, so straight
    // against the y axis becomes 270 instead of -90.
    if (angle < 0.0f)
        angle += 2.0f * std::numbers::pi_v<float>;
    HeadingDirection = direction;
    HeadingDegrees = angle * 180.0f / std::numbers::pi_v<float>;
    return HeadingDegrees;
}

void CPuffet::UpdateVisibilityUnderground(bool wasOpen)
{
    if (!Info || !Info->CanGoUnderground)
    {
        SetVisible(true);
        return;
    }
    DrawLayer = static_cast<uint32_t>(Location.drawLayer);
    const bool onGap = (LocationFlags & LOCATION_ON_GAP) != 0;
    const bool underground = (LocationFlags & LOCATION_UNDERGROUND) != 0;
    // On a gap, a puffet that came from below is drawn on the underground layer, while one that
    // came from the open keeps its layer. The bit written into Location is read as wasOpen in the
    // next step, so the choice lasts until the gap ends.
    if (onGap && (underground || !wasOpen))
    {
        DrawLayer = DRAW_LAYER_UNDERGROUND;
        Location.drawLayer |= DRAW_LAYER_UNDERGROUND;
    }
    // Hidden only when underground away from a gap.
    SetVisible(!underground || onGap);
}

void CPuffet::ApplyDamage(uint32_t damageTypes, bool ignoreImmunity, float amount)
{
    TakeDamage(damageTypes, ignoreImmunity, amount, true);
}

void CPuffet::ScaleHealthAtSpawn(float multiplier)
{
    // Growth is damage with a negative amount: health 100 and multiplier 1.5 give -50, hence 150
    // as long as DamageMultiplier is 1. It counts as no hit, so no hit sound plays.
    TakeDamage(0, true, Health - multiplier * Health, false);
}

void CPuffet::TakeDamage(uint32_t damageTypes, bool ignoreImmunity, float amount, bool isHit)
{
    // One shared type is enough for immunity. A boss still reports the attempt, marked as not
    // damaged.
    if ((DamageImmunity & damageTypes) && !ignoreImmunity)
    {
        if (IsBoss)
            SendDamagedEvent(false, amount);
        return;
    }
    const float effective = DamageMultiplier * amount;
    Health -= effective;
    LastDamageType = damageTypes;
    if (Health <= 0.0f)
        Popped = true;
    // A boss reports the amount before DamageMultiplier, a golden puffet the amount after it, and
    // only if it was hurt and survived. With multiplier 2 and amount 3 that is 3 against 6.
    if (IsBoss)
        SendDamagedEvent(true, amount);
    else if (GetType() == PuffetType::Golden && !Popped && effective > 0.0f)
        SendDamagedEvent(true, effective);
    UpdatePictureForHealth(effective, isHit);
}

void CPuffet::UpdatePictureForHealth(float effective, bool isHit)
{
    if (!Info)
        return;
    // Saturating because a plain cast of a float outside the int32_t range is undefined.
    const int32_t health = SaturatingTruncate<int32_t>(Health);
    if (!Info->DamageGraphics.empty())
    {
        const float entries = static_cast<float>(Info->DamageGraphics.size());
        // Each skin has its own run of frames, one per table entry: with 4 entries, skin 2 starts
        // 0.05 × 4 × 2 = 0.4 later.
        SetAnimationTime(GetGraphicFrameForHealth(health) +
                         SkinFrameStep * (entries * static_cast<float>(Skin)));
        if (isHit && GetType() == PuffetType::Ceramic && effective > 0.0f)
            PlayCue(SoundCue::CERAMIC_HIT);
        return;
    }
    if (Info->DamageSprites.empty())
        return;
    CCompoundSprite* sprite = GetSpriteForHealth(health);
    // Swapped only when the picture differs, or every hit would start its animation over.
    if (sprite && sprite->GetCompound() != GetCompound())
        ShowDamageSprite(sprite);
    if (!isHit)
        return;
    // Rests on the numeric order of the types: everything from VAZI upwards shares this cue, even
    // when no health was lost.
    if (GetType() >= PuffetType::VAZI)
        PlayCue(SoundCue::VAZI_HIT);
    else if (GetType() == PuffetType::Golden && effective > 0.0f)
        PlayCue(SoundCue::CERAMIC_HIT);
}

void CPuffet::ShowDamageSprite(CCompoundSprite* sprite)
{
    // With Drawn false the puffet takes over the outline alone; its own compound is not replaced
    // and no animation starts.
    if (!Drawn)
    {
        TakeOutlineOf(*sprite);
        return;
    }
    // The bounds are computed here rather than copied: the same corners as the level's sprite.
    SetCompound(sprite->GetCompound(), true, true);
    PlayLooping(DamageSpriteStartTime);
}

void CPuffet::SendDamagedEvent(bool damaged, float amount)
{
    if (CEventManager* events = SystemPointers ? SystemPointers->m_pEventManager : nullptr)
        events->SendEvent(CPuffetDamagedEvent(this, damaged, amount));
}

bool CPuffet::HasBeenHitBy(const CProjectile* projectile) const
{
    return projectile &&
           (IsInHitRing(static_cast<uint32_t>(projectile->GetProjectileID())) || projectile->HasHit(*this));
}

void CPuffet::UpdateCashValue(const ITowerStatModifier& modifiers)
{
    // Worked out from the base value each time, so repeated calls do not pile up.
    CashValue = modifiers.ModifyCashPerPop(static_cast<float>(BaseCashValue));
}

void CPuffet::PlayCue(int32_t cue)
{
    C_GameSFXManager::GetInstance()->PlayCue(cue);
}

void CPuffet::AddStatusEffect(CStatusEffect* effect, const bool& force)
{
    if (!effect)
        return;
    const uint32_t type = effect->GetType();
    // The puffet owns the effect from the call on, and a refused one is deleted here, so the
    // caller must not use the pointer again. Force overrides immunity, not the limit of one effect
    // per type.
    if (StatusEffects.contains(type) || ((type & StatusImmunity) && !force))
    {
        delete effect;
        return;
    }
    StatusEffects.emplace(type, effect);
    ++StatusEffectEdits;
    // OnApply comes after the owner is set and the entry is in the map, so the effect can use
    // both.
    effect->Owner = this;
    effect->OnApply();
    ActiveEffects |= type;
}

void CPuffet::RemoveEffectAt(tStatusEffects::iterator found)
{
    CStatusEffect* effect = found->second;
    ActiveEffects &= ~found->first;
    // Erased before OnRemove, which therefore no longer finds the effect and may add another of
    // its type without being refused as a duplicate.
    StatusEffects.erase(found);
    ++StatusEffectEdits;
    effect->OnRemove();
    delete effect;
}

void CPuffet::RemoveStatusEffects(uint32_t typeMask)
{
    for (auto next = StatusEffects.begin(); next != StatusEffects.end();)
    {
        const uint32_t type = next->first;
        if (type & typeMask)
            RemoveEffectAt(next);
        // Looked up by key because the removal kills the iterator and OnRemove may edit the map
        // further.
        next = StatusEffects.upper_bound(type);
    }
}

void CPuffet::ReleaseStatusEffects(bool layerLost)
{
    for (auto next = StatusEffects.begin(); next != StatusEffects.end();)
    {
        const uint32_t type = next->first;
        CStatusEffect* effect = next->second;
        // Layers of -1 exempts an effect from the count. One with 2 layers remaining survives the
        // first loss and ends with the second; without a lost layer, all of them go.
        if (layerLost && effect->Layers != -1)
            --effect->LayersRemaining;
        if (!layerLost || effect->LayersRemaining == 0)
            RemoveEffectAt(next);
        next = StatusEffects.upper_bound(type);
    }
}

CStatusEffect* CPuffet::GetStatusEffect(uint32_t type) const
{
    const auto found = StatusEffects.find(type);
    return found == StatusEffects.end() ? nullptr : found->second;
}

void CPuffet::SetSkin(int32_t skin)
{
    Skin = skin;
    if (!Info || !Info->DamageSprites.empty())
        return;
    // A puffet without a graphics table counts as having one entry, so skin 3 sits at 0.05 × 3 =
    // 0.15. With damage sprites the skin is stored but shifts nothing.
    const size_t entries = Info->DamageGraphics.empty() ? 1 : Info->DamageGraphics.size();
    SetAnimationTime(GetGraphicFrameForHealth(SaturatingTruncate<int32_t>(Health)) +
                     SkinFrameStep * (static_cast<float>(entries) * static_cast<float>(Skin)));
}

bool CPuffet::HasReachedEnd() const
{
    return Path && Distance >= Path->GetLength();
}

void CPuffet::DrawWithEffects()
{
    // Effects of draw order 1 lie beneath the holder and the puffet, those of order 0 on top;
    // other values are not drawn here.
    for (const auto& [type, effect] : StatusEffects)
        if (effect->DrawOrder == 1)
            effect->Draw();
    Holder.Draw(true);
    Draw(true);
    for (const auto& [type, effect] : StatusEffects)
        if (effect->DrawOrder == 0)
            effect->Draw();
}

void CPuffet::AttachToHolder(CBasePositionableObject* object)
{
    if (!object)
        return;
    if (Holder.IsAlwaysDirty())
        object->SetAlwaysDirty(true);
    object->SetParent(&Holder);
}

float CPuffet::GetGraphicFrameForHealth(int32_t health) const
{
    if (!Info || Info->DamageGraphics.empty())
        return 0.0f;
    return EntryForHealth(Info->DamageGraphics, health)->second;
}

CCompoundSprite* CPuffet::GetSpriteForHealth(int32_t health) const
{
    if (!Info || Info->DamageSprites.empty())
        return nullptr;
    // The table in Info keeps ownership of the sprite.
    return EntryForHealth(Info->DamageSprites, health)->second.get();
}

void CPuffet::PlaceOnPath(CPath* path, float distance)
{
    SetDistance(distance);
    SetXY(path->GetPositionAtDistance(distance).position);
    // Must be set before the move below, which does nothing without a path. That move covers no
    // distance, but fills in location, flags, heading and visibility. The path passed in must not
    // be null.
    Path = path;
    MoveAlongPath(0.0f, 0.0f);
}
