/*
 * Registers languages, loads their texts and fonts from XML, and formats time spans and durations
 * with patterns found among those texts. The constructor registers what Languages.xml lists, then
 * loads and selects the default language; loading has to come first, because SetLanguage refuses a
 * language that is not loaded. Any other language starts as a copy of the default's texts and is
 * then overwritten from its own file, so untranslated ids still show something. Text entries are
 * owned by textsByNumber, and textsById only points at them.
 */
#include "Loc/Loc.h"

#include "IO/File/BaseFileIO.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"
#include "Utilities/XML/Ticpp.h"

#include <cstdlib>
#include <limits>
#include <sstream>
#include <tinyxml.h>

namespace
{
// RefreshPatterns copies the texts of these five ids into members, and FormatTimeSpan works from
// the copies.
constexpr const char* DayHourId = "LOC_TIMEFORMAT_D_H";
constexpr const char* HourMinuteId = "LOC_TIMEFORMAT_H_M";
constexpr const char* MinuteSecondId = "LOC_TIMEFORMAT_M_S";
constexpr const char* SecondId = "LOC_TIMEFORMAT_S";
constexpr const char* DateId = "LOC_DATEDISPLAY";
constexpr const char* DurationPrefix = "LOC_DURATIONFORMAT";
// A full id is the prefix, an optional "SHORT" and one of these, as in
// LOC_DURATIONFORMATSHORT_Hours.
constexpr const char* DurationUnits[] = {"_Day",    "_Days",    "_Hour",   "_Hours",
                                         "_Minute", "_Minutes", "_Second", "_Seconds"};

constexpr int32_t SecondsPerMinute = 60;
constexpr int32_t SecondsPerHour = 3600;
constexpr int32_t SecondsPerDay = 86400;

struct SDurationUnit
{
    int32_t seconds;
    const char* suffix; // singular; the plural adds "s"
};
// The order must stay largest first: FormatDuration passes the remainder down the list, and
// FormatDurationLargestUnit takes the first unit that fits.
constexpr SDurationUnit LargerUnits[] = {
    {SecondsPerDay, "_Day"}, {SecondsPerHour, "_Hour"}, {SecondsPerMinute, "_Minute"}};

// Language texts keep their blanks and line breaks exactly as written; TinyXML's switch is
// global, so it is restored however the parse ends.
class CKeepWhiteSpace
{
public:
    CKeepWhiteSpace() : m_previous(TiXmlBase::IsWhiteSpaceCondensed())
    {
        TiXmlBase::SetCondenseWhiteSpace(false);
    }
    ~CKeepWhiteSpace() { TiXmlBase::SetCondenseWhiteSpace(m_previous); }
    // A copy would restore the global switch a second time, possibly in the middle of another
    // parse.
    CKeepWhiteSpace(const CKeepWhiteSpace&) = delete;
    CKeepWhiteSpace& operator=(const CKeepWhiteSpace&) = delete;

private:
    bool m_previous;
};

// Brings codes to one form for comparison: "pt_BR" becomes "pt-br".
std::string NormaliseCode(const std::string& code)
{
    std::string normal = StringHelper::ToLower(code);
    for (char& c : normal)
        if (c == '_')
            c = '-';
    return normal;
}

// The leading digits of the text with an optional sign; 0 when there are none.
int32_t LeadingInteger(const std::string& text)
{
    // Parsing in a wider type lets large values be clamped instead of wrapped: "3000000000" gives
    // 2147483647.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Three numbers are too few and throw, which makes LoadLanguage fail for the whole file; anything
// after the fourth number is ignored.
CRGBA ParseColour(const std::string& text)
{
    std::istringstream stream(text);
    int r = 0, g = 0, b = 0, a = 0;
    stream >> r >> g >> b >> a;
    if (stream.fail())
        throw ticpp::Exception("out_colour needs four integers, not '" + text + "'");
    return CRGBA(r, g, b, a);
}

SLocalisedFontInfo ReadFont(const ticpp::Element& font, bool reverseLineSplit)
{
    SLocalisedFontInfo info;
    info.name = font.GetAttributeOrEmpty("id");
    info.file = font.GetText();
    if (info.file.empty())
        throw ticpp::Exception("font '" + info.name + "' names no definition file");
    info.scale = font.GetAttributeOrDefault<float>("scale", 1.0f);
    info.gray = font.GetAttributeOrDefault<bool>("gray", false);
    info.reverseLineSplit = reverseLineSplit;
    info.outline = font.GetAttributeOrDefault<bool>("outline", false);
    // Outline settings are read only when the outline is on; without an out_colour the colour
    // keeps the default of SLocalisedFontInfo.
    if (info.outline)
    {
        if (font.HasAttribute("out_colour"))
            info.outlineColour = ParseColour(font.GetAttribute("out_colour"));
        info.outlineThickness = font.GetAttributeOrDefault<float>("out_thickness", 0.04f);
    }
    return info;
}
} // namespace

// Lists the ids the formatting code looks up: 5 patterns plus 8 unit forms in a long and a short
// version, 21 in all.
std::vector<std::string> CLoc::RequiredTextIds()
{
    std::vector<std::string> ids = {DayHourId, HourMinuteId, MinuteSecondId, SecondId, DateId};
    for (const char* form : {"", "SHORT"})
        for (const char* unit : DurationUnits)
            ids.push_back(std::string(DurationPrefix) + form + unit);
    return ids;
}

CLoc::CLoc(CBaseFileIO* fileIO) : m_pFileIO(fileIO)
{
    AddLanguages(RootFolder);
    LoadLanguage(DefaultLanguageCode, true);
    SetLanguage(DefaultLanguageCode, true);
    // This can be null when no language matches, which LoadLanguage tests for before copying from
    // it.
    m_default = GetLanguage(DefaultLanguageCode, true);
}

CLoc::~CLoc() = default;

bool CLoc::ReadWholeFile(const std::string& path, std::string& text) const
{
    if (!m_pFileIO)
        return false;
    // The receiver of an IFile must delete it, so the unique_ptr covers every return below.
    std::unique_ptr<IFile> file(m_pFileIO->OpenFile(path, m_pFileIO->AssetPolicy, FILE_READ));
    if (!file)
        return false;
    // The read has to come before Close, which ends reading. Nothing was written, so no sync is
    // needed.
    const SFileIOResult result = file->ReadStringWithResult(text);
    file->Close(IFile::WRITE_NO_SYNC);
    return result.status == FILEIO_SUCCESS;
}

bool CLoc::AddLanguages(const std::string& rootFolder)
{
    const std::string path = rootFolder + "Languages.xml";
    if (!m_pFileIO || !m_pFileIO->FileExists(path, m_pFileIO->AssetPolicy))
    {
        SKY_LOG("Could not find languages file at path '%s'.", rootFolder);
        return false;
    }
    std::string text;
    if (!ReadWholeFile(path, text))
    {
        SKY_LOG("Failed to read string from file '%s'.", rootFolder);
        return false;
    }
    try
    {
        ticpp::Document document;
        document.Parse(text);
        for (const ticpp::Element& entry : document.FirstChildElement("Languages").ChildElements("L"))
        {
            auto language = std::make_unique<SLanguage>();
            language->code = entry.GetAttribute("lang");
            language->file = entry.GetAttribute("file");
            language->name = entry.GetText();
            // Nothing is put between folder and file name, so rootFolder must bring its own
            // trailing slash.
            language->path = rootFolder + language->file + ".xml";
            // A language that is refused does not stop the others. If a later entry throws, the
            // ones added before it stay registered even though the method returns false.
            AddLanguage(std::move(language));
        }
    }
    catch (const std::exception& error)
    {
        SKY_LOG("Exception while parsing xml in file '%s': %s\n", path, error.what());
        return false;
    }
    return true;
}

bool CLoc::AddLanguage(std::unique_ptr<SLanguage> language)
{
    if (!m_pFileIO || !m_pFileIO->FileExists(language->path, m_pFileIO->AssetPolicy))
    {
        SKY_LOG("Could not find language '%s' at path '%s'.", language->code, language->path);
        return false;
    }
    // The first language registered wins. A newcomer with the same file or the same code is
    // dropped, and destroyed with the parameter that owns it.
    for (const auto& registered : m_languages)
    {
        if (registered->file == language->file)
        {
            SKY_LOG("Adding language with duplicate filename '%s'.", language->file);
            return false;
        }
        if (registered->code == language->code)
        {
            SKY_LOG("Adding language with duplicate language code '%s'.", language->code);
            return false;
        }
    }
    m_languages.push_back(std::move(language));
    return true;
}

SLanguage* CLoc::GetLanguage(const std::string& code, bool fallback) const
{
    const std::string wanted = NormaliseCode(code);
    for (const auto& language : m_languages)
    {
        const std::string& own = language->code;
        // A registered code containing a hyphen also matches longer requests: "zh-hant" serves
        // "zh_Hant_TW". A bare "zh" does not match in this pass, so it cannot hide a more specific
        // language further down the list.
        if (own == wanted || (own.find('-') != std::string::npos && wanted.compare(0, own.size(), own) == 0))
            return language.get();
    }
    if (!fallback)
        return nullptr;
    // "fr-ca" gives "fr"; a code without a hyphen is kept whole, because substr then runs to the
    // end.
    const std::string base = wanted.substr(0, wanted.find('-'));
    SLanguage* sameBase = nullptr;
    for (const auto& language : m_languages)
    {
        // A language registered under the bare base code wins, even when one sharing only the base
        // came earlier in the list.
        if (language->code == base)
            return language.get();
        if (!sameBase && language->code.substr(0, language->code.find('_')) == base)
            sameBase = language.get();
    }
    return sameBase;
}

// Includes languages that are not loaded, since the names come from Languages.xml. The map orders
// them by code.
std::map<std::string, std::string> CLoc::GetLanguageNames() const
{
    std::map<std::string, std::string> names;
    for (const auto& language : m_languages)
        names[language->code] = language->name;
    return names;
}

// With fallback set, the language loaded may differ from the code asked for. One already loaded is
// left untouched, so entries handed out from it stay valid.
bool CLoc::LoadLanguage(const std::string& code, bool fallback)
{
    SLanguage* language = GetLanguage(code, fallback);
    if (!language)
    {
        SKY_LOG("Language with code '%s' not found.", code);
        return false;
    }
    if (language->loaded)
        return true;
    std::string text;
    if (!ReadWholeFile(language->path, text))
    {
        SKY_LOG("Failed to read string from file '%s'.", language->path);
        return false;
    }
    // A failed earlier attempt may have left some texts or fonts behind, and fonts would otherwise
    // be added twice.
    ClearTexts(*language);
    // The default's texts go in before parsing, because AddText then replaces only those for which
    // the file has a non-empty text. The default itself is excluded, having just been cleared.
    if (m_default && m_default != language)
        for (const auto& [number, entry] : m_default->textsByNumber)
            AddText(*language, entry->id, entry->l, entry->text);
    try
    {
        CKeepWhiteSpace keepWhiteSpace;
        ParseLanguageFile(*language, text);
    }
    catch (const std::exception& error)
    {
        // The loaded flag stays false, so SetLanguage refuses the half-read language and the next
        // LoadLanguage starts from empty.
        SKY_LOG("Exception while parsing xml in file '%s': %s\n", language->path, error.what());
        return false;
    }
    language->loaded = true;
    return true;
}

void CLoc::ParseLanguageFile(SLanguage& language, const std::string& text)
{
    ticpp::Document document;
    document.Parse(text);
    const ticpp::Element root = document.FirstChildElement("LocData");
    const ticpp::Element texts = root.FirstChildElement("Language");
    const ticpp::Element fontDefinitions = root.FirstChildElement("FontDefinitions");
    // Texts sit either in IDS groups or directly under Language. As soon as one group exists, only
    // the groups are read.
    if (texts.FirstChildElement("IDS", false))
        for (const ticpp::Element& group : texts.ChildElements("IDS"))
            ReadTexts(language, group);
    else
        ReadTexts(language, texts);
    ReadFonts(language, fontDefinitions);
}

void CLoc::ReadTexts(SLanguage& language, const ticpp::Element& group)
{
    // The file writes a line break as a backslash followed by n, which is turned into a real one
    // here. A missing "l" counts as 0.
    for (const ticpp::Element& entry : group.ChildElements("T"))
        AddText(language, entry.GetAttributeOrEmpty("id"), LeadingInteger(entry.GetAttributeOrEmpty("l")),
                StringHelper::ReplaceAll(entry.GetText(), "\\n", "\n"));
}

// The set for the device's quality class, else the next lower class that has one, else the
// element's own fonts.
void CLoc::ReadFonts(SLanguage& language, const ticpp::Element& fontDefinitions)
{
    ticpp::Element set = fontDefinitions;
    for (int32_t quality = CScreenInfo::GetInstance()->qualityClass; quality >= QUALITY_LOW; --quality)
    {
        // The quality value indexes QualityClassNames, so classes above QUALITY_ULTRA are stepped
        // over until the loop reaches one with a name.
        if (quality > QUALITY_ULTRA)
            continue;
        const ticpp::Element child = fontDefinitions.FirstChildElement(QualityClassNames[quality], false);
        if (child)
        {
            set = child;
            break;
        }
    }
    // The flag belongs to the chosen set and is copied into each of its fonts.
    const bool reverseLineSplit = set.GetAttributeOrDefault<bool>("reverseLineSplit", false);
    for (const ticpp::Element& font : set.ChildElements("font"))
        language.fonts.push_back(ReadFont(font, reverseLineSplit));
}

// An id already present keeps its number; its text changes in place (entries handed out
// stay valid), and an empty new text leaves it as it was.
void CLoc::AddText(SLanguage& language, const std::string& id, int32_t l, const std::string& text)
{
    auto found = language.textsById.find(id);
    if (found != language.textsById.end())
    {
        if (!text.empty())
        {
            found->second->text = text;
            found->second->l = l;
        }
        return;
    }
    // The next number is the count so far. Entries are only ever removed all together, so numbers
    // run from 0 without gaps. The last to fit is 65535; with 65536 texts present, another is
    // dropped.
    const size_t count = language.textsByNumber.size();
    if (count > std::numeric_limits<uint16_t>::max())
    {
        SKY_LOG("Language '%s' has more texts than numbers; '%s' is dropped.", language.code, id);
        return;
    }
    auto entry = std::make_unique<SLocText>();
    entry->number = static_cast<uint16_t>(count);
    entry->id = id;
    entry->l = l;
    entry->text = text;
    // The raw pointer stays good after the move below, because only ownership changes hands and
    // the entry stays where it is on the heap.
    language.textsById[id] = entry.get();
    language.textsByNumber[entry->number] = std::move(entry);
}

// Destroys the entries, so pointers obtained from GetTextEntry for this language must not be used
// afterwards.
void CLoc::ClearTexts(SLanguage& language)
{
    language.textsById.clear();
    language.textsByNumber.clear();
    language.fonts.clear();
}

bool CLoc::SetLanguage(const std::string& code, bool fallback)
{
    SLanguage* language = GetLanguage(code, fallback);
    if (!language)
    {
        SKY_LOG("Language for code '%s' not found.", code);
        return false;
    }
    if (!language->loaded)
    {
        SKY_LOG("Language '%s' (%s) is not loaded.", language->name, language->code);
        return false;
    }
    // The selection changes only after both checks, so a failed call keeps the previous language.
    // RefreshPatterns comes last because it looks its texts up through m_current.
    m_current = language;
    m_currentCode = language->code;
    RefreshPatterns();
    return true;
}

// These are copies, so they change only when a language is set; an id that is not found leaves its
// pattern empty.
void CLoc::RefreshPatterns()
{
    m_dayHourPattern = GetText(DayHourId);
    m_hourMinutePattern = GetText(HourMinuteId);
    m_minuteSecondPattern = GetText(MinuteSecondId);
    m_secondPattern = GetText(SecondId);
    m_datePattern = GetText(DateId);
}

// Only the contents go. The language stays registered, so pointers to it, m_current included,
// remain valid, but lookups in it find nothing until it is loaded again.
bool CLoc::UnloadLanguage(const std::string& code, bool fallback)
{
    SLanguage* language = GetLanguage(code, fallback);
    if (!language)
    {
        SKY_LOG("Language with code '%s' not found.", code);
        return false;
    }
    if (language->loaded)
    {
        ClearTexts(*language);
        language->loaded = false;
    }
    return true;
}

// A null language means the current one. The entry belongs to the language and lives until its
// texts are cleared.
const SLocText* CLoc::GetTextEntry(const std::string& id, const SLanguage* language) const
{
    if (!language)
        language = m_current;
    // Real ids start with "LOC_".
    if (!language || id.size() < 5)
        return nullptr;
    auto found = language->textsById.find(id);
    return found == language->textsById.end() ? nullptr : found->second;
}

// An unknown id quietly gives an empty string; only the lack of any language is logged.
std::string CLoc::GetText(const std::string& id, const SLanguage* language) const
{
    if (!language && !m_current)
    {
        SKY_LOG("Current or specified language not available, ID: '%s'.", id);
        return {};
    }
    const SLocText* entry = GetTextEntry(id, language);
    return entry ? entry->text : std::string();
}

std::string CLoc::GetText(uint32_t number, const SLanguage* language) const
{
    if (!language)
        language = m_current;
    if (!language)
    {
        SKY_LOG("Current or specified language not available, ID: %d.", number);
        return {};
    }
    auto found = language->textsByNumber.find(static_cast<uint16_t>(number));
    return found == language->textsByNumber.end() ? std::string() : found->second->text;
}

// Looks in the current language only, and an entry whose text is empty still counts.
bool CLoc::HasText(const std::string& id) const
{
    return GetTextEntry(id) != nullptr;
}

// Points at the language's own list, which unloading empties.
const std::vector<SLocalisedFontInfo>* CLoc::GetFontInfo(const SLanguage* language) const
{
    if (!language)
        language = m_current;
    return language ? &language->fonts : nullptr;
}

// Shows at most two neighbouring units and cuts off the rest. 93784 seconds split into 1 day, 2
// hours, 3 minutes and 4 seconds, of which only the day and hours appear; 3605 gives 1 hour and 0
// minutes. Negative spans count as 0 and use the seconds pattern.
std::string CLoc::FormatTimeSpan(int64_t seconds) const
{
    if (seconds < 0)
        seconds = 0;
    const int64_t days = seconds / SecondsPerDay;
    const int64_t hours = seconds % SecondsPerDay / SecondsPerHour;
    const int64_t minutes = seconds % SecondsPerHour / SecondsPerMinute;
    const int64_t rest = seconds % SecondsPerMinute;
    if (days >= 1)
        return StringHelper::FormatDataPattern(m_dayHourPattern, days, hours);
    if (hours >= 1)
        return StringHelper::FormatDataPattern(m_hourMinutePattern, hours, minutes);
    if (minutes < 1)
        return StringHelper::FormatDataPattern(m_secondPattern, rest);
    return StringHelper::FormatDataPattern(m_minuteSecondPattern, minutes, rest);
}

// unit is the singular suffix ("_Day"); the plural adds "s".
std::string CLoc::FormatUnit(const char* unit, int32_t count, bool shortForm) const
{
    std::string id = std::string(DurationPrefix) + (shortForm ? "SHORT" : "") + unit;
    // Any count but 1 takes the plural, 0 included.
    if (count != 1)
        id += "s";
    return StringHelper::FormatDataPattern(GetText(id), count);
}

// Joins the non-zero units with blanks, largest first, up to maxUnits, and cuts off the rest
// without rounding. 90061 with maxUnits 2 gives 1 day, leaves 3661, gives 1 hour and stops,
// dropping the minute and second. A maxUnits below 1 still yields one unit.
std::string CLoc::FormatDuration(int32_t seconds, bool shortForm, int32_t maxUnits) const
{
    std::string result;
    auto append = [&](const char* unit, int32_t count)
    {
        if (!result.empty())
            result += " ";
        result += FormatUnit(unit, count, shortForm);
    };
    for (const auto& [length, unit] : LargerUnits)
    {
        if (seconds >= length)
        {
            append(unit, seconds / length);
            if (maxUnits < 2)
                return result;
            --maxUnits;
        }
        seconds %= length;
    }
    // A remainder of 0 adds nothing after larger units, but a duration of 0 still shows its 0
    // seconds.
    if (seconds <= 0 && !result.empty())
        return result;
    append("_Second", seconds);
    return result;
}

std::string CLoc::FormatDurationLargestUnit(int32_t seconds, bool shortForm) const
{
    // Widened before negating, because the lowest int32_t has no positive counterpart in that
    // type.
    const int64_t magnitude = seconds < 0 ? -static_cast<int64_t>(seconds) : seconds;
    for (const auto& [length, unit] : LargerUnits)
        if (magnitude >= length)
            return FormatUnit(unit, seconds / length, shortForm);
    return FormatUnit("_Second", seconds, shortForm);
}
