/*
 * Compiles the tab-separated text sources and JSON font sets into the XML language files. Rows are
 * read per language, English is numbered first, and each translation is then resolved against that
 * numbered list. Every step records its problems in one shared error list and carries on where it
 * can, so a single run reports as many as possible. The XML is built in memory and written only if
 * that list is still empty at the end.
 */
#include "skyloc/LocCompiler.h"

#include "Loc/Loc.h"
#include "Utilities/JsonSpirit.h"
#include "Utilities/StringHelper.h"
#include "common/ToolFiles.h"
#include "skyfont/FontBaker.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// English is filled at least up to this number, which makes 3200 rows counting 0.
constexpr int32_t LastFixedNumber = 3199;
constexpr int32_t LargestNumber = 65535;
// Compared with the output of ExtractConversions, which drops flags and widths but keeps
// precision: "%5d" counts as "%d", while "%.2f" is refused.
const std::set<std::string> AllowedConversions = {"%d", "%u", "%s", "%lld", "%lu", "%.0f"};
// These names become XML element names in FontDefinitions, so a class outside the set is an error.
const std::set<std::string> QualityClasses = {"Low", "High", "Tablet", "Ultra"};

// One line of the language list: the code names the source folder, the file the output without its
// ".xml".
struct SLanguageSource
{
    std::string code;
    std::string file;
    std::string name;
};

struct SRow
{
    // Stays -1 for a row without a number; parsed numbers are digits only, so they cannot be
    // negative.
    int32_t number = -1;
    std::string id;
    std::vector<std::string> conversions; // of the signature
    std::string text;
    // "file:line" for messages; empty for the gap rows that NumberEnglish makes up.
    std::string where;
};

// Pads to at least four digits: 7 gives "LOC_N0007", 12345 gives "LOC_N12345".
std::string NumberedId(int32_t number)
{
    return StringHelper::Format("LOC_N%04d", number);
}

// Returns at most count fields, and the last one keeps any further tabs: "a<tab>b<tab>c<tab>d"
// with a count of 3 gives "a", "b" and "c<tab>d". A line with too few tabs gives fewer fields,
// which callers detect by the size.
std::vector<std::string> SplitFields(const std::string& line, size_t count)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (fields.size() + 1 < count)
    {
        const size_t tab = line.find('\t', start);
        if (tab == std::string::npos)
            break;
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

// Blank lines are kept, so that an index plus one is the line number shown in messages. A trailing
// carriage return is dropped, so files with Windows line ends read the same.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Only the first character counts: a "#" after a space, or further along, is content.
bool IsComment(const std::string& line)
{
    return line.empty() || line[0] == '#';
}

// Holds the state of one compilation. The error list is never cleared, so each compilation needs
// an object of its own.
class CCompiler
{
public:
    CCompiler(const fs::path& source, const fs::path& fontConfig, const SLocCompileOptions& options)
        : m_source(source), m_options(options)
    {
        SFontConfig config;
        std::string error;
        // The sources are still checked after a failed read, but the recorded error keeps Run from
        // writing.
        if (!ReadFontConfig(fontConfig, config, error))
            m_errors.push_back(error);
        for (const SAtlasFontSpec& font : config.fonts)
            m_atlasEms[font.name] = font.em;
    }

    std::vector<std::string> Run(const fs::path& output);

private:
    // Recording a problem does not stop the work; each caller decides whether to drop the row,
    // skip the file or go on.
    void Error(const std::string& where, const std::string& message)
    {
        m_errors.push_back(where + ": " + message);
    }
    std::vector<SLanguageSource> ReadLanguages();
    std::vector<SRow> ReadRows(const std::string& code);
    void ReadRow(const std::string& line, const std::string& where, std::vector<SRow>& rows);
    std::vector<SRow> NumberEnglish(std::vector<SRow> rows);
    std::vector<SRow> ResolveTranslation(std::vector<SRow> rows, const std::vector<SRow>& english);
    void CheckRequired(const std::vector<SRow>& english);
    void CheckUniqueIds(const std::vector<SRow>& rows, const std::string& code);
    std::string FontDefinitions(const std::string& code);
    std::string LanguageFile(const std::vector<SRow>& rows, const std::string& fonts) const;
    std::string LanguagesFile(const std::vector<SLanguageSource>& languages) const;

    fs::path m_source;
    SLocCompileOptions m_options;
    // Em size by atlas name, filled in the constructor; FontDefinitions divides font sizes by it.
    std::map<std::string, double> m_atlasEms;
    // Any entry here, from whichever step, blocks the output.
    std::vector<std::string> m_errors;
};

std::vector<SLanguageSource> CCompiler::ReadLanguages()
{
    std::vector<SLanguageSource> languages;
    const fs::path path = m_source / "languages.tsv";
    if (!fs::exists(path))
    {
        Error(path.string(), "missing");
        return languages;
    }
    const std::vector<std::string> lines = Lines(ToolFiles::ReadAll(path));
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (IsComment(lines[i]))
            continue;
        const std::string where = path.string() + ":" + std::to_string(i + 1);
        const std::vector<std::string> fields = SplitFields(lines[i], 3);
        // The display name may be empty, but its tab must be there.
        if (fields.size() != 3 || fields[0].empty() || fields[1].empty())
        {
            Error(where, "expected code, file and display name separated by tabs");
            continue;
        }
        // The game lower-cases the codes it looks for.
        if (fields[0] != StringHelper::ToLower(fields[0]))
            Error(where, "language code '" + fields[0] + "' must be lower case");
        languages.push_back({fields[0], fields[1], fields[2]});
    }
    // This also catches a list with no usable line at all.
    if (std::none_of(languages.begin(), languages.end(),
                     [](const SLanguageSource& l) { return l.code == CLoc::DefaultLanguageCode; }))
        Error(path.string(), "English (\"en\") must be listed: it numbers the texts of every language");
    return languages;
}

// Adds at most one row. A wrong field count, a bad number or a malformed conversion drops the row;
// the other problems are recorded and the row kept, so that later checks still see its id.
void CCompiler::ReadRow(const std::string& line, const std::string& where, std::vector<SRow>& rows)
{
    const std::vector<std::string> fields = SplitFields(line, 4);
    if (fields.size() != 4)
    {
        Error(where, "expected number, id, signature and text separated by tabs");
        return;
    }
    SRow row;
    row.where = where;
    if (!fields[0].empty())
    {
        // Digits only, so signs and spaces are refused. The length is tested before std::stoi,
        // which would throw on a number too large for an int: five digits reach 99999 at most, and
        // 70000 then fails the limit.
        if (!std::all_of(fields[0].begin(), fields[0].end(),
                         [](unsigned char c) { return std::isdigit(c); }) ||
            fields[0].size() > 5 || std::stoi(fields[0]) > LargestNumber)
        {
            Error(where, "number '" + fields[0] + "' is not one of 0 to 65535");
            return;
        }
        row.number = std::stoi(fields[0]);
    }
    // A row with neither number nor id keeps an empty id and is caught by the length check below.
    row.id = fields[1].empty() && row.number >= 0 ? NumberedId(row.number) : fields[1];
    if (row.id.size() < 5)
        Error(where, "id '" + row.id + "' is shorter than 5 bytes (the game ignores such ids)");
    row.text = fields[3];
    std::vector<std::string> used;
    if (!ExtractConversions(fields[2], row.conversions) || !ExtractConversions(row.text, used))
    {
        Error(where, "malformed printf conversion");
        return;
    }
    for (const std::string& conversion : row.conversions)
        if (!AllowedConversions.count(conversion))
            Error(where, "signature conversion " + conversion + " is not one the game formats with");
    // Order matters: a text using "%d %s" under the signature "%s %d" is reported. Widths do not,
    // so "%3d" in the text matches "%d".
    if (used != row.conversions)
        Error(where, "the text's conversions do not match its signature '" + fields[2] + "'");
    rows.push_back(std::move(row));
}

std::vector<SRow> CCompiler::ReadRows(const std::string& code)
{
    std::vector<SRow> rows;
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(m_source / code, error))
        if (entry.is_regular_file() && entry.path().extension() == ".tsv")
            files.push_back(entry.path());
    // Checked after the loop because a folder that cannot be opened just gives no entries.
    if (error)
        Error((m_source / code).string(), "cannot list the language's folder: " + error.message());
    // Directory order is unspecified. Sorting fixes the order of rows without a number, and so
    // their positions, from one machine to the next.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
    {
        const std::vector<std::string> lines = Lines(ToolFiles::ReadAll(file));
        for (size_t i = 0; i < lines.size(); ++i)
            if (!IsComment(lines[i]))
                ReadRow(lines[i], file.string() + ":" + std::to_string(i + 1), rows);
    }
    return rows;
}

// Returns the rows so that the index equals the number for each numbered or gap row;
// ResolveTranslation indexes by number and relies on this. Rows without a number come after them
// and keep -1.
std::vector<SRow> CCompiler::NumberEnglish(std::vector<SRow> rows)
{
    std::map<int32_t, SRow> numbered;
    std::vector<SRow> named;
    int32_t last = LastFixedNumber;
    for (SRow& row : rows)
    {
        if (row.number < 0)
        {
            named.push_back(std::move(row));
            continue;
        }
        last = std::max(last, row.number);
        // Number and place are copied first because the row is moved into the map, and the message
        // below still needs them.
        const int32_t number = row.number;
        const std::string where = row.where;
        // On a duplicate the first row stays and the second is reported.
        if (!numbered.emplace(number, std::move(row)).second)
            Error(where, "number " + std::to_string(number) + " is given twice");
    }
    std::vector<SRow> ordered;
    // Starts at 0 and includes the last number: if the highest given is 3500, this makes 3501
    // rows.
    for (int32_t number = 0; number <= last; ++number)
    {
        auto found = numbered.find(number);
        // A gap row has no conversions, so a translation that uses one at that number is reported
        // as differing.
        SRow row = found != numbered.end() ? found->second : SRow{number, NumberedId(number), {}, "", ""};
        // Row 12 with the signature "%d %s" becomes "T12 %d %s", so it still takes the same
        // arguments. Gap rows get a text as well; rows without a number keep theirs.
        if (m_options.testTexts)
        {
            row.text = "T" + std::to_string(number);
            for (const std::string& conversion : row.conversions)
                row.text += " " + conversion;
        }
        ordered.push_back(std::move(row));
    }
    for (SRow& row : named)
        ordered.push_back(std::move(row));
    return ordered;
}

// A translation names its texts by number or by id; numbers mean the English entry's id. Each
// takes the English text's arguments, in their order.
std::vector<SRow> CCompiler::ResolveTranslation(std::vector<SRow> rows, const std::vector<SRow>& english)
{
    for (SRow& row : rows)
    {
        const SRow* original = nullptr;
        // Without a number the English row is found by id.
        if (row.number < 0)
        {
            // A text of the translation's own has nothing to match.
            auto found =
                std::find_if(english.begin(), english.end(), [&](const SRow& e) { return e.id == row.id; });
            if (found == english.end())
                continue;
            original = &*found;
        }
        else if (row.number < static_cast<int32_t>(english.size()) &&
                 english[row.number].number == row.number)
            original = &english[row.number];
        // Reached when the number lies past the English list or lands on a row without a number.
        // If the numbered rows end at 3199, a translation numbered 3200 may hit the first
        // unnumbered row, whose -1 does not match.
        if (!original)
        {
            Error(row.where, "number " + std::to_string(row.number) + " has no English text");
            continue;
        }
        // Replaces whatever id the translation gave or was assigned. If English names row 12
        // "MENU_PLAY", a translated row 12 leaves here as "MENU_PLAY" and not as "LOC_N0012".
        row.id = original->id;
        // ReadRow has already compared the text with its own signature, so equal signatures mean
        // the translated text takes the English arguments.
        if (row.conversions != original->conversions)
            Error(row.where, "the translation's signature differs from the English text's");
    }
    return rows;
}

// Only English is held to this list; a translation may lack these texts without an error.
void CCompiler::CheckRequired(const std::vector<SRow>& english)
{
    for (const std::string& id : CLoc::RequiredTextIds())
    {
        auto found =
            std::find_if(english.begin(), english.end(), [&](const SRow& row) { return row.id == id; });
        // An empty text counts as missing, because gap rows have an id but no text.
        if (found == english.end() || found->text.empty())
            Error(CLoc::DefaultLanguageCode, "the engine needs the text '" + id + "'");
        else if (!StringHelper::IsIntegerOnlyPattern(found->text))
            Error(found->where, "'" + id + "' may only use %d conversions");
    }
}

// Runs after translations are resolved, so a text given once by number and once by id is caught as
// the same id.
void CCompiler::CheckUniqueIds(const std::vector<SRow>& rows, const std::string& code)
{
    std::set<std::string> seen;
    for (const SRow& row : rows)
        if (!seen.insert(row.id).second)
            Error(row.where.empty() ? code : row.where, "id '" + row.id + "' is used twice");
}

// fonts.json: {"reverseLineSplit": bool, "classes": [...], "fonts": [{"id", "file", "size",
// "gray", "outline", "out_colour": [r, g, b, a], "out_thickness"}]}; a font's scale is its size
// over the em of its atlas, both in layout units.
std::string CCompiler::FontDefinitions(const std::string& code)
{
    const fs::path path = m_source / code / "fonts.json";
    json_spirit::mValue value;
    if (!json_spirit::read(ToolFiles::ReadAll(path), value) || value.type() != json_spirit::obj_type)
    {
        Error(path.string(), "missing or not a JSON object");
        return {};
    }
    std::ostringstream xml;
    // The JSON getters throw on a wrong type and at() on a missing key, so required keys need no
    // tests of their own; the handler turns either into an error for this file.
    try
    {
        const json_spirit::mObject& root = value.get_obj();
        const bool reverse = root.count("reverseLineSplit") && root.at("reverseLineSplit").get_bool();
        // The font list is built once and repeated under each quality class.
        std::ostringstream fonts;
        for (const json_spirit::mValue& entry : root.at("fonts").get_array())
        {
            const json_spirit::mObject& font = entry.get_obj();
            // An absent flag counts as false; flags are written as 1 or 0.
            auto flag = [&](const char* key) { return font.count(key) && font.at(key).get_bool(); };
            const std::string& file = font.at("file").get_str();
            auto em = m_atlasEms.find(file);
            if (em == m_atlasEms.end())
                throw std::runtime_error("font '" + font.at("id").get_str() + "' names an unknown atlas '" +
                                         file + "'");
            // A size of 24 over an atlas em of 48 gives a scale of 0.5.
            fonts << "      <font id=\"" << ToolFiles::EscapeXml(font.at("id").get_str()) << "\" scale=\""
                  << font.at("size").get_real() / em->second << "\" gray=\"" << flag("gray")
                  << "\" outline=\"" << flag("outline") << "\"";
            // Colour and thickness are required only of outlined fonts; without the flag they are
            // neither read nor written.
            if (flag("outline"))
            {
                const json_spirit::mArray& colour = font.at("out_colour").get_array();
                if (colour.size() != 4)
                    throw std::runtime_error("out_colour needs four channels");
                fonts << " out_colour=\"" << colour[0].get_int() << " " << colour[1].get_int() << " "
                      << colour[2].get_int() << " " << colour[3].get_int() << "\" out_thickness=\""
                      << font.at("out_thickness").get_real() << "\"";
            }
            fonts << ">" << ToolFiles::EscapeXml(file) << "</font>\n";
        }
        xml << "  <FontDefinitions>\n";
        for (const json_spirit::mValue& entry : root.at("classes").get_array())
        {
            const std::string& name = entry.get_str();
            if (!QualityClasses.count(name))
                throw std::runtime_error("unknown class '" + name + "'");
            xml << "    <" << name << " reverseLineSplit=\"" << reverse << "\">\n"
                << fonts.str() << "    </" << name << ">\n";
        }
        xml << "  </FontDefinitions>\n";
    }
    catch (const std::exception& error)
    {
        // The XML may be cut off at this point, for instance with its outer element still open. It
        // is returned all the same, since the recorded error keeps it from being written.
        Error(path.string(), error.what());
    }
    return xml.str();
}

// Rows are written in the order given, empty texts included, so an English text's position in the
// file is its number. The fonts arrive as finished XML and are inserted without escaping.
std::string CCompiler::LanguageFile(const std::vector<SRow>& rows, const std::string& fonts) const
{
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LocData>\n  <Language>\n    <IDS>\n";
    for (const SRow& row : rows)
        xml << "      <T id=\"" << ToolFiles::EscapeXml(row.id) << "\" l=\"0\">"
            << ToolFiles::EscapeXml(row.text) << "</T>\n";
    xml << "    </IDS>\n  </Language>\n" << fonts << "</LocData>\n";
    return xml.str();
}

// The "file" attribute carries the name without ".xml", which Run adds when it names the output.
std::string CCompiler::LanguagesFile(const std::vector<SLanguageSource>& languages) const
{
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Languages>\n";
    for (const SLanguageSource& language : languages)
        xml << "  <L lang=\"" << ToolFiles::EscapeXml(language.code) << "\" file=\""
            << ToolFiles::EscapeXml(language.file) << "\">" << ToolFiles::EscapeXml(language.name)
            << "</L>\n";
    xml << "</Languages>\n";
    return xml.str();
}

// Order matters here: English must be numbered before any translation is resolved, and all
// languages must be checked before the first file is written.
std::vector<std::string> CCompiler::Run(const fs::path& output)
{
    std::vector<SLanguageSource> languages = ReadLanguages();
    // English first: it numbers every other language.
    std::stable_partition(languages.begin(), languages.end(),
                          [](const SLanguageSource& l) { return l.code == CLoc::DefaultLanguageCode; });
    // Stays empty if English is not listed; numbered translation rows then all fail, on top of the
    // error from ReadLanguages.
    std::vector<SRow> english;
    std::map<std::string, std::string> files;
    for (const SLanguageSource& language : languages)
    {
        std::vector<SRow> rows = ReadRows(language.code);
        if (language.code == CLoc::DefaultLanguageCode)
        {
            // Kept twice: as this language's rows and as the reference for the languages that
            // follow.
            rows = english = NumberEnglish(std::move(rows));
            CheckRequired(english);
        }
        else
        {
            rows = ResolveTranslation(std::move(rows), english);
        }
        CheckUniqueIds(rows, language.code);
        files[language.file + ".xml"] = LanguageFile(rows, FontDefinitions(language.code));
    }
    // The last point at which nothing has been written, so bad sources leave the output folder as
    // it was.
    if (!m_errors.empty())
        return m_errors;
    files["Languages.xml"] = LanguagesFile(languages);
    // A failed write is recorded and the remaining files are still tried.
    for (const auto& [name, bytes] : files)
        if (!ToolFiles::WriteIfChanged(output / name, bytes))
            Error((output / name).string(), "cannot write");
    return m_errors;
}
} // namespace

// "%-5.2f of %lld%%" gives "%.2f" and "%lld". On failure the list holds the conversions found
// before the malformed one.
bool ExtractConversions(const std::string& pattern, std::vector<std::string>& conversions)
{
    conversions.clear();
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        if (pattern[i] != '%')
            continue;
        // Steps past the "%" and skips a doubled one. A "%" at the very end passes through the
        // steps below and fails at the type check.
        if (++i < pattern.size() && pattern[i] == '%')
            continue;
        // A space is a flag, so "100% sure" yields the conversion "%s"; a literal percent sign has
        // to be doubled.
        while (i < pattern.size() && std::string("-+ #0").find(pattern[i]) != std::string::npos)
            ++i;
        while (i < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i])))
            ++i;
        std::string conversion = "%";
        // Precision is kept because it tells the allowed "%.0f" from a plain "%f". A "*" is not
        // accepted as width or precision and makes the conversion malformed.
        if (i < pattern.size() && pattern[i] == '.')
        {
            conversion += '.';
            while (++i < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i])))
                conversion += pattern[i];
        }
        while (i < pattern.size() && std::string("hlLqjzt").find(pattern[i]) != std::string::npos)
            conversion += pattern[i++];
        // The pattern ended too early or the letter is not a printf type.
        if (i >= pattern.size() || std::string("diouxXeEfFgGcsp").find(pattern[i]) == std::string::npos)
            return false;
        // The type letter stays under the index; the loop's own step moves past it.
        conversions.push_back(conversion + pattern[i]);
    }
    return true;
}

std::vector<std::string> CompileLocalisation(const fs::path& source, const fs::path& fontConfig,
                                             const fs::path& output, const SLocCompileOptions& options)
{
    return CCompiler(source, fontConfig, options).Run(output);
}
