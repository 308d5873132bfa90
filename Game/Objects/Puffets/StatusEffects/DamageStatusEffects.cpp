/*
 * Implements two effects that deal damage at intervals and one that changes the damage its owner
 * takes. The first two add up frame time in IntervalTimer and, when an interval is full, hit the
 * owner through BurnOnePoint, then credit the tower by different rules. The third sets the owner's
 * DamageMultiplier in OnApply and returns it to 1 when its time runs out or it is removed, while
 * it runs a pool of skull sprites. Process reads Owner unchecked in all three, so an effect must
 * be attached to a puffet before it is stepped.
 */
#include "Game/Objects/Puffets/StatusEffects/DamageStatusEffects.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"

#include <utility>

namespace
{
// A tick is due this close to the interval, so float steps summing to it are not a frame late.
constexpr float NapalmTickSlack = 0.0001f;
// The flame sits this far below the puffet's lower half.
constexpr float FlameDrop = 3.0f;

// One point of untyped damage: the puffet's immunities cannot block it, its multiplier scales it.
void BurnOnePoint(CPuffet& puffet)
{
    puffet.ApplyDamage(0, false, 1.0f);
}
} // namespace

CNapalmStatusEffect::CNapalmStatusEffect(CTextureManager* textureManager, CBaseFileIO* fileIO, float duration,
                                         float damageInterval)
    : CStatusEffect(-1), DamageInterval(damageInterval), TextureManager(textureManager), FileIO(fileIO),
      Flame(CVec2(), nullptr, nullptr)
{
    Duration = duration;
    TimeRemaining = duration;
    DrawOrder = 1;
}

uint32_t CNapalmStatusEffect::GetType() const
{
    return StatusEffect::Napalm;
}

CStatusEffect* CNapalmStatusEffect::Clone() const
{
    auto* clone = new CNapalmStatusEffect(TextureManager, FileIO, Duration, DamageInterval);
    clone->CopyStateFrom(*this);
    // Keeps the rhythm of the ticks: a copy made 0.7 s into a 1 s interval ticks 0.3 s later.
    clone->IntervalTimer = IntervalTimer;
    clone->SetTower(GetTower());
    return clone;
}

// The texture manager keeps every compound it has read, so the flame file is read once.
void CNapalmStatusEffect::OnApply()
{
    // Without these HasFlame stays false and Process leaves the sprite alone, but the burn still
    // does its damage.
    if (!TextureManager || !FileIO)
        return;
    if (SCompoundSprite* flame = TextureManager->LoadCompound(Folder, FlameFile, false))
    {
        Flame.SetCompound(flame, true, false);
        Flame.PlayLooping(0.0f);
        HasFlame = true;
    }
}

void CNapalmStatusEffect::OnRemove()
{
    Flame.SetParent(nullptr);
}

void CNapalmStatusEffect::Process(const GameTime& time)
{
    if (HasFlame)
        Flame.Process(time);
    const float dt = time.deltaSeconds;
    TimeRemaining -= dt;
    // There is no return here, so a tick that falls due on the expiring step still lands.
    if (TimeRemaining < 0.0f)
        Expired = true;
    // A negative interval means no damage at all; the effect just runs out its time.
    if (DamageInterval < 0.0f)
        return;
    IntervalTimer += dt;
    if (IntervalTimer < DamageInterval - NapalmTickSlack)
        return;
    // Subtracting keeps the remainder: at an interval of 0.5, a timer of 0.6 leaves 0.1 for the
    // next tick. A step deals at most one tick, so a backlog is worked off over later steps. The
    // slack can leave the timer slightly below zero, which evens out.
    IntervalTimer -= DamageInterval;
    BurnOnePoint(*Owner);
    // Every tick counts as a pop here, whether or not the puffet popped.
    if (CBaseTower* tower = GetTower())
        tower->AddPops(1, Owner);
}

void CNapalmStatusEffect::Draw()
{
    // The comparison covers VAZI and every type numbered above it, so those show no flame.
    if (!Owner->IsVisible() || Owner->GetType() >= PuffetType::VAZI)
        return;
    Flame.SetScale(Owner->GetScale());
    // A puffet 40 high has its flame 23 below its position: half the height plus the drop.
    Flame.SetXY(Owner->GetX(), Owner->GetY() - 0.5f * (Owner->GetMaxY() - Owner->GetMinY()) - FlameDrop);
    Flame.Draw(true);
}

CDamageOverTimeStatusEffect::CDamageOverTimeStatusEffect(int32_t layers, float damageInterval,
                                                         float rangeFromTower)
    : CStatusEffect(layers), DamageInterval(damageInterval), RangeFromTower(rangeFromTower)
{
}

uint32_t CDamageOverTimeStatusEffect::GetType() const
{
    return StatusEffect::DamageOverTime;
}

CStatusEffect* CDamageOverTimeStatusEffect::Clone() const
{
    auto* clone = new CDamageOverTimeStatusEffect(Layers, DamageInterval, RangeFromTower);
    clone->CopyStateFrom(*this);
    clone->IntervalTimer = IntervalTimer;
    clone->SetTower(GetTower());
    return clone;
}

// Leaving range ends the effect after this frame's tick.
void CDamageOverTimeStatusEffect::Process(const GameTime& time)
{
    CBaseTower* tower = GetTower();
    // Compares squared lengths, which avoids a square root. A negative range or a missing tower
    // turns the check off.
    if (tower && RangeFromTower >= 0.0f &&
        (tower->GetXY() - Owner->Position()).LengthSquared() > RangeFromTower * RangeFromTower)
        Expired = true;
    if (DamageInterval < 0.0f)
        return;
    IntervalTimer += time.deltaSeconds;
    if (IntervalTimer < DamageInterval)
        return;
    IntervalTimer -= DamageInterval;
    // Read before the hit, so the tower is credited only when this very tick turns Popped from
    // false to true.
    const bool wasPopped = Owner->Popped;
    BurnOnePoint(*Owner);
    if (tower && Owner->Popped && !wasPopped)
        tower->AddPops(1, Owner);
}

CDamageMultiplierStatusEffect::CDamageMultiplierStatusEffect(float duration) : CStatusEffect(1)
{
    Duration = duration;
    TimeRemaining = duration;
}

CDamageMultiplierStatusEffect::~CDamageMultiplierStatusEffect() = default;

uint32_t CDamageMultiplierStatusEffect::GetType() const
{
    return StatusEffect::DamageMultiplier;
}

// The copy starts with a pool of its own.
CStatusEffect* CDamageMultiplierStatusEffect::Clone() const
{
    auto* clone = new CDamageMultiplierStatusEffect(Duration);
    clone->CopyStateFrom(*this);
    clone->SpawnTimer = SpawnTimer;
    clone->SkullCompound = SkullCompound;
    clone->SetTower(GetTower());
    return clone;
}

// Without a tower there is no texture manager to draw skulls from: the weaken works unseen.
void CDamageMultiplierStatusEffect::OnApply()
{
    Owner->DamageMultiplier = Multiplier;
    const CBaseTower* tower = GetTower();
    const CGameSystemPointers* pointers = tower ? tower->GetSystemPointers() : nullptr;
    if (pointers && pointers->m_pTextureManager)
        SkullCompound = pointers->m_pTextureManager->LoadCompound(Folder, SkullFile, false);
    // Seeding from the id gives a puffet the same skull offsets each time and takes no draws from
    // the tower's generator.
    SkullPlacement.seed(Owner->GetId());
    SpawnTimer = 0.0f;
}

void CDamageMultiplierStatusEffect::OnRemove()
{
    // Goes back to 1, not to whatever value stood before OnApply.
    Owner->DamageMultiplier = 1.0f;
}

void CDamageMultiplierStatusEffect::Process(const GameTime& time)
{
    const float dt = time.deltaSeconds;
    if (!Expired && Duration >= 0.0f)
    {
        TimeRemaining -= dt;
        if (TimeRemaining <= 0.0f)
        {
            // The extra damage stops as soon as time is up, but the effect lives on until its
            // skulls have played out. LiveSkulls is tested before this step's retiring, so Expired
            // comes one step after the last skull finishes.
            Owner->DamageMultiplier = 1.0f;
            if (LiveSkulls == 0)
                Expired = true;
        }
    }
    RetireFinishedSkulls(time);
    // Once time is up no new skulls start; otherwise LiveSkulls might never reach zero.
    if (TimeRemaining <= 0.0f)
        return;
    SpawnTimer += dt;
    // A long frame starts one skull per whole interval: a timer at 2.5 intervals starts two and
    // carries half an interval over.
    while (SpawnTimer >= SkullInterval)
    {
        SpawnTimer -= SkullInterval;
        ShowSkull();
    }
}

// A finished skull trades places with the last live one and stays in the pool.
void CDamageMultiplierStatusEffect::RetireFinishedSkulls(const GameTime& time)
{
    // Live skulls fill the slots below LiveSkulls. With A, B and C live and B finished, the order
    // becomes A, C, B with two live, and the index stays put because C has not been processed yet.
    // A skull without an animation counts as finished.
    for (uint32_t index = 0; index < LiveSkulls;)
    {
        CCompoundSprite& skull = *Skulls[index];
        skull.Process(time);
        const CAnimationSystem* animation = skull.GetAnimation();
        if (animation && animation->GetState() != ANIMATION_PAUSED)
        {
            ++index;
            continue;
        }
        --LiveSkulls;
        std::swap(Skulls[index], Skulls[LiveSkulls]);
    }
}

void CDamageMultiplierStatusEffect::ShowSkull()
{
    if (!SkullCompound)
        return;
    // The pool grows only when every skull in it is live; otherwise the first finished one is
    // reused.
    if (LiveSkulls == Skulls.size())
        Skulls.push_back(std::make_unique<CCompoundSprite>(CVec2(), SkullCompound, nullptr));
    // Maps a unit draw to either side of zero: 0.75 gives half of SkullSpread, 0.25 minus half.
    const auto offset = [this] { return (LehmerStateToUnit(SkullPlacement()) * 2.0f - 1.0f) * SkullSpread; };
    CCompoundSprite& skull = *Skulls[LiveSkulls];
    // Two separate statements fix which draw becomes x and which y; as arguments of one call their
    // order would be unspecified.
    const float dx = offset();
    const float dy = offset();
    skull.SetXY(Owner->Position().x + dx, Owner->Position().y + dy);
    // A reused skull stopped at the end of its last run, so it has to be rewound before it plays
    // again.
    skull.SetAnimationTime(0.0f);
    if (CAnimationSystem* animation = skull.GetAnimation())
        animation->PlayOnce(true);
    ++LiveSkulls;
}

void CDamageMultiplierStatusEffect::Draw()
{
    for (uint32_t index = 0; index < LiveSkulls; ++index)
        Skulls[index]->Draw(true);
}
