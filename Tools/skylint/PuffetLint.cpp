/*
 * Checks the puffet definitions both one by one and against each other. CheckPuffetFiles first has
 * ReadPuffets load the folder into a map, because the tests of children and of "RPE" look into
 * other files. StopKey then goes through the required keys in a fixed order, and
 * CheckOptionalNames takes the name lists that may be absent. Last comes the cache list, whose
 * names must be found in the same map.
 */
#include "PuffetLint.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "LintJson.h"
#include "common/ToolFiles.h"

#include <functional>
#include <map>

namespace fs = std::filesystem;
using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;
using namespace lint;

namespace
{
constexpr const char* PuffetFolder = "Assets/JSON/PuffetDefinitions";

struct SPuffetFile
{
    std::string relative;
    // Empty until the file has parsed; a file that does not parse never enters the map.
    mObject object;
};

using tNameCheck = std::function<bool(const std::string&)>;

// Wraps a vocabulary of any size in one function type, so that tables can hold different ones side
// by side. The array is captured by reference and must outlive the check.
template <size_t N> tNameCheck NamesOf(const char* const (&names)[N])
{
    return [&names](const std::string& name) { return BitOfName(names, name) != 0; };
}




// One name or an array of names, each known to the vocabulary. Unknown names read as 0.
bool CheckFlags(const mValue& value, const tNameCheck& known, const std::string& key, SPuffetFile& file,
                std::vector<SLintIssue>& issues)
{
    // A lone value is put in an array of one, so the loop below serves both forms.
    const mArray single{value};
    const mArray& names = value.type() == json_spirit::array_type ? value.get_array() : single;
    // Falls to false for an entry that is no string. An unknown name is reported here but leaves
    // the value readable, so StopKey goes on to the next key.
    bool readable = true;
    for (const mValue& name : names)
    {
        if (!IsString(name))
            readable = false;
        else if (!known(name.get_str()))
            issues.push_back(
                {file.relative, "\"" + key + "\": \"" + name.get_str() + "\" is not a known name"});
    }
    return readable;
}

// An empty array passes, which lets a puffet without children write [].
bool IsStringList(const mValue& value)
{
    if (value.type() != json_spirit::array_type)
        return false;
    for (const mValue& entry : value.get_array())
        if (!IsString(entry))
            return false;
    return true;
}

// The first required key the factory would find missing or of the wrong kind; empty when it reads
// through. Reading stops there and the definition keeps only what came before.
std::string StopKey(SPuffetFile& file, std::vector<SLintIssue>& issues)
{
    const mObject& object = file.object;
    // The order of this table decides the result, since the first key that fails is the one
    // returned. The name checks also add issues as they run, so names in keys after the stop are
    // not looked at.
    const struct
    {
        const char* key;
        std::function<bool(const mValue&)> readable;
    } required[] = {
        {"Type",
         [&](const mValue& v) { return CheckFlags(v, NamesOf(PuffetType::Names), "Type", file, issues); }},
        {"StatusImmunity", [&](const mValue& v)
         { return CheckFlags(v, NamesOf(StatusEffect::Names), "StatusImmunity", file, issues); }},
        {"DamageImmunity", [&](const mValue& v)
         { return CheckFlags(v, NamesOf(DamageType::Names), "DamageImmunity", file, issues); }},
        {"RPE", [](const mValue& v) { return v.type() == json_spirit::int_type; }},
        {"InitialHealth", IsNumber},
        {"BaseSpeed", IsNumber},
        {"SpeedMultiplier", IsNumber},
        {"ChildPuffets", IsStringList},
    };
    for (const auto& [key, readable] : required)
    {
        const mValue* value = Find(object, key);
        if (!value || !readable(*value))
            return key;
    }
    const mValue* levels = Find(object, "SpriteFilesAtDamageLevels");
    // A filled array takes the place of "SpriteFile"; an empty one does not, and then the single
    // sprite is required.
    const bool hasLevels =
        levels && levels->type() == json_spirit::array_type && !levels->get_array().empty();
    if (!hasLevels)
    {
        const mValue* sprite = Find(object, "SpriteFile");
        if (!sprite || !IsString(*sprite))
            return "SpriteFile";
    }
    return {};
}

void CheckOptionalNames(SPuffetFile& file, std::vector<SLintIssue>& issues)
{
    const struct
    {
        const char* key;
        tNameCheck known;
    } lists[] = {
        {"ApplyChildStatus", NamesOf(StatusEffect::Names)},
        {"ApplyStatus", NamesOf(StatusEffect::Names)},
        {"DrawLayer", NamesOf(PuffetDrawLayer::Names)},
        {"PuffetAbility", NamesOf(PuffetAbility::Names)},
    };
    // An absent key is fine. CheckFlags reports unknown names itself and returns false for entries
    // that are no strings, which get their issue here.
    for (const auto& [key, known] : lists)
        if (const mValue* value = Find(file.object, key))
            if (!CheckFlags(*value, known, key, file, issues))
                issues.push_back({file.relative, std::string("\"") + key + "\" must hold names"});
}

std::map<std::string, SPuffetFile> ReadPuffets(const fs::path& folder, const fs::path& root,
                                               std::vector<SLintIssue>& issues)
{
    std::map<std::string, SPuffetFile> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
    {
        if (entry.path().extension() != ".puffet")
            continue;
        SPuffetFile file{fs::relative(entry.path(), root).generic_string(), {}};
        mValue parsed;
        if (!json_spirit::read(ToolFiles::ReadAll(entry.path()), parsed) ||
            parsed.type() != json_spirit::obj_type)
        {
            issues.push_back({file.relative, "not a JSON object"});
            continue;
        }
        file.object = parsed.get_obj();
        // The key is the file name with its extension, the form in which "ChildPuffets" and the
        // cache list name a puffet.
        files.emplace(entry.path().filename().string(), std::move(file));
    }
    return files;
}

// The RPE a type should have: 1 plus the RPE its children's files state (a missing child counts 0).
int64_t ExpectedRPE(const SPuffetFile& file, const std::map<std::string, SPuffetFile>& files)
{
    // With two children whose files state 3 and 1 the sum is 1 + 3 + 1 = 5, and a child listed
    // twice counts twice. The stated values are used as they are, without descending further, so a
    // loop among children cannot hang this.
    int64_t sum = 1;
    const mValue* children = Find(file.object, "ChildPuffets");
    if (!children || !IsStringList(*children))
        return sum;
    for (const mValue& child : children->get_array())
    {
        const auto childFile = files.find(child.get_str());
        // A child without a file, without "RPE" or with one that is no integer adds nothing.
        const mValue* childRPE = childFile == files.end() ? nullptr : Find(childFile->second.object, "RPE");
        if (childRPE && childRPE->type() == json_spirit::int_type)
            sum += childRPE->get_int64();
    }
    return sum;
}
} // namespace

void CheckPuffetFiles(const fs::path& root, std::vector<SLintIssue>& issues)
{
    const fs::path folder = root / PuffetFolder;
    if (!fs::is_directory(folder))
        return;
    std::map<std::string, SPuffetFile> files = ReadPuffets(folder, root, issues);
    for (auto& [name, file] : files)
    {
        // The checks further down run even after a stop, so they test the types of their values
        // again.
        const std::string stop = StopKey(file, issues);
        if (!stop.empty())
            issues.push_back(
                {file.relative, "the reader stops at \"" + stop + "\" (missing or of the wrong kind)"});
        CheckOptionalNames(file, issues);
        const mValue* type = Find(file.object, "Type");
        // A "Type" given as an array is not tied to the file name.
        if (type && IsString(*type) && type->get_str() + ".puffet" != name)
            issues.push_back({file.relative,
                              "the file must be named after its \"Type\" (" + type->get_str() + ".puffet)"});
        if (const mValue* children = Find(file.object, "ChildPuffets"); children && IsStringList(*children))
            for (const mValue& child : children->get_array())
                if (!files.contains(child.get_str()))
                    issues.push_back({file.relative, "child \"" + child.get_str() + "\" does not exist"});
        const mValue* rpe = Find(file.object, "RPE");
        const int64_t should = ExpectedRPE(file, files);
        // A missing "RPE" or one of another type is StopKey's concern and gives no issue here.
        if (rpe && rpe->type() == json_spirit::int_type && rpe->get_int64() != should)
            issues.push_back({file.relative, "\"RPE\" is " + std::to_string(rpe->get_int64()) +
                                                 ", 1 plus its children's is " + std::to_string(should)});
    }
    const fs::path cacheList = folder / "CacheList.json";
    mValue list;
    // The second Find may be dereferenced because the first has just succeeded.
    if (!json_spirit::read(ToolFiles::ReadAll(cacheList), list) || list.type() != json_spirit::obj_type ||
        !Find(list.get_obj(), "Files") || !IsStringList(*Find(list.get_obj(), "Files")))
    {
        issues.push_back(
            {fs::relative(cacheList, root).generic_string(), "needs \"Files\": an array of names"});
        return;
    }
    // Works in one direction: a listed name needs a file, but a file that is not listed gives no
    // issue.
    for (const mValue& listed : Find(list.get_obj(), "Files")->get_array())
        if (!files.contains(listed.get_str()))
            issues.push_back({fs::relative(cacheList, root).generic_string(),
                              "lists \"" + listed.get_str() + "\", which does not exist"});
}
