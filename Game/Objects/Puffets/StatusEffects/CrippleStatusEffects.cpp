/*
 * Implements three effects that change how a puffet moves or what it carries: a timed hold, a
 * slide back to an earlier point of the path, and a strip of two other effects. Each sets itself
 * up in OnApply, which already reads Owner, and the first two then advance in Process, where they
 * can raise Expired. Clone decides what a copy inherits: the hold passes on its remaining time,
 * the slide its position, target and direction.
 */
#include "Game/Objects/Puffets/StatusEffects/CrippleStatusEffects.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Particles/ParticleModifier.h"

#include <algorithm>

namespace
{
constexpr float CrippleCapDOZ = 2.0f;
constexpr float CrippleCapDADE = 0.5f;

constexpr float SnowflakeSpeed = 10.0f;
constexpr float SnowflakeLifetime = 2.0f;
constexpr float SnowflakeSpread = 50.0f;
constexpr float SnowflakeInterval = 0.01f;
constexpr float SnowflakeBurstSeconds = 0.3f;
const CVec2 SnowflakeGravity{0.0f, 10.0f};

// The layer a slide is drawn on, over the path's middle layer.
constexpr uint32_t SlideDrawLayer = 2;
} // namespace

CCrippleVAZIEffect::CCrippleVAZIEffect(float duration) : CStatusEffect(-1)
{
    SpeedRule = ESpeedRule::Own;
    Duration = duration;
    TimeRemaining = duration;
}

CCrippleVAZIEffect::~CCrippleVAZIEffect() = default;

uint32_t CCrippleVAZIEffect::GetType() const
{
    return StatusEffect::CrippleVAZI;
}

CStatusEffect* CCrippleVAZIEffect::Clone() const
{
    auto* clone = new CCrippleVAZIEffect(Duration);
    clone->TimeRemaining = TimeRemaining;
    clone->Layers = Layers;
    // The copy starts with the full layer count, whereas the slide and foam clones carry
    // LayersRemaining over.
    clone->LayersRemaining = Layers;
    return clone;
}

void CCrippleVAZIEffect::OnApply()
{
    HoldsInPlace = true;
    // The caps only shorten: a 5 s cripple becomes 2 s on a DOZ, while a 1 s one stays at 1 s.
    // They change TimeRemaining and not Duration, so a negative Duration still skips the countdown
    // in Process.
    const uint32_t type = Owner->GetType();
    if (type == PuffetType::DOZ)
        TimeRemaining = std::min(TimeRemaining, CrippleCapDOZ);
    else if (type == PuffetType::DADE)
        TimeRemaining = std::min(TimeRemaining, CrippleCapDADE);
    else if (Owner->IsBoss)
    {
        // Reached only by a boss that is neither DOZ nor DADE, since those types are tested first.
        // OwnSpeed returns zero for a boss in place of the hold.
        HoldsInPlace = false;
        StartSnowflakeBurst();
    }
}

void CCrippleVAZIEffect::StartSnowflakeBurst()
{
    // If any link from the tower to the frame is missing, Emitter stays null, and Process and Draw
    // skip it while the cripple itself still works.
    const CBaseTower* tower = GetTower();
    CGameSystemPointers* registry = tower ? tower->GetSystemPointers() : nullptr;
    CTextureManager* textures = registry ? registry->m_pTextureManager : nullptr;
    SSpriteInfo* frame = textures ? textures->GetSpriteInfoPtr("boss_death", "chill_fx_snowflake") : nullptr;
    if (!frame)
        return;
    // The emitter is handed a plain pointer to this modifier, so the modifier has to outlive it.
    // The class declares Gravity before Emitter, which makes it the later of the two to be
    // destroyed.
    Gravity = std::make_unique<PARTICLES::CFadeWithGrav>(SnowflakeGravity);
    Emitter = std::make_unique<PARTICLES::CParticleEmitter>(Owner->Position(), frame, nullptr);
    Emitter->AddModifier(Gravity.get());
    Emitter->SetFixedDirection(true);
    Emitter->ranges.direction = {MathHelper::DegToRad(90.0f), 0.0f};
    Emitter->ranges.speed = {SnowflakeSpeed, 0.0f};
    Emitter->ranges.lifetime = {SnowflakeLifetime, 0.0f};
    Emitter->ranges.positionJitter = {SnowflakeSpread, SnowflakeSpread};
    // A long frame still gets one flake for every interval it spans.
    Emitter->SetCatchUp(true);
    // One flake every 0.01 s over a burst of 0.3 s comes to about 30 flakes.
    Emitter->SetEmitInterval(SnowflakeInterval, false);
    Emitter->SetEmitDuration(SnowflakeBurstSeconds);
    Emitter->SetEmitting(true);
}

void CCrippleVAZIEffect::Process(const GameTime& time)
{
    if (Duration >= 0.0f)
    {
        TimeRemaining -= time.deltaSeconds;
        if (TimeRemaining <= 0.0f)
            Expired = true;
    }
    if (Emitter)
        Emitter->Process(time.deltaSeconds);
}

void CCrippleVAZIEffect::Draw()
{
    if (Emitter)
        Emitter->Draw();
}

float CCrippleVAZIEffect::OwnSpeed(float speed)
{
    return Owner && Owner->IsBoss ? 0.0f : speed;
}

CMoveToPathStatusEffect::CMoveToPathStatusEffect(uint32_t removeMask, float minFactor, float maxFactor)
    : CStatusEffect(-1), RemoveMask(removeMask), MinFactor(minFactor), MaxFactor(maxFactor)
{
    HoldsInPlace = true;
}

uint32_t CMoveToPathStatusEffect::GetType() const
{
    return StatusEffect::MoveToPath;
}

// The copy carries the slide on from where it is: a popped puffet's children do not start again.
CStatusEffect* CMoveToPathStatusEffect::Clone() const
{
    auto* clone = new CMoveToPathStatusEffect(RemoveMask, MinFactor, MaxFactor);
    clone->Position = Position;
    clone->Target = Target;
    clone->Direction = Direction;
    clone->Started = Started;
    clone->Layers = Layers;
    clone->LayersRemaining = LayersRemaining;
    clone->SetTower(GetTower());
    return clone;
}

void CMoveToPathStatusEffect::OnApply()
{
    // A clone of a slide under way arrives with Started set, so it keeps its target and does not
    // strip the mask's effects from its new owner.
    if (!Started)
    {
        // Must come before Start, which measures the direction from Position and falls back on it
        // as the target when there is no path.
        Position = Owner->Position();
        Start();
        Owner->RemoveStatusEffects(RemoveMask);
    }
    // Read from the present owner each time and not cloned, so OnRemove gives back that puffet's
    // own layer.
    SavedLayer = Owner->DrawLayer;
    Owner->DrawLayer = SlideDrawLayer;
    Owner->SetXY(Position);
}

void CMoveToPathStatusEffect::Start()
{
    // With factors 0.2 and 0.6, a draw of 0.5 gives 0.4, so a distance of 300 becomes 120. The
    // distance jumps at once; only the drawn position slides there.
    const float factor = MinFactor + (MaxFactor - MinFactor) * NextTowerUnit();
    Owner->SetDistance(Owner->GetDistance() * factor);
    Target = Owner->Path ? Owner->Path->GetPositionAtDistance(Owner->GetDistance()).position : Position;
    // If the target equals the position the direction is zero, and the first Process finds a dot
    // product of zero and finishes.
    Direction = (Target - Position).GetUnitOrZero();
    Started = true;
}

void CMoveToPathStatusEffect::Process(const GameTime& time)
{
    Position += Direction * (Owner->GetSpeed() * time.deltaSeconds);
    Owner->SetXY(Position);
    // Positive while the target is still ahead. For a target 10 away and steps of 4 the products
    // are 6, 2 and -2, so the third step overshoots and is snapped onto the target.
    if ((Target - Position).Dot(Direction) > 0.0f)
        return;
    Owner->SetXY(Target);
    Expired = true;
}

void CMoveToPathStatusEffect::OnRemove()
{
    // A popped puffet keeps the slide's layer, but the two movement flags below are cleared either
    // way.
    if (!Owner->Popped)
        Owner->DrawLayer = SavedLayer;
    Owner->Held = false;
    Owner->PathMoveSuspended = false;
}

uint32_t CFoamStatusEffect::GetType() const
{
    return StatusEffect::Foam;
}

CStatusEffect* CFoamStatusEffect::Clone() const
{
    auto* clone = new CFoamStatusEffect();
    clone->Layers = Layers;
    clone->LayersRemaining = LayersRemaining;
    return clone;
}

void CFoamStatusEffect::OnApply()
{
    Owner->RemoveStatusEffects(StatusEffect::Camo);
    Owner->RemoveStatusEffects(StatusEffect::Regen);
}
