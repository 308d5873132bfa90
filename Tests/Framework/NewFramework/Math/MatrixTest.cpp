/*
 * Checks CMatrix by pushing known points through it and comparing against hand-worked results.
 * Sample builds a matrix with rotation, uneven scale and a z part, which the vector, product and
 * inverse tests share. ExpectNear compares all 16 elements with a tolerance, where rounding rules
 * out the exact operator== used elsewhere.
 */
#include "Math/Matrix.h"

#include <gtest/gtest.h>

namespace
{
void ExpectNear(const CMatrix& a, const CMatrix& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

CMatrix Sample()
{
    CMatrix m;
    m.SetTranslationRotation({10.0f, -4.0f}, 30.0f);
    m.Scale2D({2.0f, 0.5f});
    m.m[14] = 3.0f;
    m.m[10] = 1.5f;
    return m;
}
} // namespace

TEST(Matrix, TranslationRotationScaleMapPoints)
{
    // The scale acts first, then the rotation, then the translation: (1, 0) becomes (2, 0), then
    // (0, 2), then (10, 22). Likewise (0, 1) goes through (0, 3) and (-3, 0) to (7, 20).
    CMatrix m;
    m.SetTranslationRotation({10.0f, 20.0f}, 90.0f);
    m.Scale2D({2.0f, 3.0f});
    const CVec2 a = m.TransformPoint(CVec2(1.0f, 0.0f));
    EXPECT_NEAR(a.x, 10.0f, 1e-5f);
    EXPECT_NEAR(a.y, 22.0f, 1e-5f);
    float x, y;
    m.TransformPoint(0.0f, 1.0f, x, y);
    EXPECT_NEAR(x, 7.0f, 1e-5f);
    EXPECT_NEAR(y, 20.0f, 1e-5f);

    // Translate2D applies before the existing transform, so it moves along the rotated axes.
    m.Translate2D({1.0f, 0.0f});
    EXPECT_NEAR(m.m[12], 10.0f, 1e-5f);
    EXPECT_NEAR(m.m[13], 22.0f, 1e-5f);

    CVec4 v{1.0f, 0.0f, 2.0f, 99.0f};
    Sample().TransformVector4(v);
    const CVec3 p = Sample().TransformPoint3({1.0f, 0.0f, 2.0f});
    EXPECT_EQ(v.x, p.x);
    EXPECT_EQ(v.y, p.y);
    EXPECT_EQ(v.z, p.z);
    EXPECT_EQ(v.w, 1.0f); // the input w is ignored
}

TEST(Matrix, MultiplyComposesRightToLeft)
{
    CMatrix translate;
    translate.SetTranslationRotation({5.0f, 0.0f}, 0.0f);
    CMatrix rotate;
    rotate.SetTranslationRotation({0.0f, 0.0f}, 90.0f);
    // The right-hand factor acts first: (1, 0) is rotated to (0, 1) and then moved to (5, 1). The
    // opposite order would give (0, 6).
    const CVec2 p = (translate * rotate).TransformPoint(CVec2(1.0f, 0.0f));
    EXPECT_NEAR(p.x, 5.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);
    EXPECT_EQ(Sample() * CMatrix(), Sample());
}

TEST(Matrix, InvertRegularAndSingular)
{
    CMatrix inverse;
    ASSERT_TRUE(CMatrix().Invert(inverse));
    EXPECT_EQ(inverse, CMatrix());

    ASSERT_TRUE(Sample().Invert(inverse));
    ExpectNear(Sample() * inverse, CMatrix());
    ExpectNear(inverse * Sample(), CMatrix());

    // A failed Invert must leave its output argument as it was, so callers may keep a fallback
    // there.
    CMatrix untouched = Sample();
    EXPECT_FALSE(CMatrix(false).Invert(untouched));
    EXPECT_EQ(untouched, Sample());
}

TEST(Matrix, Ortho)
{
    CMatrix m(false);
    m.SetOrtho(0.0f, 480.0f, 320.0f, 0.0f, -1.0f, 1.0f);
    const CVec3 topLeft = m.TransformPoint3({0.0f, 0.0f, 0.0f});
    const CVec3 bottomRight = m.TransformPoint3({480.0f, 320.0f, 0.5f});
    EXPECT_FLOAT_EQ(topLeft.x, -1.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.x, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.y, -1.0f);
    EXPECT_FLOAT_EQ(bottomRight.z, 0.5f); // positive z scale
    EXPECT_EQ(m.m[15], 1.0f);
}
