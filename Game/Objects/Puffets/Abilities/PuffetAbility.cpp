#include "Game/Objects/Puffets/Abilities/PuffetAbility.h"

#include <algorithm>
#include <cmath>

int32_t CPuffetAbility::SectionsLost(float health, float fullHealth, int32_t sections)
{
    if (fullHealth == 0.0f || sections <= 0)
        return 0;
    const float count = static_cast<float>(sections);
    const auto lost = static_cast<int32_t>(std::trunc(count - std::max(health, 0.0f) / fullHealth * count));
    // A boss above its full health (late rounds, a mode's health modifier) is in its first section.
    return std::clamp(lost, 0, sections - 1);
}
