/*
 * Runs each boss ability file through the game's own ability reader and reports what that reader
 * or the data rules would reject. A file must first parse as a JSON object; the reader then builds
 * its info, and the checks combine that result with the raw JSON, which still shows which keys the
 * file really has. Issues go to the caller's list under a path relative to the root.
 */
#include "AbilityLint.h"

#include "Game/Factories/PuffetAbilityFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "LintJson.h"
#include "common/ToolFiles.h"

namespace fs = std::filesystem;
using json_spirit::mValue;
using namespace lint;

namespace
{
constexpr const char* AbilityLintFolder = "Assets/JSON/PuffetAbilities";

// Expects an array of levels, each an array of names. Values of another shape are passed over
// here.
void CheckSpawnNames(const mValue& spawns, const std::string& relative, std::vector<SLintIssue>& issues)
{
    if (spawns.type() != json_spirit::array_type)
        return;
    for (const mValue& level : spawns.get_array())
        if (level.type() == json_spirit::array_type)
            for (const mValue& name : level.get_array())
                if (IsString(name) && BitOfName(PuffetType::Names, name.get_str()) == 0)
                    issues.push_back(
                        {relative, "\"PuffetSpawns\": \"" + name.get_str() + "\" is not a puffet type"});
}
} // namespace

void CheckPuffetAbilityFiles(const fs::path& root, std::vector<SLintIssue>& issues)
{
    const fs::path folder = root / AbilityLintFolder;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return;
    CPuffetAbilityFactory reader;
    for (const auto& entry : fs::directory_iterator(folder, error))
    {
        if (entry.path().extension() != ".json")
            continue;
        const std::string relative = fs::relative(entry.path(), root).generic_string();
        mValue parsed;
        if (!json_spirit::read(ToolFiles::ReadAll(entry.path()), parsed) ||
            parsed.type() != json_spirit::obj_type)
        {
            issues.push_back({relative, "not a JSON object"});
            continue;
        }
        const std::unique_ptr<SPuffetAbilityInfo> info = reader.Create(parsed.get_obj());
        // Asked straight after Create, because one reader serves all the files.
        if (!reader.GetStopKey().empty())
            issues.push_back({relative, "the reader stops at \"" + reader.GetStopKey() +
                                            "\" (a value of the wrong kind)"});
        if (const mValue* spawns = Find(parsed.get_obj(), "PuffetSpawns"))
            CheckSpawnNames(*spawns, relative, issues);
        // A negative section count is raised to 0, since the cast would turn it into a huge
        // number. Three sections with two percentages are reported.
        if (Find(parsed.get_obj(), "RegenPercentages") &&
            info->RegenPercentages.size() < static_cast<size_t>(std::max(info->NumSections, 0)))
            issues.push_back({relative, "\"RegenPercentages\" needs at least \"NumSections\" (" +
                                            std::to_string(info->NumSections) + ") entries"});
    }
}
