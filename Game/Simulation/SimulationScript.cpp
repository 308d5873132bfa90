#include "Game/Simulation/SimulationScript.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace
{
// The whole word as a number; floating-point ones must be finite.
template <typename T> bool ParseScriptNumber(const std::string& word, T& out)
{
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), out);
    if (error != std::errc() || end != word.data() + word.size())
        return false;
    if constexpr (std::is_floating_point_v<T>)
        return std::isfinite(out);
    return true;
}

bool ScriptLineMalformed(std::string& reason, std::string text)
{
    reason = std::move(text);
    return false;
}

std::vector<std::string> ScriptWords(const std::string& line)
{
    std::istringstream stream(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// The line's action from its words after "at TIME"; the reason when they are malformed.
bool ParseScriptAction(const std::vector<std::string>& words, SScriptLine& line, std::string& reason)
{
    const std::string& action = words[2];
    if (action == "place")
    {
        line.Action = SScriptLine::eAction::Place;
        if (words.size() != 6)
            return ScriptLineMalformed(reason, "expected \"place TYPE X Y\"");
        line.TowerType = words[3];
        if (!ParseScriptNumber(words[4], line.X) || !ParseScriptNumber(words[5], line.Y))
            return ScriptLineMalformed(reason, "bad position \"" + words[4] + " " + words[5] + "\"");
        return true;
    }
    if (action == "round")
    {
        line.Action = SScriptLine::eAction::Round;
        if (words.size() != 4)
            return ScriptLineMalformed(reason, "expected \"round N\"");
        if (!ParseScriptNumber(words[3], line.Round) || line.Round < 1)
            return ScriptLineMalformed(reason, "bad round \"" + words[3] + "\"");
        return true;
    }
    return ScriptLineMalformed(reason, "unknown action \"" + action + "\" (place or round)");
}

bool ParseScriptLine(const std::vector<std::string>& words, double earliest, SScriptLine& line,
                     std::string& reason)
{
    if (words.size() < 3 || words[0] != "at")
        return ScriptLineMalformed(reason, "expected \"at TIME place TYPE X Y\" or \"at TIME round N\"");
    if (!ParseScriptNumber(words[1], line.Time) || line.Time < 0.0)
        return ScriptLineMalformed(reason, "bad time \"" + words[1] + "\"");
    if (line.Time < earliest)
    {
        std::ostringstream text;
        text << "time " << line.Time << " is before the previous line's " << earliest;
        return ScriptLineMalformed(reason, text.str());
    }
    return ParseScriptAction(words, line, reason);
}
} // namespace

std::optional<std::vector<SScriptLine>> ParseSimulationScript(const std::string& text, std::string& error)
{
    std::vector<SScriptLine> lines;
    std::istringstream stream(text);
    uint32_t number = 0;
    for (std::string textLine; std::getline(stream, textLine);)
    {
        ++number;
        const std::vector<std::string> words = ScriptWords(textLine);
        if (words.empty())
            continue;
        SScriptLine line;
        line.LineNumber = number;
        std::string reason;
        if (!ParseScriptLine(words, lines.empty() ? 0.0 : lines.back().Time, line, reason))
        {
            error = "line " + std::to_string(number) + ": " + reason;
            return std::nullopt;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}
