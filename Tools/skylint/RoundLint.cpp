#include "RoundLint.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "LintJson.h"
#include "common/ToolFiles.h"

#include <set>

namespace fs = std::filesystem;
using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;
using namespace lint;

namespace
{
constexpr const char* RoundModeFolder = "Assets/JSON/GameModeDefinitions/";
constexpr const char* DefaultModeFile = "Default/Default.mode";

struct SRoundReport
{
    std::string relative;
    std::vector<SLintIssue>& issues;

    void Add(const std::string& message) const { issues.push_back({relative, message}); }
};

// The round files a mode file names; none when it names none or cannot be read.
std::vector<std::string> NamedRoundFiles(const fs::path& modeFile)
{
    mValue root;
    std::vector<std::string> names;
    if (!json_spirit::read(ToolFiles::ReadAll(modeFile), root) || root.type() != json_spirit::obj_type)
        return names;
    const mValue* setup = Find(root.get_obj(), "Setup");
    const mValue* files =
        setup && setup->type() == json_spirit::obj_type ? Find(setup->get_obj(), "RoundFiles") : nullptr;
    if (files && IsArray(*files))
        for (const mValue& name : files->get_array())
            if (IsString(name))
                names.push_back(name.get_str());
    return names;
}

void CheckWave(const mValue& wave, const std::string& where, const SRoundReport& report)
{
    if (wave.type() != json_spirit::obj_type)
        return report.Add(where + "a wave must be an object");
    const mObject& object = wave.get_obj();
    const mValue* puffet = Find(object, "Puffet");
    if (!puffet || !IsString(*puffet))
        report.Add(where + "\"Puffet\" must be a puffet type name");
    else if (!BitOfName(PuffetType::Names, puffet->get_str()))
        report.Add(where + "\"" + puffet->get_str() + "\" is not a known puffet type");
    for (const char* key : {"IsCamo", "IsRegen"})
        if (const mValue* flag = Find(object, key); !flag || !IsBool(*flag))
            report.Add(where + "\"" + key + "\" must be true or false");
    const mValue* count = Find(object, "Count");
    if (!count || !IsInteger(*count) || count->get_int64() <= 0)
        report.Add(where + "\"Count\" must be an integer above 0");
    const mValue* start = Find(object, "StartTime");
    if (!start || !IsNumber(*start) || start->get_real() < 0.0)
        report.Add(where + "\"StartTime\" must be a number of seconds, 0 or more");
    if (const mValue* duration = Find(object, "Duration"); !duration || !IsNumber(*duration))
        report.Add(where + "\"Duration\" must be a number of seconds");
}

// Checks the rounds of a file and gives the indices they are placed at, as the round reader
// places them: at "Round", or after the last entry without it.
std::set<int64_t> CheckRoundFile(const fs::path& file, const SRoundReport& report)
{
    std::set<int64_t> indices;
    mValue root;
    if (!json_spirit::read(ToolFiles::ReadAll(file), root) || root.type() != json_spirit::obj_type)
    {
        report.Add("not a JSON object");
        return indices;
    }
    const mValue* rounds = Find(root.get_obj(), "Rounds");
    if (!rounds || !IsArray(*rounds))
    {
        report.Add("\"Rounds\" must be an array of rounds");
        return indices;
    }
    int64_t length = 0;
    for (size_t i = 0; i < rounds->get_array().size(); ++i)
    {
        const mValue& round = rounds->get_array()[i];
        const std::string where = "round entry " + std::to_string(i) + ": ";
        if (round.type() != json_spirit::obj_type)
        {
            report.Add(where + "must be an object");
            continue;
        }
        const mObject& object = round.get_obj();
        const mValue* number = Find(object, "Round");
        if (number && !IsInteger(*number))
            report.Add(where + "\"Round\" must be an integer");
        const int64_t index =
            number && IsInteger(*number) && number->get_int64() >= 0 ? number->get_int64() : length;
        length = std::max(length, index + 1);
        if (const mValue* hint = Find(object, "Hint"); !hint || !IsString(*hint))
            report.Add(where + "\"Hint\" must be a text (it may be empty)");
        const mValue* waves = Find(object, "Waves");
        if (!waves || !IsArray(*waves))
        {
            report.Add(where + "\"Waves\" must be an array of waves");
            continue;
        }
        for (size_t w = 0; w < waves->get_array().size(); ++w)
            CheckWave(waves->get_array()[w], where + "wave " + std::to_string(w) + ": ", report);
        indices.insert(index);
    }
    return indices;
}
} // namespace

void CheckRoundFiles(const fs::path& root, std::vector<SLintIssue>& issues)
{
    const fs::path folder = root / RoundModeFolder;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return;
    std::set<std::string> files;
    std::vector<std::pair<std::string, std::string>> named; // (round file, mode file naming it)
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
    {
        if (!entry.is_regular_file())
            continue;
        const std::string relative = fs::relative(entry.path(), folder).generic_string();
        if (entry.path().extension() == ".rounds")
            files.insert(relative);
        else if (entry.path().extension() == ".mode")
            for (const std::string& name : NamedRoundFiles(entry.path()))
                named.emplace_back(name, relative);
    }
    for (const auto& [name, mode] : named)
    {
        if (fs::is_regular_file(folder / name, error))
            files.insert(name);
        else
            issues.push_back({std::string(RoundModeFolder) + mode,
                              "names the round file \"" + name + "\", which does not exist"});
    }
    std::map<std::string, std::set<int64_t>> defined;
    for (const std::string& name : files)
        defined[name] = CheckRoundFile(folder / name, {RoundModeFolder + name, issues});

    const std::vector<std::string> fallback = NamedRoundFiles(folder / DefaultModeFile);
    if (fallback.empty())
        return;
    std::set<int64_t> covered;
    for (const std::string& name : fallback)
        covered.insert(defined[name].begin(), defined[name].end());
    std::string missing;
    for (int64_t index = 0; index <= DesignedRounds; ++index)
        if (!covered.contains(index))
            missing += (missing.empty() ? "" : ", ") + std::to_string(index);
    if (!missing.empty())
        issues.push_back({std::string(RoundModeFolder) + DefaultModeFile,
                          "its round files leave rounds undefined: " + missing});
}
