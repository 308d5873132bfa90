#pragma once

#include "Events/Observer.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Objects/Puffets/Abilities/PuffetAbility.h"

#include <cstdint>
#include <memory>
#include <vector>

class CBaseTower;
class CCompoundSprite;

// A modifier an ability holds on a tower, with the effect sprite shown on it.
struct SAbilityTowerRecord
{
    SAbilityTowerRecord(uint32_t modifierId, float timeLeft, CBaseTower* tower, CCompoundSprite* sprite);
    ~SAbilityTowerRecord();
    SAbilityTowerRecord(SAbilityTowerRecord&&) noexcept;
    SAbilityTowerRecord& operator=(SAbilityTowerRecord&&) noexcept;

    uint32_t ModifierId;
    float TimeLeft;
    CBaseTower* Tower;
    std::unique_ptr<CCompoundSprite> Sprite;
    float Angle = 0.0f;
};

// Throws stun projectiles at the towers with the most money spent, at a rate set per health
// section and again whenever a tower is sold; a second after each throw the tower (and the
// towers it made) cannot fire or turn for five seconds.
class CStunTowersAbility : public CPuffetAbility,
                           public CObserver<CTowerRemovedEvent>,
                           public CObserver<CTowerSoldEvent>
{
public:
    static constexpr float StunSeconds = 5.0f;
    static constexpr float FlightSeconds = 1.0f;
    static constexpr float StunMultiplier = 100000.0f;
    static constexpr uint32_t ModifierLevel = 1;
    static constexpr const char* EffectFolder = "Assets/JSON/PuffetAbilitySprites/";
    static constexpr const char* EffectFile = "stun_fx.json";

    struct SProjectile
    {
        float TimeLeft;
        CBaseTower* Target;
    };

    CStunTowersAbility(CGameSystemPointers* systemPointers, CPuffet* owner, int32_t type, int32_t sections,
                       std::vector<float> cooldowns);
    ~CStunTowersAbility() override;

    void Process(const GameTime& time) override;
    void DrawEffects() override;
    void HandleEvent(CTowerRemovedEvent* event) override;
    void HandleEvent(CTowerSoldEvent* event) override;

    const std::vector<SAbilityTowerRecord>& GetStuns() const { return m_Stuns; }
    const std::vector<SProjectile>& GetProjectiles() const { return m_Projectiles; }
    int32_t GetSectionsLost() const { return m_SectionsLost; }
    // Volleys fired so far.
    uint32_t GetVolleys() const { return m_Volleys; }

private:
    void FireVolley();
    void StunTower(CBaseTower* tower);
    void ProcessStuns(float seconds);
    void ProcessProjectiles(float seconds);

    float m_StartHealth;
    float m_FullHealth;
    float m_VolleyTimer = 0.0f;
    int32_t m_Sections;
    int32_t m_SectionsLost;
    std::vector<float> m_Cooldowns;
    std::vector<SAbilityTowerRecord> m_Stuns;
    std::vector<SProjectile> m_Projectiles;
    uint32_t m_Volleys = 0;
};

// Every seven seconds pulses round the boss: towers in the pulse that are not slowed yet fire
// more slowly for six seconds. Factor and radius grow with the sections lost; a new section ends
// every running slow.
class CSlowTowersAbility : public CPuffetAbility, public CObserver<CTowerRemovedEvent>
{
public:
    static constexpr float SlowSeconds = 6.0f;
    static constexpr float PulseSeconds = 7.0f;
    static constexpr uint32_t ModifierLevel = 1;
    static constexpr const char* EffectFolder = "Assets/JSON/PuffetAbilitySprites/";
    static constexpr const char* EffectFile = "slow_fx.json";
    static constexpr const char* PulseFolder = "Assets/JSON/WeaponSprites/";
    static constexpr const char* PulseFile = "SupplyDropAbility.json";
    static constexpr const char* PulseShader = "default_cutout";

    CSlowTowersAbility(CGameSystemPointers* systemPointers, CPuffet* owner, int32_t type, int32_t sections,
                       std::vector<float> slowFactors, std::vector<int32_t> radiusIncreases);
    ~CSlowTowersAbility() override;

    void Process(const GameTime& time) override;
    void DrawEffects() override;
    void Draw() override;
    void HandleEvent(CTowerRemovedEvent* event) override;

    const std::vector<SAbilityTowerRecord>& GetSlows() const { return m_Slows; }
    const std::vector<float>& GetSlowFactors() const { return m_SlowFactors; }
    int32_t GetSectionsLost() const { return m_SectionsLost; }
    // The radius of the last pulse; -1 before the first.
    float GetLastPulseRadius() const { return m_LastPulseRadius; }

private:
    void Pulse();
    void SlowTower(CBaseTower* tower);
    void EndAllSlows();

    std::unique_ptr<CCompoundSprite> m_PulseSprite;
    float m_StartHealth;
    float m_FullHealth;
    int32_t m_Sections;
    int32_t m_SectionsLost;
    std::vector<int32_t> m_RadiusIncreases;
    std::vector<float> m_SlowFactors;
    std::vector<SAbilityTowerRecord> m_Slows;
    float m_PulseTimer = 0.0f;
    float m_LastPulseRadius = -1.0f;
    std::vector<CBaseTower*> m_InRange;
};
