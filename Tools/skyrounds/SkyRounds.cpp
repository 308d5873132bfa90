/*
 * Compiles round lists in wave shorthand into JSON round files. BuildAll reads the puffet
 * strengths when a folder is given, then takes each list through Parse, CheckStrengths and Write,
 * and writes the output only when that list had no problems. Problems are gathered as text and not
 * thrown, so one run reports the mistakes of all lists. The rounds pass between the steps as
 * SRound values, sorted by number.
 */
#include "SkyRounds.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Utilities/JsonSpirit.h"
#include "common/ToolFiles.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace fs = std::filesystem;
using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;

namespace
{
// Returns a view into the caller's text, which must outlive it. The casts matter because isspace
// has undefined behaviour for negative char values.
std::string_view TrimmedText(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// A whole unsigned number; false for anything else.
template <typename T> bool WholeNumber(std::string_view text, T& out)
{
    // from_chars skips no spaces and takes no plus sign, and it reports a number too large for T
    // as an error. Comparing the end pointer rejects trailing text, so "12x" fails.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Times as written: whole seconds as integers, others as the float's shortest decimal.
mValue TimeValue(float seconds)
{
    // The bound keeps the cast to int64_t in range and sends infinity to the branch below; NaN
    // fails the first comparison.
    if (seconds == std::trunc(seconds) && std::fabs(seconds) < 1e9f)
        return mValue(static_cast<int64_t>(seconds));
    char text[32];
    const auto written = std::to_chars(text, text + sizeof(text), seconds);
    // Going through the shortest decimal writes 0.1f as 0.1; a direct conversion to double would
    // give 0.10000000149.
    return mValue(std::stod(std::string(text, written.ptr)));
}

mValue WaveValue(const SWaveSpec& wave)
{
    mObject object;
    object["Puffet"] = std::string(NameOfBit(PuffetType::Names, wave.PuffetType));
    object["IsCamo"] = wave.Camo;
    object["IsRegen"] = wave.Regrow;
    object["Count"] = static_cast<int64_t>(wave.Count);
    object["StartTime"] = TimeValue(wave.Start);
    object["Duration"] = TimeValue(wave.Duration);
    return object;
}

// Reads one "<round>: <waves> [= <strength>]" line into round; false with the reason.
bool ParseRoundLine(std::string_view text, CSkyRounds::SRound& round, std::string& error)
{
    const size_t colon = text.find(':');
    // The number lands in round.Round even if a later part of the line fails, so round is to be
    // used only on success.
    if (colon == std::string_view::npos || !WholeNumber(TrimmedText(text.substr(0, colon)), round.Round))
    {
        error = "expected \"<round>: <waves>\"";
        return false;
    }
    std::string_view waves = text.substr(colon + 1);
    // The strength is cut off before the waves are parsed, because ParseWaves is to see the wave
    // shorthand alone.
    const size_t equals = waves.find('=');
    if (equals != std::string_view::npos)
    {
        uint64_t strength = 0;
        if (!WholeNumber(TrimmedText(waves.substr(equals + 1)), strength))
        {
            error = "the strength after \"=\" must be a whole number";
            return false;
        }
        round.Strength = strength;
        waves = waves.substr(0, equals);
    }
    std::optional<std::vector<SWaveSpec>> parsed = ParseWaves(std::string(TrimmedText(waves)), error);
    if (!parsed)
        return false;
    round.Waves = std::move(*parsed);
    return true;
}
} // namespace

std::vector<CSkyRounds::SRound> CSkyRounds::Parse(const std::string& text, std::vector<std::string>& errors)
{
    // The map orders rounds by number whatever their order in the list, and finds duplicates.
    std::map<uint32_t, SRound> rounds;
    std::istringstream lines(text);
    std::string line;
    for (size_t number = 1; std::getline(lines, line); ++number)
    {
        // A comment may follow a round on its line. Without "#", find gives npos and substr keeps
        // the whole line.
        const std::string_view content = TrimmedText(std::string_view(line).substr(0, line.find('#')));
        if (content.empty())
            continue;
        SRound round;
        round.Line = number;
        std::string error;
        // emplace doesn't replace an existing entry, so the first definition of a round stays and
        // its line can be named in the message.
        if (!ParseRoundLine(content, round, error))
            errors.push_back("line " + std::to_string(number) + ": " + error);
        else if (!rounds.emplace(round.Round, round).second)
            errors.push_back("line " + std::to_string(number) + ": round " + std::to_string(round.Round) +
                             " is already defined on line " + std::to_string(rounds.at(round.Round).Line));
    }
    // Index 0 is asked for when a game starts at round 0 or steps its rounds in fractions.
    if (!rounds.contains(0) && rounds.contains(1))
    {
        // The copy keeps the Line of round 1. It is made only if round 0 was not written, so an
        // explicit round 0 wins.
        SRound zero = rounds.at(1);
        zero.Round = 0;
        zero.Strength.reset(); // checked once, as round 1
        rounds.emplace(0, zero);
    }
    std::vector<SRound> result;
    for (auto& [number, round] : rounds)
        result.push_back(std::move(round));
    return result;
}

std::string CSkyRounds::Write(const std::vector<SRound>& rounds)
{
    mArray list;
    for (const SRound& round : rounds)
    {
        mObject object;
        object["Round"] = static_cast<int64_t>(round.Round);
        object["Hint"] = std::string();
        mArray waves;
        for (const SWaveSpec& wave : round.Waves)
            waves.push_back(WaveValue(wave));
        object["Waves"] = std::move(waves);
        list.push_back(std::move(object));
    }
    mObject file;
    file["Rounds"] = std::move(list);
    return json_spirit::write(file, json_spirit::remove_trailing_zeros) + "\n";
}

// With an RPE of 1 for R and 2 for B, "20R/10; 6B@10/6" adds up to 20 * 1 + 6 * 2 = 32. Rounds
// without a written strength are skipped.
void CSkyRounds::CheckStrengths(const std::vector<SRound>& rounds, const std::map<uint32_t, uint64_t>& rpe,
                                std::vector<std::string>& errors)
{
    for (const SRound& round : rounds)
    {
        if (!round.Strength)
            continue;
        const std::string where =
            "line " + std::to_string(round.Line) + ": round " + std::to_string(round.Round);
        uint64_t total = 0;
        bool known = true;
        for (const SWaveSpec& wave : round.Waves)
        {
            const auto found = rpe.find(wave.PuffetType);
            if (found == rpe.end())
            {
                errors.push_back(where + ": no puffet definition of " +
                                 NameOfBit(PuffetType::Names, wave.PuffetType));
                // A missing definition makes the total incomplete, so the comparison is dropped,
                // but the loop goes on to name other missing types.
                known = false;
                continue;
            }
            // The strength is 64 bits wide, so the product is computed in 64 bits too.
            total += wave.Count * found->second;
        }
        if (known && total != *round.Strength)
            errors.push_back(where + ": the waves add up to " + std::to_string(total) + ", the line says " +
                             std::to_string(*round.Strength));
    }
}

std::map<uint32_t, uint64_t> CSkyRounds::ReadPuffetStrengths(const fs::path& folder,
                                                             std::vector<std::string>& errors)
{
    std::map<uint32_t, uint64_t> strengths;
    std::error_code error;
    // With the error argument, a folder that can't be opened gives an empty loop instead of an
    // exception; the cause is reported after it.
    for (const auto& entry : fs::directory_iterator(folder, error))
    {
        if (entry.path().extension() != ".puffet")
            continue;
        mValue value;
        const mValue* type = nullptr;
        const mValue* rpe = nullptr;
        if (json_spirit::read(ToolFiles::ReadAll(entry.path()), value) &&
            value.type() == json_spirit::obj_type)
        {
            const mObject& object = value.get_obj();
            type = object.contains("Type") ? &object.at("Type") : nullptr;
            rpe = object.contains("RPE") ? &object.at("RPE") : nullptr;
        }
        // The types are checked before the values are read, and a negative RPE is refused because
        // it would turn into a huge unsigned number. A file that is no JSON object leaves both
        // pointers null and ends here too.
        if (!type || type->type() != json_spirit::str_type || !rpe || rpe->type() != json_spirit::int_type ||
            rpe->get_int64() < 0)
        {
            errors.push_back(entry.path().filename().string() + ": needs \"Type\" and a whole \"RPE\"");
            continue;
        }
        // If two files name the same type, the one read later replaces the earlier.
        strengths[static_cast<uint32_t>(BitOfName(PuffetType::Names, type->get_str()))] =
            static_cast<uint64_t>(rpe->get_int64());
    }
    if (error)
        errors.push_back(folder.string() + ": " + error.message());
    return strengths;
}

bool CSkyRounds::BuildAll(const fs::path& sourceFolder, const fs::path& assetRoot,
                          const fs::path& puffetFolder, std::vector<std::string>& errors)
{
    std::error_code error;
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(sourceFolder, error))
        if (entry.path().extension() == ".txt")
            sources.push_back(entry.path());
    if (error)
    {
        errors.push_back(sourceFolder.string() + ": " + error.message());
        return false;
    }
    // Directory order is unspecified; sorting gives the messages a stable order.
    std::sort(sources.begin(), sources.end());
    std::map<uint32_t, uint64_t> strengths;
    if (!puffetFolder.empty())
        strengths = ReadPuffetStrengths(puffetFolder, errors);
    for (const fs::path& source : sources)
    {
        // Kept apart from errors so that a problem in one list doesn't stop the others from being
        // written.
        std::vector<std::string> problems;
        const std::vector<SRound> rounds = Parse(ToolFiles::ReadAll(source), problems);
        if (!puffetFolder.empty())
            CheckStrengths(rounds, strengths, problems);
        for (const std::string& problem : problems)
            errors.push_back(source.filename().string() + ": " + problem);
        if (!problems.empty())
            continue;
        const fs::path output = assetRoot / RoundFolder / (source.stem().string() + Extension);
        if (!ToolFiles::WriteIfChanged(output, Write(rounds)))
            errors.push_back(source.filename().string() + ": cannot write " + output.string());
    }
    return errors.empty();
}
