#pragma once

#include "Math/RGBA.h"

// Colours the tests draw with. The soft shades keep every channel away from 0 and 255, so a
// pixel read back shows a lost or swapped channel.
inline const CRGBA Red(255, 0, 0, 255);
inline const CRGBA Blue(0, 0, 255, 255);
inline const CRGBA SoftRed(230, 40, 40, 255);
inline const CRGBA SoftGreen(30, 200, 60, 255);
inline const CRGBA SoftBlue(40, 80, 220, 255);
