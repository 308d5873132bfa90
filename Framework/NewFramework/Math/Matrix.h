#pragma once

#include "Math/Vec2.h"
#include "Math/Vec3.h"

// A 4×4 float matrix in column-major order: m[0..3] is the x axis, m[4..7] the y axis,
// m[8..11] the z axis and m[12..14] the translation. Angles are in degrees.
class CMatrix
{
public:
    explicit CMatrix(bool identity = true);

    void SetIdentity();
    void SetOrtho(float left, float right, float bottom, float top, float nearZ, float farZ);
    void SetTranslationRotation(const CVec2& position, float degrees);
    // Writes only the 2D rotation block (m0, m1, m4, m5).
    void SetRotation(float degrees);
    // Both apply before the existing transform.
    void Scale2D(const CVec2& scale);
    void Translate2D(const CVec2& offset);

    // this × other: column i of the result is this applied to column i of other.
    CMatrix Multiply(const CMatrix& other) const;
    CMatrix operator*(const CMatrix& other) const { return Multiply(other); }
    // False, with out untouched, when the matrix is singular (|determinant| ≤ 1e-5).
    bool Invert(CMatrix& out) const;

    CVec2 TransformPoint(const CVec2& p) const
    {
        return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]};
    }
    void TransformPoint(const CVec2& p, CVec2& out) const { out = TransformPoint(p); }
    void TransformPoint(float x, float y, float& outX, float& outY) const
    {
        const CVec2 result = TransformPoint(CVec2(x, y));
        outX = result.x;
        outY = result.y;
    }
    CVec3 TransformPoint3(const CVec3& p) const;
    // Reads x, y, z (w counts as 1) and writes all four components.
    void TransformVector4(CVec4& v) const;

    bool operator==(const CMatrix& o) const;

    float m[16];
};
