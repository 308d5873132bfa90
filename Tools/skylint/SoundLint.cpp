/*
 * Checks the sound-set files and appends an issue for each fault it meets. CheckSoundSets reads
 * the global set first, then reads each turn set against a copy of the owners that the global set
 * left behind, and CheckSoundSet does the work for one file. That owner map is what links the
 * reads, so the global set has to come first.
 */
#include "SoundLint.h"

#include "LintJson.h"
#include "common/ToolFiles.h"

#include <map>
#include <string>

namespace fs = std::filesystem;
using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;
using namespace lint;

namespace
{
constexpr const char* SoundSetFolder = "Assets/JSON/Audio/";
constexpr const char* GlobalSet = "global.json";
constexpr const char* TurnSets[] = {"menu_sfx.json", "game_sfx.json"};

// Each listed file with the group that listed it first.
using SoundFileOwners = std::map<std::string, std::string>;

bool IsSoundEntry(const mValue& entry)
{
    if (!IsArray(entry) || entry.get_array().size() != 3)
        return false;
    const mArray& parts = entry.get_array();
    if (!IsString(parts[0]) || !IsNumber(parts[1]) || !IsArray(parts[2]))
        return false;
    for (const mValue& file : parts[2].get_array())
        if (!IsString(file))
            return false;
    return true;
}

// Reads one set, reporting its faults; its files join the owners.
void CheckSoundSet(const fs::path& root, const std::string& name, SoundFileOwners& owners,
                   std::vector<SLintIssue>& issues)
{
    const std::string relative = std::string(SoundSetFolder) + name;
    auto report = [&](const std::string& message) { issues.push_back({relative, message}); };
    mValue value;
    if (!json_spirit::read(ToolFiles::ReadAll(root / relative), value) || value.type() != json_spirit::obj_type)
        return report("must be a JSON object with \"SFX\"");
    const mValue* entries = Find(value.get_obj(), "SFX");
    if (!entries || !IsArray(*entries))
        return report("\"SFX\" must be an array of [name, minimum interval, [files]]");
    for (const mValue& entry : entries->get_array())
    {
        // IsSoundEntry proves the shapes that the get_ calls below rely on, so it runs first. A
        // broken entry ends the check, and files listed after it never join the owners.
        if (!IsSoundEntry(entry))
            return report("an entry must be [name, minimum interval, [files]] (the groups after it are not read): " +
                          json_spirit::write(entry));
        const std::string& group = entry.get_array()[0].get_str();
        for (const mValue& file : entry.get_array()[2].get_array())
        {
            const std::string& sound = file.get_str();
            if (!fs::is_regular_file(root / "Assets/Audio" / sound))
                report(group + ": no sound file Assets/Audio/" + sound);
            // emplace leaves an existing key alone, so owner still points at the first group: if A
            // and then B list x, B is reported and A is named.
            const auto [owner, added] = owners.emplace(sound, group);
            if (!added)
                report(group + ": " + sound + " is already listed by " + owner->second +
                       " (a second listing is silent)");
        }
    }
}
} // namespace

void CheckSoundSets(const fs::path& root, std::vector<SLintIssue>& issues)
{
    if (!fs::is_directory(root / SoundSetFolder))
        return;
    SoundFileOwners global;
    CheckSoundSet(root, GlobalSet, global, issues);
    for (const char* set : TurnSets)
    {
        // A fresh copy per turn set keeps menu and game apart: a sound listed in both passes,
        // while one listed in global and menu is reported.
        SoundFileOwners loadedTogether = global;
        CheckSoundSet(root, set, loadedTogether, issues);
    }
}
