/*
 * Runs a daily award plan from records kept in the player's profile; the manager itself holds
 * nothing but the system pointers. ActivatePlan writes a fresh record, IsAwardDue compares its
 * last collection with the server time, and CollectAwards pays through AwardOne and then saves.
 * AwardOne does not call Save itself, so a caller that uses it alone has to see to the save.
 */
#include "Game/Profile/FakeSubscriptionManager.h"

#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Registry/GameSystemPointers.h"

#include <algorithm>

namespace
{
// Kind 0 has no award; it is asked about with the saver all the same.
constexpr int32_t Kinds[] = {0, CFakeSubscriptionManager::SaverKind};

CPlayerProfileV1* ProfileOf(CGameSystemPointers* pointers)
{
    return pointers ? pointers->m_pPlayerProfile : nullptr;
}

void RemovePlan(CPlayerProfileV1& profile, int32_t kind)
{
    std::erase_if(profile.FakeSubscriptionArray,
                  [&](const SFakeSubscription& plan) { return plan.FakeSubKind == kind; });
}
} // namespace

void CFakeSubscriptionManager::ActivatePlan(int32_t kind)
{
    CPlayerProfileV1* profile = ProfileOf(m_pSystemPointers);
    if (kind != SaverKind || !profile)
        return;
    // Removing first keeps one record per kind. Awards left in the earlier plan are dropped, not
    // added: with 12 left, the new plan still has 30.
    RemovePlan(*profile, kind);
    // A last collection of 0 makes the first award due at once, provided the server time is at
    // least 86400000 ms.
    profile->FakeSubscriptionArray.push_back({kind, SaverAwards, 0});
    Save();
}

SFakeSubscription* CFakeSubscriptionManager::GetRecord(int32_t kind) const
{
    CPlayerProfileV1* profile = ProfileOf(m_pSystemPointers);
    if (!profile)
        return nullptr;
    auto& plans = profile->FakeSubscriptionArray;
    auto found = std::find_if(plans.begin(), plans.end(),
                              [&](const SFakeSubscription& plan) { return plan.FakeSubKind == kind; });
    // Points into the profile's vector, so it must not be kept across ActivatePlan or AwardOne,
    // which add or erase elements.
    return found == plans.end() ? nullptr : &*found;
}

int64_t CFakeSubscriptionManager::Now() const
{
    // Needs a profile. IsAwardDue and AwardOne call this after finding a record, which proves
    // there is one.
    return ProfileOf(m_pSystemPointers)->GetClock().GetServerTimeMs();
}

bool CFakeSubscriptionManager::IsAwardDue(int32_t kind) const
{
    // Kind 0 stops here and is never due.
    const SFakeSubscription* plan = kind == SaverKind ? GetRecord(kind) : nullptr;
    if (!plan || plan->FakeSubAwardsRemaining <= 0)
        return false;
    const int64_t now = Now();
    // The first test refuses a server time at or before the last collection. An award collected at
    // 100000000 is followed by the next at 186400000.
    return plan->FakeSubLastCollected < now && now - plan->FakeSubLastCollected >= AwardSpacingMs;
}

bool CFakeSubscriptionManager::IsAnyAwardDue() const
{
    return std::any_of(std::begin(Kinds), std::end(Kinds), [&](int32_t kind) { return IsAwardDue(kind); });
}

CGameRewardData CFakeSubscriptionManager::GetPendingReward() const
{
    CGameRewardData reward;
    if (IsAwardDue(SaverKind))
        reward.ZedezoMoney = SaverAward;
    return reward;
}

bool CFakeSubscriptionManager::AwardOne(int32_t kind)
{
    if (!IsAwardDue(kind))
        return false;
    CGameRewardData award;
    award.ZedezoMoney = SaverAward;
    award.AwardToProfile(ProfileOf(m_pSystemPointers), m_pSystemPointers);
    SFakeSubscription* plan = GetRecord(kind);
    plan->FakeSubAwardsRemaining -= 1;
    // Stamped with the present time, not the day the award fell due, so missed days are not made
    // up: after three days away one award is paid and the next is a full day off.
    plan->FakeSubLastCollected = Now();
    // Erasing the record invalidates plan, so this has to be the last step that touches it.
    if (plan->FakeSubAwardsRemaining <= 0)
        RemovePlan(*ProfileOf(m_pSystemPointers), kind);
    return true;
}

void CFakeSubscriptionManager::CollectAwards()
{
    for (int32_t kind : Kinds)
        AwardOne(kind);
    // Runs even when nothing was due.
    Save();
}

int32_t CFakeSubscriptionManager::GetAwardsRemaining(int32_t kind) const
{
    const SFakeSubscription* plan = GetRecord(kind);
    return plan ? plan->FakeSubAwardsRemaining : 0;
}

void CFakeSubscriptionManager::Save() const
{
    if (CPlayerProfileV1* profile = ProfileOf(m_pSystemPointers))
        profile->InternalSave(m_pSystemPointers->m_pFileIO, true, true);
}
