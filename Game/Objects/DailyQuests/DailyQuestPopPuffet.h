#pragma once

#include "Game/Events/PuffetEvents.h"
#include "Game/Objects/DailyQuests/DailyQuest.h"

#include <vector>

// Pops in games, optionally only of some puffet types, of puffets with a status (camo, regen,
// frozen) and by one tower (or its Pro form) at some upgrade states. Every pop of a game passes
// through its handler, which is a few bit tests.
class CDailyQuestPopPuffet : public CDailyQuestOf<CPuffetPoppedEvent, true>
{
public:
    static constexpr uint32_t CamoStatus = 0x400;
    static constexpr uint32_t RegenStatus = 0x200;
    static constexpr uint32_t FrozenStatus = 0x1;
    static constexpr uint32_t VaziClassMask = 0xE000;
    static constexpr uint32_t UpgradeLevelsPerPath = 5;

    using CDailyQuestOf::CDailyQuestOf;
    void SetTypeDataFromJSON(JSON_PropertyReader reader, const json_spirit::mObject& typeData,
                             CGameSystemPointers* pointers) override;
    std::string GetDescription(CGameSystemPointers* pointers) override;
    void HandleEvent(CPuffetPoppedEvent* event, bool& consumed) override;

    uint32_t m_StatusFlags = 0;
    uint32_t m_TypeMask = 0;
    uint64_t m_TowerType = 0;
    uint64_t m_ProTowerType = 0;
    uint32_t m_UpgradeMask = 0;
    std::vector<uint32_t> m_PathALevels;
    std::vector<uint32_t> m_PathBLevels;
    std::vector<uint64_t> m_TypeList;

private:
    void ReadTower(const std::string& name);
    std::string TypeText(CGameSystemPointers* pointers) const;
    std::string TowerText(CGameSystemPointers* pointers) const;
};
