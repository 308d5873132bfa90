#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A small additive/FM synthesiser for the game's sound effects and music: notes with an
// envelope, an optional pitch glide, FM, a detuned twin, a one-pole low-pass and a pan,
// mixed into float samples.
namespace SkySound
{
enum class eWave
{
    Sine,
    Triangle,
    Square,
    Saw,
    Noise,
};

// How one note sounds; frequency and timing come with the note.
struct SVoice
{
    eWave wave = eWave::Sine;
    double attack = 0.005; // seconds
    double decay = 0.1;
    double sustain = 0.0; // level held until the note ends, 0 to 1
    double release = 0.05;
    double gain = 1.0;
    double pan = 0.0;     // -1 left to 1 right
    double fmRatio = 0.0; // modulator frequency over carrier; 0 is no FM
    double fmIndex = 0.0;
    double fmDecay = 0.0;     // seconds for the index to fall to 1/e; 0 keeps it
    double detuneCents = 0.0; // a second oscillator this far above, for width
    double lowpass = 0.0;     // cut-off in Hz; 0 is none
};

struct SNote
{
    SVoice voice;
    double start = 0.0;  // seconds
    double length = 0.1; // seconds the note is held, before its release
    double frequency = 440.0;
    double glideTo = 0.0; // frequency reached at the end of the hold; 0 is none
};

// Interleaved float samples.
struct SAudio
{
    uint32_t sampleRate = 44100;
    uint32_t channels = 1;
    std::vector<float> samples;

    size_t FrameCount() const { return channels ? samples.size() / channels : 0; }
};

double MidiToFrequency(double midiNote);

// Mixes the notes into audio of the given length. With wrap set, what sounds past the end
// comes back at the start, so that the audio loops without a seam. Noise is seeded, so the
// same notes always give the same samples.
SAudio Render(const std::vector<SNote>& notes, uint32_t sampleRate, uint32_t channels, double seconds,
              bool wrap, uint32_t seed);

// Scales the audio so that its loudest sample sits at the given level (dBFS, below 0).
void Normalise(SAudio& audio, double peakDb);

// Writes 16-bit WAV, OGG Vorbis or MP3, chosen by the file's extension; false with a
// message when it cannot.
bool WriteSoundFile(const std::string& path, const SAudio& audio, std::string& error);
} // namespace SkySound
