/*
 * Turns the text of a simulation script into a list of timed actions, stopping at the first
 * malformed line. Each line is cut at '#', split into words, checked for "at TIME" with a time no
 * earlier than the line before, and passed to the parser its action word selects. Those parsers
 * receive the whole word list, so an action's own arguments start at index 3. A failing parser
 * leaves a reason, to which ParseSimulationScript adds the line number.
 */
#include "Game/Simulation/SimulationScript.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace
{
// The whole word as a number; floating-point ones must be finite.
template <typename T> bool ParseScriptNumber(const std::string& word, T& out)
{
    // from_chars stops at the first character that does not fit, so "12x" is caught by the end
    // check, and a number too large for the type comes back as an error. It also accepts "inf" and
    // "nan" for floating-point types, hence the finite test below.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), out);
    if (error != std::errc() || end != word.data() + word.size())
        return false;
    if constexpr (std::is_floating_point_v<T>)
        return std::isfinite(out);
    return true;
}

bool ScriptLineMalformed(std::string& reason, std::string text)
{
    // Returning false lets a parser set the reason and fail in a single return statement.
    reason = std::move(text);
    return false;
}

std::vector<std::string> ScriptWords(const std::string& line)
{
    // Without a '#', find returns npos and substr keeps the whole line. The stream splits at any
    // white space, so a carriage return at the line's end disappears as well.
    std::istringstream stream(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

bool ParseScriptPosition(const std::string& x, const std::string& y, SScriptLine& line, std::string& reason)
{
    // Only the number format is checked; whether the point lies on the map is not decided here.
    if (ParseScriptNumber(x, line.X) && ParseScriptNumber(y, line.Y))
        return true;
    return ScriptLineMalformed(reason, "bad position \"" + x + " " + y + "\"");
}

// The tower number N of "upgrade N", "target N" and "fire N".
bool ParseScriptTower(const std::string& word, SScriptLine& line, std::string& reason)
{
    // Tower numbers start at 1. Whether such a tower exists at that time is unknown while parsing.
    if (ParseScriptNumber(word, line.Tower) && line.Tower > 0)
        return true;
    return ScriptLineMalformed(reason, "bad tower number \"" + word + "\"");
}

bool ParsePlaceAction(const std::vector<std::string>& words, SScriptLine& line, std::string& reason)
{
    // The count includes "at", the time and the action word: "at 2.5 place TYPE 100 80" has six
    // words, with the type at index 3 and the position at 4 and 5.
    if (words.size() != 6)
        return ScriptLineMalformed(reason, "expected \"place TYPE X Y\"");
    line.TowerType = words[3];
    return ParseScriptPosition(words[4], words[5], line, reason);
}

bool ParseRoundAction(const std::vector<std::string>& words, SScriptLine& line, std::string& reason)
{
    if (words.size() != 4)
        return ScriptLineMalformed(reason, "expected \"round N\"");
    if (!ParseScriptNumber(words[3], line.Round) || line.Round < 1)
        return ScriptLineMalformed(reason, "bad round \"" + words[3] + "\"");
    return true;
}

bool ParseUpgradeAction(const std::vector<std::string>& words, SScriptLine& line, std::string& reason)
{
    if (words.size() != 5)
        return ScriptLineMalformed(reason, "expected \"upgrade N A|B\"");
    if (!ParseScriptTower(words[3], line, reason))
        return false;
    // The match is exact, so a lower-case "a" is refused; A is stored as 0 and B as 1.
    if (words[4] != "A" && words[4] != "B")
        return ScriptLineMalformed(reason, "bad path \"" + words[4] + "\" (A or B)");
    line.Path = words[4] == "A" ? 0 : 1;
    return true;
}

bool ParseTargetAction(const std::vector<std::string>& words, SScriptLine& line, std::string& reason)
{
    if (words.size() != 6)
        return ScriptLineMalformed(reason, "expected \"target N X Y\"");
    // The tower is parsed first, so when both parts are bad the reason names the tower.
    return ParseScriptTower(words[3], line, reason) && ParseScriptPosition(words[4], words[5], line, reason);
}

bool ParseFireAction(const std::vector<std::string>& words, SScriptLine& line, std::string& reason)
{
    if (words.size() != 5)
        return ScriptLineMalformed(reason, "expected \"fire N SLOT\"");
    if (!ParseScriptTower(words[3], line, reason))
        return false;
    // Any number that fits the field passes; no range of slots is enforced here.
    if (!ParseScriptNumber(words[4], line.Slot))
        return ScriptLineMalformed(reason, "bad slot \"" + words[4] + "\"");
    return true;
}

bool ParseCollectAction(const std::vector<std::string>& words, SScriptLine& /*line*/, std::string& reason)
{
    // With exactly three words the right side is not evaluated; otherwise it sets the reason and
    // yields false.
    return words.size() == 3 || ScriptLineMalformed(reason, "expected \"collect\"");
}

bool ParseChooseAction(const std::vector<std::string>& words, SScriptLine& line, std::string& reason)
{
    if (words.size() != 5)
        return ScriptLineMalformed(reason, "expected \"choose N M\"");
    if (!ParseScriptTower(words[3], line, reason))
        return false;
    // Only 0 is refused among the numbers the field can hold, whereas ParseScriptTower demands one
    // above 0.
    if (!ParseScriptNumber(words[4], line.Chosen) || line.Chosen == 0)
        return ScriptLineMalformed(reason, "bad tower number \"" + words[4] + "\"");
    return true;
}

// The line's action from its words after "at TIME"; the reason when they are malformed.
bool ParseScriptAction(const std::vector<std::string>& words, SScriptLine& line, std::string& reason)
{
    using tActionParser = bool (*)(const std::vector<std::string>&, SScriptLine&, std::string&);
    // A new action needs a row here and its word in the list of the "unknown action" message
    // below.
    static const struct
    {
        const char* Word;
        SScriptLine::eAction Action;
        tActionParser Parse;
    } actions[] = {
        {"place", SScriptLine::eAction::Place, ParsePlaceAction},
        {"round", SScriptLine::eAction::Round, ParseRoundAction},
        {"upgrade", SScriptLine::eAction::Upgrade, ParseUpgradeAction},
        {"target", SScriptLine::eAction::Target, ParseTargetAction},
        {"fire", SScriptLine::eAction::Fire, ParseFireAction},
        {"collect", SScriptLine::eAction::Collect, ParseCollectAction},
        {"choose", SScriptLine::eAction::Choose, ParseChooseAction},
    };
    for (const auto& action : actions)
        if (words[2] == action.Word)
        {
            // The action is set before its arguments are parsed, so a failed line is left half
            // filled; ParseSimulationScript discards it.
            line.Action = action.Action;
            return action.Parse(words, line, reason);
        }
    return ScriptLineMalformed(reason, "unknown action \"" + words[2] +
                                           "\" (place, round, upgrade, target, fire, collect or choose)");
}

bool ParseScriptLine(const std::vector<std::string>& words, double earliest, SScriptLine& line,
                     std::string& reason)
{
    // The size test comes first because the code below reads words[1] and words[2] without
    // checking again.
    if (words.size() < 3 || words[0] != "at")
        return ScriptLineMalformed(reason, "expected \"at TIME ACTION ...\"");
    if (!ParseScriptNumber(words[1], line.Time) || line.Time < 0.0)
        return ScriptLineMalformed(reason, "bad time \"" + words[1] + "\"");
    // Equal times are allowed and keep their order in the text. After lines at 5 and 5, a line at
    // 4 fails with "time 4 is before the previous line's 5".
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
        // Blank and comment lines are counted too, so the number matches the line in the script's
        // text.
        ++number;
        const std::vector<std::string> words = ScriptWords(textLine);
        if (words.empty())
            continue;
        SScriptLine line;
        line.LineNumber = number;
        std::string reason;
        // The first action has no predecessor, so its time is compared with 0.
        if (!ParseScriptLine(words, lines.empty() ? 0.0 : lines.back().Time, line, reason))
        {
            error = "line " + std::to_string(number) + ": " + reason;
            // One bad line rejects the whole script; the lines already parsed are dropped.
            return std::nullopt;
        }
        lines.push_back(std::move(line));
    }
    // A text without any action gives an empty list, which differs from the nullopt of a failure;
    // error is left untouched on success.
    return lines;
}
