#pragma once

#include "Math/RGBA.h"

#include <array>

// The colours screens throughout the game share, in their fixed order; screens name the ones
// they use by value through the constants below.
namespace GameColours
{
inline constexpr std::array<CRGBA, 22> Palette = {{
    {65, 38, 21, 255},    {255, 180, 0, 255},   {94, 214, 0, 255},    {65, 175, 248, 255},
    {255, 222, 0, 255},   {167, 139, 91, 255},  {23, 14, 14, 128},    {128, 128, 128, 128},
    {72, 185, 255, 255},  {200, 200, 200, 255}, {94, 214, 0, 255},    {233, 0, 0, 255},
    {255, 204, 0, 255},   {255, 255, 255, 255}, {39, 27, 10, 255},    {0, 0, 0, 255},
    {210, 90, 12, 255},   {94, 214, 0, 255},    {175, 175, 175, 255}, {150, 150, 150, 255},
    {128, 128, 128, 255}, {223, 223, 223, 255},
}};

inline constexpr CRGBA White = Palette[13];
inline constexpr CRGBA DarkBrown = Palette[14];
inline constexpr CRGBA Green = Palette[2];
inline constexpr CRGBA Gold = Palette[1];
inline constexpr CRGBA LightBlue = Palette[8];
inline constexpr CRGBA SkyBlue = Palette[3];
inline constexpr CRGBA BrightGold = Palette[12];
inline constexpr CRGBA Grey = Palette[18];
inline constexpr CRGBA MidGrey = Palette[19];
} // namespace GameColours
