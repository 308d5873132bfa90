/*
 * Plays generated tones through CLinuxMusicManager and reads the state and gain back from the
 * OpenAL source of each track. The fixture opens the sound manager's device first and passes the
 * result to Init, since the music plays on that device. Streaming only goes on while Update is
 * called, so tests that wait for time to pass do it through UpdateUntil. The last test runs with
 * no device at all.
 */
#include "Platform/Linux/LinuxMusicManager.h"

#include "Platform/Linux/LinuxSoundManager.h"
#include "Platform/Linux/MusicStream.h"
#include "Support/AudioFixture.h"
#include "Support/LogCapture.h"

#include <AL/al.h>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
ALint SourceState(const CMusicStream* track)
{
    ALint state = 0;
    alGetSourcei(track->GetSource(), AL_SOURCE_STATE, &state);
    return state;
}

float SourceGain(const CMusicStream* track)
{
    // Starts at a value no source can have, so a failed query shows up as a wrong gain.
    ALfloat gain = -1.0f;
    alGetSourcef(track->GetSource(), AL_GAIN, &gain);
    return gain;
}

// Replaces the system query with a counted one that answers yes, so the tests can see how often it
// is really asked.
class CountingMusicManager : public CLinuxMusicManager
{
public:
    using CLinuxMusicManager::CLinuxMusicManager;
    int queries = 0;

protected:
    bool QueryOtherAudioPlaying() override
    {
        ++queries;
        return true;
    }
};

class LinuxMusicManagerTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        music.Init(sounds.OpenDevice());
        ASSERT_TRUE(sounds.HasDevice());
    }

    // Runs frames on the real clock, as the game does, until the condition holds or the
    // time is up; the null driver plays in real time.
    template <typename Condition> bool UpdateUntil(Condition condition, double seconds)
    {
        // The steady clock isn't moved by changes to the system time, so the limit holds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            // Update comes before the check, so the condition sees the state after this frame's
            // streaming.
            music.Update();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Declared before the music manager and so destroyed after it: the tracks go before the
    // manager that opened the device.
    CLinuxSoundManager sounds{FileIO()};
    CountingMusicManager music{FileIO()};
};
} // namespace

TEST_F(LinuxMusicManagerTest, TrackPlaysPausesStopsAndResumes)
{
    WriteTone("meadow.ogg", 2, 22050, 3.0);
    music.LoadMusic("meadow.ogg", "meadow.ogg");
    const CMusicStream* track = music.GetTrack("meadow.ogg");
    ASSERT_TRUE(track && track->IsOpen());
    // Loading alone makes no track current; PlayMusic does.
    EXPECT_EQ(music.GetCurrentTrack(), nullptr);

    music.PlayMusic("meadow.ogg", true);
    EXPECT_EQ(music.GetCurrentTrack(), track);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(SourceState(track), AL_PLAYING);

    music.PauseMusic("meadow.ogg");
    EXPECT_EQ(SourceState(track), AL_PAUSED);
    music.ResumeMusic();
    EXPECT_EQ(SourceState(track), AL_PLAYING);

    music.StopMusic("meadow.ogg");
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(SourceState(track), AL_STOPPED);
    EXPECT_EQ(music.GetCurrentTrack(), track) << "a stopped track stays current";
    music.ResumeMusic();
    EXPECT_EQ(SourceState(track), AL_PLAYING) << "coming back starts the current track again";

    // Unloading the current track clears it as well, so that neither ResumeMusic nor the volume
    // can reach a freed track. The pointer held by the test is dead from here on.
    music.UnloadMusic("meadow.ogg");
    EXPECT_EQ(music.GetCurrentTrack(), nullptr);
    EXPECT_EQ(music.GetTrack("meadow.ogg"), nullptr);
    EXPECT_FALSE(music.IsPlaying());
    music.ResumeMusic(); // nothing current: nothing happens
    music.PlayMusic("meadow.ogg", true);
    EXPECT_FALSE(music.IsPlaying()) << "names not loaded are ignored";
}

TEST_F(LinuxMusicManagerTest, LoopingTrackStreamsOnAndAOnceTrackEnds)
{
    // Shorter than the buffers queued ahead, so both the loop and the end show quickly.
    WriteTone("short.wav", 1, 22050, 0.3);
    music.LoadMusic("loop", "short.wav");
    // The same file under two names gives two tracks, each with its own source, so one can loop
    // while the other ends.
    music.LoadMusic("once", "short.wav");
    const CMusicStream* loop = music.GetTrack("loop");
    const CMusicStream* once = music.GetTrack("once");
    music.PlayMusic("loop", true);
    music.PlayMusic("once", false);

    // The tone lasts 0.3 seconds; the five seconds are only a limit for a slow machine.
    EXPECT_TRUE(UpdateUntil([&] { return !once->IsPlaying(); }, 5.0)) << "a track played once ends";
    EXPECT_EQ(SourceState(once), AL_STOPPED);
    EXPECT_TRUE(music.IsPlaying()) << "the playing flag only follows the calls";

    // Here false is the good result: for 1.5 seconds, five times the tone's length, the source
    // never left the playing state.
    EXPECT_FALSE(UpdateUntil([&] { return SourceState(loop) != AL_PLAYING; }, 1.5))
        << "a looping track never runs dry while frames come";
    EXPECT_TRUE(loop->IsPlaying());
}

TEST_F(LinuxMusicManagerTest, VolumeFadesTheCurrentTrack)
{
    WriteTone("a.ogg", 2, 22050, 2.0);
    WriteTone("b.ogg", 2, 22050, 2.0);
    music.LoadMusic("a", "a.ogg");
    music.LoadMusic("b", "b.ogg");
    // This level isn't remembered for later: "a" still starts at full gain.
    music.SetMusicVolume(0.5f); // nothing current yet
    music.PlayMusic("a", true);
    EXPECT_FLOAT_EQ(SourceGain(music.GetTrack("a")), 1.0f);

    // The game fades by setting a falling level each frame.
    for (int step = 10; step >= 0; --step)
    {
        // Falls from 0.75 at step 10 through 0.375 at step 5 to 0.
        const float level = step / 10.0f * 0.75f;
        music.SetMusicVolume(level);
        EXPECT_NEAR(SourceGain(music.GetTrack("a")), level, 1e-6f);
    }
    // Levels are held between 0 and 1: 2.0 gives 1 and -1.0 gives 0, while NaN leaves the gain at
    // 1.
    music.SetMusicVolume(2.0f);
    EXPECT_FLOAT_EQ(SourceGain(music.GetTrack("a")), 1.0f);
    music.SetMusicVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(SourceGain(music.GetTrack("a")), 1.0f);
    music.SetMusicVolume(-1.0f);
    EXPECT_FLOAT_EQ(SourceGain(music.GetTrack("a")), 0.0f);

    music.PlayMusic("b", true);
    music.SetMusicVolume(0.3f);
    EXPECT_FLOAT_EQ(SourceGain(music.GetTrack("b")), 0.3f);
    // The volume follows the current track only, so "a" keeps the 0 it was last given.
    EXPECT_FLOAT_EQ(SourceGain(music.GetTrack("a")), 0.0f);
}

TEST_F(LinuxMusicManagerTest, UnreadableTrackIsEnteredButPlaysNothing)
{
    LogCapture log;
    music.LoadMusic("gone", "gone.ogg");
    const CMusicStream* track = music.GetTrack("gone");
    // The entry exists although the file couldn't be opened, so later calls by name find a closed
    // track and must cope with it.
    ASSERT_NE(track, nullptr);
    EXPECT_FALSE(track->IsOpen());
    EXPECT_TRUE(log.Contains("gone.ogg"));
    music.PlayMusic("gone", true);
    music.SetMusicVolume(0.5f);
    music.Update();
    music.PauseMusic("gone");
    music.StopMusic("gone");
    EXPECT_FALSE(track->IsPlaying());
}

TEST_F(LinuxMusicManagerTest, OtherAudioIsAskedOnceInSixtyCalls)
{
    // One call in the sixty asks the system; the other 59 repeat its answer.
    for (int call = 0; call < 60; ++call)
        EXPECT_TRUE(music.IsOtherAudioPlaying());
    EXPECT_EQ(music.queries, 1);
    for (int call = 0; call < 60; ++call)
        music.IsOtherAudioPlaying();
    EXPECT_EQ(music.queries, 2);
}

TEST(LinuxMusicManagerWithoutDevice, TracksAreEnteredAndSilent)
{
    CLinuxMusicManager music(nullptr);
    // False tells the manager that there is no device, so tracks are entered by name but never
    // opened.
    music.Init(false);
    music.LoadMusic("main", "main.mp3");
    ASSERT_NE(music.GetTrack("main"), nullptr);
    EXPECT_FALSE(music.GetTrack("main")->IsOpen());
    music.PlayMusic("main", true);
    music.Update();
    music.SetMusicVolume(0.2f);
    music.SuspendMusic();
    music.ResumeMusic();
    EXPECT_FALSE(music.GetTrack("main")->IsPlaying());
}
