#pragma once

#include "SkyLint.h"

#include <filesystem>
#include <vector>

// Game mode files ("*.mode" under Assets/JSON/GameModeDefinitions/): each has its "Rules"
// object, the first file of every composition sets the keys that have no default, type names
// are names of the vocabularies and every list entry has the keys its reader requires. Missions
// (the random "missions/<n>.txt" and "special_missions/*.mode") also name a map that exists, their
// description, and only rules the game reads.
void CheckModeFiles(const std::filesystem::path& root, std::vector<SLintIssue>& issues);
