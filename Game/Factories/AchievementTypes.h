#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The achievement types of the hall of fame file, in their enumeration order, and the id under
// which the profile keeps each one's progress and the game service knows it: "ZLT5_" and the type
// name; for "Achievement<X>", "ZLT5_<X>Olympian"; a few older achievements keep ids of their own.
namespace AchievementTypes
{
inline constexpr size_t Count = 212;

// Every type name, the row number being the type's enumeration value.
const std::array<std::string_view, Count>& Names();
// The row of the type name; -1 for a name not in the table.
int32_t IndexOf(std::string_view typeName);
// The achievement id of a type name; empty for a name not in the table.
std::string IdOf(std::string_view typeName);
} // namespace AchievementTypes
