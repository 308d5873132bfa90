#pragma once

#include "Game/Factories/Vocabulary/Vocabulary.h"

// "Effects" of a map definition.
#define SKY_MAP_EFFECTS(X) X(Fireworks) X(Snowfall) X(AnimatesBetweenRounds)
SKY_BIT_VOCABULARY(MapEffect, SKY_MAP_EFFECTS)

// The map loader's category 0.
void RegisterMapEffectCategories(CFlagStringConvertor& convertor);
