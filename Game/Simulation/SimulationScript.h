#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One timed line of a game script: at Time (game seconds), buy a tower, start a round, or act on
// a tower the run bought (Tower: the run's Nth purchase, counted from 1, refused ones included).
struct SScriptLine
{
    enum class eAction
    {
        Place,   // a TowerType at (X, Y)
        Round,   // start round Round
        Upgrade, // buy Tower's next upgrade on Path (0 is A, 1 is B)
        Target,  // Tower's position modes aim at (X, Y)
        Fire,    // fire the weapon in Tower's Slot, as the ability bar does
        Collect, // tap every collectable on the map
        Choose,  // Tower's task waiting on a choice takes tower Chosen
    };

    uint32_t LineNumber = 0; // in the script's text, from 1
    double Time = 0.0;
    eAction Action = eAction::Round;
    std::string TowerType;
    float X = 0.0f;
    float Y = 0.0f;
    int32_t Round = 0;
    uint32_t Tower = 0;
    uint32_t Path = 0;
    uint32_t Slot = 0;
    uint32_t Chosen = 0;
};

// The lines of a script, one per text line:
//   at TIME place TYPE X Y
//   at TIME round N
//   at TIME upgrade N A|B
//   at TIME target N X Y
//   at TIME fire N SLOT
//   at TIME collect
//   at TIME choose N M
// "#" starts a comment; blank lines are skipped. Times never go back from one line to the next.
// Nothing (with "line N: " and the reason) when any line is malformed.
std::optional<std::vector<SScriptLine>> ParseSimulationScript(const std::string& text, std::string& error);
