/*
 * Prepares an audio folder that tests fill with rendered tones.
 */
#include "Support/AudioFixture.h"

#include <cstdlib>

void AudioFixture::SetUp()
{
    // The final 0 keeps a driver already chosen in the environment.
    setenv("ALSOFT_DRIVERS", "null", 0);
    m_files.folder.Write("assets/Assets/Audio/.keep", "");
}

void AudioFixture::WriteTone(const std::string& file, uint32_t channels, uint32_t sampleRate, double seconds)
{
    SkySound::SNote note;
    note.length = seconds;
    // No attack or release and full sustain keep the tone's level even throughout.
    note.voice.attack = 0.0;
    note.voice.sustain = 1.0;
    note.voice.release = 0.0;
    SkySound::SAudio audio = SkySound::Render({note}, sampleRate, channels, seconds, false, 1);
    SkySound::Normalise(audio, -6.0);
    std::string error;
    ASSERT_TRUE(SkySound::WriteSoundFile(AudioFolder() + "/" + file, audio, error)) << error;
}
