/*
 * Mixes notes into a float buffer and writes such a buffer to a sound file with libsndfile. Render
 * clears the buffer and adds the notes one after another; RenderNote takes each sample through
 * oscillator, FM, low-pass, envelope, gain and pan. One CNoise generator runs through all notes of
 * a render, so changing the order or length of a noise note changes the noise of those after it.
 * The sum is not limited while mixing; Normalise brings it to a level before the file is written.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sndfile.h>

namespace SkySound
{
namespace
{
constexpr double TwoPi = 2.0 * std::numbers::pi;

// A tiny deterministic generator: the same recipe always gives the same noise.
class CNoise
{
public:
    // A xorshift state of 0 would stay 0 for good, so seed 0 is replaced by 1.
    explicit CNoise(uint32_t seed) : m_state(seed ? seed : 1u) {}
    double Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        // Maps the state, 1 to 2^32 - 1, to the range between -1 and 1; a state of 2^31 gives 0.
        return static_cast<double>(m_state) / 2147483648.0 - 1.0;
    }

private:
    uint32_t m_state;
};

double Wave(eWave wave, double phase, CNoise& noise)
{
    // The position within the cycle, from 0 up to 1. Taking off the floor also handles negative
    // phases, which FM can produce. The triangle starts at -1 for cycle 0 and reaches 1 at 0.5.
    const double cycle = phase / TwoPi - std::floor(phase / TwoPi);
    switch (wave)
    {
    case eWave::Sine:
        return std::sin(phase);
    case eWave::Triangle:
        return 1.0 - 4.0 * std::fabs(cycle - 0.5);
    case eWave::Square:
        return cycle < 0.5 ? 1.0 : -1.0;
    case eWave::Saw:
        return 2.0 * cycle - 1.0;
    case eWave::Noise:
        return noise.Next();
    }
    return 0.0;
}

// Gives the level at t seconds after the note's start: a linear attack to 1, an exponential fall
// towards sustain, then a linear release from the end of the hold.
double Envelope(const SVoice& voice, double t, double length)
{
    auto held = [&](double at)
    {
        if (at < voice.attack)
            return voice.attack > 0.0 ? at / voice.attack : 1.0;
        const double intoDecay = at - voice.attack;
        if (voice.decay <= 0.0)
            return voice.sustain;
        // After "decay" seconds e^-3, about 5 percent, of the way down to sustain is left.
        return voice.sustain + (1.0 - voice.sustain) * std::exp(-intoDecay / voice.decay * 3.0);
    };
    if (t < length)
        return held(t);
    if (voice.release <= 0.0)
        return 0.0;
    const double afterEnd = t - length;
    // The release starts from the level actually reached, so that a short note does not jump. With
    // attack 0.1 and length 0.05 it fades from 0.5, not from 1 or from sustain.
    return afterEnd >= voice.release ? 0.0 : held(length) * (1.0 - afterEnd / voice.release);
}

void RenderNote(const SNote& note, SAudio& audio, bool wrap, CNoise& noise)
{
    const SVoice& voice = note.voice;
    const double rate = audio.sampleRate;
    const int64_t frames = static_cast<int64_t>(audio.FrameCount());
    const int64_t first = static_cast<int64_t>(std::llround(note.start * rate));
    const int64_t count = static_cast<int64_t>(std::ceil((note.length + voice.release) * rate));
    // Equal-power panning: the centre gives both sides about 0.707, and -1 gives left 1 and right
    // 0.
    const double angle = (std::clamp(voice.pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
    const double panGain[2] = {std::cos(angle), std::sin(angle)};
    // A coefficient of 1 makes the filter follow its input exactly, which is how a lowpass of 0
    // turns it off.
    const double lowpassCoefficient =
        voice.lowpass > 0.0 ? 1.0 - std::exp(-TwoPi * voice.lowpass / rate) : 1.0;
    const double detune = std::pow(2.0, voice.detuneCents / 1200.0);

    // The phases are summed sample by sample and not computed from t, so that a glide changes the
    // frequency without a break in the wave.
    double phase = 0.0, twinPhase = 0.0, modPhase = 0.0, filtered = 0.0;
    for (int64_t i = 0; i < count; ++i)
    {
        const double t = i / rate;
        double frequency = note.frequency;
        // The glide is even in pitch, not in Hz: from 440 to 880 it passes about 622 halfway. The
        // min holds the target frequency through the release.
        if (note.glideTo > 0.0 && note.length > 0.0)
            frequency *= std::pow(note.glideTo / note.frequency, std::min(t / note.length, 1.0));
        const double index =
            voice.fmDecay > 0.0 ? voice.fmIndex * std::exp(-t / voice.fmDecay) : voice.fmIndex;
        const double modulation = voice.fmRatio > 0.0 ? index * std::sin(modPhase) : 0.0;
        double sample = Wave(voice.wave, phase + modulation, noise);
        // The average of both oscillators keeps the sample between -1 and 1.
        if (voice.detuneCents != 0.0)
            sample = 0.5 * (sample + Wave(voice.wave, twinPhase + modulation, noise));
        filtered += lowpassCoefficient * (sample - filtered);
        const double value = filtered * Envelope(voice, t, note.length) * voice.gain;

        int64_t frame = first + i;
        // Render returns early for an empty buffer, so frames is not 0 here. In a buffer of 1000
        // frames, frame 1200 lands on 200.
        if (wrap)
            frame %= frames;
        if (frame >= 0 && frame < frames)
        {
            if (audio.channels == 1)
                audio.samples[frame] += static_cast<float>(value);
            else
                for (uint32_t c = 0; c < 2; ++c)
                    audio.samples[frame * audio.channels + c] += static_cast<float>(value * panGain[c]);
        }
        phase += TwoPi * frequency / rate;
        twinPhase += TwoPi * frequency * detune / rate;
        modPhase += TwoPi * frequency * voice.fmRatio / rate;
    }
}

// Returns 0 for an unknown extension. The comparison is case-sensitive, so ".WAV" is unknown.
int FormatForPath(const std::string& path)
{
    auto endsWith = [&](const char* suffix)
    {
        const std::string s(suffix);
        return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
    };
    if (endsWith(".wav"))
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    if (endsWith(".ogg"))
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (endsWith(".mp3"))
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    return 0;
}
} // namespace

// Note 69 is 440 Hz and each 12 notes double it, so 81 gives 880 Hz.
double MidiToFrequency(double midiNote)
{
    return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0);
}

SAudio Render(const std::vector<SNote>& notes, uint32_t sampleRate, uint32_t channels, double seconds,
              bool wrap, uint32_t seed)
{
    SAudio audio;
    audio.sampleRate = sampleRate;
    audio.channels = channels;
    audio.samples.assign(static_cast<size_t>(std::llround(seconds * sampleRate)) * channels, 0.0f);
    if (audio.samples.empty())
        return audio;
    CNoise noise(seed);
    for (const SNote& note : notes)
        RenderNote(note, audio, wrap, noise);
    return audio;
}

void Normalise(SAudio& audio, double peakDb)
{
    float peak = 0.0f;
    for (const float sample : audio.samples)
        peak = std::max(peak, std::fabs(sample));
    // Silence stays as it is, since scaling it would divide by zero.
    if (peak <= 0.0f)
        return;
    const float scale = static_cast<float>(std::pow(10.0, peakDb / 20.0)) / peak;
    for (float& sample : audio.samples)
        sample *= scale;
}

bool WriteSoundFile(const std::string& path, const SAudio& audio, std::string& error)
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(audio.sampleRate);
    info.channels = static_cast<int>(audio.channels);
    info.format = FormatForPath(path);
    if (!info.format || !sf_format_check(&info))
    {
        error = "no writable sound format for " + path;
        return false;
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
    {
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    // In slices: the Vorbis encoder analyses each write on its stack.
    constexpr sf_count_t SliceFrames = 4096;
    const sf_count_t frames = static_cast<sf_count_t>(audio.FrameCount());
    bool written = true;
    // A short write ends the loop at once.
    for (sf_count_t done = 0; done < frames && written;)
    {
        const sf_count_t slice = std::min(SliceFrames, frames - done);
        written = sf_writef_float(file, audio.samples.data() + done * audio.channels, slice) == slice;
        done += slice;
    }
    // The message is read from the handle, so this must come before sf_close.
    if (!written)
        error = "cannot write " + path + ": " + sf_strerror(file);
    sf_close(file);
    return written;
}
} // namespace SkySound
