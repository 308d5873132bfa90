#pragma once

#include <gtest/gtest.h>

#include <string>

// Compares a picture a program wrote with the golden picture of the same name in
// Tests/Data/Golden. Two pixels match when no channel differs by more than `tolerance`; the
// pictures match when at most `maxDifferentFraction` of the pixels do not. A failed comparison
// keeps the picture as golden-failures/NAME.png under the build folder for a look.
//
// SKYRALLY_UPDATE_GOLDENS=1 in the environment writes the picture as the new golden instead.
testing::AssertionResult MatchesGolden(const std::string& picturePath, const std::string& goldenName,
                                       int tolerance = 2, double maxDifferentFraction = 0.001);
