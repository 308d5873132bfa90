#pragma once

#include "Utilities/JsonSpirit.h"

#include <cstdint>

class CTargetingFilter;

// Adds the rules of one rules object ("Include" with rule flag 0, "Exclude" with flag 1) to a
// filter: each of "TowerType", "PuffetType", "StatusEffect", "StatusImmunity" and
// "DamageImmunity" that is present becomes one rule {its filter category, the names' flags,
// ruleFlag}. Keys of the wrong type are left out.
void ReadTargetingFilterRules(const json_spirit::mObject& rules, CTargetingFilter& filter, int32_t ruleFlag);

// The "TargetingFilter" object of owner, when present: its "Include" and "Exclude" rules.
void ReadTargetingFilterObject(const json_spirit::mObject& owner, CTargetingFilter& filter);
