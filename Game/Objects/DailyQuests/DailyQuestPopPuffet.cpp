/*
 * Counts popped puffets toward a daily quest and words the quest's condition for the player.
 * SetTypeDataFromJSON turns the quest's names into bit masks once, with ReadTower resolving the
 * tower; HandleEvent then compares each pop with those masks, where a zero mask means no
 * condition. GetDescription joins the texts that TypeText and TowerText make from the same fields,
 * so the quest data has to be read before either is used.
 */
#include "Game/Objects/DailyQuests/DailyQuestPopPuffet.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

using DailyQuestText::FormatId;
using DailyQuestText::Text;
using DailyQuestText::TextOr;

void CDailyQuestPopPuffet::SetTypeDataFromJSON(JSON_PropertyReader reader, const json_spirit::mObject&,
                                               CGameSystemPointers*)
{
    // Cleared first, so reading a second set of data does not add to the type bits of the first.
    m_StatusFlags = 0;
    m_TypeMask = 0;
    m_TypeList.clear();
    std::vector<std::string> types;
    bool camo = false;
    bool regen = false;
    bool frozen = false;
    std::string tower;
    reader.ReadIfPresent(types, "PuffetTypes");
    reader.ReadIfPresent(camo, "IsCamo");
    reader.ReadIfPresent(regen, "IsRegen");
    reader.ReadIfPresent(frozen, "IsFrozen");
    reader.ReadIfPresent(tower, "WithTower");
    reader.ReadIfPresent(m_PathALevels, "TowerPathA");
    reader.ReadIfPresent(m_PathBLevels, "TowerPathB");
    m_StatusFlags = (camo ? CamoStatus : 0) | (regen ? RegenStatus : 0) | (frozen ? FrozenStatus : 0);
    for (const std::string& name : types)
    {
        const uint64_t flag = PuffetCategoryNames().GetFlagFromString(0, name);
        // An unknown name is logged and left out. If no name is known the mask stays 0, and
        // HandleEvent then does not filter by type.
        if (flag == 0)
        {
            SKY_LOG("Couldnt find the specified puffet type : %s (for quest %s)", name.c_str(), m_Id.c_str());
            continue;
        }
        m_TypeMask |= static_cast<uint32_t>(flag);
        m_TypeList.push_back(flag);
    }
    m_UpgradeMask = 0;
    if (!tower.empty())
        ReadTower(tower);
}

// Runs after the path levels are read, since it builds the upgrade mask from them. An unknown name
// gives type 0, which is logged.
void CDailyQuestPopPuffet::ReadTower(const std::string& name)
{
    m_TowerType = TowerCategoryNames().GetFlagFromString(0, name);
    if (m_TowerType == 0)
        SKY_LOG("Couldnt find the specified tower : %s (for quest %s)", name.c_str(), m_Id.c_str());
    if (m_TowerType == TowerType::VuduzuVod)
        MarkNeedsVuduzuVod();
    // One bit for each allowed pair of levels, at a * 5 + b: levels {2} and {0, 1} set bits 10 and
    // 11, giving 0xC00. If either list is empty no bit is set, and HandleEvent skips the upgrade
    // test.
    for (uint32_t a : m_PathALevels)
        for (uint32_t b : m_PathBLevels)
            m_UpgradeMask |= 1u << ((a * UpgradeLevelsPerPath + b) % 32);
    if (m_TowerType != 0 && CTowerFactory::HasProVersion(m_TowerType))
    {
        const uint64_t pro = CTowerFactory::GetProVersion(m_TowerType);
        if (pro != m_TowerType)
            m_ProTowerType = pro;
    }
}

void CDailyQuestPopPuffet::HandleEvent(CPuffetPoppedEvent* event, bool&)
{
    const CPuffet* puffet = event->Puffet;
    if (!puffet)
        return;
    // One shared bit is enough: with camo and regen asked for the flags are 0x600, and a puffet
    // that has only regen (0x200) passes.
    if (m_StatusFlags != 0 && (puffet->ActiveEffects & m_StatusFlags) == 0)
        return;
    if (m_TypeMask != 0 && (puffet->GetType() & m_TypeMask) == 0)
        return;
    if (m_TowerType != 0 || m_ProTowerType != 0)
    {
        const SPoppedByTower& by = puffet->PoppedByTower;
        if (by.TowerType != m_TowerType && by.TowerType != m_ProTowerType)
            return;
        if (m_UpgradeMask != 0 && (by.UpgradeWord & m_UpgradeMask) == 0)
            return;
    }
    AddProgress(1);
}

std::string CDailyQuestPopPuffet::TypeText(CGameSystemPointers* pointers) const
{
    std::string text;
    // The class has one text of its own, used only when the mask is exactly these three bits; one
    // type more or less gives the list.
    if (m_TypeMask == VaziClassMask)
        text = Text(pointers, "LOC_PUFFETTYPE_VAZICLASS");
    else if (m_TypeMask != 0)
        for (uint64_t flag : m_TypeList)
        {
            if (!text.empty())
                text += ", ";
            const std::string name = PuffetCategoryNames().FlagToString(0, flag);
            text += TextOr(pointers, StringHelper::Format("LOC_PUFFETTYPE_PLURAL_%s", name), name);
        }
    if (m_StatusFlags == 0)
        return text;
    if (text.empty())
        text = Text(pointers, "LOC_PUFFETINFO_PUFFETS");
    // Each status wraps the text made so far, so with all three set camo is innermost and frozen
    // outermost.
    if (m_StatusFlags & CamoStatus)
        text = FormatId(pointers, "LOC_PUFFETINFO_PUFFETTYPE_CAMO", text);
    if (m_StatusFlags & RegenStatus)
        text = FormatId(pointers, "LOC_PUFFETINFO_PUFFETTYPE_REGEN", text);
    if (m_StatusFlags & FrozenStatus)
        text = FormatId(pointers, "LOC_PUFFETINFO_PUFFETTYPE_FROZEN", text);
    return text;
}

std::string CDailyQuestPopPuffet::TowerText(CGameSystemPointers* pointers) const
{
    if (m_TowerType == 0)
        return {};
    const std::string name = TowerCategoryNames().FlagToString(0, m_TowerType);
    const std::string tower = TextOr(pointers, StringHelper::Format("LOC_%s_TOWER_PLURAL", name), name);
    if (m_PathALevels.empty() && m_PathBLevels.empty())
        return tower;
    const auto levelText = [&](const std::vector<uint32_t>& levels)
    {
        // Only the first level is shown: {2, 3, 4} gives "2" and {0} gives "0". An empty list, or
        // one that starts at 0 and goes on, gives the path X text instead.
        if (!levels.empty() && (levels.front() != 0 || levels.size() == 1))
            return StringHelper::Format("%d", static_cast<int32_t>(levels.front()));
        return Text(pointers, "LOC_PUFFETINFO_PATH_X");
    };
    return FormatId(pointers, "LOC_TOWERINFO_TOWER_AT_LEVEL", levelText(m_PathALevels), levelText(m_PathBLevels),
                    tower);
}

std::string CDailyQuestPopPuffet::GetDescription(CGameSystemPointers* pointers)
{
    const std::string goal = GoalText(pointers);
    const std::string types = TypeText(pointers);
    const std::string tower = TowerText(pointers);
    if (!tower.empty() && !types.empty())
        return FormatId(pointers, "LOC_DAILYQUEST_DESC_POPPUFFETS_OF_TYPE_WITHTOWER", goal, types, tower);
    if (!tower.empty())
        return FormatId(pointers, "LOC_DAILYQUEST_DESC_POPPUFFETS_WITHTOWER", goal, tower);
    if (!types.empty())
        return FormatId(pointers, "LOC_DAILYQUEST_DESC_POPPUFFETS_OF_TYPE", goal, types);
    return FormatId(pointers, "LOC_DAILYQUEST_DESC_POPPUFFETS_BASIC", goal);
}
