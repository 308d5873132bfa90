#pragma once

#include "SkyLint.h"

#include <filesystem>
#include <vector>

// Puffet definitions ("*.puffet" under Assets/JSON/PuffetDefinitions/): the file is named after
// its "Type", names are names of the vocabularies, the key where the reader would stop is
// reported, children exist, and a type's RPE is 1 plus its children's.
void CheckPuffetFiles(const std::filesystem::path& root, std::vector<SLintIssue>& issues);
