#pragma once

class CTargetingFilter;
class CVec2;
struct SWeaponTaskReadContext;

// Key readers the task kinds share.

// A distance or speed given in the content's units, read (with its upgrade adjustments) at the
// game's 0.625 scale. A required key that is missing throws the reader's exception; an optional
// one answers whether it was there.
bool ReadScaledTaskKey(const SWeaponTaskReadContext& context, float& out, const char* key, bool required);

// A task's "TargetingFilter" object ("Include" and "Exclude" rules), when present. An upgrade
// that replaces starts from an empty filter; one that adjusts adds rules.
void ReadTaskTargetingFilter(const SWeaponTaskReadContext& context, CTargetingFilter& filter);

// A pair of numbers given as an array [x, y] ("Area", "Position"), not scaled. An array with
// fewer than two numbers throws the reader's exception; an absent key answers false.
bool ReadTaskPairKey(const SWeaponTaskReadContext& context, CVec2& out, const char* key);
