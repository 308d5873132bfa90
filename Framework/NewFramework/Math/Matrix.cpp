/*
 * Builds, combines, inverts and applies 4×4 transforms stored column by column, so element (row,
 * column) is m[column * 4 + row] and the translation sits in m[12] to m[14]. Points are column
 * vectors multiplied from the right. Scale2D and Translate2D therefore act before what the matrix
 * already holds, and their order matters.
 */
#include "Math/Matrix.h"

#include <algorithm>

CMatrix::CMatrix(bool identity)
{
    std::fill(m, m + 16, 0.0f);
    if (identity)
        SetIdentity();
}

void CMatrix::SetIdentity()
{
    std::fill(m, m + 16, 0.0f);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Maps each range to -1 to 1, with nearZ going to -1 and farZ to 1. For left 0 and right 800, m[0]
// is 0.0025 and m[12] is -1, so x = 800 lands on 1. The two bounds of a pair must differ, or the
// divisions fail.
void CMatrix::SetOrtho(float left, float right, float bottom, float top, float nearZ, float farZ)
{
    std::fill(m, m + 16, 0.0f);
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = 2.0f / (farZ - nearZ);
    m[12] = -(left + right) / (right - left);
    m[13] = -(bottom + top) / (top - bottom);
    m[14] = -(nearZ + farZ) / (farZ - nearZ);
    m[15] = 1.0f;
}

void CMatrix::SetTranslationRotation(const CVec2& position, float degrees)
{
    SetIdentity();
    m[12] = position.x;
    m[13] = position.y;
    // SetIdentity has already written the values for zero degrees, so the sine and cosine can be
    // skipped.
    if (degrees != 0.0f)
        SetRotation(degrees);
}

// Overwrites only the upper-left 2×2 block: a translation survives, but an earlier x or y scale is
// lost, so Scale2D has to come afterwards. Positive angles turn +x towards +y: 90 degrees takes
// (1, 0) to (0, 1).
void CMatrix::SetRotation(float degrees)
{
    const float radians = MathHelper::DegToRad(degrees);
    const float c = MathHelper::Cos(radians);
    const float s = MathHelper::Sin(radians);
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
}

void CMatrix::Scale2D(const CVec2& scale)
{
    for (int i = 0; i < 4; ++i)
    {
        m[i] *= scale.x;
        m[4 + i] *= scale.y;
    }
}

// The offset is measured in the matrix's own axes: after scaling an identity by 2, an offset of
// (3, 0) moves the origin by 6.
void CMatrix::Translate2D(const CVec2& offset)
{
    for (int i = 0; i < 4; ++i)
        m[12 + i] += offset.x * m[i] + offset.y * m[4 + i];
}

// The product applies other first and this matrix second.
CMatrix CMatrix::Multiply(const CMatrix& other) const
{
    CMatrix result(false);
    // The four rows of a column are summed side by side, which vectorises; each element still
    // adds its four products in order from 0, so results are the same to the bit.
    for (int column = 0; column < 4; ++column)
    {
        float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 4; ++k)
            for (int row = 0; row < 4; ++row)
                sum[row] += m[k * 4 + row] * other.m[column * 4 + k];
        std::copy(sum, sum + 4, result.m + column * 4);
    }
    return result;
}

// Expands the determinant over 2×2 minors, which the cofactors then reuse. The s values come from
// rows 0 and 1, the c values from rows 2 and 3.
bool CMatrix::Invert(CMatrix& out) const
{
    // a(row, column); the 2×2 determinants of the upper (s) and lower (c) halves.
    auto a = [this](int row, int column) { return m[column * 4 + row]; };
    const float s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    const float s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    const float s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    const float s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    const float s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    const float s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    const float c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    const float c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    const float c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    const float c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    const float c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    const float c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    // Each s is paired with the c of the two remaining columns: s1 uses columns 0 and 2, c4
    // columns 1 and 3.
    const float determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // The limit is absolute, so a strong shrink counts as singular: a scale of 0.002 on x and y
    // has determinant 0.000004 and is refused. NaN fails too, and out stays untouched.
    if (!(MathHelper::Abs(determinant) > 1e-5f))
        return false;

    // The whole table is computed before out is written, so out may be this same matrix.
    const float inverse[4][4] = {
        {a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3, -a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3,
         a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3, -a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3},
        {-a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1, a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1,
         -a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1, a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1},
        {a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0, -a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0,
         a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0, -a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0},
        {-a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0, a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0,
         -a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0, a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0},
    };
    const float scale = 1.0f / determinant;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out.m[column * 4 + row] = inverse[row][column] * scale;
    return true;
}

// Takes w as 1 and ignores the bottom row, with no perspective divide.
CVec3 CMatrix::TransformPoint3(const CVec3& p) const
{
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

void CMatrix::TransformVector4(CVec4& v) const
{
    // Copied first because v is overwritten while later rows still need the old values. The
    // incoming w is not read; the translation is added in full.
    const float x = v.x, y = v.y, z = v.z;
    v.x = m[0] * x + m[4] * y + m[8] * z + m[12];
    v.y = m[1] * x + m[5] * y + m[9] * z + m[13];
    v.z = m[2] * x + m[6] * y + m[10] * z + m[14];
    v.w = m[3] * x + m[7] * y + m[11] * z + m[15];
}

bool CMatrix::operator==(const CMatrix& o) const
{
    // Exact comparison without tolerance: matrices that differ only by rounding are unequal.
    return std::equal(m, m + 16, o.m);
}
