/*
 * Turns the number of claims made into the reward each claim grants. LoadData fills the list
 * through the table reader, converting each row as it arrives. The last, next and upcoming getters
 * differ only in what they add to the profile's claim count; all go through GetRewardForIndex,
 * which settles wrapping and bad indices in one place.
 */
#include "Game/Managers/DailyRewardsManager.h"

#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Utilities/DataTableFile.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

void CDailyRewardsManager::LoadData()
{
    // Emptied first, so that a second load replaces the entries instead of appending to them.
    m_Rewards.clear();
    try
    {
        ReadRewards();
    }
    catch (const std::exception& error)
    {
        SKY_LOG("%s: %s", "void CDailyRewardsManager::LoadData()", error.what());
    }
}

void CDailyRewardsManager::ReadRewards()
{
    ReadDataTableFile(m_pSystemPointers ? m_pSystemPointers->m_pFileIO : nullptr, RewardFile, "chest rewards",
                      [this](JSON_PropertyReader& reader)
                      {
                          json_spirit::mObject reward;
                          reader.Read(reward, "Reward");
                          m_Rewards.push_back(CGameRewardData::ReadFromJSON(reward, m_pSystemPointers, true));
                      });
}

CGameRewardData CDailyRewardsManager::GetRewardForIndex(int32_t index) const
{
    const auto count = static_cast<int32_t>(m_Rewards.size());
    if (index < 0 || count == 0)
        return {};
    if (index < count)
        return m_Rewards[static_cast<size_t>(index)];
    const int32_t wrapped = index % count;
    if (count <= RepeatStart)
    {
        SKY_LOG("The chest list has only %d rewards: claim %d takes reward %d", count, index, wrapped);
        return m_Rewards[static_cast<size_t>(wrapped)];
    }
    // With 40 entries, claim index 45 wraps to 5 and takes entry 31 + 5 % 9 = 36; the branch above
    // keeps the divisor from being zero or negative.
    return m_Rewards[static_cast<size_t>(RepeatStart + wrapped % (count - RepeatStart))];
}

int32_t CDailyRewardsManager::ClaimedCount() const
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    return profile ? static_cast<int32_t>(profile->Chest.ChestRewardIndex) : 0;
}

CGameRewardData CDailyRewardsManager::GetLastClaimedReward() const
{
    // Before the first claim this asks for index -1 and so gets the empty reward.
    return GetRewardForIndex(ClaimedCount() - 1);
}

CGameRewardData CDailyRewardsManager::GetNextReward() const
{
    return GetRewardForIndex(ClaimedCount());
}

CGameRewardData CDailyRewardsManager::GetUpcomingReward(int32_t offset) const
{
    return GetRewardForIndex(ClaimedCount() + offset);
}
