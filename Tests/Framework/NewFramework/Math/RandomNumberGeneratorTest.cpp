/*
 * Pins the generators to fixed outputs, so that a given seed keeps producing the same sequence,
 * and checks how unusual seeds are mapped to a starting state.
 */
#include "Math/RandomNumberGenerator.h"

#include <gtest/gtest.h>

TEST(RandomNumberGenerator, ReferenceOutputs)
{
    // The 10,000th output from the default seed, as the reference implementations publish.
    Mt11213b twister;
    // Skipping 9,999 outputs makes the next call return the 10,000th.
    twister.discard(9999);
    EXPECT_EQ(twister(), 3809585648u);
    MinStd minStd;
    minStd.discard(9999);
    EXPECT_EQ(minStd(), 399268537u);
    MinStd16807 lehmer;
    lehmer.discard(9999);
    EXPECT_EQ(lehmer(), 1043618065u);
}

TEST(RandomNumberGenerator, SeededSequencesRepeatAndCountDraws)
{
    CRandomNumberGenerator a(12345);
    CRandomNumberGenerator b(12345);
    Mt11213b reference(12345u);
    for (int i = 0; i < 1000; ++i)
    {
        const uint32_t value = a.Next();
        EXPECT_EQ(value, b.Next());
        EXPECT_EQ(value, reference());
    }
    EXPECT_EQ(a.GetDraws(), 1000u);
    EXPECT_EQ(a.GetSeed(), 12345);

    // A negative seed is taken modulo 2^32, so -1 seeds the twister with 0xFFFFFFFF.
    CRandomNumberGenerator negative(-1);
    EXPECT_EQ(negative.Next(), Mt11213b(0xFFFFFFFFu)());
    EXPECT_NE(CRandomNumberGenerator(1).Next(), CRandomNumberGenerator(2).Next());
}

TEST(RandomNumberGenerator, LehmerSeeding)
{
    // 0 and the modulus itself both become state 1.
    for (uint32_t seed : {0u, 2147483647u, 1u})
    {
        // The first output is the state times 48271 modulo 2^31 - 1, so a state of 1 yields the
        // multiplier itself.
        MinStd generator(seed);
        EXPECT_EQ(generator(), 48271u) << seed;
    }
    EXPECT_EQ(MinStd16807(1u)(), 16807u);
    EXPECT_EQ(MinStd(2147483648u)(), 48271u); // 2^31 reduces to 1
    EXPECT_FLOAT_EQ(LehmerStateToUnit(1073741824u), 0.5f);
}
