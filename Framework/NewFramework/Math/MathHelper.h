#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Scalar helpers shared by the scene graph, the renderer and the game. Angles are radians here;
// the vector and matrix types speak degrees.
namespace MathHelper
{

inline constexpr float Pi = 3.1415927f;

inline float Abs(float x)
{
    return std::fabs(x);
}
inline double Abs(double x)
{
    return std::fabs(x);
}
inline float Sqrt(float x)
{
    return std::sqrt(x);
}
inline double Sqrt(double x)
{
    return std::sqrt(x);
}
inline float Sin(float radians)
{
    return std::sin(radians);
}
inline float Cos(float radians)
{
    return std::cos(radians);
}
inline float Ceil(float x)
{
    return std::ceil(x);
}
inline float Floor(float x)
{
    return std::floor(x);
}
inline double Floor(double x)
{
    return std::floor(x);
}
inline double Pow(double x, double y)
{
    return std::pow(x, y);
}
inline double ATan2(double y, double x)
{
    return std::atan2(y, x);
}
inline float FMod(float x, float y)
{
    return std::fmod(x, y);
}
inline float DegToRad(float degrees)
{
    return degrees * Pi / 180.0f;
}
inline float RadToDeg(float radians)
{
    return radians * 180.0f / Pi;
}
inline float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// acos in degrees of a cosine clamped to [-1, 1].
inline float AngleFromCosine(float cosine)
{
    return RadToDeg(std::acos(cosine < -1.0f ? -1.0f : (cosine > 1.0f ? 1.0f : cosine)));
}

// The second when the first is smaller, else the first.
inline float Max(float a, float b)
{
    return a < b ? b : a;
}

// min(max(x, low), high): when low > high the result is high.
template <typename T> inline T ClampValue(T x, T low, T high)
{
    const T raised = x < low ? low : x;
    return high < raised ? high : raised;
}
inline float Clamp(float x, float low, float high)
{
    return ClampValue(x, low, high);
}
inline double Clamp(double x, double low, double high)
{
    return ClampValue(x, low, high);
}
inline int32_t Clamp(int32_t x, int32_t low, int32_t high)
{
    return ClampValue(x, low, high);
}

// Halves round up, negatives included: -1.5 gives -1.
inline float Round(float x)
{
    const float floor = std::floor(x);
    return x - floor < 0.5f ? floor : std::ceil(x);
}

// Meant for non-negative values (screen scales), where halves round down: 2.5 gives 2. The
// fraction is taken against the value truncated to an unsigned 32-bit integer.
inline double Round(double x)
{
    double truncated = 0.0;
    if (x >= 4294967295.0)
        truncated = 4294967295.0;
    else if (x > 0.0)
        truncated = static_cast<double>(static_cast<uint32_t>(x));
    return x - truncated > 0.5 ? std::ceil(x) : std::floor(x);
}

// One Newton step from the classic bit-level guess: relative error below 0.2 % for x > 0.
inline float InvSqrt(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    bits = 0x5F3759DFu - (bits >> 1);
    float y;
    std::memcpy(&y, &bits, sizeof(y));
    return y * (1.5f - 0.5f * x * y * y);
}

// The smallest power of two not below n; 1 for 0 (and 0 past 2^31, where none fits).
inline uint32_t NextPowerOfTwo(uint32_t n)
{
    if (n == 0)
        return 1;
    uint32_t v = n - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

} // namespace MathHelper
