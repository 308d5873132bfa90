#pragma once

#include "Math/Vec2.h"

class CGameSystemPointers;

// A tap that began this near a collectable is a pick-up, never a tap on the map.
inline constexpr float CollectablePickUpRadius = 50.0f;

// Collects the local player's ready collectables within the radius of the point (the co-op
// partner hears of the first); true when any live collectable lies there, ready or not, mine or
// the partner's: the caller then consumes the touch. Main thread only.
bool CollectLocalCollectablesNear(CGameSystemPointers& pointers, CVec2 point, float radius);
