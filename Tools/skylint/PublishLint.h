#pragma once

#include "SkyLint.h"

#include <filesystem>
#include <vector>

// The local web services' publish folder: its calendar.json ({"entries": [...]}) holds recurring
// special events whose metadata (each entry's "metadata", or every one of its "variants") the game's
// event kinds read. Each kind's metadata may hold only the keys that kind reads, spelt and cased as
// it reads them (one misspelt key silently falls back to the kind's default); flag objects hold
// booleans only; keys the kinds read as unsigned integers hold whole numbers of 0 or more; an
// invasion's day keys ("rewards_data_N" and "allowed_towers_N") run from 1 without a gap, both for
// every day.
void CheckPublishFolder(const std::filesystem::path& folder, std::vector<SLintIssue>& issues);
