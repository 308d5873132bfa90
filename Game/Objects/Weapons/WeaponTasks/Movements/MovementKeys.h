#pragma once

#include "Math/Vec2.h"
#include "Utilities/JsonSpirit.h"

class JSON_PropertyReader;

// The point of an array [x, y] of numbers; a shorter array or a value that is not a number
// throws the reader's type exception naming key, which ends the task's read.
CVec2 MovementPointFromArray(const json_spirit::mArray& values, const char* key);
// Reads key, an array [x, y], into point: replaced, or added to when the reader adjusts.
// False when the key is absent.
bool ReadMovementPoint(JSON_PropertyReader& reader, CVec2& point, const char* key);
