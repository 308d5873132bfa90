/*
 * Spreads hits from puffet to puffet by means of timed records. FireAt starts the chains at the
 * target; JumpTo hits a puffet and queues a record, and Process hands each ripe record to
 * MakeNextJump, which finds the next puffet and calls JumpTo once per branch. All chains of a
 * firing share one hit list, so none hits what another has hit. Records point at lines owned by
 * m_Bolts, which therefore must not shrink while records are pending. Once no record is left,
 * Process counts down the fade and terminates the task.
 */
#include "Game/Objects/Weapons/WeaponTasks/Chains/ChainWeaponTask.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/DefinitionLimits.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskGraphics.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskKeyReading.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
const CRGBA ChainBoltColour(255, 255, 255, 255);

// The list is kept sorted: a chain's jumps look up every candidate near them.
bool ChainHasHit(const std::vector<uint32_t>& hitList, const CPuffet& puffet)
{
    return std::binary_search(hitList.begin(), hitList.end(), puffet.GetId());
}

void RecordChainHit(std::vector<uint32_t>& hitList, const CPuffet& puffet)
{
    // Inserting at the lower bound keeps the ids in order, which the binary search relies on.
    hitList.insert(std::lower_bound(hitList.begin(), hitList.end(), puffet.GetId()), puffet.GetId());
}
} // namespace

// Written out because the lists of unique_ptr cannot be copied. Leaving the pending records behind
// also keeps a copy from pointing at the source's bolts.
CChainWeaponTask::CChainWeaponTask(const CChainWeaponTask& source)
    : CWeaponTask(source), Persists(source.Persists), Jumps(source.Jumps),
      CutOffDistance(source.CutOffDistance), ChainId(source.ChainId), FadeTimeLeft(source.FadeTimeLeft),
      State(source.State)
{
}

std::unique_ptr<CWeaponTask> CChainWeaponTask::Clone() const
{
    return std::make_unique<CChainWeaponTask>(*this);
}

void CChainWeaponTask::FireAt(CPuffet* target, CVec2 position, CVec2 /*direction*/)
{
    ChainId = static_cast<uint32_t>(CProjectile::NextProjectileID());
    if (!target)
    {
        Terminate();
        return;
    }
    // Made once per firing and kept as patterns: JumpTo launches a clone for each puffet hit.
    m_Children = MakeChildTasks(*this);
    State = STATE_JUMPING;
    FadeTimeLeft = FadeTime;
    m_pBoltFrame = FindBoltFrame();
    // Only the first chain hits the target; later ones find it in the hit list and just add a
    // record and a bolt. With a count of 0 or less nothing is queued, and the next Process goes
    // straight to fading.
    for (int32_t chain = 0; chain < Persists; ++chain)
        JumpTo(*target, nullptr, position);
}

void CChainWeaponTask::Process(const GameTime& time)
{
    if (State == STATE_FADING)
    {
        FadeTimeLeft -= time.deltaSeconds;
        if (FadeTimeLeft <= 0.0f)
            Terminate();
        return;
    }
    // Records made during this pass wait for the next one: each resolves 0.05 s after it was made.
    const size_t existing = m_Pending.size();
    // Moves on only past a record that stays, since erasing one shifts its successor into the same
    // place. If the first of three resolves and adds two, the loop still visits just the three old
    // ones.
    size_t index = 0;
    for (size_t visited = 0; visited < existing && !IsTerminated(); ++visited)
    {
        SJump& record = m_Pending[index];
        record.Timer += time.deltaSeconds;
        if (record.Timer <= JumpDelay)
        {
            ++index;
            continue;
        }
        // Copied because the erase, and the push_back in JumpTo, would invalidate the reference.
        SJump resolved = record;
        m_Pending.erase(m_Pending.begin() + static_cast<std::ptrdiff_t>(index));
        MakeNextJump(resolved);
    }
    if (m_Pending.empty())
        State = STATE_FADING;
}

void CChainWeaponTask::JumpTo(CPuffet& puffet, const SJump* from, CVec2 firingPosition)
{
    if (!ChainHasHit(m_HitList, puffet))
    {
        for (const std::unique_ptr<CWeaponTask>& child : m_Children)
            LaunchChildClone(*this, *child, &puffet, puffet.Position(), CVec2(1.0f, 1.0f));
        if (KeepsHitIds(puffet))
            puffet.HitByIds.Push(ChainId);
        RecordChainHit(m_HitList, puffet);
    }
    const int32_t jumpsLeft = from ? from->JumpsLeft : Jumps;
    // Tested after the hit, so a branch without jumps left still hits its puffet but goes no
    // further. With Jumps 2 the first record holds 2 and its branches 1 and 0; the branches of the
    // 1 get 0 and -1, and the -1 queues nothing.
    if (jumpsLeft < 0)
        return;
    SJump record{jumpsLeft, puffet.Position(), 0.0f, from ? from->Bolt : nullptr};
    if (!from)
    {
        auto bolt = std::make_unique<CThickLines>(CVec2(), ChainBoltColour);
        bolt->SetFrame(m_pBoltFrame);
        AddBoltSegment(*bolt, firingPosition, puffet.Position());
        // The line lives on the heap, so this pointer stays valid when m_Bolts grows.
        record.Bolt = bolt.get();
        m_Bolts.push_back(std::move(bolt));
    }
    m_Pending.push_back(record);
}

void CChainWeaponTask::MakeNextJump(SJump& record)
{
    if (!GetWeapon())
    {
        Terminate();
        return;
    }
    CPuffetTargetingFilter filter = MakeWeaponTaskFilter(*this, true);
    // The candidates reuse this thread's storage: only the chosen puffet outlives the search. The
    // last one the chain may take is found from the end, reading the puffets it passes alone.
    thread_local std::vector<CPuffetGridIndex::SEntry> candidates;
    CPuffet* next = nullptr;
    {
        // The braces close the query before JumpTo launches any sub-task; only the chosen pointer
        // leaves them.
        const CScopedPuffetQuery query(*this, filter);
        query.CandidatesNear(record.Position, CutOffDistance, candidates);
        const auto taken = std::find_if(candidates.rbegin(), candidates.rend(),
                                        [&](const CPuffetGridIndex::SEntry& candidate)
                                        {
                                            const CPuffet& puffet = *candidate.Puffet;
                                            return query.Accepts(puffet) && !ChainHasHit(m_HitList, puffet) &&
                                                   !puffet.IsInHitRing(ChainId);
                                        });
        next = taken == candidates.rend() ? nullptr : taken->Puffet;
    }
    if (!next)
        return;
    CPuffet& puffet = *next;
    const std::vector<CThickLines::SPoint>& points = record.Bolt->GetPoints();
    // Sibling branches extend the same bolt, so its end may have moved on from this record's
    // position. Starting from the end keeps the bolt one unbroken line. The point is copied
    // because adding points can move the list.
    const CVec2 boltEnd = points.empty() ? record.Position : CVec2(points.back().x, points.back().y);
    AddBoltSegment(*record.Bolt, boltEnd, puffet.Position());
    // Every jump branches: each branch starts with one jump fewer than the last.
    for (int32_t branch = 0; branch < Jumps; ++branch)
    {
        --record.JumpsLeft;
        JumpTo(puffet, &record, record.Position);
    }
}

void CChainWeaponTask::AddBoltSegment(CThickLines& bolt, CVec2 from, CVec2 to)
{
    const std::vector<CThickLines::SPoint>& points = bolt.GetPoints();
    // A segment that starts where the line ends must not repeat that point.
    if (points.empty() || points.back().x != from.x || points.back().y != from.y)
        bolt.AddPoint(from, BoltHalfWidth);
    const CVec2 span = to - from;
    if (span.LengthSquared() >= JitterFromSquared)
    {
        CBaseTower* tower = GetTower();
        // From (0, 0) to (30, 0) the squared length is 900, so points go in near x = 10 and x =
        // 20, each shifted by -6 to 5 on both axes.
        for (const float third : {1.0f / 3.0f, 2.0f / 3.0f})
        {
            CVec2 jitter;
            if (tower)
            {
                jitter.x = static_cast<float>(static_cast<int32_t>(tower->NextRandom() % 12) - 6);
                jitter.y = static_cast<float>(static_cast<int32_t>(tower->NextRandom() % 12) - 6);
            }
            bolt.AddPoint(from + span * third + jitter, BoltHalfWidth);
        }
    }
    bolt.AddPoint(to, BoltHalfWidth);
    m_BoltsChanged = true;
}

SSpriteInfo* CChainWeaponTask::FindBoltFrame() const
{
    static bool missLogged = false;
    return FindKindFrame(*this, BoltFrame, "ChainTasks", missLogged);
}

void CChainWeaponTask::DrawTask()
{
    if (!m_pBoltFrame)
        return;
    // While the chain jumps, the time left is still the full 0.65 s and alpha is 255; halfway
    // through the fade it is 127. The clamp keeps a negative rest from wrapping in the uint8_t.
    const float alpha = std::clamp(FadeTimeLeft / FadeTime, 0.0f, 1.0f) * 255.0f;
    // Read and cleared once before the loop, so that one change rebuilds all the bolts and not
    // just the first.
    const bool rebuild = std::exchange(m_BoltsChanged, false);
    for (const std::unique_ptr<CThickLines>& bolt : m_Bolts)
    {
        if (rebuild)
            bolt->Rebuild();
        bolt->SetColour(CRGBA(255, 255, 255, static_cast<uint8_t>(alpha)));
        bolt->Draw(false);
    }
}

void CChainWeaponTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    context.Reader->ReadWithin(Persists, "NumPersists", -1, MaxPersistCount);
    context.Reader->Read(Jumps, "NumJumps");
    ReadScaledTaskKey(context, CutOffDistance, "CutOffDistance", true);
}
