/*
 * Loads generated sound files through CLinuxSoundManager and checks the OpenAL buffers and sources
 * behind them. LoadSound gives back an entry with a buffer and a source: the source is what the
 * play, stop, volume and rewind calls take, while the name or the entry is used for unloading.
 * Pausing everything keeps a list of sources that resuming empties again. The last test makes the
 * same calls with no device open.
 */
#include "Platform/Linux/LinuxSoundManager.h"

#include "Support/AudioFixture.h"
#include "Support/LogCapture.h"

#include <AL/al.h>
#include <fstream>

namespace
{
struct SBufferFacts
{
    ALint channels = 0, bits = 0, size = 0, frequency = 0;
};

// Asks OpenAL itself, so the checks cover what was uploaded and not what the manager believes.
SBufferFacts FactsOf(const CSoundManager::s_Sound& sound)
{
    SBufferFacts facts;
    alGetBufferi(sound.buffer, AL_CHANNELS, &facts.channels);
    alGetBufferi(sound.buffer, AL_BITS, &facts.bits);
    alGetBufferi(sound.buffer, AL_SIZE, &facts.size);
    alGetBufferi(sound.buffer, AL_FREQUENCY, &facts.frequency);
    return facts;
}

class LinuxSoundManagerTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        // Without a device every later check would fail for the wrong reason, so the set-up stops
        // here.
        ASSERT_TRUE(sounds.OpenDevice()) << "the null OpenAL driver opens everywhere";
    }

    CLinuxSoundManager sounds{FileIO()};
};
} // namespace

TEST_F(LinuxSoundManagerTest, MonoAndStereoFilesLoadAsSixteenBitBuffers)
{
    WriteTone("mono.wav", 1, 22050, 0.5);
    WriteTone("stereo.ogg", 2, 44100, 0.25);
    const CSoundManager::s_Sound* mono = sounds.LoadSound("mono", "mono.wav");
    const CSoundManager::s_Sound* stereo = sounds.LoadSound("stereo", "stereo.ogg");
    ASSERT_NE(mono, nullptr);
    ASSERT_NE(stereo, nullptr);

    const SBufferFacts monoFacts = FactsOf(*mono);
    EXPECT_EQ(monoFacts.channels, 1);
    EXPECT_EQ(monoFacts.bits, 16);
    EXPECT_EQ(monoFacts.frequency, 22050);
    // Half a second at 22050 is 11025 samples of two bytes each. The stereo file has 11025 frames
    // as well (44100 * 0.25), at four bytes a frame.
    EXPECT_EQ(monoFacts.size, 11025 * 2);
    const SBufferFacts stereoFacts = FactsOf(*stereo);
    EXPECT_EQ(stereoFacts.channels, 2);
    EXPECT_EQ(stereoFacts.frequency, 44100);
    EXPECT_EQ(stereoFacts.size, 11025 * 4);

    ALint attached = 0;
    alGetSourcei(mono->source, AL_BUFFER, &attached);
    EXPECT_EQ(static_cast<ALuint>(attached), mono->buffer);
    EXPECT_EQ(sounds.GetSound("mono"), mono);
    // The second file is not loaded over the first; the caller gets null, and the entry already
    // there stays valid.
    EXPECT_EQ(sounds.LoadSound("mono", "stereo.ogg"), nullptr) << "a loaded name is not loaded again";
    EXPECT_EQ(sounds.GetSound("mono"), mono);
}

TEST_F(LinuxSoundManagerTest, UnplayableFilesLogAndLoadNothing)
{
    LogCapture log;
    WriteTone("surround.wav", 6, 22050, 0.1);
    // Starts like a WAV file but has no usable content, so the failure comes from the decoder and
    // not from a missing file.
    std::ofstream(AudioFolder() + "/broken.wav") << "RIFF....WAVEnot really";
    // Too many channels, unreadable data, no such file, and two paths refused for their form: one
    // goes up through "..", the other is absolute.
    const char* names[] = {"surround.wav", "broken.wav", "missing.ogg", "../Audio/broken.wav", "/etc/passwd"};
    for (const char* file : names)
        EXPECT_EQ(sounds.LoadSound(file, file), nullptr) << file;
    EXPECT_TRUE(
        log.Contains("MyGetOpenALAudioData - Unsupported Format, channel count is greater than stereo"));
    EXPECT_TRUE(log.Contains("broken.wav"));
    EXPECT_TRUE(log.Contains("missing.ogg"));
    EXPECT_TRUE(log.Contains("must stay inside Assets/Audio"));
    // A failed load must leave no entry behind, or the name would count as loaded from then on.
    for (const char* file : names)
        EXPECT_EQ(sounds.GetSound(file), nullptr) << file;
}

TEST_F(LinuxSoundManagerTest, PauseAllRemembersWhatPlayedOnceAndResumeRestartsIt)
{
    // Five seconds outlast the test, so a sound that isn't playing was paused or stopped and
    // didn't just end.
    WriteTone("long.wav", 1, 22050, 5.0);
    const CSoundManager::s_Sound* a = sounds.LoadSound("a", "long.wav");
    const CSoundManager::s_Sound* b = sounds.LoadSound("b", "long.wav");
    const CSoundManager::s_Sound* c = sounds.LoadSound("c", "long.wav");
    ASSERT_TRUE(a && b && c);
    sounds.PlaySound(a->source);
    sounds.PlaySound(c->source);
    // Played and then stopped before the pause, so "b" must neither be listed nor be started by
    // the resume.
    sounds.PlaySound(b->source);
    sounds.StopSound(b->source);
    EXPECT_TRUE(sounds.IsSoundPlaying(a->source));
    EXPECT_FALSE(sounds.IsSoundPlaying(b->source));

    sounds.PauseAllSounds();
    // The second pause finds nothing playing. It must neither list the two sources again nor drop
    // them, or the resume would go wrong.
    sounds.PauseAllSounds();
    EXPECT_EQ(sounds.GetPausedSources().size(), 2u);
    EXPECT_FALSE(sounds.IsSoundPlaying(a->source));
    EXPECT_FALSE(sounds.IsSoundPlaying(c->source));

    sounds.ResumeAllSounds();
    EXPECT_TRUE(sounds.GetPausedSources().empty());
    EXPECT_TRUE(sounds.IsSoundPlaying(a->source));
    EXPECT_TRUE(sounds.IsSoundPlaying(c->source));
    EXPECT_FALSE(sounds.IsSoundPlaying(b->source));

    sounds.PauseAllSounds();
    EXPECT_TRUE(sounds.UnloadSoundByName("a")) << "unloading forgets a paused source";
    // Only "c" is left. Had the freed source of "a" stayed in the list, the next resume would try
    // to play it.
    EXPECT_EQ(sounds.GetPausedSources(), std::vector<uint32_t>{c->source});
}

TEST_F(LinuxSoundManagerTest, VolumeRewindAndUnloading)
{
    WriteTone("tone.wav", 1, 22050, 1.0);
    CSoundManager::s_Sound* sound = sounds.LoadSound("tone", "tone.wav");
    ASSERT_NE(sound, nullptr);
    sounds.SetSoundVolume(sound->source, 0.25f);
    ALfloat gain = 0.0f;
    alGetSourcef(sound->source, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.25f);
    sounds.PlaySound(sound->source);
    sounds.RewindSound(sound->source);
    ALint state = 0;
    alGetSourcei(sound->source, AL_SOURCE_STATE, &state);
    // Rewinding puts the source back to its initial state, which differs from the stopped state.
    EXPECT_EQ(state, AL_INITIAL);

    // An entry that LoadSound didn't make is refused, even though its type is right.
    CSoundManager::s_Sound stranger;
    EXPECT_FALSE(sounds.UnloadSound(&stranger));
    EXPECT_TRUE(sounds.UnloadSound(sound));
    EXPECT_EQ(sounds.GetSound("tone"), nullptr);
    // The name went with the entry, so a second unload finds nothing and says so.
    EXPECT_FALSE(sounds.UnloadSoundByName("tone"));
}

TEST_F(LinuxSoundManagerTest, SuspendAndResumeKeepTheSoundsUsable)
{
    WriteTone("tone.wav", 1, 22050, 2.0);
    const CSoundManager::s_Sound* sound = sounds.LoadSound("tone", "tone.wav");
    ASSERT_NE(sound, nullptr);
    sounds.SuspendAudio();
    sounds.ResumeAudio();
    // Played only after the round trip, to show that the source and its buffer outlived the
    // suspension.
    sounds.PlaySound(sound->source);
    EXPECT_TRUE(sounds.IsSoundPlaying(sound->source));
}

TEST(LinuxSoundManagerWithoutDevice, EveryCallIsSilentAndSafe)
{
    CLinuxSoundManager sounds(nullptr); // OpenDevice never called, as after a failed open
    EXPECT_FALSE(sounds.HasDevice());
    EXPECT_EQ(sounds.LoadSound("pop", "pop_1.wav"), nullptr);
    // Source 1 was never created; with no device these calls must return without doing anything.
    sounds.PlaySound(1);
    sounds.StopSound(1);
    sounds.RewindSound(1);
    sounds.SetSoundVolume(1, 0.5f);
    EXPECT_FALSE(sounds.IsSoundPlaying(1));
    sounds.PauseAllSounds();
    sounds.ResumeAllSounds();
    sounds.SuspendAudio();
    sounds.ResumeAudio();
    sounds.EndFrame();
    sounds.Update();
    EXPECT_FALSE(sounds.UnloadSoundByName("pop"));
    // Closing is allowed even though no device was opened.
    sounds.CloseDevice();
}
