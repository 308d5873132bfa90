/*
 * Checks the two track lists and the files that their rows point to. CheckTrackLists opens each
 * list in turn, passes the whole object to CheckHeader and then each row to CheckRow, which tests
 * the elements against a table of expected kinds and looks for the map's files on disk. An
 * STrackReport travels along, tying each message to the list it came from and adding it to the
 * caller's issues. A fault in one list does not keep the other from being checked.
 */
#include "TrackLint.h"

#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "LintJson.h"
#include "common/ToolFiles.h"

namespace fs = std::filesystem;
using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;
using namespace lint;

namespace
{
constexpr const char* TrackListFiles[] = {"Assets/JSON/tracklist.json", "Assets/JSON/coop_tracklist.json"};
// Smaller than the table of nine elements below: the last two, \"hidden when locked\" and
// \"required towers\", may be left off a row.
constexpr size_t RequiredRowElements = 7;
// The path graph, the placement mask, the map definition and the props.
constexpr const char* MapFileEndings[] = {".path", ".mask", ".map", ".props"};

// One position of a row: its name and kind go into the message, and test decides whether the value
// fits.
struct SRowElement
{
    const char* name;
    bool (*test)(const mValue&);
    const char* kind;
};

bool IsTowerNameList(const mValue& value)
{
    if (!IsArray(value))
        return false;
    for (const mValue& name : value.get_array())
        if (!IsString(name) || !BitOfName(TowerType::Names, name.get_str()))
            return false;
    return true;
}

// A row's positions, in order, as the track-list reader reads them.
constexpr SRowElement RowElements[] = {
    {"difficulty", IsInteger, "an integer"},
    {"id", IsString, "a text"},
    {"name loc id", IsString, "a text"},
    {"unlock requirement", IsInteger, "an integer"},
    {"rank requirement", IsInteger, "an integer"},
    {"has water", IsBool, "true or false"},
    {"is new", IsBool, "true or false"},
    {"hidden when locked", IsBool, "true or false"},
    {"required towers", IsTowerNameList, "a list of tower type names"},
};

struct STrackReport
{
    std::string relative;
    std::vector<SLintIssue>& issues;

    // Can be const although it adds an issue, because the vector is held by reference and belongs
    // to the caller, which must keep it alive.
    void Add(const std::string& message) const { issues.push_back({relative, message}); }
};

void CheckHeader(const mObject& list, const STrackReport& report)
{
    const mValue* size = Find(list, "Size");
    // The order matters: null, then array, then length, and only then the two elements.
    if (!size || !IsArray(*size) || size->get_array().size() != 2 || !IsNumber(size->get_array()[0]) ||
        !IsNumber(size->get_array()[1]))
        report.Add("\"Size\" must hold two numbers");
    const mValue* colours = Find(list, "DifficultyColours");
    if (!colours || !IsArray(*colours))
        report.Add("\"DifficultyColours\" must be an array of colours");
    else
        for (const mValue& colour : colours->get_array())
        {
            bool good = IsArray(colour) && colour.get_array().size() == 3;
            // The loop stops at the first bad number, and good starts false for a wrong shape, so
            // no missing element is touched. get_real also takes integers; 255 passes, while 256
            // and -1 fail.
            for (size_t c = 0; good && c < 3; ++c)
                good = IsNumber(colour.get_array()[c]) && colour.get_array()[c].get_real() >= 0.0 &&
                       colour.get_array()[c].get_real() < 256.0;
            if (!good)
                report.Add("a difficulty colour must hold three numbers 0-255: " +
                           json_spirit::write(colour));
        }
    const mValue* descriptions = Find(list, "DifficultyDescriptions");
    // An empty array passes, since the loop has nothing to refuse, while a missing key leaves
    // texts false and is reported.
    bool texts = descriptions && IsArray(*descriptions);
    for (size_t i = 0; texts && i < descriptions->get_array().size(); ++i)
        texts = IsString(descriptions->get_array()[i]);
    if (!texts)
        report.Add("\"DifficultyDescriptions\" must be an array of texts");
}

void CheckRow(const mValue& row, size_t index, const fs::path& root, const STrackReport& report)
{
    const std::string where = "track " + std::to_string(index) + ": ";
    if (!IsArray(row) || row.get_array().size() < RequiredRowElements)
        return report.Add(where + "must be an array of at least seven elements (the reader drops it)");
    const mArray& elements = row.get_array();
    // The smaller of the two lengths bounds the loop: a row of seven elements is tested at
    // positions 0 to 6, and in a row of ten the last one is not looked at.
    for (size_t i = 0; i < std::min(elements.size(), std::size(RowElements)); ++i)
        if (!RowElements[i].test(elements[i]))
            report.Add(where + RowElements[i].name + " must be " + RowElements[i].kind);
    // The length is tested before element 8 is touched, and it also covers element 7. An empty
    // tower list asks for nothing; a list with one tower needs element 7 to be true, and false or
    // another kind is reported.
    if (elements.size() > 8 && IsArray(elements[8]) && !elements[8].get_array().empty() &&
        !(IsBool(elements[7]) && elements[7].get_bool()))
        report.Add(where + "a track with required towers sets element 7 (hidden when locked)");
    // The paths below are built from the id, so they need a text; the element loop has reported
    // any other kind by now.
    if (!IsString(elements[1]))
        return;
    const std::string& id = elements[1].get_str();
    std::error_code error;
    if (!fs::is_regular_file(root / "Assets/JSON/GameModeDefinitions/Maps" / (id + ".mode"), error))
        report.Add(where + "\"" + id + "\" has no GameModeDefinitions/Maps/" + id + ".mode");
    const fs::path folder = root / "Assets/JSON/LevelDefinitions" / id;
    if (!fs::is_directory(folder, error))
        return report.Add(where + "\"" + id + "\" has no map folder LevelDefinitions/" + id + "/");
    for (const char* ending : MapFileEndings)
        if (!fs::is_regular_file(folder / (id + ending), error))
            report.Add(where + "\"" + id + "\" has no LevelDefinitions/" + id + "/" + id + ending);
}
} // namespace

// A tree without game modes (a tool's or a test's) has no tracks to check.
void CheckTrackLists(const fs::path& root, std::vector<SLintIssue>& issues)
{
    std::error_code error;
    if (!fs::is_directory(root / "Assets/JSON/GameModeDefinitions", error))
        return;
    for (const char* relative : TrackListFiles)
    {
        const STrackReport report{relative, issues};
        if (!fs::is_regular_file(root / relative, error))
        {
            report.Add("missing");
            continue;
        }
        mValue value;
        if (!json_spirit::read(ToolFiles::ReadAll(root / relative), value) ||
            value.type() != json_spirit::obj_type)
        {
            report.Add("not a JSON object");
            continue;
        }
        const mObject& list = value.get_obj();
        CheckHeader(list, report);
        const mValue* tracks = Find(list, "Tracks");
        // An absent \"Tracks\" is passed over, and rows are numbered from 0 in the messages.
        if (tracks && !IsArray(*tracks))
            report.Add("\"Tracks\" must be an array of rows");
        else if (tracks)
            for (size_t i = 0; i < tracks->get_array().size(); ++i)
                CheckRow(tracks->get_array()[i], i, root, report);
    }
}
