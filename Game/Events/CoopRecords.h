#pragma once

#include <cstdint>
#include <vector>

// One object's aim in a co-op tick: its id and its point relative to its anchor (a tower's own
// position, an aircraft's parent tower).
struct SNetTickEntry
{
    int32_t Id = 0;
    float X = 0.0f;
    float Y = 0.0f;

    bool operator==(const SNetTickEntry&) const = default;
};

// The periodic co-op sync of one player's cash and aim (co-op event 42).
struct SGameNetTick
{
    double Cash = 0.0;
    std::vector<SNetTickEntry> Towers;
    std::vector<SNetTickEntry> Aircraft;
};
