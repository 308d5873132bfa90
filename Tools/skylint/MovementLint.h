#pragma once

#include "SkyLint.h"
#include "Utilities/JsonSpirit.h"

#include <string>
#include <vector>

// The "Movement" objects of a weapon's task tree: each names in "Type" exactly one movement
// type, known to the game and with a movement kind built (the game keeps no movement for any
// other). path names the weapon file in the issues.
void CheckTaskMovements(const json_spirit::mObject& weapon, const std::string& path,
                        std::vector<SLintIssue>& issues);
