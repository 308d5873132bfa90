#include "Game/Profile/PlayerProfileV1.h"

#include "Support/ProfileFixtures.h"
#include "Support/TestFileIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <memory>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
std::unique_ptr<CPlayerProfileV1> GameProfile(CBaseFileIO* fileIO)
{
    auto profile = std::make_unique<CPlayerProfileV1>();
    profile->m_fileName = "Profile.save";
    profile->LoadRankGateways(fileIO);
    return profile;
}

// The child: counts pops and saves, as fast as it can, until it is killed. It writes a byte to
// the pipe when it starts and one after each save.
[[noreturn]] void SaveForever(CPlayerProfileV1& saver, CBaseFileIO* fileIO, int pipe)
{
    if (write(pipe, "s", 1) != 1)
        _exit(2);
    for (;;)
    {
        ++saver.TotalPuffetsPopped;
        saver.Tokens = saver.TotalPuffetsPopped * 3;
        if (!saver.Flush(fileIO) || write(pipe, "+", 1) != 1)
            _exit(3);
    }
}

bool ReadByte(int fd)
{
    pollfd ready{fd, POLLIN, 0};
    char byte;
    return poll(&ready, 1, 30'000) == 1 && read(fd, &byte, 1) == 1;
}

// A documents folder of its own with a saving child in it.
struct SLane
{
    // A failed check leaves no saver running.
    ~SLane()
    {
        if (child > 0)
        {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }

    TestFileIO files;
    std::unique_ptr<CPlayerProfileV1> profile; // what the next child goes on from
    pid_t child = -1;
    int fromChild = -1;
};
} // namespace

// Four lanes run side by side so that the hundred kills take seconds. In each round one lane is
// killed only after its child has finished a save, the others at any moment of theirs.
TEST(ProfileStress, KillingASavingProcessNeverLosesTheProfile)
{
    using namespace std::chrono;
    constexpr int Rounds = 25;
    std::array<SLane, 4> lanes;
    for (SLane& lane : lanes)
    {
        lane.files.io->SetAssetRoot(TestPackFolder());
        lane.profile = GameProfile(lane.files.io.get());
        MakeLateProfile(*lane.profile);
        lane.profile->TotalPuffetsPopped = 1;
        lane.profile->Tokens = 3;
        ASSERT_TRUE(lane.profile->Flush(lane.files.io.get()));
    }
    // A save waits for the disk several times, tens of milliseconds (longer for the first one of a
    // freshly forked process under the sanitizers).
    std::mt19937 random(20'240'917);
    std::uniform_int_distribution<int> killAfterUs(0, 300'000);
    const auto deadline = steady_clock::now() + seconds(60); // under 20 s is usual
    for (int round = 0; round < Rounds; ++round)
    {
        SCOPED_TRACE(round);
        for (SLane& lane : lanes)
        {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            lane.child = fork();
            ASSERT_GE(lane.child, 0);
            if (lane.child == 0)
                SaveForever(*lane.profile, lane.files.io.get(), ends[1]);
            close(ends[1]);
            lane.fromChild = ends[0];
        }
        for (SLane& lane : lanes)
            ASSERT_TRUE(ReadByte(lane.fromChild));

        const size_t patient = round % lanes.size();
        const auto started = steady_clock::now();
        std::vector<std::pair<microseconds, size_t>> kills;
        for (size_t i = 0; i < lanes.size(); ++i)
            if (i != patient)
                kills.emplace_back(microseconds(killAfterUs(random)), i);
        std::sort(kills.begin(), kills.end());
        for (const auto& [after, i] : kills)
        {
            std::this_thread::sleep_until(started + after);
            kill(lanes[i].child, SIGKILL);
        }
        ASSERT_TRUE(ReadByte(lanes[patient].fromChild)) << "the patient saver never finished a save";
        std::this_thread::sleep_for(microseconds(killAfterUs(random) / 6));
        kill(lanes[patient].child, SIGKILL);

        for (size_t i = 0; i < lanes.size(); ++i)
        {
            SLane& lane = lanes[i];
            SCOPED_TRACE(i);
            int status = 0;
            ASSERT_EQ(waitpid(lane.child, &status, 0), lane.child);
            lane.child = -1;
            close(lane.fromChild);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself with " << WEXITSTATUS(status);

            const uint64_t before = lane.profile->TotalPuffetsPopped;
            lane.profile = GameProfile(lane.files.io.get());
            ASSERT_TRUE(lane.profile->Load(lane.files.io.get(), true));
            EXPECT_FALSE(lane.profile->m_bFreshProfile);
            // One whole save, never older than the one the child began from.
            EXPECT_EQ(lane.profile->Tokens, lane.profile->TotalPuffetsPopped * 3);
            EXPECT_EQ(lane.profile->Rank, 4);
            if (i == patient)
                EXPECT_GT(lane.profile->TotalPuffetsPopped, before);
            else
                EXPECT_GE(lane.profile->TotalPuffetsPopped, before);
        }
        ASSERT_LT(steady_clock::now(), deadline);
    }
}
