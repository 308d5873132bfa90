#pragma once

#include "Utilities/FormatArg.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace StringHelper
{

const std::string& EmptyFormatMessage();

// printf-style formatting into a new string. Arguments are checked against the pattern: a
// pattern that does not fit them is returned as it stands.
template <typename... Args> std::string Format(const std::string& format, const Args&... args)
{
    if (format.empty())
        return EmptyFormatMessage();
    const FormatArg list[sizeof...(Args) + 1] = {FormatArg(args)..., FormatArg(0)};
    size_t length = FormatInto(nullptr, 0, format, list, sizeof...(Args));
    std::string result(length, '\0');
    FormatInto(result.data(), length + 1, format, list, sizeof...(Args));
    return result;
}

// Formats integers into a pattern that comes from data (a language file, a server reply):
// only the %d family and "%%" are accepted, any other pattern is returned as it stands, and
// an empty pattern gives an empty text.
template <typename... Args> std::string FormatDataPattern(const std::string& pattern, const Args&... args)
{
    static_assert((std::is_integral_v<Args> && ...), "data patterns take integers only");
    if (pattern.empty() || !IsIntegerOnlyPattern(pattern))
        return pattern;
    return Format(pattern, args...);
}

std::string ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement);
void Split(const std::string& text, const std::string& delimiters, std::vector<std::string>& out);
uint32_t CountOccurrences(const std::string& text, const std::string& search);
std::string ToLower(const std::string& text);
std::string ToUpper(const std::string& text);

bool IsWhitespace(const std::string& text);
bool IsNewline(uint32_t codePoint);
bool IsTab(uint32_t codePoint);
bool IsSpaceCharacter(uint32_t codePoint);
bool IsBreakCharacter(uint32_t codePoint);

inline constexpr size_t ToEnd = static_cast<size_t>(-1);

// Code-point based; invalid UTF-8 throws utf8::exception.
std::string Utf8Substring(const std::string& text, size_t first, size_t count);
std::string TruncateWithEllipsis(const std::string& text, uint32_t maxLength, int32_t mode);

std::string InsertThousandsSeparators(const std::string& digits, const std::string& separator);
std::string FormatNumberWithSeparator(uint32_t value, const std::string& separator);

// The index of the first element equal to the text, or -1.
int32_t FindStringInVector(const std::vector<std::string>& list, const std::string& text);
// Removes the first element equal to the text, or every one when all is set, keeping the order
// of the rest; how many went.
int32_t RemoveStringFromVector(std::vector<std::string>& list, const std::string& text, bool all);

inline constexpr uint32_t FNV1aBasis = 0x811C9DC5u;
inline constexpr uint32_t FNV1aPrime = 16777619u;

// Bytes are read as signed chars widened to 32 bits, so names above 0x7F hash differently
// from textbook FNV-1a; stored ids depend on this.
uint32_t HashFNV1a(const char* text, uint32_t basis = FNV1aBasis, uint32_t prime = FNV1aPrime);
uint32_t HashTimes33Xor(const char* text);
// The event code's name for the same hash; its seeds must match HashTimes33Xor's values.
inline uint32_t HashDJB2Xor(const char* text)
{
    return HashTimes33Xor(text);
}

// djb2 over signed bytes, wrapping at 64 bits: names files and textures after identifiers, so
// the value must never change.
uint64_t HashDJB2(const std::string& text);

} // namespace StringHelper
