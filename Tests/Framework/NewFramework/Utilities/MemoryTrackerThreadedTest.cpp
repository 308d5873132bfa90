/*
 * Feeds load and release events to the memory tracker and checks the counts it keeps for textures,
 * sounds and music. Events add to or take from one count each, and Report hands a snapshot to the
 * listeners in the order they were added. Further tests cover clamping at both ends of the 32-bit
 * range, events from several threads, and the printed form of a report. The last one checks the
 * MD5 helper, which shares no state with the tracker.
 */
#include "Utilities/MemoryTracker.h"
#include "Utilities/Digests.h"

#include "Support/LogCapture.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
// Keeps a copy of each report and adds its own name to a list shared with other listeners, which
// is how a test sees who was called first. The list is held by pointer and must outlive the
// listener.
class RecordingListener : public IMemoryTrackerListener
{
public:
    explicit RecordingListener(std::vector<std::string>* order, std::string name)
        : m_order(order), m_name(std::move(name))
    {
    }
    void MemoryTracker(const SMemoryReport& report) override
    {
        m_order->push_back(m_name);
        reports.push_back(report);
    }

    std::vector<SMemoryReport> reports;

private:
    std::vector<std::string>* m_order;
    std::string m_name;
};

// Sets the four fields by hand, so expected values do not pass through FromBytes, the function
// under test.
SMemoryCounter Counter(uint32_t byteCount, uint32_t megabytes, uint32_t kilobytes, uint32_t bytes)
{
    SMemoryCounter counter;
    counter.byteCount = byteCount;
    counter.megabytes = megabytes;
    counter.kilobytes = kilobytes;
    counter.bytes = bytes;
    return counter;
}
} // namespace

TEST(MemoryTracker, SplitsByteCountsIntoMegabytesKilobytesAndBytes)
{
    // byteCount stays the whole total while the other three fields split it, with kilobytes and
    // bytes at most 1023. The cases sit on both sides of each carry: 1048575 is 1023 KB and 1023
    // bytes, one more is exactly 1 MB. UINT32_MAX is one byte short of 4096 MB.
    const SMemoryCounter cases[] = {
        Counter(0, 0, 0, 0),
        Counter(1023, 0, 0, 1023),
        Counter(1024, 0, 1, 0),
        Counter(1048575, 0, 1023, 1023),
        Counter(1048576, 1, 0, 0),
        Counter(1572864, 1, 512, 0),
        Counter(3 * 1048576 + 5 * 1024 + 7, 3, 5, 7),
        Counter(UINT32_MAX, 4095, 1023, 1023),
    };
    for (const SMemoryCounter& expected : cases)
        EXPECT_EQ(SMemoryCounter::FromBytes(expected.byteCount), expected) << expected.byteCount;
}

TEST(MemoryTracker, TextureEventsMoveTheTextureCount)
{
    CMemoryTracker tracker;
    tracker.CountTextureEvent(CMemoryTracker::TextureLoadedEvent, 1572864);
    EXPECT_EQ(tracker.GetCounter(MEMORY_TEXTURES), Counter(1572864, 1, 512, 0));

    // Failed, queue-empty, already-loaded and data-updated events leave it alone.
    for (int32_t otherEvent : {1, 3, 4, 5, -1})
        tracker.CountTextureEvent(otherEvent, 4096);
    EXPECT_EQ(tracker.GetCounter(MEMORY_TEXTURES).byteCount, 1572864u);

    tracker.CountTextureEvent(CMemoryTracker::TextureUnloadedEvent, 1572864);
    EXPECT_EQ(tracker.GetCounter(MEMORY_TEXTURES), Counter(0, 0, 0, 0));
    // Texture bytes are not added to the RAM count as well.
    EXPECT_EQ(tracker.GetCounter(MEMORY_RAM), Counter(0, 0, 0, 0));
}

TEST(MemoryTracker, AudioEventsMoveTheirOwnCounts)
{
    CMemoryTracker tracker;
    // The tracker is itself an audio listener, so the sound events go through that interface.
    IAudioListener& audio = tracker;
    audio.SoundMemoryEvent(AUDIO_MEMORY_LOADED, 3000);
    audio.SoundMemoryEvent(AUDIO_MEMORY_LOADED, 2000);
    audio.SoundMemoryEvent(AUDIO_MEMORY_RELEASED, 1000);
    // An event number that is neither a load nor a release is ignored: 3000 + 2000 - 1000 leaves
    // 4000, with no trace of 9999.
    audio.SoundMemoryEvent(2, 9999);
    audio.MusicMemoryEvent(AUDIO_MEMORY_LOADED, 2048);

    EXPECT_EQ(tracker.GetCounter(MEMORY_SOUNDS).byteCount, 4000u);
    EXPECT_EQ(tracker.GetCounter(MEMORY_MUSIC), Counter(2048, 0, 2, 0));
    EXPECT_EQ(tracker.GetCounter(MEMORY_TEXTURES).byteCount, 0u);
}

TEST(MemoryTracker, CountsNeitherWrapBelowZeroNorAboveTheTop)
{
    LogCapture log;
    CMemoryTracker tracker;
    tracker.CountTextureEvent(CMemoryTracker::TextureLoadedEvent, 100);
    // Releasing more than is held stops at zero and logs both numbers. Plain unsigned subtraction
    // would turn 100 - 4096 into 4294963300.
    tracker.CountTextureEvent(CMemoryTracker::TextureUnloadedEvent, 4096);
    EXPECT_EQ(tracker.GetCounter(MEMORY_TEXTURES).byteCount, 0u);
    EXPECT_TRUE(log.Contains("released 4096 bytes but held 100"));

    tracker.MusicMemoryEvent(AUDIO_MEMORY_LOADED, UINT32_MAX - 10);
    // The sum would wrap round to 89, so the count stays at UINT32_MAX instead.
    tracker.MusicMemoryEvent(AUDIO_MEMORY_LOADED, 100);
    EXPECT_EQ(tracker.GetCounter(MEMORY_MUSIC).byteCount, UINT32_MAX);
}

TEST(MemoryTracker, CountsFromSeveralThreadsAddUp)
{
    CMemoryTracker tracker;
    std::vector<std::thread> loaders;
    for (int thread = 0; thread < 4; ++thread)
        loaders.emplace_back(
            [&tracker]
            {
                for (int i = 0; i < 1000; ++i)
                {
                    // Each thread loads 2048 before it releases 1024, so the total cannot fall
                    // below zero however the threads interleave, and the clamp at zero never hides
                    // a lost update. A thread adds 1024 net per turn, 4096000 bytes for all four.
                    tracker.CountTextureEvent(CMemoryTracker::TextureLoadedEvent, 2048);
                    tracker.CountTextureEvent(CMemoryTracker::TextureUnloadedEvent, 1024);
                }
            });
    // All threads must have ended before the count is read, or the total would still be moving.
    for (std::thread& loader : loaders)
        loader.join();
    EXPECT_EQ(tracker.GetCounter(MEMORY_TEXTURES).byteCount, 4u * 1000u * 1024u);
}

TEST(MemoryTracker, ReportGoesToListenersInOrderAndPrintsOneLine)
{
    CMemoryTracker tracker;
    std::vector<std::string> order;
    RecordingListener first(&order, "first");
    RecordingListener second(&order, "second");
    tracker.AddListener(&first);
    tracker.AddListener(&second);
    tracker.CountTextureEvent(CMemoryTracker::TextureLoadedEvent, 1572864);
    tracker.SoundMemoryEvent(AUDIO_MEMORY_LOADED, 77);

    tracker.Report();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    ASSERT_EQ(first.reports.size(), 1u);
    // The 77 bytes of sound are not counted as RAM in the report.
    EXPECT_EQ(first.reports[0].ram, Counter(0, 0, 0, 0));
    EXPECT_EQ(first.reports[0].textures, Counter(1572864, 1, 512, 0));

    CMemoryTrackerTTY tty;
    tracker.AddListener(&tty);
    // Capturing starts after the listener is added and just before Report, so the text compared is
    // the one line printed by this call. The printed line ends in a newline, which FormatReport
    // leaves out.
    testing::internal::CaptureStdout();
    tracker.Report();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "MemoryTracker: RAM (0MB 0KB 0B) TEX (1MB 512KB 0B)\n");

    // The RAM counter comes first in the braces and the textures second, with different values so
    // that a swap would show.
    SMemoryReport report{SMemoryCounter::FromBytes(2 * 1048576 + 3 * 1024 + 4), SMemoryCounter::FromBytes(5)};
    EXPECT_EQ(CMemoryTrackerTTY::FormatReport(report), "MemoryTracker: RAM (2MB 3KB 4B) TEX (0MB 0KB 5B)");
}

TEST(MemoryTracker, MD5HexStringGivesTheLowerCaseDigest)
{
    // RFC 1321's digest of the empty message, and of "abc".
    EXPECT_EQ(MD5HexString(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(MD5HexString("abc"), "900150983cd24fb0d6963f7d28e17f72");
}
