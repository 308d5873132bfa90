#pragma once

#include "Math/Vec2.h"

// Touching circles overlap.
bool CirclesOverlap(const CVec2& centreA, const float& radiusA, const CVec2& centreB, const float& radiusB);
// The segment from start to start + direction crosses the circle's boundary. A segment wholly
// inside the circle, or of length 0, does not: this catches what a fast mover passed between
// two frames after the overlap test has failed.
bool SegmentMeetsCircle(const CVec2& start, const CVec2& direction, const CVec2& centre, const float& radius);
