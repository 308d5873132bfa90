#pragma once

#include <algorithm>

// Experience between the start and the end of the current level: the player's rank, a tower's
// level, and the bars that show them.
struct SXPProgress
{
    // 1.0 for a level without an end or without width.
    float GetProgress() const
    {
        if (levelEnd == 0.0 || levelEnd == levelStart)
            return 1.0f;
        return static_cast<float>(std::clamp((value - levelStart) / (levelEnd - levelStart), 0.0, 1.0));
    }

    // Adds at most what the level still holds and returns the rest, which the caller carries into
    // the next level. A negative amount lowers the value freely.
    double AddClamped(const double amount)
    {
        double added = value + amount > levelEnd ? levelEnd - value : amount;
        value += added;
        return amount - added;
    }

    bool operator==(const SXPProgress&) const = default;

    double value = 0.0;
    double levelStart = 0.0;
    double levelEnd = 0.0;
};
