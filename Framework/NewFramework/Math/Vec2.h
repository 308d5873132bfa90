/*
 * Provides 2D vector arithmetic along with conversions between vectors and angles in degrees.
 * Lengths build on the dot product, and the angle between two vectors on their unit forms.
 * Operations return new values, except the compound assignments, which change the vector in place.
 */
#pragma once

#include "Math/MathHelper.h"

// A 2D float vector; angles in degrees.
class CVec2
{
public:
    constexpr CVec2() = default;
    // Not explicit, so that the operators can return a braced pair.
    constexpr CVec2(float x, float y) : x(x), y(y) {}

    CVec2 operator+(const CVec2& o) const { return {x + o.x, y + o.y}; }
    CVec2 operator-(const CVec2& o) const { return {x - o.x, y - o.y}; }
    CVec2 operator-() const { return {-x, -y}; }
    CVec2 operator*(float s) const { return {x * s, y * s}; }
    CVec2 operator/(float s) const { return {x / s, y / s}; }
    CVec2& operator+=(const CVec2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    CVec2& operator-=(const CVec2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    CVec2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    // Compares components exactly, with no tolerance for rounding.
    bool operator==(const CVec2& o) const = default;

    float Dot(const CVec2& o) const { return x * o.x + y * o.y; }
    float LengthSquared() const { return Dot(*this); }
    // This vector divided by its length; a zero vector stays zero.
    CVec2 GetUnitOrZero() const
    {
        const float length = Length();
        return length != 0.0f ? *this * (1.0f / length) : *this;
    }
    float Length() const { return MathHelper::Sqrt(LengthSquared()); }

    // t is not clamped: from (0, 0) to (10, 0), a t of 1.5 gives (15, 0).
    static CVec2 Lerp(const CVec2& a, const CVec2& b, float t) { return a + (b - a) * t; }
    // atan2(y, x) in degrees, from -180 to 180.
    static float GetAngle(float x, float y)
    {
        // The arguments swap places for atan2, so GetAngle(0, 1) is 90.
        return static_cast<float>(MathHelper::ATan2(y, x) * 180.0 / static_cast<double>(MathHelper::Pi));
    }
    static CVec2 FromAngle(float degrees, float length)
    {
        const float radians = MathHelper::DegToRad(degrees);
        return {MathHelper::Cos(radians) * length, MathHelper::Sin(radians) * length};
    }
    // The unsigned angle between two directions, 0 to 180; a zero vector gives 90.
    static float AngleBetween(const CVec2& a, const CVec2& b)
    {
        // Normalising makes the dot product the cosine: (1, 0) and (-3, 0) give -1, hence 180.
        return MathHelper::AngleFromCosine(a.GetUnitOrZero().Dot(b.GetUnitOrZero()));
    }

    float x = 0.0f;
    float y = 0.0f;
};
