#pragma once

#include "SkyLint.h"

#include <filesystem>
#include <vector>

// The weapon tasks of weapon definitions and of upgrades that adjust tasks. Their pictures:
// "GraphicName" and "Graphic" are frames of the "InGame" sheet, "SpriteFile" a compound in
// "Assets/JSON/WeaponSprites/" (or, holding a "/", at that path); the game leaves a task whose
// picture is missing without one. A "ShredPuffet" task shreds at a "DamageRate" of 0 or more.
void CheckWeaponTasks(const std::filesystem::path& root, const CSkyLint::SheetIndex& sheets,
                      std::vector<SLintIssue>& issues);
