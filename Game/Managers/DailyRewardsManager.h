#pragma once

#include "Game/Profile/GameRewardData.h"

#include <cstdint>
#include <vector>

class CGameSystemPointers;

// The daily chest's rewards: the list of one reward per claim, read once at start-up, and which
// entry a claim number grants. The claim count lives in the profile's chest record; the chest
// button grants and counts the claims. Main thread only.
class CDailyRewardsManager
{
public:
    static constexpr const char* RewardFile = "Assets/JSON/Challenges/chestRewards.json";
    // After the first pass through the list only the entries from this one on come again.
    static constexpr int32_t RepeatStart = 31;

    void SetSystemPointers(CGameSystemPointers* pointers) { m_pSystemPointers = pointers; }
    // Reads the list afresh. A bad file keeps the entries read before the fault, logged.
    void LoadData();

    // The reward of a 0-based claim index: entry index in the first pass, then the entries from
    // RepeatStart on in turn. A list of RepeatStart entries or fewer wraps whole (index mod N);
    // a negative index or an empty list gives an empty reward.
    CGameRewardData GetRewardForIndex(int32_t index) const;
    // The reward of the most recent claim.
    CGameRewardData GetLastClaimedReward() const;
    // The reward the next claim grants.
    CGameRewardData GetNextReward() const;
    // The reward offset claims after the next one.
    CGameRewardData GetUpcomingReward(int32_t offset) const;

    const std::vector<CGameRewardData>& GetRewards() const { return m_Rewards; }

private:
    void ReadRewards();
    int32_t ClaimedCount() const;

    CGameSystemPointers* m_pSystemPointers = nullptr;
    std::vector<CGameRewardData> m_Rewards;
};
