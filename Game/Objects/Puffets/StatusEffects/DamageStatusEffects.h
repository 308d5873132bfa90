#pragma once

#include "Game/Objects/Puffets/StatusEffects/StatusEffect.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Math/RandomNumberGenerator.h"

#include <memory>
#include <vector>

class CBaseFileIO;
class CTextureManager;
struct SCompoundSprite;

// Napalm: a burn that takes one point every interval (a negative interval burns without harm)
// and credits every tick to its tower. It survives every pop, so the whole line keeps burning
// with the parent's time and tick phase. The flame is drawn under puffets below the VAZI class.
class CNapalmStatusEffect : public CStatusEffect
{
public:
    CNapalmStatusEffect(CTextureManager* textureManager, CBaseFileIO* fileIO, float duration,
                        float damageInterval);

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
    void OnApply() override;
    void OnRemove() override;
    void Process(const GameTime& time) override;
    void Draw() override;

    float GetIntervalTimer() const { return IntervalTimer; }
    const CCompoundSprite& GetFlame() const { return Flame; }

    static constexpr const char* Folder = "Assets/JSON/PuffetSprites/";
    static constexpr const char* FlameFile = "napalm_status.json";

private:
    // What every step reads sits next to the base's timers; the flame comes last, and a burn
    // without one (no texture manager) never reads it in a step.
    float DamageInterval;
    float IntervalTimer = 0.0f;
    bool HasFlame = false;
    CTextureManager* TextureManager;
    CBaseFileIO* FileIO;
    CCompoundSprite Flame;
};

// Damage over time: one point every interval while the puffet stays within range of the tower
// that applied it; it credits only the tick that pops the puffet. It has no time limit.
class CDamageOverTimeStatusEffect : public CStatusEffect
{
public:
    // A negative interval never damages; a negative range never ends the effect.
    CDamageOverTimeStatusEffect(int32_t layers, float damageInterval, float rangeFromTower);

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
    void OnApply() override {}
    void Process(const GameTime& time) override;

    float GetIntervalTimer() const { return IntervalTimer; }

private:
    float DamageInterval;
    float RangeFromTower;
    float IntervalTimer = 0.0f;
};

// Weaken: the puffet takes double damage while the time lasts and skulls gather around it. It
// goes at the first pop and is never passed on. The skulls come from a pool that only grows, so
// a long weaken stops allocating once the pool covers the skulls alive at one time.
class CDamageMultiplierStatusEffect : public CStatusEffect
{
public:
    // A negative duration weakens until the effect is removed, without skulls.
    explicit CDamageMultiplierStatusEffect(float duration);
    ~CDamageMultiplierStatusEffect() override;

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
    void OnApply() override;
    void OnRemove() override;
    void Process(const GameTime& time) override;
    void Draw() override;

    uint32_t GetLiveSkulls() const { return LiveSkulls; }
    size_t GetPoolSize() const { return Skulls.size(); }
    const CCompoundSprite* GetSkull(size_t index) const { return Skulls[index].get(); }

    static constexpr float Multiplier = 2.0f;
    static constexpr float SkullInterval = 0.1f;
    static constexpr float SkullSpread = 50.0f;
    static constexpr const char* Folder = "Assets/JSON/PuffetAbilitySprites/";
    static constexpr const char* SkullFile = "weaken_fx_skull.json";

private:
    void RetireFinishedSkulls(const GameTime& time);
    void ShowSkull();

    std::vector<std::unique_ptr<CCompoundSprite>> Skulls;
    uint32_t LiveSkulls = 0;
    float SpawnTimer = 0.0f;
    SCompoundSprite* SkullCompound = nullptr;
    // Where the skulls appear is cosmetic: a generator of its own keeps play reproducible.
    MinStd SkullPlacement{1};
};
