#pragma once

#include "SkyLint.h"

#include <filesystem>
#include <vector>

// Sound sets (Assets/JSON/Audio/global.json, menu_sfx.json, game_sfx.json) of a tree that has them:
// each is an object whose "SFX" holds [name, minimum interval, [files]] entries (the reader keeps
// only the groups before a broken one), every file is a sound of Assets/Audio/, and no file is
// listed twice among the sets loaded together (the global set with the menu set or the game set),
// since a second listing is silent.
void CheckSoundSets(const std::filesystem::path& root, std::vector<SLintIssue>& issues);
