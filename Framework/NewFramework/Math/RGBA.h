#pragma once

#include <cmath>
#include <cstdint>

// An 8-bit colour in memory order red, green, blue, alpha; as a little-endian word
// red | green << 8 | blue << 16 | alpha << 24.
class CRGBA
{
public:
    constexpr CRGBA() = default;
    // Channels as integers (bytes promote here), keeping the low 8 bits of each.
    constexpr CRGBA(int r, int g, int b, int a)
        : r(static_cast<uint8_t>(r)), g(static_cast<uint8_t>(g)), b(static_cast<uint8_t>(b)),
          a(static_cast<uint8_t>(a))
    {
    }
    constexpr explicit CRGBA(uint32_t packed)
        : r(packed & 0xFF), g((packed >> 8) & 0xFF), b((packed >> 16) & 0xFF), a(packed >> 24)
    {
    }
    // Each channel is value × 255 truncated toward zero, keeping the low 8 bits: 1.0 gives 255
    // and values outside 0..1 wrap.
    CRGBA(float r, float g, float b, float a) : r(FromUnit(r)), g(FromUnit(g)), b(FromUnit(b)), a(FromUnit(a))
    {
    }

    constexpr uint32_t GetPacked() const
    {
        return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
    }
    constexpr bool operator==(const CRGBA& o) const = default;

    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

private:
    static uint8_t FromUnit(float value)
    {
        // fmod keeps the value in range for the conversion without changing its low 8 bits.
        const float scaled = std::fmod(value * 255.0f, 256.0f);
        return std::isnan(scaled) ? 0 : static_cast<uint8_t>(static_cast<int32_t>(scaled));
    }
};
