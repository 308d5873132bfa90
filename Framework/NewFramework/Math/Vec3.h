#pragma once

#include "Math/MathHelper.h"

// A 3D float vector.
class CVec3
{
public:
    constexpr CVec3() = default;
    constexpr CVec3(float x, float y, float z) : x(x), y(y), z(z) {}

    CVec3 operator+(const CVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    CVec3 operator-(const CVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    CVec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const CVec3& o) const = default;

    float Dot(const CVec3& o) const { return x * o.x + y * o.y + z * o.z; }
    // This vector divided by its length; a zero vector stays zero.
    CVec3 GetUnitOrZero() const
    {
        const float length = Length();
        return length != 0.0f ? *this * (1.0f / length) : *this;
    }
    float Length() const { return MathHelper::Sqrt(Dot(*this)); }

    // The unsigned angle in degrees, 0 to 180; a zero vector gives 90.
    static float AngleBetween(const CVec3& a, const CVec3& b)
    {
        return MathHelper::AngleFromCosine(a.GetUnitOrZero().Dot(b.GetUnitOrZero()));
    }

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Only the matrix's four-component transform uses it.
struct CVec4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};
