#pragma once

#include "Math/Transitions/Transitions.h"

#include <array>
#include <initializer_list>

// A value driven through timed steps, run and paused by its owner: the owner steps it each frame
// and learns on which frame it reached its end.
struct STimedValue
{
    STimedValue() = default;
    // The steps as (start, end, seconds), eased with the type.
    STimedValue(std::initializer_list<std::array<float, 3>> steps, TRANSITION_TYPE type = TRANSITION_LINEAR)
    {
        for (const auto& [start, end, seconds] : steps)
            transition.AddStep(1, type, start, end, seconds);
        transition.Reset();
    }

    // Back to the first step, running or paused.
    void Restart(bool run)
    {
        transition.Reset();
        running = run;
    }
    // Advances a running value; true on the frame it reaches its end, where it stops.
    bool Step(float seconds)
    {
        if (!running)
            return false;
        transition.Process(seconds);
        if (!transition.endReached)
            return false;
        running = false;
        return true;
    }
    float Value() const { return transition.value; }

    CTransition transition{0, true};
    bool running = false;
};
