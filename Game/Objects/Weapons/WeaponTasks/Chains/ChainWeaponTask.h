#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Graphics/Objects/ThickLines.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SSpriteInfo;
struct SWeaponTaskReadContext;

// Chain lightning ("ChainTasks"): hits its target, then jumps from puffet to puffet every
// 0.05 s within the cut-off distance, branching at each jump, and draws a jagged bolt along
// the way that fades out once the last chain has ended. A puffet is hit once per firing.
class CChainWeaponTask : public CWeaponTask
{
public:
    static constexpr float JumpDelay = 0.05f;
    static constexpr float FadeTime = 0.65f;
    static constexpr float BoltHalfWidth = 4.0f;
    // Bolt segments at least this long (squared) get two jittered midpoints.
    static constexpr float JitterFromSquared = 200.0f;
    static constexpr const char* BoltFrame = "zedezo_apprentice_lightning";

    enum eState : int32_t
    {
        STATE_JUMPING = 0,
        STATE_FADING = 1,
    };

    // Where one chain is and how many jumps it has left; the records of a chain share its bolt.
    struct SJump
    {
        int32_t JumpsLeft = 0;
        CVec2 Position;
        float Timer = 0.0f;
        CThickLines* Bolt = nullptr;
    };

    using CWeaponTask::CWeaponTask;
    // Settings and state; the lists stay with the source.
    CChainWeaponTask(const CChainWeaponTask& source);

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override;
    void DrawTask() override;
    void ReadKeys(const SWeaponTaskReadContext& context);

    const std::vector<SJump>& GetPendingJumps() const { return m_Pending; }
    const std::vector<std::unique_ptr<CThickLines>>& GetBolts() const { return m_Bolts; }
    const std::vector<uint32_t>& GetHitList() const { return m_HitList; }

    int32_t Persists = 0;
    int32_t Jumps = 0;
    float CutOffDistance = 0.0f;
    uint32_t ChainId = 0;
    float FadeTimeLeft = FadeTime;
    int32_t State = STATE_JUMPING;

private:
    // Hits the puffet unless it was hit already, then (jumps allowing) starts a record there.
    void JumpTo(CPuffet& puffet, const SJump* from, CVec2 firingPosition);
    void MakeNextJump(SJump& record);
    void AddBoltSegment(CThickLines& bolt, CVec2 from, CVec2 to);
    SSpriteInfo* FindBoltFrame() const;

    std::vector<SJump> m_Pending;
    std::vector<std::unique_ptr<CThickLines>> m_Bolts;
    std::vector<uint32_t> m_HitList; // puffet ids, in order
    // The bolts' triangles are built when they are next drawn: a game that nothing draws never
    // builds them.
    bool m_BoltsChanged = false;
    std::vector<std::unique_ptr<CWeaponTask>> m_Children;
    SSpriteInfo* m_pBoltFrame = nullptr;
};
