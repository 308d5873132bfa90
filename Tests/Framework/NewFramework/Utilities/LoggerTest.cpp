/*
 * Runs the logger, the assert helper, the debug switches and the file output, then compares what
 * they wrote with the expected text. LogCapture collects the lines that reach the logger and
 * AnalyticsRecorder collects what reaches analytics. Both are set up before the first logging
 * call, because the tests count lines from zero. The logger is one shared instance, so an output
 * that a test adds itself is removed again before it goes out of scope.
 */
#include "Support/AnalyticsRecorder.h"
#include "Support/LogCapture.h"
#include "Utilities/Assert.h"
#include "Utilities/DebugXml.h"
#include "Utilities/Logger.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(Logger, LocatedLineGoesToOutputsAndAnalytics)
{
    LogCapture capture;
    AnalyticsRecorder recorder;
    CLogger::GetInstance()->LogWithLocation("/a/b/Thing.cpp", "void X::Y()", 12, "oops");
    CLogger::GetInstance()->LogWithLocation("Thing.cpp", "void X::Y()", 12, "");
    CLogger::GetInstance()->LogWithLocation("Thing.cpp", "void X::Y()", 12, nullptr);
    // Three calls give two lines: of the empty and the null message just one is written, with
    // nothing after the space that follows the function name. The folders /a/b/ are cut from the
    // first call's path.
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{">> Thing.cpp:12 void X::Y() oops",
                                                         ">> Thing.cpp:12 void X::Y() "}));
    // Stops the test here if the count is wrong, since the next line indexes the list. Analytics
    // gets the same message in another layout, with the line number in brackets.
    ASSERT_EQ(recorder.logLines.size(), 2u);
    EXPECT_EQ(recorder.logLines[0], "ERROR: Thing.cpp(12) void X::Y() oops");
}

TEST(Logger, LongMessagesAreCut)
{
    LogCapture capture;
    std::string huge(30000, 'x');
    SKY_LOG("%s", huge);
    // An oversized message must still give exactly one line, neither dropped nor spread over
    // several.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_LT(capture.Lines()[0].size(), CLogger::BufferSize);
}

TEST(Logger, TimestampedLinesShareTheirSecondsPrefix)
{
    LogCapture capture;
    CLogger::GetInstance()->Log("first %d", 1);
    CLogger::GetInstance()->Log("second");
    CLogger::GetInstance()->Log("");
    auto lines = capture.Lines();
    // Three calls leave two lines because the empty message adds none.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" > first 1"), std::string::npos);
    // The message part " > first 1" has 10 characters and the stamp before it 17, so the line is
    // 27 long. Checking the length and not the digits keeps the test independent of the clock.
    EXPECT_EQ(lines[0].size(), std::string(" > first 1").size() + 17);
}

TEST(Assert, FalseConditionLogsAndReportsOnce)
{
    LogCapture capture;
    AnalyticsRecorder recorder;
    EXPECT_TRUE(_WMAssert(true, "fine", "/src/Foo.cpp", "int Foo()", 7));
    EXPECT_TRUE(capture.Lines().empty());
    // The text holds a %d but no argument goes with it, so it has to come out unchanged instead of
    // being used as a pattern.
    EXPECT_FALSE(_WMAssert(false, "x > 0 %d", "/src/Foo.cpp", "int Foo()", 7));
    ASSERT_EQ(capture.Lines().size(), 1u);
    // The prefix is the assert function's own place and signature, and the caller's place follows
    // the message. Both are matched literally, so the assert's log call has to keep reporting 41.
    EXPECT_EQ(capture.Lines()[0], ">> Assert:41 bool _WMAssert(bool, const char *, const char *, const char *, int) "
                                  "x > 0 %d in /src/Foo.cpp int Foo(), line 7");
    ASSERT_EQ(recorder.queuedEvents.size(), 1u);
    const SAnalyticsEvent& event = recorder.queuedEvents[0];
    EXPECT_EQ(event.name, "WMAssert");
    EXPECT_EQ(event.parameters.at("line"), "7");
    EXPECT_EQ(event.parameters.at("file"), "/src/Foo.cpp");
    EXPECT_EQ(recorder.sourceIndices[0], 1); // the "assert" channel uploads to its own source
    EXPECT_EQ(recorder.loggedEvents, std::vector<std::string>{"WMAssert"});
}

TEST(DebugXml, MissingSwitchesReadFalse)
{
    LogCapture capture;
    CDebugXml empty;
    EXPECT_FALSE(empty.GetValue("killMusic"));
    // With no switches at all a lookup is silent; once one switch is set, asking for another logs
    // the missing key.
    EXPECT_TRUE(capture.Lines().empty());
    CDebugXml filled;
    filled.SetValue("killMusic", true);
    EXPECT_TRUE(filled.GetValue("killMusic"));
    EXPECT_FALSE(filled.GetValue("ForceWinAfterRound"));
    EXPECT_TRUE(capture.Contains("Could not find debug value with key 'ForceWinAfterRound'."));
}

TEST(Logger, FileOutputWritesEachLine)
{
    // The process id keeps test runs that share the temporary folder from writing to the same
    // file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("logger-" + std::to_string(getpid()) + ".log")).string();
    {
        // The inner block destroys the output before the file is read back. The logger holds a
        // pointer to this local, so RemoveOutput has to come before the end of the block.
        CFileLogOutput file(path);
        ASSERT_TRUE(file.IsOpen());
        CLogger::GetInstance()->AddOutput(&file);
        CLogger::GetInstance()->LogWithLocation("A.cpp", "f()", 3, "to the file %d", 1);
        CLogger::GetInstance()->RemoveOutput(&file);
    }
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, ">> A.cpp:3 f() to the file 1");
    std::filesystem::remove(path);
    EXPECT_FALSE(CFileLogOutput("/nonexistent-folder/x.log").IsOpen());
}

// A flood of lines stops at the file's limit with a line that says so.
TEST(Logger, TheLogFileStopsAtItsLimit)
{
    const std::string name = "logger-limit-" + std::to_string(getpid()) + ".log";
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    {
        CFileLogOutput file(path, 1000);
        for (int i = 0; i < 1000; ++i)
            file.Write("forty bytes of one line, again and again");
        EXPECT_FALSE(file.IsOpen());
    }
    // The closing line may go past the limit: 24 lines of 41 bytes make 984, and the 74 bytes of
    // the notice bring the file to 1058.
    EXPECT_LT(std::filesystem::file_size(path), 1100u);
    std::ifstream in(path);
    std::string line, last;
    int lines = 0;
    while (std::getline(in, line))
    {
        ++lines;
        last = line;
    }
    // Each line is 40 characters and a newline. 1000 / 41 gives 24 whole lines, as a 25th would
    // reach 1025 bytes, and the notice makes 25 lines.
    EXPECT_EQ(lines, 1000 / 41 + 1);
    EXPECT_EQ(last, "The log reached its limit of 1000 bytes; later lines are not written here");
    std::filesystem::remove(path);
}
