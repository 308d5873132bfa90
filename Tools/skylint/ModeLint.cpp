/*
 * Walks the mode definition folder, decides from a file's place and extension which checks apply,
 * and turns what it finds into lint issues. CheckModeFiles is the entry point and calls
 * CheckModeFile for each file it picks; that parses the JSON, hands a mission's fields to
 * CheckMission and the "Rules" object to CheckRules. Findings go through SModeReport into the
 * caller's vector, so one bad file does not stop the checks of the next.
 */
#include "ModeLint.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "LintJson.h"
#include "common/ToolFiles.h"

#include <algorithm>

namespace fs = std::filesystem;
using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;
using namespace lint;

namespace
{
constexpr const char* ModeFolder = "Assets/JSON/GameModeDefinitions";
constexpr const char* FirstModeFile = "Default/Default.mode";
constexpr const char* FirstFileKeys[] = {
    "CanEarnMoney", "CanSave", "PauseBetweenRounds", "TargetRound", "CashPerPopModifier", "SpeedModifier"};
// The issue text in CheckRules spells this number out, so the two must change together.
constexpr size_t LevelOffsetCount = 15;
constexpr const char* RandomMissionFolder = "missions";
constexpr const char* SpecialMissionFolder = "special_missions";
constexpr const char* LevelFolder = "Assets/JSON/LevelDefinitions";
// What the game rules reader reads of a "Rules" object: a mission naming anything else has a
// misspelt rule the game would silently skip.
constexpr const char* MissionRuleKeys[] = {
    "AllowContinueOnGameOver", "AllowRetryOnGameOver", "BlockedLabUpgrades", "BlockedPremiumUpgrades",
    "BlockedSpecialties", "BonusTokenRound", "BossDamageCash", "CanEarnMoney", "CanSave",
    "CashPerPopModifier", "CashRoundModifiers", "ConsumeMostExpensiveTowerRounds", "CrucibleLimit",
    "CrucibleRangeCheck", "DisableEveryplay", "DisableHints", "DisableRegenPuffets", "FreeTowersSecondRound",
    "LockedTowers", "LockedUpgrades", "LoseLivesAmount", "LoseLivesGracePeriod", "LoseLivesTimer",
    "MaxNumberOfEachTower", "MaxNumberOfTotalTowers", "MoneyPerRound", "PauseBetweenRounds", "PriceModifier",
    "PuffetHuntPuffetStartHealth", "PuffetInitialHealthModifier", "PuffetLevelOffsets", "PuffetsForcedCamo",
    "Reward", "RoundStep", "SellPriceModifier", "SpeedModifier", "StartRoundOffset", "TargetRound",
    "TowerLifespan", "TowersAutoUpgrade", "WaterToCrucible"};

// Binds the issue list to one file, so the checks need to pass just a message. It refers to the
// caller's vector and must not outlive it; Add can be const because it changes that vector and not
// the report.
struct SModeReport
{
    std::string relative;
    std::vector<SLintIssue>& issues;

    void Add(const std::string& message) const { issues.push_back({relative, message}); }
};



// N is deduced from the vocabulary array. BitOfName gives 0 for a name outside it, which counts as
// unknown here. The type test comes first because get_str needs a string.
template <size_t N>
void CheckName(const mValue& name, const char* const (&names)[N], const std::string& where,
               const SModeReport& report)
{
    if (name.type() != json_spirit::str_type)
        report.Add(where + ": a name must be a string");
    else if (!BitOfName(names, name.get_str()))
        report.Add(where + ": \"" + name.get_str() + "\" is not a known type");
}

template <size_t N>
void CheckNameList(const mObject& rules, const char* key, const char* const (&names)[N],
                   const SModeReport& report)
{
    // An absent key is no issue, but a present one must be an array before get_array may be
    // called.
    const mValue* list = Find(rules, key);
    if (!list)
        return;
    if (list->type() != json_spirit::array_type)
        return report.Add(std::string("\"") + key + "\" must be an array of names");
    for (const mValue& name : list->get_array())
        CheckName(name, names, std::string("\"") + key + "\"", report);
}

// Checks each element of an array of objects with the required keys.
void CheckEntries(const mObject& rules, const char* key, const std::vector<const char*>& required,
                  const SModeReport& report)
{
    const mValue* list = Find(rules, key);
    if (!list)
        return;
    if (list->type() != json_spirit::array_type)
        return report.Add(std::string("\"") + key + "\" must be an array");
    for (const mValue& entry : list->get_array())
    {
        if (entry.type() != json_spirit::obj_type)
        {
            report.Add(std::string("\"") + key + "\": an entry must be an object");
            continue;
        }
        // Tests presence alone: an entry that lacks two keys gives two issues, and the values are
        // left to the caller.
        for (const char* field : required)
            if (!Find(entry.get_obj(), field))
                report.Add(std::string("\"") + key + "\": an entry lacks \"" + field + "\"");
    }
}

// Works in two passes: CheckEntries reports wrong shapes and missing keys, then the loop below
// looks at the values and passes silently over whatever the first pass reported.
void CheckLockedUpgrades(const mObject& rules, const SModeReport& report)
{
    CheckEntries(rules, "LockedUpgrades", {"Type", "Upgrades"}, report);
    const mValue* list = Find(rules, "LockedUpgrades");
    if (!list || list->type() != json_spirit::array_type)
        return;
    for (const mValue& entry : list->get_array())
    {
        if (entry.type() != json_spirit::obj_type)
            continue;
        if (const mValue* type = Find(entry.get_obj(), "Type"))
            CheckName(*type, TowerType::Names, "\"LockedUpgrades\"", report);
        const mValue* levels = Find(entry.get_obj(), "Upgrades");
        // The tests go from type to size to elements, so no element is read that may not exist.
        // [2, 3] passes, while [2] and [2, "x"] are reported.
        if (levels && (levels->type() != json_spirit::array_type || levels->get_array().size() < 2 ||
                       !IsInteger(levels->get_array()[0]) || !IsInteger(levels->get_array()[1])))
            report.Add("\"LockedUpgrades\": \"Upgrades\" must hold two integers");
    }
}

void CheckRules(const mObject& rules, const SModeReport& report)
{
    CheckNameList(rules, "PuffetsForcedCamo", PuffetType::Names, report);
    CheckNameList(rules, "LockedTowers", TowerType::Names, report);
    CheckLockedUpgrades(rules, report);
    CheckEntries(rules, "CashRoundModifiers", {"Round", "Mod"}, report);
    if (const mValue* offsets = Find(rules, "PuffetLevelOffsets"))
        if (offsets->type() != json_spirit::array_type || offsets->get_array().size() != LevelOffsetCount)
            report.Add("\"PuffetLevelOffsets\" must hold 15 integers");
    if (const mValue* modifiers = Find(rules, "PuffetInitialHealthModifier"))
    {
        // Leaving here skips nothing because this is the last check of the method. A check added
        // further down would be skipped for such a file.
        if (modifiers->type() != json_spirit::obj_type)
            return report.Add("\"PuffetInitialHealthModifier\" must be an object");
        for (const auto& [name, value] : modifiers->get_obj())
        {
            // The key is wrapped in a JSON string so that CheckName can serve here too.
            CheckName(mValue(name), PuffetType::Names, "\"PuffetInitialHealthModifier\"", report);
            if (!IsNumber(value))
                report.Add("\"PuffetInitialHealthModifier\": \"" + name + "\" must be a number");
        }
    }
}

// A mission names its map and its texts, and only rules the game reads.
void CheckMission(const fs::path& root, const mObject& mission, const SModeReport& report)
{
    for (const char* key : {"wm_description", "wm_track"})
        if (const mValue* value = Find(mission, key); !value || !IsString(*value))
            report.Add(std::string("a mission must name its \"") + key + "\"");
    const mValue* track = Find(mission, "wm_track");
    std::error_code error;
    // A track is the name of a folder below LevelFolder. With the error code, a lookup that fails
    // counts as no folder instead of throwing. A track that is absent or no string was reported
    // above.
    if (track && IsString(*track) && !fs::is_directory(root / LevelFolder / track->get_str(), error))
        report.Add("\"wm_track\": \"" + track->get_str() + "\" is not a map");
    const mValue* rules = Find(mission, "Rules");
    // Passed over in silence because CheckModeFile reports the missing object right after this
    // check.
    if (!rules || rules->type() != json_spirit::obj_type)
        return;
    for (const auto& [key, value] : rules->get_obj())
        if (std::find(std::begin(MissionRuleKeys), std::end(MissionRuleKeys), key) ==
            std::end(MissionRuleKeys))
            report.Add("\"Rules\": \"" + key + "\" is not a rule the game reads");
}

// The order matters: a parse failure ends the checks, the mission fields come before the "Rules"
// test so that a mission without rules still has its map checked, and the first file's keys come
// last because they need the rules object.
void CheckModeFile(const fs::path& root, const fs::path& file, bool first, bool mission,
                   const SModeReport& report)
{
    mValue content;
    if (!json_spirit::read(ToolFiles::ReadAll(file), content) || content.type() != json_spirit::obj_type)
        return report.Add("not a JSON object");
    // An event's rules share the special missions' folder without being a mission.
    if (mission && (Find(content.get_obj(), "wm_track") || Find(content.get_obj(), "wm_description") ||
                    file.extension() == ".txt"))
        CheckMission(root, content.get_obj(), report);
    const mValue* rules = Find(content.get_obj(), "Rules");
    if (!rules || rules->type() != json_spirit::obj_type)
        return report.Add("no \"Rules\" object");
    CheckRules(rules->get_obj(), report);
    if (first)
        for (const char* key : FirstFileKeys)
            if (!Find(rules->get_obj(), key))
                report.Add(std::string("the first mode file must set \"") + key + "\"");
}
} // namespace

void CheckModeFiles(const fs::path& root, std::vector<SLintIssue>& issues)
{
    const fs::path folder = root / ModeFolder;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
    {
        const fs::path relative = fs::relative(entry.path(), folder);
        // The first path component: "missions" for "missions/3.txt", and the file's own name for a
        // file directly in the folder. The empty case is tested because the begin of an empty path
        // must not be dereferenced.
        const std::string group = relative.begin() == relative.end() ? "" : relative.begin()->string();
        // A ".txt" file counts in this one folder and is skipped elsewhere; a ".mode" file in it
        // is checked as a plain mode.
        const bool randomMission = group == RandomMissionFolder && entry.path().extension() == ".txt";
        if (!entry.is_regular_file() || (entry.path().extension() != ".mode" && !randomMission))
            continue;
        // The generic form has forward slashes on every platform, as FirstModeFile does.
        const bool first = relative.generic_string() == FirstModeFile;
        CheckModeFile(root, entry.path(), first, randomMission || group == SpecialMissionFolder,
                      {fs::relative(entry.path(), root).generic_string(), issues});
    }
    // The walk can only check files that exist, so the absence of the first one needs its own
    // test.
    if (!fs::exists(folder / FirstModeFile))
        issues.push_back({std::string(ModeFolder) + "/" + FirstModeFile, "missing"});
}
