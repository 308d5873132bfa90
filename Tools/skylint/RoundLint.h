#pragma once

#include "SkyLint.h"

#include <filesystem>
#include <vector>

// Round files ("*.rounds" under Assets/JSON/GameModeDefinitions/, and every file a mode names
// in "RoundFiles"): each exists, each round has its "Hint" and "Waves", each wave the six keys
// its reader requires, of their kinds, with a puffet type of the vocabulary and a count above 0;
// the round files of Default/Default.mode define every round from 0 to DesignedRounds.
void CheckRoundFiles(const std::filesystem::path& root, std::vector<SLintIssue>& issues);

// The last round the default pack designs; the freeplay generator makes the rounds after it.
inline constexpr int DesignedRounds = 90;
