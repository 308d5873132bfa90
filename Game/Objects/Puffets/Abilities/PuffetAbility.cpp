#include "Game/Objects/Puffets/Abilities/PuffetAbility.h"

#include <algorithm>
#include <cmath>

int32_t CPuffetAbility::SectionsLost(float health, float fullHealth, int32_t sections)
{
    if (fullHealth == 0.0f || sections <= 0)
        return 0;
    const float count = static_cast<float>(sections);
    const auto lost = static_cast<int32_t>(std::trunc(count - std::max(health, 0.0f) / fullHealth * count));
    return lost == sections ? sections - 1 : lost;
}
