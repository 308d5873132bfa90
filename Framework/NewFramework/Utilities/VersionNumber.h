#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The application's version: major.minor.patch packed as major*10000 + minor*100 + patch.
struct SVersionNumber
{
    SVersionNumber() = default;
    explicit SVersionNumber(int32_t number) { SetNumber(number); }

    // "5.2.1" -> 50201; missing parts count 0, parts after the third are ignored, leading
    // digits of each part are read ("5.2b" -> 50200). Major reads at most 255, minor and patch
    // at most 99.
    static int32_t ParseVersionText(const std::string& text);
    // The digits of text from at (moved past them) as a number, at most limit; 0 without digits.
    static int32_t ReadPart(std::string_view text, size_t& at, int32_t limit);

    void SetNumber(int32_t number);
    int32_t GetNumber() const { return major * 10000 + minor * 100 + patch; }
    std::string ToShortString() const;
    std::string ToString() const;

    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t patch = 0;
    int32_t number = 0;
    std::string text;
};
