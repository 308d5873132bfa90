/*
 * Checks that a failure is logged the first time it happens, only counted while it goes on, and
 * logged once more when it ends. Each name has its own state.
 */
#include "Utilities/RepeatedFailureLog.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

TEST(RepeatedFailureLog, LogsTheFirstFailureThenCountsUntilItWorks)
{
    LogCapture capture;
    CRepeatedFailureLog log;
    EXPECT_TRUE(log.Fail("Profile.save", "cannot write Profile.save"));
    // The first failure is not part of the count, so 601 calls give 600 repeats. False tells the
    // caller that nothing was logged.
    for (int frame = 0; frame < 600; ++frame)
        EXPECT_FALSE(log.Fail("Profile.save", "cannot write Profile.save"));
    EXPECT_TRUE(log.Fail("other", "cannot write other"));
    EXPECT_EQ(log.GetRepeats("Profile.save"), 600u);
    EXPECT_EQ(capture.Lines().size(), 2u);

    log.Succeed("Profile.save");
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_NE(capture.Lines()[2].find("Profile.save works again after 600 more failures"), std::string::npos);
    // Success clears the count along with the failure.
    EXPECT_EQ(log.GetRepeats("Profile.save"), 0u);
    // A later failure is news again; a success without a failure says nothing.
    EXPECT_TRUE(log.Fail("Profile.save", "cannot write Profile.save"));
    log.Succeed("never failed");
    EXPECT_EQ(capture.Lines().size(), 4u);
}
