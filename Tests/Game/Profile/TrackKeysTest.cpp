#include "Game/Profile/TrackKeys.h"

#include <gtest/gtest.h>

// The co-op and mastery records of a map are under its name and the mode's ending, nothing else.
TEST(TrackKeys, TheModesEndingFollowsTheMapName)
{
    EXPECT_EQ(GetCoopTrackName(""), "_coop");
    EXPECT_EQ(GetCoopTrackName("z_factor"), "z_factor_coop");
    EXPECT_EQ(GetMasteryTrackName(""), "_mastery");
    EXPECT_EQ(GetMasteryTrackName("z_factor"), "z_factor_mastery");
    EXPECT_EQ(GetMasteryTrackName("a_coop"), "a_coop_mastery");
}
