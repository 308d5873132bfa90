#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One timed line of a game script: at Time (game seconds), buy a tower of TowerType at
// (X, Y), or start round Round.
struct SScriptLine
{
    enum class eAction
    {
        Place,
        Round,
    };

    uint32_t LineNumber = 0; // in the script's text, from 1
    double Time = 0.0;
    eAction Action = eAction::Round;
    std::string TowerType;
    float X = 0.0f;
    float Y = 0.0f;
    int32_t Round = 0;
};

// The lines of a script, one per text line:
//   at TIME place TYPE X Y
//   at TIME round N
// "#" starts a comment; blank lines are skipped. Times never go back from one line to the next.
// Nothing (with "line N: " and the reason) when any line is malformed.
std::optional<std::vector<SScriptLine>> ParseSimulationScript(const std::string& text, std::string& error);
