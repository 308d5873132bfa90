#pragma once

#include "Game/Events/RewardEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Events/WeaponEvents.h"
#include "Game/Objects/DailyQuests/DailyQuest.h"
#include "Game/Profile/ProfileEvents.h"

#include <array>

// The daily quest kinds that count one event each (the pop quest has its own file). No kind
// consumes an event.

// Won games, of a map class, a game difficulty (or that and harder) and a game type.
class CDailyQuestTrackCompleted : public CDailyQuestOf<CTrackCompletedEvent, false>
{
public:
    static constexpr int32_t AnyMapDifficulty = 5;
    static constexpr int32_t AnyGameDifficulty = 4;
    static constexpr int32_t AnyGameType = 9;
    static constexpr std::array<const char*, 5> MapDifficultyNames = {"Beginner", "Intermediate", "Advanced",
                                                                      "Expert", "Extreme"};

    using CDailyQuestOf::CDailyQuestOf;
    void SetTypeDataFromJSON(JSON_PropertyReader reader, const json_spirit::mObject& typeData,
                             CGameSystemPointers* pointers) override;
    std::string GetDescription(CGameSystemPointers* pointers) override;
    void HandleEvent(CTrackCompletedEvent* event, bool& consumed) override;

    int32_t m_MapDifficulty = AnyMapDifficulty;
    int32_t m_GameDifficulty = AnyGameDifficulty;
    int32_t m_GameType = AnyGameType;
    bool m_bAndAbove = false;
};

// Special abilities fired in games: one ability, or any (type 0).
class CDailyQuestSpecialAbility : public CDailyQuestOf<SFiredSpecialAbilityEvent, true>
{
public:
    using CDailyQuestOf::CDailyQuestOf;
    void SetTypeDataFromJSON(JSON_PropertyReader reader, const json_spirit::mObject& typeData,
                             CGameSystemPointers* pointers) override;
    std::string GetDescription(CGameSystemPointers* pointers) override;
    void HandleEvent(SFiredSpecialAbilityEvent* event, bool& consumed) override;

    std::string m_AbilityName;
    uint64_t m_AbilityType = 0;
};

// Agents bought in the agents shop (not in a game), of one type or any.
class CDailyQuestBuyAgents : public CDailyQuestOf<CTowerPurchaseAgentEvent, false>
{
public:
    using CDailyQuestOf::CDailyQuestOf;
    void SetTypeDataFromJSON(JSON_PropertyReader reader, const json_spirit::mObject& typeData,
                             CGameSystemPointers* pointers) override;
    std::string GetDescription(CGameSystemPointers* pointers) override;
    void HandleEvent(CTowerPurchaseAgentEvent* event, bool& consumed) override;

    uint64_t m_TowerType = 0;
};

// Zedezo money earned, a claimed quest's reward included.
class CDailyQuestEarnItem : public CDailyQuestOf<CZedezoMoneyEarned, false>
{
public:
    using CDailyQuestOf::CDailyQuestOf;
    std::string GetDescription(CGameSystemPointers* pointers) override;
    void HandleEvent(CZedezoMoneyEarned* event, bool& consumed) override;
};

// Cash collected from towers in games, from one tower type or any.
class CDailyQuestCollectCash : public CDailyQuestOf<SCollectedCashEvent, true>
{
public:
    using CDailyQuestOf::CDailyQuestOf;
    void SetTypeDataFromJSON(JSON_PropertyReader reader, const json_spirit::mObject& typeData,
                             CGameSystemPointers* pointers) override;
    std::string GetDescription(CGameSystemPointers* pointers) override;
    void HandleEvent(SCollectedCashEvent* event, bool& consumed) override;

    uint64_t m_TowerType = 0;
};

// Specialty buildings bought or raised; complete at once when every building is at its top level.
class CDailyQuestSpecialtyBuilding : public CDailyQuestOf<SSpecialityBuildingPurchasedEvent, false>
{
public:
    static constexpr int32_t TopLevel = 4;
    static constexpr std::array<const char*, 16> BuildingFiles = {
        "AcePrivateHangar.json", "BombingRange.json",      "BoomerangDojo.json",    "DartlingAmmoDump.json",
        "DartTrainingFacility.json", "GlueSupplyDepot.json", "HeloHangar.json",     "IceFortress.json",
        "MageSpire.json",        "MortarEmplacement.json", "ZodizAcademy.json",     "PirateCove.json",
        "RifleRange.json",       "SpikesRUs.json",         "SuperZedezoLair.json",  "TackResearchCenter.json"};

    using CDailyQuestOf::CDailyQuestOf;
    std::string GetDescription(CGameSystemPointers* pointers) override;
    void RefreshProgress(CGameSystemPointers* pointers) override;
    void HandleEvent(SSpecialityBuildingPurchasedEvent* event, bool& consumed) override;
};
