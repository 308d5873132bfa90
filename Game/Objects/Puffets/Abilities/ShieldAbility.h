#pragma once

#include "Events/Observer.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Objects/Puffets/Abilities/PuffetAbility.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class CBossShieldEmitter;
class CCompoundSprite;

// A boss's rock armour: a pool of points in front of its health. While it holds points the boss
// takes no damage and hits drain the shield, the excess going through. Each new health section
// rebuilds it over three seconds with the boss standing still; bosses above level 10 also
// regrow part of it now and then. The armour pictures and rock emitters ride on the boss.
class CShieldAbility : public CPuffetAbility,
                       public CObserver<CPuffetDamagedEvent>,
                       public CObserver<CPuffetSparkEvent>
{
public:
    static constexpr float RebuildSeconds = 3.0f;
    static constexpr float IntroDelay = 3.0f;
    static constexpr float ShatterSeconds = 0.5f;
    static constexpr int32_t PieceCount = 4;
    static constexpr int32_t FirstRegenLevel = 11;
    static constexpr const char* SpriteFolder = "Assets/JSON/PuffetSprites/";
    static constexpr const char* RockSheet = "raruzerizev_sheet";

    CShieldAbility(CGameSystemPointers* systemPointers, CPuffet* owner, int32_t type, int32_t sections,
                   std::vector<float> regenPercentages);
    ~CShieldAbility() override;

    void Process(const GameTime& time) override;
    void DrawEffects() override {}
    void Draw() override;
    void HandleEvent(CPuffetDamagedEvent* event) override;
    void HandleEvent(CPuffetSparkEvent* event) override;

    // The shield's maximum for a boss level: level × 100 up to level 9, level² × 10 above.
    static float ShieldMaxForLevel(int32_t level);

    bool IsActive() const { return m_Active; }
    float GetShieldCurrent() const { return m_ShieldCurrent; }
    float GetShieldMax() const { return m_ShieldMax; }
    float GetShieldTarget() const { return m_ShieldTarget; }
    float GetShieldFraction() const { return m_ShieldMax > 0.0f ? m_ShieldCurrent / m_ShieldMax : 0.0f; }
    int32_t GetCurrentSection() const { return m_CurrentSection; }
    float GetRegenTimer() const { return m_RegenTimer; }
    float GetRegenCooldown() const { return m_RegenCooldown; }
    float GetShatterTimer() const { return m_ShatterTimer; }
    float GetStoredDamageMultiplier() const { return m_StoredDamageMultiplier; }
    bool IsIntroRunning() const { return m_IntroRunning; }
    const std::deque<int32_t>& GetPendingPieces() const { return m_PendingPieces; }
    bool IsShattering() const;
    // Rebuilds started so far (new sections and periodic regrowth).
    uint32_t GetRebuilds() const { return m_Rebuilds; }
    // For tests and tools: the shield's points and the periodic timer.
    void SetShieldCurrent(float points) { m_ShieldCurrent = points; }
    void SetRegenCooldown(float seconds) { m_RegenCooldown = seconds; }
    void EndIntro() { m_IntroRunning = false; }

private:
    void GateDamage();
    void CheckSection();
    void ProcessRebuild(float seconds);
    void ProcessPeriodicRegen(float seconds);
    void ProcessPieces(const GameTime& time);
    void ProcessIntro(float seconds);
    void StartRebuild(float target);
    void ApplyRechargeStop();
    void QueuePieces();
    void ShowFillLevel();
    void ShowArmourAt(float fraction);
    void PlayPiece(int32_t piece);
    bool IsPiecePlaying(int32_t piece) const;
    float DrawRegenCooldown(uint32_t base);
    int32_t SectionOf(float health) const;

    std::unique_ptr<CCompoundSprite> m_ArmourSprite;
    std::array<std::unique_ptr<CCompoundSprite>, PieceCount> m_ArmourPieces;
    std::deque<int32_t> m_PendingPieces;
    std::unique_ptr<CBossShieldEmitter> m_RegrowEmitter;
    std::unique_ptr<CBossShieldEmitter> m_ShatterEmitter;
    float m_StartHealth;
    float m_BossHealth;
    int32_t m_NumSections;
    int32_t m_CurrentSection = 0;
    float m_RegenTimer = -1.0f;
    float m_RegenCooldown = 0.0f;
    float m_ShatterTimer = 0.0f;
    int32_t m_BossLevel = 1;
    float m_ShieldMax = 0.0f;
    float m_ShieldCurrent = 0.0f;
    float m_ShieldTarget = 0.0f;
    float m_StoredDamageMultiplier = 1.0f;
    std::vector<float> m_RegenPercentages;
    bool m_IntroRunning = true;
    float m_IntroTimer = IntroDelay;
    int32_t m_IntroPiece = -1;
    // False when the level or the sections leave no shield to build.
    bool m_Active = true;
    bool m_PeriodicRegen = false;
    uint32_t m_Rebuilds = 0;
};
