#pragma once

#include "SkyLint.h"

#include <filesystem>
#include <vector>

// The pictures weapon tasks name, in weapon definitions and in upgrades that adjust tasks:
// "GraphicName" and "Graphic" are frames of the "InGame" sheet, "SpriteFile" a compound in
// "Assets/JSON/WeaponSprites/" (or, holding a "/", at that path). The game leaves a task whose
// picture is missing without one.
void CheckWeaponTaskGraphics(const std::filesystem::path& root, const CSkyLint::SheetIndex& sheets,
                             std::vector<SLintIssue>& issues);
