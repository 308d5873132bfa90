#pragma once

#include "SkyLint.h"

#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CUpgradeFactory;

// What a tower's ".upgrades" file offers the tower check.
struct SUpgradeFileContents
{
    std::set<std::string> Names;
    // Weapon names the file's tower upgrades put in slots.
    std::vector<std::string> SwappedInWeapons;
};

// Reads "<tower>.upgrades" with the game's upgrade reader and checks what the reader leaves to
// the upgrade: the tower fragment's "Weapons" slots ("0" to "34") and names, "EnableSlot(s)",
// the tower keys of "Replace" and "Adjust" (a "FiringSequence" with steps only in "Adjust"
// fails its upgrade), the weapon fragments' slot selection and "TaskUpgrade" arrays, and that
// no weapon slot takes more than four task-bearing upgrades on one path (upgradeNames, per
// path, as the tower lists them). Nothing when the reader refuses the file (reported).
std::optional<SUpgradeFileContents>
CheckUpgradeFile(const std::filesystem::path& root, const std::string& tower,
                 const std::array<std::vector<std::string>, 2>& upgradeNames, CUpgradeFactory& upgrades,
                 std::vector<SLintIssue>& issues);
