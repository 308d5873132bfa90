/*
 * Turns game events into quest progress and words the description of the quest kinds. Where a kind
 * has settings, SetTypeDataFromJSON stores them as filters, HandleEvent drops the events that fail
 * one and hands the rest to AddProgress, and GetDescription picks its text from the same filters.
 * A tower or ability filter of 0 lets every event of the kind through. Filters and wording
 * therefore have to change together, or a quest would count something other than what it tells the
 * player.
 */
#include "Game/Objects/DailyQuests/DailyQuestKinds.h"

#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

#include <algorithm>

using DailyQuestText::FormatId;
using DailyQuestText::Text;
using DailyQuestText::TextOr;

namespace
{
const CFlagStringConvertor& WeaponNames()
{
    // Built on the first call and kept for the rest of the program, so the weapon categories are
    // registered once and the returned reference stays valid.
    static const CFlagStringConvertor names = []
    {
        CFlagStringConvertor convertor;
        RegisterWeaponCategories(convertor);
        return convertor;
    }();
    return names;
}

// A non-empty text of the key, or nothing.
std::string ReadName(JSON_PropertyReader& reader, const std::string& key)
{
    std::string name;
    reader.ReadIfPresent(name, key);
    return name;
}

uint64_t ReadTowerType(JSON_PropertyReader& reader)
{
    // A missing or empty name skips the lookup and gives 0, which the kinds that call this treat
    // as any tower.
    const std::string name = ReadName(reader, "Type");
    return name.empty() ? 0 : TowerCategoryNames().GetFlagFromString(0, name);
}

std::string TowerPluralText(CGameSystemPointers* pointers, uint64_t towerType)
{
    // Both callers handle type 0 before they come here, since it stands for any tower and has no
    // plural of its own. A category named Abc gives the id LOC_Abc_TOWER_PLURAL.
    return Text(pointers, StringHelper::Format("LOC_%s_TOWER_PLURAL", TowerCategoryNames().FlagToString(0, towerType)));
}
} // namespace

void CDailyQuestTrackCompleted::SetTypeDataFromJSON(JSON_PropertyReader reader, const json_spirit::mObject&,
                                                    CGameSystemPointers*)
{
    const std::string map = ReadName(reader, "MapDifficulty");
    // The position in MapDifficultyNames becomes the filter value, which is compared with the
    // event's map difficulty and later indexes the same array for the description. The order of
    // the names must therefore match the events' values. The match is exact, and a missing or
    // unknown name leaves the filter as it was.
    const auto found = std::find_if(MapDifficultyNames.begin(), MapDifficultyNames.end(),
                                    [&](const char* name) { return map == name; });
    if (found != MapDifficultyNames.end())
        m_MapDifficulty = static_cast<int32_t>(found - MapDifficultyNames.begin());
    std::string difficulty;
    if (reader.ReadIfPresent(difficulty, "GameDifficulty"))
    {
        GameDifficultyFromString(difficulty, m_GameDifficulty);
        // Read only along with a difficulty, as "and above" has no meaning without a level to
        // start from.
        reader.ReadIfPresent(m_bAndAbove, "GameDifficultyAndAbove");
    }
    GameTypeFromString(ReadName(reader, "Type"), m_GameType);
}

void CDailyQuestTrackCompleted::HandleEvent(CTrackCompletedEvent* event, bool&)
{
    // With the "and above" setting a filter of 1 accepts 1, 2 and higher, without it only 1, so
    // the difficulty values must rise with the difficulty. The any value is tested first because
    // it is a marker, not a level to compare with.
    if (m_GameDifficulty != AnyGameDifficulty &&
        !(m_bAndAbove ? event->Difficulty >= m_GameDifficulty : event->Difficulty == m_GameDifficulty))
        return;
    if (m_GameType != AnyGameType && event->GameType != m_GameType)
        return;
    if (m_MapDifficulty != AnyMapDifficulty && event->MapDifficulty != m_MapDifficulty)
        return;
    AddProgress(1);
}

std::string CDailyQuestTrackCompleted::GetDescription(CGameSystemPointers* pointers)
{
    const std::string goal = GoalText(pointers);
    // Special and challenge games are worded by game type alone, so they return before the map and
    // difficulty texts are built. A special mission goal of 1 has a text of its own that takes no
    // number.
    if (m_GameType == SpecialGame)
        return GetGoal() == 1 ? Text(pointers, "LOC_DAILYQUEST_DESC_SPECIALMISSION")
                              : FormatId(pointers, "LOC_DAILYQUEST_DESC_SPECIALMISSION_n", goal);
    if (m_GameType == ChallengeGame)
        return FormatId(pointers, "LOC_DAILYQUEST_COMPLETIONTYPE_DailyChallenges", goal);
    const bool anyMap = m_MapDifficulty == AnyMapDifficulty;
    const bool anyLevel = m_GameDifficulty == AnyGameDifficulty;
    // Only a set filter may index the name arrays. An any filter leaves its text empty, and the
    // branches below pass on only the texts whose filter is set.
    const std::string pack =
        anyMap ? std::string() : Text(pointers, std::string("LOC_PACK_") + MapDifficultyNames[m_MapDifficulty]);
    const std::string level =
        anyLevel ? std::string() : Text(pointers, std::string("LOC_GM_") + GameDifficultyNames[m_GameDifficulty]);
    // Becomes the end of the text id: MapsAtLevel turns into MapsAtLevelOrAbove, so both forms
    // need an entry in the localisation.
    const char* orAbove = m_bAndAbove ? "OrAbove" : "";
    if (anyMap && anyLevel)
        return FormatId(pointers, "LOC_DAILYQUEST_COMPLETIONTYPE_Maps", goal);
    if (anyMap)
        return FormatId(pointers, StringHelper::Format("LOC_DAILYQUEST_COMPLETIONTYPE_MapsAtLevel%s", orAbove), goal,
                        level);
    if (anyLevel)
        return FormatId(pointers, "LOC_DAILYQUEST_COMPLETIONTYPE_MapsType", goal, pack);
    return FormatId(pointers, StringHelper::Format("LOC_DAILYQUEST_COMPLETIONTYPE_MapsTypeAtLevel%s", orAbove), goal,
                    pack, level);
}

void CDailyQuestSpecialAbility::SetTypeDataFromJSON(JSON_PropertyReader reader, const json_spirit::mObject&,
                                                    CGameSystemPointers*)
{
    const std::string name = ReadName(reader, "Ability");
    if (name.empty())
        return;
    // Both forms are kept: the flag is what events are compared with, the name is what the
    // description is built from.
    m_AbilityName = name;
    m_AbilityType = WeaponNames().GetFlagFromString(0, name);
}

void CDailyQuestSpecialAbility::HandleEvent(SFiredSpecialAbilityEvent* event, bool&)
{
    // The types are compared as whole values, not as a bit mask, so an event carrying further
    // flags besides the wanted one does not count.
    if (m_AbilityType == 0 || m_AbilityType == event->WeaponType)
        AddProgress(1);
}

std::string CDailyQuestSpecialAbility::GetDescription(CGameSystemPointers* pointers)
{
    if (m_AbilityName.empty())
        return FormatId(pointers, "LOC_DAILYQUEST_DESC_SPECIALABILITY_n", GoalText(pointers));
    // An ability without a localised name is shown by its name from the quest data.
    const std::string ability =
        TextOr(pointers, StringHelper::Format("LOC_SPECIALABILITY_%s", m_AbilityName), m_AbilityName);
    return FormatId(pointers, "LOC_DAILYQUEST_DESC_SPECIALABILITY_TYPE_n", GoalText(pointers), ability);
}

void CDailyQuestBuyAgents::SetTypeDataFromJSON(JSON_PropertyReader reader, const json_spirit::mObject&,
                                               CGameSystemPointers*)
{
    m_TowerType = ReadTowerType(reader);
}

void CDailyQuestBuyAgents::HandleEvent(CTowerPurchaseAgentEvent* event, bool&)
{
    // The flag is set for an agent that came in a game.
    if (event->Awarded || (m_TowerType != 0 && m_TowerType != event->AgentType))
        return;
    // Each accepted purchase event counts as one.
    AddProgress(1);
}

std::string CDailyQuestBuyAgents::GetDescription(CGameSystemPointers* pointers)
{
    if (m_TowerType == 0)
        return FormatId(pointers, "LOC_DAILYQUEST_DESC_BUYAGENTS_n", GoalText(pointers));
    return FormatId(pointers, "LOC_DAILYQUEST_DESC_BUYAGENTS_OFTYPE_n", GoalText(pointers),
                    TowerPluralText(pointers, m_TowerType));
}

// Progress grows by the amount earned, not by one per event: a goal of 500 is reached by earning
// 200 and then 300.
void CDailyQuestEarnItem::HandleEvent(CZedezoMoneyEarned* event, bool&) { AddProgress(event->m_amount); }

std::string CDailyQuestEarnItem::GetDescription(CGameSystemPointers* pointers)
{
    return FormatId(pointers, "LOC_DAILYQUEST_DESC_EARN_n", GoalText(pointers));
}

void CDailyQuestCollectCash::SetTypeDataFromJSON(JSON_PropertyReader reader, const json_spirit::mObject&,
                                                 CGameSystemPointers*)
{
    m_TowerType = ReadTowerType(reader);
}

void CDailyQuestCollectCash::HandleEvent(SCollectedCashEvent* event, bool&)
{
    if (m_TowerType != 0 && m_TowerType != event->TowerType)
        return;
    // The goal is a sum of cash, so one large collection can complete the quest by itself.
    AddProgress(event->Amount);
}

std::string CDailyQuestCollectCash::GetDescription(CGameSystemPointers* pointers)
{
    if (m_TowerType == 0)
        return FormatId(pointers, "LOC_DAILYQUEST_DESC_COLLECTFROMFARMS", GoalText(pointers));
    return FormatId(pointers, "LOC_DAILYQUEST_DESC_COLLECTFROMTOWER", GoalText(pointers),
                    TowerPluralText(pointers, m_TowerType));
}

void CDailyQuestSpecialtyBuilding::HandleEvent(SSpecialityBuildingPurchasedEvent*, bool&) { AddProgress(1); }

void CDailyQuestSpecialtyBuilding::RefreshProgress(CGameSystemPointers* pointers)
{
    const CPlayerProfileV1* profile = pointers ? pointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    // One building at any other level is enough to leave the progress alone. With all of them at
    // the top no further purchase could raise it, so it is set to the goal, which makes IsComplete
    // true at once.
    const bool allAtTop = std::all_of(BuildingFiles.begin(), BuildingFiles.end(), [&](const char* file)
                                      { return profile->GetSpecialtyLevel(file) == TopLevel; });
    // Nothing is left to buy.
    if (allAtTop)
        SetProgress(GetGoal());
}

std::string CDailyQuestSpecialtyBuilding::GetDescription(CGameSystemPointers*)
{
    // The shipped quests of this kind carry a description id, which the manager shows instead.
    return "TODO: SPECIALITY BUILDINGS";
}
