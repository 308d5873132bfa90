#include "Analytics/JZAnalytics_CrashReporter.h"

#include "Support/TempFolder.h"

#include <csignal>
#include <gtest/gtest.h>

// Each crash runs in a forked child (a death test), which writes into the parent's folder; the
// parent reads the log it left. SIGABRT and SIGILL reach the default handler under every
// sanitizer, so the child dies by the signal.
TEST(CrashReporter, AFatalSignalLeavesALocalCrashLog)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const struct
    {
        int signal;
        const char* text;
    } cases[] = {{SIGABRT, "signal 6 (SIGABRT)"}, {SIGILL, "signal 4 (SIGILL)"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        TempFolder folder;
        const std::string log = folder / "crash.log";
        EXPECT_EXIT(
            {
                JZAnalytics_CrashReporter reporter(log);
                reporter.Init("0123456789abcdef0123456789abcdef01234567", SVersionNumber(50201));
                reporter.SetUserID("player-7");
                reporter.SetCustomValue("Playing Coop", "NO");
                for (int i = 0; i < 40; ++i)
                    reporter.Log("line " + std::to_string(i));
                reporter.Log("100% sure: %s %n");
                std::raise(c.signal);
            },
            ::testing::KilledBySignal(c.signal), "");
        ASSERT_TRUE(folder.Exists("crash.log"));
        const std::string text = folder.Read("crash.log");
        for (const char* expected :
             {c.text, "version: 5.2.1\n", "user: player-7\n", "Playing Coop: NO\n", "line 39\n",
              "100% sure: %s %n\n"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
        // Only the last lines are kept.
        EXPECT_EQ(text.find("line 8\n"), std::string::npos) << text;
        EXPECT_NE(text.find("line 9\n"), std::string::npos) << text;
    }
}

TEST(CrashReporter, TheBackEndIsInitialisedOnlyByItsFrontEnd)
{
    TempFolder folder;
    JZAnalytics_CrashReporter reporter(folder / "crash.log");
    EXPECT_FALSE(reporter.IsInitialised());
    EXPECT_FALSE(folder.Exists("crash.log")); // nothing is written before a crash
}
