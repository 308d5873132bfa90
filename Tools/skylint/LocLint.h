#pragma once

#include "SkyLint.h"

#include <filesystem>
#include <vector>

// Every language "Assets/Loc/Languages.xml" lists: it loads, it has its tile in the sheet
// "languages_selection", each translated text takes the arguments of its English text, and every
// character of its texts is in the atlases of the fonts it names.
void CheckLanguages(const std::filesystem::path& root, const CSkyLint::SheetIndex& sheets,
                    std::vector<SLintIssue>& issues);
