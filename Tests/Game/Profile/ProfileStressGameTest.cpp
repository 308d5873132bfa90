#include "Game/Profile/PlayerProfileV1.h"

#include "Support/ProfileFixtures.h"
#include "Support/TestFileIO.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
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

// The child: counts pops and saves, as fast as it can, until it is killed. It tells the parent
// on the pipe when it starts.
[[noreturn]] void SaveForever(CPlayerProfileV1& saver, CBaseFileIO* fileIO, int started)
{
    if (write(started, "!", 1) != 1)
        _exit(2);
    for (;;)
    {
        ++saver.TotalPuffetsPopped;
        saver.Tokens = saver.TotalPuffetsPopped * 3;
        if (!saver.Flush(fileIO))
            _exit(3);
    }
}
} // namespace

TEST(ProfileStress, KillingASavingProcessNeverLosesTheProfile)
{
    using namespace std::chrono;
    TestFileIO t;
    t.io->SetAssetRoot(TestPackFolder());
    auto profile = GameProfile(t.io.get());
    MakeLateProfile(*profile);
    profile->TotalPuffetsPopped = 1;
    profile->Tokens = 3;
    ASSERT_TRUE(profile->Flush(t.io.get()));

    // A save waits for the disk several times, tens of milliseconds (longer for the first one of a
    // freshly forked process under the sanitizers): kills land before, inside and between saves.
    std::mt19937 random(20'240'917);
    std::uniform_int_distribution<int> killAfterUs(0, 200'000);
    const auto deadline = steady_clock::now() + seconds(40); // under 20 s is usual
    uint64_t lastSeen = 1;
    for (int round = 0; round < 100; ++round)
    {
        SCOPED_TRACE(round);
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveForever(*profile, t.io.get(), pipeEnds[1]);
        char started = 0;
        EXPECT_EQ(read(pipeEnds[0], &started, 1), 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::this_thread::sleep_for(microseconds(killAfterUs(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself with " << WEXITSTATUS(status);

        // What the next child goes on from.
        profile = GameProfile(t.io.get());
        ASSERT_TRUE(profile->Load(t.io.get(), true));
        EXPECT_FALSE(profile->m_bFreshProfile);
        // One whole save, never older than one already seen.
        EXPECT_EQ(profile->Tokens, profile->TotalPuffetsPopped * 3);
        EXPECT_GE(profile->TotalPuffetsPopped, lastSeen);
        EXPECT_EQ(profile->Rank, 4);
        lastSeen = profile->TotalPuffetsPopped;
        ASSERT_LT(steady_clock::now(), deadline);
    }
    EXPECT_GT(lastSeen, 10u) << "the saver hardly ever got to save";
}
