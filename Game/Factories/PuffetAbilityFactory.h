#pragma once

#include "Game/Factories/BaseFactory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How strong one boss ability is: read once from "Assets/JSON/PuffetAbilities/<Ability>.json" and
// shared, unchanged, by every boss that carries the ability.
struct SPuffetAbilityInfo
{
    int32_t NumSections = 0;
    // Per boss level, the puffet types (flags) released at the section boundaries.
    std::vector<std::vector<uint32_t>> PuffetSpawns;
    std::vector<float> SlowModifer;
    std::vector<int32_t> RadiusIncrease;
    std::vector<float> Cooldown;
    std::vector<float> RegenPercentages;
};

// Reads the ability files. Every key is optional; a value of the wrong kind ends the reading and
// keeps what was read before it (the list being filled keeps its earlier elements).
class CPuffetAbilityFactory : public CBaseFactory<SPuffetAbilityInfo, SPuffetAbilityInfo>,
                              public CFlagStringConvertor
{
public:
    static constexpr const char* AbilityFolder = "Assets/JSON/PuffetAbilities/";
    static constexpr const char* Extension = ".json";

    CPuffetAbilityFactory();

    std::unique_ptr<SPuffetAbilityInfo> Create(const json_spirit::mObject& object) override;
    // Records are shared from the cache: this only logs and gives null.
    std::unique_ptr<SPuffetAbilityInfo> Instantiate(SPuffetAbilityInfo* info, int32_t value) override;

    // The record of an ability flag (the highest set bit names the file), or null.
    SPuffetAbilityInfo* GetAbilityInfo(uint32_t abilityFlag);

    // The key where reading of the last file stopped ("" when it read through); skylint reports it.
    const std::string& GetStopKey() const { return StopKey; }

private:
    void ReadKeys(SPuffetAbilityInfo& info, const json_spirit::mObject& object);
    void ReadSpawns(SPuffetAbilityInfo& info, const json_spirit::mObject& object);
    // Points the reader at the key's array; false when the key is absent.
    bool PointAtArray(const json_spirit::mObject& object, const char* key, json_spirit::mArray& holder);
    template <typename T>
    void ReadList(std::vector<T>& out, const json_spirit::mObject& object, const char* key);

    std::string StopKey;
    std::string ReadingKey;
};
