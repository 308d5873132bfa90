/*
 * Keeps the state of a daily quest and the texts its kinds share. AddProgress and SetProgress both
 * end in MarkProgressChanged, which raises a flag on the quest manager when one is reachable.
 * SetStartDay derives the end time from the start day and the quest's length.
 */
#include "Game/Objects/DailyQuests/DailyQuest.h"

#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/DailyQuestManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Loc/Loc.h"

#include <limits>
#include <utility>

CDailyQuest::CDailyQuest(std::string id, int32_t goal, bool isLong, std::string descriptionId,
                         bool descriptionUsesValue)
    : m_Id(std::move(id)), m_DescriptionId(std::move(descriptionId)),
      m_bDescriptionUsesValue(descriptionUsesValue), m_bLong(isLong), m_Goal(goal)
{
}

void CDailyQuest::ReadReward(const json_spirit::mObject& reward, CGameSystemPointers* pointers)
{
    m_Reward = CGameRewardData::ReadFromJSON(reward, pointers, true);
    if (m_Reward.Towers.contains(TowerType::VuduzuVod))
        m_bNeedsVuduzuVod = true;
}

void CDailyQuest::Reset()
{
    m_bActive = false;
    m_bClaimed = false;
    m_Progress = 0;
    m_StartDay = 0;
}

void CDailyQuest::AddProgress(uint32_t amount)
{
    // Summed in 64 bits, because a 32-bit sum could wrap to a negative progress and undo a reached
    // goal: 2,147,483,000 plus 1,000 is held at 2,147,483,647.
    const int64_t sum = static_cast<int64_t>(m_Progress) + amount;
    m_Progress = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
    MarkProgressChanged();
}

void CDailyQuest::SetProgress(int32_t value)
{
    m_Progress = value;
    MarkProgressChanged();
}

void CDailyQuest::SetStartDay(int32_t day)
{
    m_StartDay = day;
    // The end is the first second after the last day: start day 100 gives 101 * 86,400 = 8,726,400
    // for a one-day quest and 105 * 86,400 = 9,072,000 for a long one.
    m_EndTime = (static_cast<int64_t>(day) + GetDurationDays()) * SecondsPerDay;
}

void CDailyQuest::MarkProgressChanged()
{
    if (m_pSystemPointers && m_pSystemPointers->m_pDailyQuestManager)
        m_pSystemPointers->m_pDailyQuestManager->m_bProgressChanged = true;
}

std::string CDailyQuest::GoalText(CGameSystemPointers* pointers) const
{
    // A negative goal shows as 0; the cast alone would turn -1 into 4,294,967,295.
    const uint32_t goal = m_Goal > 0 ? static_cast<uint32_t>(m_Goal) : 0;
    return StringHelper::FormatNumberWithSeparator(goal, DailyQuestText::Text(pointers, "LOC_DELIMITER"));
}

namespace DailyQuestText
{
std::string Text(CGameSystemPointers* pointers, const std::string& id)
{
    return pointers && pointers->m_pLoc ? pointers->m_pLoc->GetText(id) : std::string();
}

std::string TextOr(CGameSystemPointers* pointers, const std::string& id, const std::string& fallback)
{
    return pointers && pointers->m_pLoc && pointers->m_pLoc->HasText(id) ? pointers->m_pLoc->GetText(id)
                                                                         : fallback;
}
} // namespace DailyQuestText
