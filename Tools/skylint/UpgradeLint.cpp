/*
 * Checks a tower's upgrade file after the game's own factory has read it, and returns the upgrade
 * names and swapped-in weapons for the caller to compare with the tower. CheckUpgradeFile gets the
 * records and sends each one through a CUpgradeFileCheck, which tests the raw JSON fragments that
 * the record keeps. The check object carries the file name and the name of the current upgrade, so
 * that messages say where they belong. Last come the task-upgrade counts, which span all upgrades
 * of a path and so are made after the single records.
 */
#include "UpgradeLint.h"

#include "Game/Factories/UpgradeFactory.h"
#include "LintJson.h"

#include <map>

namespace fs = std::filesystem;
using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;
using namespace lint;

namespace
{
constexpr int LastUpgradeSlot = 34;
// A weapon's task-upgrade trees are kept for counts 0 to 4 on each path.
constexpr size_t MaxTaskUpgradesPerPath = 4;

const std::set<std::string>& TowerUpgradeKeys()
{
    // Built on the first call and shared after that, so callers may hold the reference.
    static const std::set<std::string> keys = {"Aircraft",
                                               "TargetingMode",
                                               "AvailableTargetModes",
                                               "SkipFirstFrameWhenFiring",
                                               "UseDefaultRangeCircle",
                                               "DrawWeaponsOnTop",
                                               "InitialAngle",
                                               "CanTargetCamo",
                                               "RotatesToTarget",
                                               "FiresWeaponsInSequence",
                                               "DontResetAnimation",
                                               "PlacementFiringSequence",
                                               "FiringSequence",
                                               "AircraftSpeed",
                                               "AvailableFlightModes"};
    return keys;
}

bool IsUnsignedInteger(const mValue& value)
{
    // The type test comes first because get_int64 needs an integer. Zero passes, as it is a valid
    // slot.
    return IsInteger(value) && value.get_int64() >= 0;
}

// An empty array passes, and one element that is negative or not an integer fails the whole list.
bool IsUnsignedList(const mValue& value)
{
    if (!IsArray(value))
        return false;
    for (const mValue& element : value.get_array())
        if (!IsUnsignedInteger(element))
            return false;
    return true;
}

// "0" to "34" as the reader asks for them: decimal, no leading zeros.
bool IsUpgradeSlotKey(const std::string& key)
{
    for (int slot = 0; slot <= LastUpgradeSlot; ++slot)
        if (key == std::to_string(slot))
            return true;
    return false;
}

// Gathers the issues of one upgrade file. Its m_where holds the prefix of the current upgrade:
// CheckRecord sets it, Add puts it before each message, and ForWholeFile clears it. It starts
// empty, so a message added before the first record concerns the whole file.
class CUpgradeFileCheck
{
public:
    CUpgradeFileCheck(std::string relative, std::vector<SLintIssue>& issues)
        : m_relative(std::move(relative)), m_issues(issues)
    {
    }

    void CheckRecord(const std::string& name, const SUpgradeInfo& record, SUpgradeFileContents& contents)
    {
        m_where = "upgrade \"" + name + "\": ";
        // The flags tell whether the record has the fragment at all; the WeaponUpgrades list needs
        // none, since an empty one simply runs no check.
        if (record.HasTowerUpgrade)
            CheckTowerFragment(record.TowerUpgrade, contents);
        if (record.HasWeaponUpgrade)
            CheckWeaponFragment(record.WeaponUpgrade, "\"WeaponUpgrade\"");
        for (const mObject& fragment : record.WeaponUpgrades)
            CheckWeaponFragment(fragment, "a \"WeaponUpgrades\" element");
    }

    void Add(const std::string& message) { m_issues.push_back({m_relative, m_where + message}); }
    // What follows concerns the whole file rather than one upgrade.
    void ForWholeFile() { m_where.clear(); }

private:
    void CheckTowerFragment(const mObject& fragment, SUpgradeFileContents& contents)
    {
        static const std::set<std::string> fragmentKeys = {"Weapons", "EnableSlot", "EnableSlots", "Replace",
                                                           "Adjust"};
        for (const auto& [key, value] : fragment)
            if (!fragmentKeys.contains(key))
                Add("\"TowerUpgrade\" key \"" + key + "\" is never read");
        if (const mValue* weapons = Find(fragment, "Weapons"))
            CheckWeapons(*weapons, contents);
        // Any integer passes here, -1 included, whereas the elements of \"EnableSlots\" below must
        // not be negative.
        if (const mValue* slot = Find(fragment, "EnableSlot"); slot && !IsInteger(*slot))
            Add("\"EnableSlot\" must be a slot index (or -1)");
        if (const mValue* slots = Find(fragment, "EnableSlots"); slots && !IsUnsignedList(*slots))
            Add("\"EnableSlots\" must be a list of slot indices");
        const mValue* replace = Find(fragment, "Replace");
        const mValue* adjust = Find(fragment, "Adjust");
        // Both parts may be absent, hence the null test. The same set of tower keys is valid in
        // either of them.
        for (const auto& [key, part] : {std::pair{"Replace", replace}, std::pair{"Adjust", adjust}})
            if (part)
                CheckTowerKeys(key, *part);
        // Find works on an object, so the type is tested first. CheckTowerKeys has reported a part
        // of another type by now, and here it just counts as having no steps.
        const mValue* adjustedSteps = adjust && adjust->type() == json_spirit::obj_type
                                          ? Find(adjust->get_obj(), "FiringSequence")
                                          : nullptr;
        const bool replacedSteps =
            replace && replace->type() == json_spirit::obj_type && Find(replace->get_obj(), "FiringSequence");
        // An \"Adjust\" with \"FiringSequence\": [1] is reported unless \"Replace\" has that key
        // too; an empty array there passes, as it gives no steps.
        if (adjustedSteps && !replacedSteps && IsArray(*adjustedSteps) && !adjustedSteps->get_array().empty())
            Add("\"FiringSequence\" steps given only in \"Adjust\" fail the upgrade; give them in "
                "\"Replace\"");
    }

    void CheckWeapons(const mValue& weapons, SUpgradeFileContents& contents)
    {
        if (weapons.type() != json_spirit::obj_type)
        {
            Add("\"Weapons\" must be an object of slot numbers");
            return;
        }
        for (const auto& [slot, weapon] : weapons.get_obj())
        {
            if (!IsUpgradeSlotKey(slot))
                Add("\"Weapons\" slot \"" + slot + "\" is never read (slots \"0\" to \"34\")");
            else if (!IsString(weapon))
                Add("\"Weapons\" slot \"" + slot + "\" must name a weapon (or \"\" to remove it)");
            else
                contents.SwappedInWeapons.push_back(weapon.get_str());
        }
    }

    void CheckTowerKeys(const char* part, const mValue& keys)
    {
        if (keys.type() != json_spirit::obj_type)
        {
            Add(std::string("\"") + part + "\" must be an object of tower keys");
            return;
        }
        for (const auto& [key, value] : keys.get_obj())
            if (!TowerUpgradeKeys().contains(key))
                Add(std::string("\"") + part + "\" key \"" + key +
                    "\" is not a tower key an upgrade changes");
    }

    void CheckWeaponFragment(const mObject& fragment, const std::string& what)
    {
        const mValue* slot = Find(fragment, "SlotIndex");
        if (slot && !IsUnsignedInteger(*slot))
            Add(what + ": \"SlotIndex\" must be a slot index");
        const mValue* slots = Find(fragment, "SlotIndices");
        // \"SlotIndices\" is looked at only when \"SlotIndex\" is absent, in line with
        // SelectedSlots, where a valid single index wins over the list.
        if (!slot && slots && !IsUnsignedList(*slots))
            Add(what + ": \"SlotIndices\" must be a list of slot indices");
        const mValue* tasks = Find(fragment, "TaskUpgrade");
        if (tasks && !IsArray(*tasks))
            Add(what + ": \"TaskUpgrade\" must be an array of operations");
    }

    std::string m_relative;
    // Held by reference, so the caller's vector must outlive this object.
    std::vector<SLintIssue>& m_issues;
    std::string m_where;
};

// The slots a weapon fragment goes to: "SlotIndex", else "SlotIndices", else slot 0.
std::vector<int64_t> SelectedSlots(const mObject& fragment)
{
    if (const mValue* slot = Find(fragment, "SlotIndex"); slot && IsInteger(*slot))
        return {slot->get_int64()};
    std::vector<int64_t> slots;
    if (const mValue* list = Find(fragment, "SlotIndices"); list && IsArray(*list))
    {
        for (const mValue& element : list->get_array())
            if (IsInteger(element))
                slots.push_back(element.get_int64());
        // Returns even when the list is empty: such a fragment selects no slot and does not fall
        // back to slot 0.
        return slots;
    }
    // A list with the single element 0, not an empty one.
    return {0};
}

// Every weapon fragment of a path's upgrades that carries a "TaskUpgrade" raises the count of
// the weapon in each slot it selects (a weapon an upgrade makes has the earlier ones replayed).
void CheckTaskUpgradeCounts(const tUpgradeMap& records, const std::array<std::vector<std::string>, 2>& names,
                            CUpgradeFileCheck& check)
{
    for (size_t path = 0; path < 2; ++path)
    {
        // Made anew for each path, so the limit holds per path: four task upgrades on A and four
        // on B for the same slot are fine.
        std::map<int64_t, size_t> counts;
        for (const std::string& name : names[path])
        {
            const auto found = records.find(name);
            // A name without a record adds nothing to the counts; CheckTower reports such names
            // against the tower file.
            if (found == records.end())
                continue;
            const SUpgradeInfo& record = found->second;
            // Puts the single fragment and the list into one sequence so that both are counted
            // alike. The pointers refer into records, which is not changed meanwhile.
            std::vector<const mObject*> fragments;
            if (record.HasWeaponUpgrade)
                fragments.push_back(&record.WeaponUpgrade);
            for (const mObject& fragment : record.WeaponUpgrades)
                fragments.push_back(&fragment);
            // The unit counted is the fragment, not the upgrade, and the length of its
            // \"TaskUpgrade\" array plays no part. If a1 has two such fragments without a slot and
            // a2, a3 and a4 have one each, slot 0 reaches 5 and is reported. A fragment with
            // \"SlotIndices\" [0, 2] adds one to both slots.
            for (const mObject* fragment : fragments)
                if (Find(*fragment, "TaskUpgrade"))
                    for (const int64_t slot : SelectedSlots(*fragment))
                        ++counts[slot];
        }
        for (const auto& [slot, count] : counts)
            if (count > MaxTaskUpgradesPerPath)
                check.Add("path " + std::string(path == 0 ? "A" : "B") + " gives the weapon in slot " +
                          std::to_string(slot) + " " + std::to_string(count) +
                          " task upgrades; a weapon takes at most 4 on a path");
    }
}
} // namespace

std::optional<SUpgradeFileContents>
CheckUpgradeFile(const fs::path& root, const std::string& tower,
                 const std::array<std::vector<std::string>, 2>& upgradeNames, CUpgradeFactory& upgrades,
                 std::vector<SLintIssue>& issues)
{
    const std::string fileName = tower + CUpgradeFactory::Extension;
    CUpgradeFileCheck check(
        fs::relative(root / CUpgradeFactory::UpgradeFolder / fileName, root).generic_string(), issues);
    const tUpgradeMap* records = nullptr;
    // The factory can throw on a file it refuses. Catching it here turns that into an issue, so
    // the run goes on to the next tower.
    try
    {
        records = upgrades.GetInfo(fileName);
    }
    catch (const std::exception& error)
    {
        check.Add(std::string("the upgrade reader refuses the file: ") + error.what());
        return std::nullopt;
    }
    // Without records there is nothing to compare, and an empty result makes CheckTower leave out
    // its checks of weapons and names.
    if (!records)
        return std::nullopt;
    SUpgradeFileContents contents;
    for (const auto& [name, record] : *records)
    {
        // Takes in all names the file defines, whether or not the tower uses them, since the
        // caller asks whether a tower's name is among them.
        contents.Names.insert(name);
        check.CheckRecord(name, record, contents);
    }
    // Must come before the counts, or their messages would carry the name of the last upgrade
    // checked.
    check.ForWholeFile();
    CheckTaskUpgradeCounts(*records, upgradeNames, check);
    return contents;
}
