/*
 * Drives screen recording from start request to files on disk, on a simulated clock so that delays
 * cost no real time. Requests go through the recording interface to the recorder, delayed work
 * runs from the main thread queue, and the end of a recording comes back as a queued event that an
 * observer counts. Frames are handed over directly, some from a second thread, and are written as
 * numbered PNG files. The frame writer is also tested alone, with a queue too small for its load.
 */
#include "Platform/ReplayKitInterface.h"

#include "Events/EventManager.h"
#include "Events/Observer.h"
#include "Platform/MainThreadQueue.h"
#include "Platform/ScreenRecorder.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace
{
// Counts stopped events as they are delivered, so a queued event does not show until the event
// manager processes its queue.
struct StoppedCount : CObserver<VideoRecordingEvents::CVideoStopped>
{
    explicit StoppedCount(CEventManager& events) { Subscribe(&events); }
    void HandleEvent(VideoRecordingEvents::CVideoStopped*) override { ++count; }
    int count = 0;
};

std::vector<uint8_t> Frame(uint32_t width, uint32_t height, uint8_t shade)
{
    // Four bytes a pixel, all set to the shade; 8 x 6 gives 192 bytes. The cast makes the product
    // size_t before it can overflow 32 bits.
    return std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, shade);
}

// The recording interface over the desktop recorder on a frame clock of 1/60 s, the recordings in
// a temporary folder.
class ScreenRecorderTest : public testing::Test
{
protected:
    // The recorder's initialiser uses queue and folder, so both must stay declared above it.
    explicit ScreenRecorderTest(bool refuse = false, size_t capacity = CRecordingWriter::DefaultCapacity)
        : recorder(queue, {.root = folder / "recordings", .refuse = refuse, .queueCapacity = capacity}),
          recording(&recorder)
    {
        recording.SetEventManager(&events);
    }
    // Frames of the application: the queue's tasks, then the queued events.
    void Run(double seconds)
    {
        const double end = now + seconds;
        // The small tolerance absorbs rounding in the summed steps, so that Run(1.0 / 60.0)
        // advances one frame and not two.
        while (now < end - 1e-9)
        {
            now += 1.0 / 60.0;
            queue.RunDue(now);
            // Coming after the tasks, this delivers an event queued by a task within the same
            // frame.
            events.ProcessQueuedEvents();
        }
    }
    std::vector<std::string> Files(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted for comparison.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are built from top to bottom and destroyed in reverse: the interface goes before the
    // recorder it points to, and the recorder before its queue and folder.
    LogCapture log;
    TempFolder folder;
    CMainThreadQueue queue;
    CEventManager events;
    StoppedCount stopped{events};
    CScreenRecorder recorder;
    CReplayKitInterface recording;
    double now = 0.0;
};

// TEST_F builds its fixture without arguments, so the refusing variant needs a class of its own.
class RefusingRecorderTest : public ScreenRecorderTest
{
protected:
    RefusingRecorderTest() : ScreenRecorderTest(true) {}
};
} // namespace

TEST_F(ScreenRecorderTest, ARecordingStartsOnceTwoSecondsLaterAndStopsIntoItsFolder)
{
    EXPECT_TRUE(recording.IsAvailable());
    recording.StartRecording();
    // The repeated start is absorbed by the pending one: a single folder and a single stopped
    // event follow.
    recording.StartRecording();
    EXPECT_TRUE(recording.IsStartPending());
    EXPECT_FALSE(recording.HasNewRecording());
    // A stop before the recorder confirmed the start does nothing.
    recording.StopRecording();
    // 1.9 s falls short of the two second delay; the 0.2 s after it passes the mark.
    Run(1.9);
    EXPECT_FALSE(recording.IsRecording());
    Run(0.2);
    ASSERT_TRUE(recording.IsRecording());
    EXPECT_FALSE(recording.IsStartPending());
    EXPECT_FALSE(recording.HasRecording());
    const std::string first = folder / "recordings/1";
    EXPECT_TRUE(std::filesystem::is_directory(first));

    // Frames arrive as the render thread reads them back.
    std::thread capture(
        [this]
        {
            for (int i = 0; i < 3; ++i)
                recorder.SubmitFrame(8, 6, Frame(8, 6, 40));
        });
    // Joining before the stop makes sure all three frames were submitted while recording.
    capture.join();
    recording.StopRecording();
    // These flags change within the stop call itself; the stopped event and the recorder's last
    // folder are checked after more frames have run.
    EXPECT_FALSE(recording.IsRecording());
    EXPECT_TRUE(recording.HasRecording());
    EXPECT_TRUE(recording.HasNewRecording());
    Run(0.5);
    EXPECT_TRUE(recording.HasRecording());
    EXPECT_FALSE(recording.IsStopPending());
    EXPECT_EQ(recorder.GetLastRecording(), first);
    EXPECT_EQ(stopped.count, 1);
    EXPECT_EQ(Files(first),
              (std::vector<std::string>{"frame_00000.png", "frame_00001.png", "frame_00002.png"}));
    // Half the size of the frames read back: the PNG header's width and height.
    const std::string png = folder.Read("recordings/1/frame_00000.png");
    // A PNG has an 8 byte signature, a 4 byte chunk length and the 4 byte name IHDR, so width and
    // height start at byte 16, each as 4 big-endian bytes. A frame of 8 x 6 is stored as 4 x 3.
    // The explicit length of 8 keeps the zero bytes in the expected string.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x04\0\0\0\x03", 8));

    // The next start drops the last recording and writes a new folder.
    recording.ClearNewRecording();
    recording.StartRecording();
    EXPECT_FALSE(recording.HasRecording());
    Run(2.1);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "recordings/2"));
    recording.StopRecording();
    Run(0.5);
    EXPECT_EQ(recorder.GetLastRecording(), folder / "recordings/2");
    EXPECT_EQ(stopped.count, 2);
}

TEST_F(ScreenRecorderTest, FramesAreDueTenTimesASecondAndShowingTheRecordingComesBackNextFrame)
{
    recording.StartRecording();
    Run(2.05);
    ASSERT_TRUE(recording.IsRecording());
    // Sixty steps of 1/60 s make one second, so about ten frames are due; the margin of one allows
    // for where the first falls.
    int due = 0;
    for (int frame = 0; frame < 60; ++frame)
    {
        Run(1.0 / 60.0);
        if (recorder.ReadsNextFrame())
        {
            ++due;
            recorder.SubmitFrame(4, 4, Frame(4, 4, 200));
            recorder.BeforePresent(0, 0, 0); // takes the due frame without a GL context's read
        }
    }
    EXPECT_GE(due, 9);
    EXPECT_LE(due, 11);
    recording.StopRecording();
    Run(0.5);
    ASSERT_TRUE(recording.HasRecording());

    // The request takes effect in the next frame's run and lasts one frame: the preview is off
    // now, on after one step and off again after the second.
    recording.ShowRecording();
    EXPECT_FALSE(recording.IsPreviewShowing());
    Run(1.0 / 60.0);
    EXPECT_TRUE(recording.IsPreviewShowing());
    EXPECT_TRUE(log.Contains(recorder.GetLastRecording()));
    Run(1.0 / 60.0);
    EXPECT_FALSE(recording.IsPreviewShowing());
}

TEST_F(RefusingRecorderTest, ARefusedStartEndsWithOneStoppedEventOnTheNextFrame)
{
    recording.StartRecording();
    Run(2.0 - 1.0 / 120.0);
    EXPECT_EQ(stopped.count, 0);
    // Only the tasks run here, without the events, to expose the moment when the start has already
    // failed but its event is still waiting.
    now = CScreenRecorder::StartDelay;
    queue.RunDue(now);
    // Queued: the observers hear of it on the next frame.
    EXPECT_EQ(stopped.count, 0);
    EXPECT_FALSE(recording.IsStartPending());
    events.ProcessQueuedEvents();
    EXPECT_EQ(stopped.count, 1);
    EXPECT_FALSE(recording.IsRecording());
    EXPECT_FALSE(recording.HasRecording());
    EXPECT_TRUE(log.Contains("Error starting recording: (-5801)"));
    // Longer than the start delay, so a second attempt or a repeated event would show up in the
    // count.
    Run(3.0);
    EXPECT_EQ(stopped.count, 1);
}

TEST(RecordingWriterTest, AFullQueueDropsAndCountsFramesWhileTheWriterWrites)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "rec");
    // A plain integer is enough: only the capture thread writes it, and it is read after the join.
    uint64_t accepted = 0;
    {
        // Two places in the queue against 200 frames pushed without a pause, so some pushes find
        // it full.
        CRecordingWriter writer(folder / "rec", 2);
        std::thread capture(
            [&]
            {
                for (int i = 0; i < 200; ++i)
                    if (writer.Push(64, 64, Frame(64, 64, static_cast<uint8_t>(i))))
                        ++accepted;
            });
        capture.join();
        // Finish comes before the counts are read, as accepted frames may still be queued;
        // afterwards written equals accepted.
        writer.Finish();
        EXPECT_GT(writer.GetDropped(), 0u);
        EXPECT_EQ(writer.GetDropped() + accepted, 200u);
        EXPECT_EQ(writer.GetWritten(), accepted);
        // A frame whose bytes do not match its size is refused.
        EXPECT_FALSE(writer.Push(4, 4, Frame(2, 2, 0)));
    }
    // One file for each accepted frame, so dropped frames leave nothing behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "rec"), {}),
              static_cast<std::ptrdiff_t>(accepted));
}

TEST_F(ScreenRecorderTest, ARecordingThatCannotBeWrittenStopsWithoutARecording)
{
    recording.StartRecording();
    Run(2.05);
    ASSERT_TRUE(recording.IsRecording());
    // The folder goes under the recording.
    std::filesystem::remove_all(folder / "recordings/1");
    recorder.SubmitFrame(4, 4, Frame(4, 4, 9));
    // The failure surfaces in real time, not on the simulated clock. Each round therefore runs one
    // frame and sleeps a millisecond, up to 200 times, and the loop ends as soon as recording has
    // stopped.
    for (int i = 0; i < 200 && recording.IsRecording(); ++i)
    {
        Run(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(recording.IsRecording());
    // Unlike a requested stop, a failed one leaves no recording to show, though observers still
    // get their one event.
    EXPECT_FALSE(recording.HasRecording());
    EXPECT_EQ(stopped.count, 1);
    EXPECT_TRUE(log.Contains("Error during recording"));
}
