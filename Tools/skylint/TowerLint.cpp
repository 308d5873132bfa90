/*
 * Checks the tower definitions, their sprite-upgrade tables, the cache list and the weapon files,
 * and appends an issue for each fault. CheckTowerFiles builds the game's own factories over the
 * tree, then hands each tower file to CheckTower, which looks at it twice: as raw JSON, to see
 * keys and spellings, and as the STowerInfo the factory read from it. The upgrade names in that
 * STowerInfo set the lengths the path lists must have and lead on to the upgrade file. The names
 * of the files met on the way are gathered and compared with the cache list once the loop is done.
 */
#include "TowerLint.h"

#include "Events/EventManager.h"
#include "Game/Application/GameSystemBuilder.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/UpgradeFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "LintJson.h"
#include "MovementLint.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "UpgradeLint.h"
#include "common/ToolFiles.h"

#include <set>

namespace fs = std::filesystem;
using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;
using namespace lint;

namespace
{
constexpr const char* WeaponFolder = "Assets/JSON/WeaponDefinitions";
constexpr const char* SpriteUpgradeFolder = "Assets/JSON/TowerSpriteUpgradeDefinitions";
// Ends in a slash because it is joined to a sprite name as text, whereas the two folders above are
// joined with the path operator.
constexpr const char* TowerSpriteFolder = "Assets/JSON/TowerSprites/";
// Limits both the length of a path list and the digits of a sprite pair key, so a change here
// alters both checks.
constexpr size_t MaxLevels = 4;
constexpr int SpriteTableSize = 30;
constexpr uint32_t PriceStep = 5;

bool IsWeaponName(const std::string& name)
{
    for (const char* known : WeaponType::Names)
        if (name == known)
            return true;
    return false;
}

// Fills object only on success; on a file that does not parse, or whose top value is not an
// object, it returns false and leaves object as it was.
bool ReadJsonObject(const fs::path& file, mObject& object)
{
    mValue parsed;
    if (!json_spirit::read(ToolFiles::ReadAll(file), parsed) || parsed.type() != json_spirit::obj_type)
        return false;
    object = parsed.get_obj();
    return true;
}

// A weapon a tower names must be a weapon name (a misspelt one silently reads as TestWeapon)
// and have its file in the tower's folder.
void CheckWeaponName(const fs::path& root, const std::string& tower, const std::string& weapon,
                     const std::string& relative, std::vector<SLintIssue>& issues)
{
    // An empty name means no weapon, as in an upgrade slot that \"\" clears, so it needs neither a
    // known name nor a file.
    if (weapon.empty())
        return;
    if (!IsWeaponName(weapon))
        issues.push_back({relative, "weapon \"" + weapon + "\" is not a known weapon name"});
    else if (!fs::is_regular_file(root / WeaponFolder / tower / (weapon + ".weapon")))
        issues.push_back(
            {relative, "weapon \"" + weapon + "\" has no file " + tower + "/" + weapon + ".weapon"});
}

// The path lists of one upgrade key: two arrays, each at most four long and as long as the
// upgrade names of its path.
void CheckPathLists(const mObject& tower, const char* key, const std::array<size_t, 2>& levels,
                    const std::string& relative, std::vector<SLintIssue>& issues)
{
    const mValue* value = Find(tower, key);
    if (!value)
        return;
    if (!IsArray(*value) || value->get_array().size() != 2)
    {
        issues.push_back({relative, std::string("\"") + key + "\" must hold two path lists"});
        return;
    }
    for (size_t path = 0; path < 2; ++path)
    {
        const mValue& list = value->get_array()[path];
        // Anything but an array counts as length 0, which the comparison with the upgrade names
        // then reports if the path has upgrades.
        const size_t length = IsArray(list) ? list.get_array().size() : 0;
        const std::string where = std::string("\"") + key + "\" path " + (path == 0 ? "A" : "B");
        // The two tests are separate, so one list can fail both: five entries on a path with four
        // upgrade names are over the limit and also unequal to the names.
        if (length > MaxLevels)
            issues.push_back({relative, where + " has " + std::to_string(length) + " levels, at most 4"});
        if (length != levels[path])
            issues.push_back({relative, where + " has " + std::to_string(length) + " entries for " +
                                            std::to_string(levels[path]) + " upgrades"});
    }
}

// The pair keys the reader takes: "ab" for path levels 0 to 4 but never both above 2; an agent
// reads "00" alone.
std::set<std::string> ReadPairKeys(bool agent)
{
    std::set<std::string> keys;
    for (int a = 0; a <= static_cast<int>(MaxLevels); ++a)
        for (int b = 0; b <= static_cast<int>(MaxLevels); ++b)
            if (!(a > 2 && b > 2) && (!agent || a + b == 0))
                keys.insert(std::to_string(a) + std::to_string(b));
    return keys;
}

// "0" to "29", written as the reader asks for them.
bool IsSpriteIndexKey(const std::string& key)
{
    // Comparing texts rather than parsing a number rejects other spellings of a valid index: \"7\"
    // matches, while \"07\" and \"+7\" do not.
    for (int index = 0; index < SpriteTableSize; ++index)
        if (key == std::to_string(index))
            return true;
    return false;
}

// A sprite name + ".json" is a compound in TowerSprites/, or under the folder its name gives
// up to the last "/".
bool TowerCompoundExists(const fs::path& root, const std::string& name)
{
    // A name such as \"b\" is looked for at Assets/JSON/TowerSprites/b.json, while \"x/b\" is
    // taken from the root as x/b.json, so a name with a slash must carry its whole folder.
    const bool placed = name.find('/') != std::string::npos;
    return fs::is_regular_file(root / ((placed ? "" : TowerSpriteFolder) + name + ".json"));
}

// The reader stops at the first pair key it misses, so every pair must be there, and must pick
// a named sprite of the table.
void CheckSpriteUpgrades(const fs::path& root, const mObject& tower, bool agent,
                         std::vector<SLintIssue>& issues)
{
    // A tower whose key is absent or not a text has no table to check here, so nothing is
    // reported.
    const mValue* fileName = Find(tower, "SpriteUpgradeDefinition");
    if (!fileName || !IsString(*fileName))
        return;
    const fs::path file = root / SpriteUpgradeFolder / fileName->get_str();
    const std::string relative = fs::relative(file, root).generic_string();
    mObject table;
    const mValue* sprites = nullptr;
    const mValue* levels = nullptr;
    // The assignments depend on the order of the tests: each pointer is tested for null before its
    // type is asked, and \"UpgradeLevels\" is looked up only once \"Sprites\" proved to be an
    // object. Past this block both pointers are set and refer into table, which must therefore
    // stay unchanged until the end of the method.
    if (!ReadJsonObject(file, table) || !(sprites = Find(table, "Sprites")) ||
        sprites->type() != json_spirit::obj_type || !(levels = Find(table, "UpgradeLevels")) ||
        levels->type() != json_spirit::obj_type)
    {
        issues.push_back({relative, "needs \"Sprites\" and \"UpgradeLevels\" objects"});
        return;
    }
    // Holds the indices that passed all three tests below. An index whose compound does not exist
    // stays out, so a pair that picks it is reported as well.
    std::set<std::string> named;
    for (const auto& [index, sprite] : sprites->get_obj())
    {
        const std::string where = "\"Sprites\" \"" + index + "\"";
        if (!IsSpriteIndexKey(index))
            issues.push_back({relative, where + " is not an index from 0 to 29 (never read)"});
        else if (!IsString(sprite) || sprite.get_str().empty())
            issues.push_back({relative, where + " must name a compound"});
        else if (!TowerCompoundExists(root, sprite.get_str()))
            issues.push_back({relative, where + ": compound " + sprite.get_str() + ".json does not exist"});
        else
            named.insert(index);
    }
    const std::set<std::string> pairs = ReadPairKeys(agent);
    // This loop finds required pairs that are absent, and the next one goes the other way and
    // finds keys that are extra or hold a bad index. Both are needed, because a table with the
    // right number of keys can still have one misspelt.
    for (const std::string& pair : pairs)
        if (!levels->get_obj().contains(pair))
            issues.push_back(
                {relative, "\"UpgradeLevels\" lacks pair \"" + pair + "\" (the reader stops there)"});
    for (const auto& [pair, index] : levels->get_obj())
    {
        const std::string where = "\"UpgradeLevels\" \"" + pair + "\"";
        if (!pairs.contains(pair))
            issues.push_back(
                {relative, where + " is never read" + (agent ? " (an agent reads \"00\" only)" : "")});
        else if (!IsInteger(index) || index.get_int64() < 0 || index.get_int64() >= SpriteTableSize)
            issues.push_back({relative, where + " must be a sprite index from 0 to 29"});
        else if (!named.contains(std::to_string(index.get_int64())))
            issues.push_back({relative, where + " picks sprite " + std::to_string(index.get_int64()) +
                                            ", which \"Sprites\" does not name"});
    }
}

void CheckPrices(const STowerInfo& info, const std::string& relative, std::vector<SLintIssue>& issues)
{
    // A price of 0 passes, as 0 % 5 is 0; a price of 203 leaves 3 and is reported.
    if (info.BaseCost % PriceStep != 0)
        issues.push_back(
            {relative, "\"BaseCost\" " + std::to_string(info.BaseCost) + " is not a multiple of 5"});
    for (const std::vector<uint32_t>& path : info.UpgradePrices)
        for (uint32_t price : path)
            if (price % PriceStep != 0)
                issues.push_back(
                    {relative, "upgrade price " + std::to_string(price) + " is not a multiple of 5"});
}

void CheckSpriteInSheet(const CSkyLint::SheetIndex& sheets, const char* sheet, const std::string& sprite,
                        const std::string& relative, std::vector<SLintIssue>& issues)
{
    auto names = sheets.find(sheet);
    // An empty name is skipped. A sheet that the index does not hold counts as lacking the sprite,
    // and that test must precede the use of names, which would otherwise be the end iterator.
    if (!sprite.empty() && (names == sheets.end() || !names->second.contains(sprite)))
        issues.push_back({relative, "sprite \"" + sprite + "\" is not in sheet '" + sheet + "'"});
}

// The names of a two-path list key ("UpgradeIcons": [["a1", ...], ["b1", ...]]).
std::vector<std::string> PathListNames(const mObject& tower, const char* key)
{
    // Skips whatever has the wrong shape instead of reporting it, so one bad element does not hide
    // the names beside it. For the upgrade keys of a tower that is not an agent, CheckPathLists
    // reports wrong list shapes.
    std::vector<std::string> names;
    const mValue* value = Find(tower, key);
    if (value && IsArray(*value))
        for (const mValue& path : value->get_array())
            if (IsArray(path))
                for (const mValue& name : path.get_array())
                    if (IsString(name))
                        names.push_back(name.get_str());
    return names;
}

void CheckTowerPictures(const STowerInfo& info, const mObject& tower, const CSkyLint::SheetIndex& sheets,
                        const std::string& relative, std::vector<SLintIssue>& issues)
{
    // The guard is needed for the twin: CheckSpriteInSheet skips an empty name, but an empty icon
    // would still yield \"_greyed\" and be looked up.
    if (!info.Icon.empty())
        for (const std::string& icon : {info.Icon, info.Icon + "_greyed"})
            CheckSpriteInSheet(sheets, "in_game_hud", icon, relative, issues);
    // An agent's avatar is the agent hut's, where its rewards show it.
    CheckSpriteInSheet(sheets, info.IsAgent() ? "special_agent_hut_avatars_icons" : "upgrades_popup", info.FE_Avatar,
                       relative, issues);
    for (const std::string& icon : PathListNames(tower, "UpgradeIcons"))
        CheckSpriteInSheet(sheets, "upgrade_icons", icon, relative, issues);
    for (const std::string& avatar : PathListNames(tower, "UpgradeAvatars"))
        CheckSpriteInSheet(sheets, "in_game_hud", avatar, relative, issues);
}

void CheckTower(const fs::path& root, const fs::path& file, CGameSystemPointers& registry,
                const CSkyLint::SheetIndex* sheets, std::vector<SLintIssue>& issues)
{
    const std::string relative = fs::relative(file, root).generic_string();
    const std::string fileName = file.filename().string();
    mObject object;
    if (!ReadJsonObject(file, object))
    {
        issues.push_back({relative, "not a JSON object"});
        return;
    }
    const mValue* typeName = Find(object, "TypeName");
    // A missing or non-text \"TypeName\" becomes an empty name, which then fails both the name
    // test and the file-name test below. The method goes on after these, so one run shows further
    // faults of the same tower.
    const std::string tower = typeName && IsString(*typeName) ? typeName->get_str() : "";
    if (!BitOfName(TowerType::Names, tower))
        issues.push_back({relative, "\"TypeName\" \"" + tower + "\" is not a tower name"});
    if (tower + CTowerFactory::Extension != fileName)
        issues.push_back({relative, "the file must be named after its \"TypeName\""});
    CTowerFactory& towers = *registry.m_pTowerFactory;
    // The factory is asked by bare file name and finds the file through the asset root that
    // CheckTowerFiles set. The stop key is asked for after this call, since it tells how far the
    // reading got.
    const STowerInfo* info = towers.GetInfo(fileName);
    if (!info)
        return;
    if (!towers.GetStopKey().empty())
        issues.push_back(
            {relative, "the reader stops at \"" + towers.GetStopKey() + "\" (missing or of the wrong kind)"});
    // Looks at the raw text because it is the spelling that is tested here; an absent mode, or one
    // that is not a text, is passed over.
    if (const mValue* mode = Find(object, "TargetingMode");
        mode && IsString(*mode) && !BitOfName(TargetMode::Names, mode->get_str()))
        issues.push_back({relative, "\"TargetingMode\" \"" + mode->get_str() + "\" is not a target mode"});
    for (const std::string& weapon : info->DefaultWeapons)
        CheckWeaponName(root, tower, weapon, relative, issues);
    CheckPrices(*info, relative, issues);
    CheckSpriteUpgrades(root, object, info->IsAgent(), issues);
    if (sheets)
        CheckTowerPictures(*info, object, *sheets, relative, issues);
    // Everything below concerns the two upgrade paths and the upgrade file, which are not checked
    // for an agent. Its prices, sprites and pictures have been checked by now.
    if (info->IsAgent())
        return;
    // The lengths come from the names the factory read, and they are the measure for the raw
    // lists: with 4 names on path A and 3 on path B, each key that is present must hold lists of 4
    // and 3.
    const std::array<size_t, 2> levels = {info->UpgradeNames[0].size(), info->UpgradeNames[1].size()};
    for (const char* key : {"Upgrades", "UpgradePrices", "UpgradeIcons", "UpgradeAvatars", "UpgradeGateway"})
        CheckPathLists(object, key, levels, relative, issues);
    // A tower with no upgrade names on either path needs no upgrade file, so none is asked for.
    if (levels[0] + levels[1] == 0)
        return;
    const std::optional<SUpgradeFileContents> upgrades =
        CheckUpgradeFile(root, tower, info->UpgradeNames, *registry.m_pUpgradeFactory, issues);
    if (!upgrades)
        return;
    const std::string upgradeFile =
        fs::relative(root / CUpgradeFactory::UpgradeFolder / (tower + CUpgradeFactory::Extension), root)
            .generic_string();
    // Swapped-in weapons are looked for in this tower's own weapon folder, but the issue is filed
    // under the upgrade file, because that is where the name is written.
    for (const std::string& weapon : upgrades->SwappedInWeapons)
        CheckWeaponName(root, tower, weapon, upgradeFile, issues);
    for (const std::vector<std::string>& path : info->UpgradeNames)
        for (const std::string& name : path)
            if (!upgrades->Names.contains(name))
                issues.push_back(
                    {relative, "upgrade \"" + name + "\" is not defined in " + tower + ".upgrades"});
}

void CheckTowerCacheList(const fs::path& root, const std::set<std::string>& shipped,
                         std::vector<SLintIssue>& issues)
{
    const fs::path file = root / CTowerFactory::TowerFolder / "CacheList.json";
    const std::string relative = fs::relative(file, root).generic_string();
    mObject list;
    const mValue* files = nullptr;
    if (!ReadJsonObject(file, list) || !(files = Find(list, "Files")) || !IsArray(*files))
    {
        issues.push_back({relative, "needs \"Files\": an array of names"});
        return;
    }
    // A set, so a name listed twice counts once. The two loops below then compare it with the
    // shipped names in both directions.
    std::set<std::string> listed;
    for (const mValue& name : files->get_array())
        if (IsString(name))
            listed.insert(name.get_str());
    for (const std::string& name : shipped)
        if (!listed.contains(name))
            issues.push_back({relative, "does not list " + name});
    for (const std::string& name : listed)
        if (!shipped.contains(name))
            issues.push_back({relative, "lists " + name + ", which does not exist"});
}

// Every weapon file is named after its "Type", a weapon name, in a folder named after a tower.
void CheckWeaponFiles(const fs::path& root, std::vector<SLintIssue>& issues)
{
    std::error_code error;
    // With the error argument a missing weapon folder yields an empty range instead of an
    // exception, so a tree without weapons passes through here.
    for (const auto& entry : fs::recursive_directory_iterator(root / WeaponFolder, error))
    {
        if (entry.path().extension() != ".weapon")
            continue;
        const std::string relative = fs::relative(entry.path(), root).generic_string();
        // The direct parent folder is what must be a tower name, however deep the file lies, and
        // it is the same folder in which CheckWeaponName looks for a tower's weapon.
        const std::string folder = entry.path().parent_path().filename().string();
        if (!BitOfName(TowerType::Names, folder))
            issues.push_back({relative, "the folder \"" + folder + "\" is not a tower name"});
        mObject object;
        const mValue* type = nullptr;
        if (!ReadJsonObject(entry.path(), object) || !(type = Find(object, "Type")) || !IsString(*type))
        {
            issues.push_back({relative, "needs \"Type\": the weapon name"});
            // Without a type there is nothing to compare the file name with, so the remaining
            // checks of this file, its movements included, are left out.
            continue;
        }
        if (!IsWeaponName(type->get_str()))
            issues.push_back({relative, "\"Type\" \"" + type->get_str() + "\" is not a known weapon name"});
        if (type->get_str() + ".weapon" != entry.path().filename().string())
            issues.push_back({relative, "the file must be named after its \"Type\""});
        CheckTaskMovements(object, relative, issues);
    }
}
} // namespace

void CheckTowerFiles(const fs::path& root, std::vector<SLintIssue>& issues,
                     const CSkyLint::SheetIndex* sheets)
{
    const fs::path folder = root / CTowerFactory::TowerFolder;
    if (!fs::is_directory(folder))
        return;
    // The file reader, the event manager and the services are declared before the registry, which
    // is built on their addresses. Locals are destroyed in reverse order, so the registry goes
    // first; keep this order.
    CLinuxFileIO files;
    files.SetAssetRoot(root.string());
    CEventManager events;
    IBasePointers services;
    services.m_pFileIO = &files;
    services.m_pEventManager = &events;
    const std::unique_ptr<CGameSystemPointers> registry = BuildGameSystemPointers(services, {});
    std::set<std::string> shipped;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == CTowerFactory::Extension)
        {
            // Recorded before the check, so a tower with faults still counts as shipped and the
            // cache list must name it.
            shipped.insert(entry.path().filename().string());
            CheckTower(root, entry.path(), *registry, sheets, issues);
        }
    CheckTowerCacheList(root, shipped, issues);
    CheckWeaponFiles(root, issues);
}
