#include "Analytics/JZAnalytics_CrashReporter.h"

#include "Platform/CrashReporter.h"
#include "Support/TempFolder.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Never reached: it keeps the recursion from being an endless one in the compiler's eyes.
volatile int RecursionLimit = 1 << 30;

int Recurse(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return depth < RecursionLimit ? Recurse(depth + 1) + frame[0] : 0;
}

bool Died(int status)
{
    return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

// A sanitizer that handled the fault after the reporter has written its own report.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* EarlierReport = "AddressSanitizer: stack-overflow";
// The test programs hand AddressSanitizer illegal instructions too (Tests/SanitizerDefaults.cpp).
constexpr const char* EarlierIllegalInstructionReport = "AddressSanitizer: ILL";
#else
constexpr const char* EarlierReport = "";
constexpr const char* EarlierIllegalInstructionReport = "";
#endif

// Stands for the handler a sanitizer installs: it sees the fault as the kernel gave it.
void EarlierHandler(int, siginfo_t* info, void*)
{
    _exit(info->si_addr == reinterpret_cast<void*>(8) ? 42 : 43);
}
} // namespace

// Each crash runs in a forked child (a death test), which writes into the parent's folder; the
// parent reads the log it left. SIGABRT reaches the default handler under every sanitizer, so the
// child dies by the signal; SIGILL does too unless a sanitizer reports it.
TEST(CrashReporter, AFatalSignalLeavesALocalCrashLog)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const bool illegalInstructionReported = *EarlierIllegalInstructionReport != '\0';
    const struct
    {
        int signal;
        const char* text;
        std::function<bool(int)> ended;
        const char* earlierReport;
    } cases[] = {{SIGABRT, "signal 6 (SIGABRT)", ::testing::KilledBySignal(SIGABRT), ""},
                 {SIGILL, "signal 4 (SIGILL)",
                  illegalInstructionReported ? std::function<bool(int)>(Died) : ::testing::KilledBySignal(SIGILL),
                  EarlierIllegalInstructionReport}};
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
            c.ended, c.earlierReport);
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

// A stack overflow is reported from the alternate signal stack: the thread's own (a sanitizer
// gives every thread one) or, without one, the stack the reporter gives it.
TEST(CrashReporter, AStackOverflowLeavesItsCrashLogAndTheSanitizersReport)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const bool ownStack : {false, true})
    {
        SCOPED_TRACE(ownStack ? "the reporter's signal stack" : "the thread's signal stack");
        TempFolder folder;
        const std::string log = folder / "crash.log";
        EXPECT_EXIT(
            {
                if (ownStack)
                {
                    stack_t off = {};
                    off.ss_flags = SS_DISABLE;
                    sigaltstack(&off, nullptr);
                }
                CCrashReporter::Start(log);
                CCrashReporter::Log("about to recurse");
                Recurse(0);
            },
            Died, EarlierReport);
        ASSERT_TRUE(folder.Exists("crash.log"));
        const std::string text = folder.Read("crash.log");
        EXPECT_NE(text.find("signal 11 (SIGSEGV)"), std::string::npos) << text;
        EXPECT_NE(text.find("about to recurse\n"), std::string::npos) << text;
    }
}

TEST(CrashReporter, TheEarlierHandlerGetsTheFaultAsTheKernelGaveIt)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    TempFolder folder;
    const std::string log = folder / "crash.log";
    EXPECT_EXIT(
        {
            struct sigaction earlier = {};
            earlier.sa_sigaction = EarlierHandler;
            earlier.sa_flags = SA_SIGINFO;
            sigemptyset(&earlier.sa_mask);
            sigaction(SIGSEGV, &earlier, nullptr);
            CCrashReporter::Start(log);
            *reinterpret_cast<volatile int*>(8) = 1;
        },
        ::testing::ExitedWithCode(42), "");
    ASSERT_TRUE(folder.Exists("crash.log"));
    EXPECT_NE(folder.Read("crash.log").find("signal 11 (SIGSEGV)"), std::string::npos);
}
