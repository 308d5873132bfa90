#pragma once

#include "Game/Profile/GameRewardData.h"
#include "Game/Profile/ProfileRecords.h"

#include <cstdint>

class CGameSystemPointers;

// The zedezo-money saver: a plan the game runs itself that pays one award a day for a number
// of days. Its records live in the profile ("FakeSubscriptionArray"), one per kind; kind 1 is
// the saver, kind 0 never pays. Times are server ms.
class CFakeSubscriptionManager
{
public:
    static constexpr int32_t SaverKind = 1;
    static constexpr int32_t SaverAwards = 30;
    static constexpr int32_t SaverAward = 200; // zedezo money
    static constexpr int64_t AwardSpacingMs = 86'400'000;

    // A new saver plan in place of any earlier one; the profile is saved.
    void ActivatePlan(int32_t kind);
    void Start(int32_t kind) { ActivatePlan(kind); }

    SFakeSubscription* GetRecord(int32_t kind) const;
    // A day has passed since the last award of a plan that has awards left.
    bool IsAwardDue(int32_t kind) const;
    bool IsAnyAwardDue() const;
    // One award for every plan that has one due.
    CGameRewardData GetPendingReward() const;
    // Pays one due award of the kind; true when it did. A plan with no awards left ends.
    bool AwardOne(int32_t kind);
    // Pays what is due, one award per plan however many days passed, and saves the profile.
    void CollectAwards();
    int32_t GetAwardsRemaining(int32_t kind) const;

    CGameSystemPointers* m_pSystemPointers = nullptr;

private:
    int64_t Now() const;
    void Save() const;
};
