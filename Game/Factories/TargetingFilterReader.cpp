/*
 * Turns the "Include" and "Exclude" objects of a "TargetingFilter" into flag rules on a
 * CTargetingFilter. ReadTargetingFilterObject finds the two objects and passes each to
 * ReadTargetingFilterRules, which walks a fixed key table and resolves names through a shared
 * convertor. Rules are added to those the filter already has.
 */
#include "Game/Factories/TargetingFilterReader.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/TargetingFilter.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

namespace
{
struct SFilterRuleKey
{
    const char* Key;
    uint32_t Vocabulary; // category of FilterRuleNames()
    int32_t FilterCategory;
};

// "StatusEffect" and "StatusImmunity" share the names of vocabulary 2 and differ only in filter
// category, 2 against 4.
constexpr SFilterRuleKey FilterRuleKeys[] = {
    {"TowerType", 0, 1},      {"PuffetType", 1, 1},     {"StatusEffect", 2, 2},
    {"StatusImmunity", 2, 4}, {"DamageImmunity", 3, 8},
};

const CFlagStringConvertor& FilterRuleNames()
{
    // Built on the first call and shared from then on. The category numbers given here must match
    // the Vocabulary column of FilterRuleKeys.
    static const CFlagStringConvertor names = []
    {
        CFlagStringConvertor convertor;
        AddVocabulary(convertor, 0, TowerType::Names, TowerType::Kind);
        AddVocabulary(convertor, 1, PuffetType::Names, PuffetType::Kind);
        AddVocabulary(convertor, 2, StatusEffect::Names, StatusEffect::Kind);
        AddVocabulary(convertor, 3, DamageType::Names, DamageType::Kind);
        return convertor;
    }();
    return names;
}
} // namespace

void ReadTargetingFilterRules(const json_spirit::mObject& rules, CTargetingFilter& filter, int32_t ruleFlag)
{
    JSON_PropertyReader reader;
    reader.PropertyObject = &rules;
    for (const SFilterRuleKey& key : FilterRuleKeys)
    {
        // Fresh for each key, so flags of one key cannot leak into the rule of the next.
        uint64_t mask = 0;
        if (reader.ReadFlagsIfPresent(mask, key.Key, &FilterRuleNames(), key.Vocabulary))
            filter.AddRule(CTargetingFilter::FLAG_RULES, {key.FilterCategory, mask, ruleFlag});
    }
}

void ReadTargetingFilterObject(const json_spirit::mObject& owner, CTargetingFilter& filter)
{
    JSON_PropertyReader reader;
    reader.PropertyObject = &owner;
    json_spirit::mObject filterObject;
    if (!reader.ReadIfPresent(filterObject, "TargetingFilter"))
        return;
    reader.PropertyObject = &filterObject;
    json_spirit::mObject rules;
    if (reader.ReadIfPresent(rules, "Include"))
        ReadTargetingFilterRules(rules, filter, 0);
    // The object is reused, so the "Include" rules are dropped before "Exclude" is read.
    rules.clear();
    if (reader.ReadIfPresent(rules, "Exclude"))
        ReadTargetingFilterRules(rules, filter, 1);
}
