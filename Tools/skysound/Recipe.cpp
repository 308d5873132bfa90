/*
 * Turns the JSON text of a sound recipe into a flat list of timed notes and renders that list for
 * an output. ReadRecipe reads the outputs and the common settings first, then takes one of two
 * paths: a "voices" member gives notes directly in seconds, otherwise ReadMusic expands tempo,
 * chords and rhythms into the same kind of notes. The helpers report bad input by throwing, and
 * ReadRecipe turns that into its error text. RenderOutput works on a copy of the notes, so one
 * recipe serves several outputs with different transpositions.
 */
#include "Recipe.h"

#include "Utilities/JsonSpirit.h"

#include <cmath>
#include <map>
#include <stdexcept>

namespace SkySound
{
namespace
{
using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;

constexpr double MaxSeconds = 600.0;

const mValue* Find(const mObject& object, const std::string& key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &found->second;
}

// The fallback stands in for an absent key only. A member that is present with a non-numeric type
// makes get_real throw, which ends in ReadRecipe's error.
double Number(const mObject& object, const std::string& key, double fallback)
{
    const mValue* value = Find(object, key);
    return value ? value->get_real() : fallback;
}

const mValue& Required(const mObject& object, const std::string& key)
{
    const mValue* value = Find(object, key);
    if (!value)
        throw std::runtime_error("missing \"" + key + "\"");
    return *value;
}

eWave ReadWave(const std::string& name)
{
    static const std::map<std::string, eWave> waves = {{"sine", eWave::Sine},
                                                       {"triangle", eWave::Triangle},
                                                       {"square", eWave::Square},
                                                       {"saw", eWave::Saw},
                                                       {"noise", eWave::Noise}};
    const auto found = waves.find(name);
    if (found == waves.end())
        throw std::runtime_error("unknown wave \"" + name + "\"");
    return found->second;
}

// Keys missing from the object keep the value of base. That lets a part of the music override
// single fields of its instrument: with an instrument gain of 0.5, a part that gives only "pan"
// still plays at 0.5.
SVoice ReadVoice(const mObject& object, const SVoice& base = SVoice())
{
    SVoice voice = base;
    if (const mValue* wave = Find(object, "wave"))
        voice.wave = ReadWave(wave->get_str());
    voice.attack = Number(object, "attack", voice.attack);
    voice.decay = Number(object, "decay", voice.decay);
    voice.sustain = Number(object, "sustain", voice.sustain);
    voice.release = Number(object, "release", voice.release);
    voice.gain = Number(object, "gain", voice.gain);
    voice.pan = Number(object, "pan", voice.pan);
    voice.fmRatio = Number(object, "fmRatio", voice.fmRatio);
    voice.fmIndex = Number(object, "fmIndex", voice.fmIndex);
    voice.fmDecay = Number(object, "fmDecay", voice.fmDecay);
    voice.detuneCents = Number(object, "detuneCents", voice.detuneCents);
    voice.lowpass = Number(object, "lowpass", voice.lowpass);
    return voice;
}

void ReadEffectVoices(const mArray& voices, SRecipe& recipe)
{
    for (const mValue& entry : voices)
    {
        const mObject& object = entry.get_obj();
        SNote note;
        note.voice = ReadVoice(object);
        note.start = Number(object, "start", 0.0);
        note.length = Required(object, "length").get_real();
        note.frequency = Number(object, "frequency", 440.0);
        note.glideTo = Number(object, "glideTo", 0.0);
        recipe.notes.push_back(note);
    }
}

// Gives the MIDI notes that one rhythm step plays. "arpeggio" walks the chord by step, so step 4
// of a three-note chord takes index 1, and it starts again with each bar. "none" gives a single
// 0.0 and not an empty list, so that the hit still makes one note. The chord must not be empty,
// which ReadMusic checks beforehand.
std::vector<double> PitchesFor(const std::string& mode, const std::vector<double>& chord, size_t step)
{
    if (mode == "chord")
        return chord;
    if (mode == "arpeggio")
        return {chord[step % chord.size()]};
    if (mode == "root")
        return {chord.front()};
    if (mode == "none")
        return {0.0};
    throw std::runtime_error("unknown notes \"" + mode + "\"");
}

void ReadMusic(const mObject& root, SRecipe& recipe)
{
    const double tempo = Required(root, "tempo").get_real();
    const int beatsPerBar = Required(root, "beatsPerBar").get_int();
    const int bars = Required(root, "bars").get_int();
    // The negated comparison also refuses a NaN tempo, which "tempo <= 0.0" would let through.
    if (!(tempo > 0.0) || beatsPerBar <= 0 || bars <= 0)
        throw std::runtime_error("tempo, beatsPerBar and bars must be positive");
    // At tempo 120 a beat lasts 0.5 s, so 8 bars of 4 beats last 16 s.
    const double beatSeconds = 60.0 / tempo;
    recipe.seconds = bars * beatsPerBar * beatSeconds;
    // Checked here as well as in ReadRecipe, so that music which is too long is refused before its
    // parts are expanded into notes.
    if (recipe.seconds > MaxSeconds)
        throw std::runtime_error("the sound must last from above 0 to 600 seconds");

    std::map<std::string, SVoice> instruments;
    for (const auto& [name, value] : Required(root, "instruments").get_obj())
        instruments[name] = ReadVoice(value.get_obj());

    std::vector<std::vector<double>> progression;
    for (const mValue& chordValue : Required(root, "progression").get_array())
    {
        std::vector<double> chord;
        for (const mValue& note : chordValue.get_array())
            chord.push_back(note.get_real());
        if (chord.empty())
            throw std::runtime_error("a chord of the progression is empty");
        progression.push_back(chord);
    }
    if (progression.empty())
        throw std::runtime_error("the progression is empty");

    for (const mValue& partValue : Required(root, "parts").get_array())
    {
        const mObject& part = partValue.get_obj();
        const std::string& instrument = Required(part, "instrument").get_str();
        if (!instruments.count(instrument))
            throw std::runtime_error("unknown instrument \"" + instrument + "\"");
        // The count above makes sure the entry exists, as operator[] would otherwise add a default
        // voice under the unknown name.
        const SVoice voice = ReadVoice(part, instruments[instrument]);
        const std::string& mode = Required(part, "notes").get_str();
        const double octave = Number(part, "octave", 0.0);
        const mArray& rhythm = Required(part, "rhythm").get_array();
        for (int bar = 0; bar < bars; ++bar)
        {
            // Bars past the end of the progression start it again: with four chords, bar 5 plays
            // chord 1, both counted from 0.
            const std::vector<double>& chord = progression[bar % progression.size()];
            for (size_t step = 0; step < rhythm.size(); ++step)
            {
                const mArray& hit = rhythm[step].get_array();
                if (hit.size() != 2)
                    throw std::runtime_error("a rhythm entry is not [beat, beats]");
                for (const double pitch : PitchesFor(mode, chord, step))
                {
                    SNote note;
                    note.voice = voice;
                    // Beats count from 0 within the bar. At tempo 120 with 4 beats per bar, the
                    // hit [1.5, 0.5] in bar 2 starts at (8 + 1.5) * 0.5 = 4.75 s and is held for
                    // 0.25 s.
                    note.start = (bar * beatsPerBar + hit[0].get_real()) * beatSeconds;
                    note.length = hit[1].get_real() * beatSeconds;
                    // Pitch 57 with octave 1 becomes note 69, which is 440 Hz. A pitch of 0 or
                    // below counts as unpitched and skips the octave shift; the 1000 Hz makes no
                    // difference to a noise voice, since Wave ignores the phase for noise.
                    note.frequency = pitch > 0.0 ? MidiToFrequency(pitch + 12.0 * octave) : 1000.0;
                    recipe.notes.push_back(note);
                }
            }
        }
    }
}

bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}
} // namespace

// Outputs and notes are appended, so the recipe should come in fresh. After a failure it may be
// partly filled and must not be rendered.
bool ReadRecipe(const std::string& jsonText, SRecipe& recipe, std::string& error)
{
    mValue value;
    if (!json_spirit::read(jsonText, value) || value.type() != json_spirit::obj_type)
    {
        error = "not a JSON object";
        return false;
    }
    try
    {
        const mObject& root = value.get_obj();
        for (const mValue& entry : Required(root, "outputs").get_array())
        {
            const mObject& output = entry.get_obj();
            SOutput out{Required(output, "file").get_str(), Number(output, "transpose", 0.0)};
            if (!IsPlainFileName(out.file))
                throw std::runtime_error("output \"" + out.file + "\" is not a plain file name");
            recipe.outputs.push_back(out);
        }
        recipe.sampleRate = static_cast<uint32_t>(Number(root, "sampleRate", recipe.sampleRate));
        recipe.channels = static_cast<uint32_t>(Number(root, "channels", recipe.channels));
        recipe.peakDb = Number(root, "peakDb", recipe.peakDb);
        recipe.loop = Find(root, "loop") && root.at("loop").get_bool();
        recipe.seed = static_cast<uint32_t>(Number(root, "seed", recipe.seed));
        // RenderNote has pan gains for exactly two channels and treats everything but mono as
        // stereo, so a higher count must not get past this point.
        if (recipe.channels < 1 || recipe.channels > 2 || recipe.sampleRate < 8000 ||
            recipe.sampleRate > 96000)
            throw std::runtime_error("channels must be 1 or 2 and sampleRate from 8000 to 96000");
        if (const mValue* voices = Find(root, "voices"))
        {
            recipe.seconds = Required(root, "seconds").get_real();
            ReadEffectVoices(voices->get_array(), recipe);
        }
        else
            ReadMusic(root, recipe);
        // This is the only length check for effects, whose "seconds" comes straight from the JSON.
        // A NaN fails it too.
        if (!(recipe.seconds > 0.0) || recipe.seconds > MaxSeconds)
            throw std::runtime_error("the sound must last from above 0 to 600 seconds");
    }
    catch (const std::exception& exception)
    {
        error = exception.what();
        return false;
    }
    return true;
}

SAudio RenderOutput(const SRecipe& recipe, const SOutput& output)
{
    std::vector<SNote> notes = recipe.notes;
    // Twelve semitones up give a ratio of 2, twelve down 0.5.
    const double ratio = std::pow(2.0, output.transpose / 12.0);
    for (SNote& note : notes)
    {
        note.frequency *= ratio;
        // Scaling both ends keeps the interval of the glide, and a glideTo of 0 stays 0, so a note
        // without a glide does not gain one.
        note.glideTo *= ratio;
    }
    SAudio audio =
        Render(notes, recipe.sampleRate, recipe.channels, recipe.seconds, recipe.loop, recipe.seed);
    // Normalised for each output on its own, since a transposed mix can reach a different peak.
    Normalise(audio, recipe.peakDb);
    return audio;
}
} // namespace SkySound
