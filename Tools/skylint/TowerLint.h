#pragma once

#include "SkyLint.h"

#include <filesystem>
#include <vector>

// Tower definitions ("*.tower" under Assets/JSON/TowerDefinitions/) read by the game's own tower
// reader: the file is named after its "TypeName", names are names of the vocabularies, the key
// where the reader stops is reported, the path lists of the upgrade keys are equally long and at
// most 4 long, every upgrade is defined in the tower's ".upgrades" file, every weapon named has
// its file, prices are multiples of 5, and the CacheList lists exactly the shipped files. Weapon
// files are named after their "Type". With the sheets, the pictures a tower names are checked
// too: its icon and greyed twin and its upgrade avatars in in_game_hud, its upgrade icons in
// upgrade_icons, its portrait in upgrades_popup.
void CheckTowerFiles(const std::filesystem::path& root, std::vector<SLintIssue>& issues,
                     const CSkyLint::SheetIndex* sheets = nullptr);
