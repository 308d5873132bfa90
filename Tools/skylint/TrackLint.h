#pragma once

#include "SkyLint.h"

#include <filesystem>
#include <vector>

// Track lists (Assets/JSON/tracklist.json and coop_tracklist.json) of a tree with game modes: both exist with
// "Size" (two numbers), "DifficultyColours" (three numbers 0-255 each) and "DifficultyDescriptions" (texts);
// every row holds at least seven elements, each of the kind its reader expects; required towers
// are tower type names and set the hidden-when-locked flag; every track has its
// GameModeDefinitions/Maps/<id>.mode and its map folder LevelDefinitions/<id>/ with <id>.path,
// <id>.mask, <id>.map and <id>.props.
void CheckTrackLists(const std::filesystem::path& root, std::vector<SLintIssue>& issues);
