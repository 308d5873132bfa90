#include "SkyLint.h"

#include "AbilityLint.h"
#include "LocLint.h"
#include "ModeLint.h"
#include "PuffetLint.h"
#include "RoundLint.h"
#include "SoundLint.h"
#include "TowerLint.h"
#include "TrackLint.h"
#include "WeaponTaskLint.h"

#include "LintJson.h"
#include "Utilities/JsonSpirit.h"
#include "Utilities/XML/Ticpp.h"
#include "common/ToolFiles.h"

namespace fs = std::filesystem;
using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;
using namespace lint;

namespace
{
constexpr const char* SizeFolders[] = {"Low", "High", "Tablet", "Ultra"};
constexpr const char* SheetLists[] = {"Assets/Textures/SpriteInfo.xml", "Assets/Textures/FullSpriteInfo.xml"};

// The data archive cannot hold zero-length entries: opening one fails.
void CheckNotEmpty(const fs::path& file, const std::string& relative, std::vector<SLintIssue>& issues)
{
    if (fs::file_size(file) == 0)
        issues.push_back({relative, "empty file (the archive cannot open zero-length entries)"});
}

// Reports what a stage file gets wrong, in the words of the file.
class CStageIssues
{
public:
    CStageIssues(const std::string& relative, std::vector<SLintIssue>& issues)
        : m_relative(relative), m_issues(issues)
    {
    }

    void Add(const std::string& where, const std::string& message)
    {
        m_issues.push_back({m_relative, where + message});
    }

    bool Pair(const mObject& object, const char* key, bool integers, const std::string& where)
    {
        const mValue* value = Find(object, key);
        bool good = value && value->type() == json_spirit::array_type && value->get_array().size() == 2;
        if (good)
            for (const mValue& item : value->get_array())
                good = good && (integers ? item.type() == json_spirit::int_type : IsNumber(item));
        if (!good)
            Add(where,
                std::string("\"") + key + "\" must be an array of 2 " + (integers ? "integers" : "numbers"));
        return good;
    }

    void Typed(const mObject& object, const char* key, bool (*test)(const mValue&), const char* kind,
               const std::string& where)
    {
        const mValue* value = Find(object, key);
        if (value && !test(*value))
            Add(where, std::string("\"") + key + "\" must be " + kind);
    }

private:
    std::string m_relative;
    std::vector<SLintIssue>& m_issues;
};

const mArray& ArrayOrEmpty(const mObject& object, const char* key)
{
    static const mArray empty;
    const mValue* value = Find(object, key);
    return value && value->type() == json_spirit::array_type ? value->get_array() : empty;
}

// The placement every actor and keyframe carries; the loader has no default for it.
void CheckPlacement(const mObject& object, CStageIssues& report, const std::string& where, bool isActor)
{
    report.Pair(object, "Position", false, where);
    report.Pair(object, "Scale", false, where);
    const bool aligned = report.Pair(object, "Alignment", true, where);
    report.Typed(object, "Angle", IsNumber, "a number", where);
    report.Typed(object, "Alpha", IsNumber, "a number", where);
    report.Typed(object, "Colour", IsInteger, "an integer", where);
    report.Typed(object, "Flip", IsInteger, "an integer", where);
    report.Typed(object, "Shown", IsBool, "true or false", where);
    if (!isActor)
        return;
    // A missing alpha reads as 0: an invisible actor.
    if (!Find(object, "Alpha"))
        report.Add(where, "\"Alpha\" is missing (the default 0 hides the actor; write \"Alpha\": 1)");
    if (aligned)
    {
        const mArray& alignment = object.at("Alignment").get_array();
        if (alignment[0].get_int() == 5 || alignment[1].get_int() == 5)
            report.Pair(object, "Point", false, where);
    }
}
} // namespace

CSkyLint::SheetIndex CSkyLint::IndexSheets(std::vector<SLintIssue>& issues,
                                           std::vector<SPlaceholder>* placeholders) const
{
    SheetIndex sheets;
    for (const char* size : SizeFolders)
    {
        std::error_code error;
        const fs::path folder = m_root / "Assets/Textures" / size;
        if (!fs::is_directory(folder, error))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        {
            if (entry.path().extension() != ".xml")
                continue;
            const std::string relative = fs::relative(entry.path(), m_root).generic_string();
            try
            {
                ticpp::Document document;
                document.Parse(ToolFiles::ReadAll(entry.path()));
                for (ticpp::Element frames :
                     document.FirstChildElement("SpriteInformation").ChildElements("FrameInformation"))
                {
                    std::set<std::string>& names = sheets[frames.GetAttribute("name")];
                    auto addCell = [&](const ticpp::Element& cell, const std::string& sheet)
                    {
                        const std::string name = cell.GetAttribute("name");
                        names.insert(name);
                        if (placeholders && std::string(size) == "Low" &&
                            cell.GetAttributeOrEmpty("placeholder") == "1")
                            placeholders->push_back({sheet + "/" + name, cell.GetAttributeOrEmpty("mark")});
                    };
                    const std::string sheet = frames.GetAttribute("name");
                    for (ticpp::Element child : frames.ChildElements())
                    {
                        if (child.Value() == "Cell")
                            addCell(child, sheet);
                        else if (child.Value() == "Animation")
                            for (ticpp::Element frame : child.ChildElements())
                            {
                                if (frame.Value() == "Cell")
                                    addCell(frame, sheet);
                                else if (frame.Value() == "CellBlock")
                                    for (int n = 1; n <= frame.GetAttribute<int>("nFrames"); ++n)
                                        names.insert(frame.GetAttribute("name") + "_frame_" +
                                                     std::to_string(n));
                            }
                    }
                }
            }
            catch (const ticpp::Exception& e)
            {
                issues.push_back({relative, std::string("unreadable sheet: ") + e.what()});
            }
        }
    }
    return sheets;
}

void CSkyLint::CheckSheetLists(const SheetIndex& sheets, std::vector<SLintIssue>& issues) const
{
    for (const char* list : SheetLists)
    {
        const fs::path file = m_root / list;
        if (!fs::exists(file))
            continue;
        try
        {
            ticpp::Document document;
            document.Parse(ToolFiles::ReadAll(file));
            for (ticpp::Element entry :
                 document.FirstChildElement("SpriteInformation").ChildElements("SpriteInfoXml"))
                if (entry.GetAttributeOrEmpty("required") != "no" &&
                    !sheets.count(entry.GetAttribute("name")))
                    issues.push_back({list, "sheet '" + entry.GetAttribute("name") +
                                                "' has no sheet XML in any size folder"});
        }
        catch (const ticpp::Exception& e)
        {
            issues.push_back({list, std::string("unreadable sheet list: ") + e.what()});
        }
    }
}

void CSkyLint::CheckStage(const mValue& root, const std::string& relative, const SheetIndex& sheets,
                          std::vector<SLintIssue>& issues) const
{
    if (root.type() != json_spirit::obj_type)
        return;
    const mObject& stage = root.get_obj();
    const mValue* options = Find(stage, "stageOptions");
    if (!options)
        return;
    CStageIssues report(relative, issues);
    if (options->type() != json_spirit::obj_type)
    {
        report.Add("", "\"stageOptions\" must be an object");
        return;
    }
    const mObject& stageOptions = options->get_obj();
    report.Typed(stageOptions, "StageLength", IsNumber, "a number", "stageOptions: ");
    report.Typed(stageOptions, "Version", IsInteger, "an integer", "stageOptions: ");
    std::map<std::string, std::string> sheetOf;
    for (const mValue& entry : ArrayOrEmpty(stageOptions, "SpriteInfo"))
        if (entry.type() == json_spirit::obj_type)
        {
            const mValue* name = Find(entry.get_obj(), "SpriteInfo");
            const mValue* sheet = Find(entry.get_obj(), "Texture");
            if (name && sheet && IsString(*name) && IsString(*sheet))
                sheetOf.emplace(name->get_str(), sheet->get_str());
        }

    std::set<int> uids;
    const mArray& actors = ArrayOrEmpty(stage, "actors");
    for (size_t i = 0; i < actors.size(); ++i)
    {
        const std::string where = "actor " + std::to_string(i) + ": ";
        if (actors[i].type() != json_spirit::obj_type)
        {
            report.Add(where, "must be an object");
            continue;
        }
        const mObject& actor = actors[i].get_obj();
        CheckPlacement(actor, report, where, true);
        report.Typed(actor, "uid", IsInteger, "an integer", where);
        if (const mValue* uid = Find(actor, "uid"); uid && IsInteger(*uid))
            uids.insert(uid->get_int());
        else
            uids.insert(0);
        const mValue* typeValue = Find(actor, "type");
        const int type = typeValue && IsInteger(*typeValue) ? typeValue->get_int() : 1;
        const mValue* spriteValue = Find(actor, "sprite");
        const std::string sprite = spriteValue && IsString(*spriteValue) ? spriteValue->get_str() : "";
        if (type == 1)
        {
            const std::string name = sprite.substr(sprite.rfind('/') + 1);
            auto sheet = sheetOf.find(name);
            if (sheet == sheetOf.end())
                report.Add(where, "sprite '" + name + "' is not in stageOptions/SpriteInfo");
            else if (!sheets.count(sheet->second) || !sheets.at(sheet->second).count(name))
                report.Add(where, "sprite '" + name + "' is not in sheet '" + sheet->second + "'");
        }
        else if (type == 2)
        {
            const size_t slash = sprite.rfind('/');
            const std::string own = fs::path(relative).parent_path().generic_string() + "/";
            const std::string nested = slash == std::string::npos ? own + sprite : sprite;
            if (sprite.empty() || !fs::exists(m_root / nested))
                report.Add(where, "nested compound '" + nested + "' does not exist");
        }
        else
            report.Add(where, "\"type\" must be 1 (sprite) or 2 (compound)");
    }

    const mArray& timelines = ArrayOrEmpty(stage, "timelines");
    for (size_t t = 0; t < timelines.size(); ++t)
    {
        const std::string where = "timeline " + std::to_string(t) + ": ";
        if (timelines[t].type() != json_spirit::obj_type)
        {
            report.Add(where, "must be an object");
            continue;
        }
        const mObject& timeline = timelines[t].get_obj();
        const mValue* uid = Find(timeline, "spriteuid");
        if (!uid || !IsInteger(*uid) || !uids.count(uid->get_int()))
            report.Add(where, "\"spriteuid\" names no actor");
        const mArray& keys = ArrayOrEmpty(timeline, "stage");
        for (size_t k = 0; k < keys.size(); ++k)
        {
            const std::string at = where + "keyframe " + std::to_string(k) + ": ";
            if (keys[k].type() != json_spirit::obj_type)
                report.Add(at, "must be an object");
            else
            {
                CheckPlacement(keys[k].get_obj(), report, at, false);
                report.Typed(keys[k].get_obj(), "Time", IsNumber, "a number", at);
            }
        }
    }
    const mValue* version = Find(stageOptions, "Version");
    if (version && IsInteger(*version) && version->get_int() == 1 && actors.size() != timelines.size())
        report.Add("", "has " + std::to_string(actors.size()) + " actors but " +
                           std::to_string(timelines.size()) +
                           " timelines (version 1 wants one timeline per actor)");
    for (const char* key : {"actors", "timelines", "events", "customvariables"})
        report.Typed(stage, key, IsArray, "an array", "");
    for (const mValue& event : ArrayOrEmpty(stage, "events"))
        if (event.type() == json_spirit::obj_type)
        {
            report.Typed(event.get_obj(), "Time", IsNumber, "a number", "event: ");
            report.Typed(event.get_obj(), "Key", IsString, "a string", "event: ");
            report.Typed(event.get_obj(), "String", IsString, "a string", "event: ");
        }
}

std::vector<SLintIssue> CSkyLint::Run() const
{
    std::vector<SLintIssue> issues;
    std::error_code error;
    if (!fs::is_directory(m_root / "Assets", error))
    {
        issues.push_back({"Assets", "missing asset folder"});
        return issues;
    }
    const SheetIndex sheets = IndexSheets(issues, nullptr);
    CheckSheetLists(sheets, issues);
    CheckModeFiles(m_root, issues);
    CheckPuffetFiles(m_root, issues);
    CheckPuffetAbilityFiles(m_root, issues);
    CheckRoundFiles(m_root, issues);
    CheckTrackLists(m_root, issues);
    CheckSoundSets(m_root, issues);
    CheckTowerFiles(m_root, issues, &sheets);
    CheckWeaponTasks(m_root, sheets, issues);
    CheckLanguages(m_root, sheets, issues);
    for (const auto& entry : fs::recursive_directory_iterator(m_root, error))
    {
        if (!entry.is_regular_file())
            continue;
        const std::string relative = fs::relative(entry.path(), m_root).generic_string();
        CheckNotEmpty(entry.path(), relative, issues);
        if (entry.path().extension() != ".json")
            continue;
        json_spirit::mValue value;
        if (!json_spirit::read(ToolFiles::ReadAll(entry.path()), value))
            issues.push_back({relative, "not valid JSON"});
        else
            CheckStage(value, relative, sheets, issues);
    }
    if (error)
        issues.push_back({"", "cannot read the asset root: " + error.message()});
    return issues;
}

std::vector<std::string> CSkyLint::ListPlaceholders(const std::string& road) const
{
    std::vector<SLintIssue> ignored;
    std::vector<SPlaceholder> placeholders;
    IndexSheets(ignored, &placeholders);
    std::vector<std::string> sprites;
    for (const SPlaceholder& placeholder : placeholders)
        if (road.empty() || placeholder.mark == road)
            sprites.push_back(placeholder.sprite);
    return sprites;
}

std::vector<SLintIssue> CSkyLint::CheckRoad(const std::string& road) const
{
    std::vector<SLintIssue> issues;
    for (const std::string& sprite : ListPlaceholders(road))
        issues.push_back({"Assets/Textures/Low/" + sprite.substr(0, sprite.find('/')) + ".xml",
                          sprite + " is still a placeholder on the " + road + " road"});
    return issues;
}
