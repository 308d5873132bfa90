#pragma once

#include "SkyLint.h"

#include <filesystem>
#include <vector>

// Boss ability files ("*.json" under Assets/JSON/PuffetAbilities/): the key where the reader would
// stop, "PuffetSpawns" names that the puffet vocabulary lacks, and a shield file whose
// "RegenPercentages" has fewer entries than "NumSections".
void CheckPuffetAbilityFiles(const std::filesystem::path& root, std::vector<SLintIssue>& issues);
