#pragma once

#include "Synth.h"

#include <string>
#include <vector>

// A sound recipe (Content/Audio/*.synth.json): the notes of an effect or of a music loop and
// the files rendered from them.
//
// Effects list their notes under "voices", each a voice with "start", "length", "frequency"
// and optionally "glideTo". Music gives "tempo", "beatsPerBar", "bars", named "instruments",
// a chord "progression" (MIDI notes, one chord per bar, repeated) and "parts": an instrument,
// which notes of the bar's chord it plays ("chord", "arpeggio", "root" or "none" for
// unpitched noise), a "rhythm" of [beat, beats] pairs and an "octave" shift.
namespace SkySound
{
struct SOutput
{
    std::string file;       // under Assets/Audio/
    double transpose = 0.0; // semitones
};

struct SRecipe
{
    std::vector<SOutput> outputs;
    uint32_t sampleRate = 22050;
    uint32_t channels = 1;
    double peakDb = -3.0;
    double seconds = 0.0;
    bool loop = false;
    uint32_t seed = 1;
    std::vector<SNote> notes;
};

// False with a message naming what is wrong.
bool ReadRecipe(const std::string& jsonText, SRecipe& recipe, std::string& error);

// The recipe's notes rendered for one output, normalised to the recipe's peak.
SAudio RenderOutput(const SRecipe& recipe, const SOutput& output);
} // namespace SkySound
