/*
 * Walks the weapon and upgrade definition folders, parses each ".weapon" and ".upgrades" file as
 * JSON and reports tasks the game could not show or run as written. One checker is built per file;
 * it recurses through the JSON and tests every object by its keys, whatever its place in the tree.
 * Problems are appended to the caller's issue list, and nothing stops at the first one.
 */
#include "WeaponTaskLint.h"

#include "Game/Objects/Weapons/WeaponTasks/Core/TaskGraphics.h"
#include "LintJson.h"
#include "common/ToolFiles.h"

#include <algorithm>
#include <set>

namespace fs = std::filesystem;
using json_spirit::mObject;
using json_spirit::mValue;
using namespace lint;

namespace
{
constexpr const char* TaskFolders[] = {"Assets/JSON/WeaponDefinitions", "Assets/JSON/UpgradeDefinitions"};

// A status may be one name or an array of names, so arrays recurse; any other type names nothing.
bool NamesShred(const mValue& status)
{
    if (IsString(status))
        return status.get_str() == "ShredPuffet";
    if (!IsArray(status))
        return false;
    const auto& names = status.get_array();
    return std::any_of(names.begin(), names.end(), [](const mValue& name) { return NamesShred(name); });
}

struct STaskFileCheck
{
    const fs::path& root;
    const std::set<std::string>& frames;
    const std::string& relative;
    // Decides whether a missing "DamageRate" is a problem.
    bool definition; // a weapon definition, not an upgrade that changes one
    std::vector<SLintIssue>& issues;

    void CheckFrame(const mObject& object, const char* key) const
    {
        const mValue* frame = Find(object, key);
        // An absent or non-string value is passed over, since other objects may use the same key
        // differently.
        if (frame && IsString(*frame) && !frames.contains(frame->get_str()))
            issues.push_back({relative, std::string("\"") + key + "\" \"" + frame->get_str() +
                                            "\" is not a frame of sheet '" + TaskFrameSheet + "'"});
    }

    void CheckSpriteFile(const mObject& object) const
    {
        const mValue* file = Find(object, "SpriteFile");
        if (!file || !IsString(*file) || file->get_str().empty())
            return;
        const std::string& value = file->get_str();
        // A bare name is looked up in the weapon sprite folder; a value with a "/" is taken from
        // the asset root as it stands.
        const std::string path = value.find('/') == std::string::npos ? WeaponSpriteFolder + value : value;
        if (!fs::is_regular_file(root / path))
            issues.push_back(
                {relative, "\"SpriteFile\" \"" + value + "\": compound " + path + " does not exist"});
    }

    // The game plans no shred without a rate of 0 or more and lets the puffet go after the
    // duration; a definition without "DamageRate" has -1.
    void CheckShredRate(const mObject& object) const
    {
        const mValue* status = Find(object, "Status");
        if (!status || !NamesShred(*status))
            return;
        const mValue* rate = Find(object, "DamageRate");
        // A rate that is present must be a number: 0 passes, -1 or "2" as a string is reported. An
        // absent rate is reported for a definition but passes in an upgrade, which may leave the
        // rate unchanged.
        if (rate ? IsNumber(*rate) && rate->get_real() >= 0.0 : !definition)
            return;
        issues.push_back({relative, "a \"ShredPuffet\" task needs a \"DamageRate\" of 0 or more"});
    }

    // Every object of the file, at any depth: task trees nest, upgrades wrap them.
    void Visit(const mValue& value) const
    {
        if (value.type() == json_spirit::array_type)
            for (const mValue& item : value.get_array())
                Visit(item);
        // Arrays end here too, their items having been visited above.
        if (value.type() != json_spirit::obj_type)
            return;
        const mObject& object = value.get_obj();
        CheckFrame(object, "GraphicName");
        CheckFrame(object, "Graphic");
        CheckSpriteFile(object);
        CheckShredRate(object);
        for (const auto& [key, member] : object)
            Visit(member);
    }
};
} // namespace

void CheckWeaponTasks(const fs::path& root, const CSkyLint::SheetIndex& sheets,
                      std::vector<SLintIssue>& issues)
{
    // Gives the reference below something lasting to bind to when the sheet is not indexed; every
    // named frame is then reported.
    static const std::set<std::string> noFrames;
    const auto sheet = sheets.find(TaskFrameSheet);
    const std::set<std::string>& frames = sheet == sheets.end() ? noFrames : sheet->second;
    for (const char* folder : TaskFolders)
    {
        // With the error code, a folder that cannot be opened gives an empty walk instead of an
        // exception.
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder, error))
        {
            const fs::path& file = entry.path();
            if (file.extension() != ".weapon" && file.extension() != ".upgrades")
                continue;
            mValue parsed;
            if (!json_spirit::read(ToolFiles::ReadAll(file), parsed))
                continue; // the tower checks report unreadable files
            const std::string relative = fs::relative(file, root).generic_string();
            STaskFileCheck{root, frames, relative, file.extension() == ".weapon", issues}.Visit(parsed);
        }
    }
}
