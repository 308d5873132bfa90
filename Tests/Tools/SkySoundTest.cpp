/*
 * Checks the path from a JSON recipe to sound: ReadRecipe fills an SRecipe or gives a reason for
 * refusing, RenderOutput renders one of the recipe's outputs into an SAudio, and WriteSoundFile
 * picks a format from the file name. Rendering needs a recipe that was read successfully, so those
 * tests stop if reading fails. Most expectations are computed from the recipe's own numbers, not
 * compared with stored audio.
 */
#include "skysound/Recipe.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Takes the largest absolute sample, so negative swings count too; audio with no samples gives 0.
float Peak(const SkySound::SAudio& audio)
{
    float peak = 0.0f;
    for (const float sample : audio.samples)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

const char* const Pop = R"({
  "outputs": [{"file": "pop_1.wav"}, {"file": "pop_2.wav", "transpose": 12}],
  "sampleRate": 22050, "channels": 1, "peakDb": -3, "seconds": 0.05,
  "voices": [{"wave": "sine", "frequency": 1000, "glideTo": 500, "length": 0.03, "decay": 0.01},
             {"wave": "noise", "length": 0.01, "lowpass": 4000}]
})";
} // namespace

TEST(SkySound, EffectRendersToItsLengthAtItsPeakAndTheSameEveryTime)
{
    SkySound::SRecipe recipe;
    std::string error;
    ASSERT_TRUE(SkySound::ReadRecipe(Pop, recipe, error)) << error;
    ASSERT_EQ(recipe.outputs.size(), 2u);
    const SkySound::SAudio first = SkySound::RenderOutput(recipe, recipe.outputs[0]);
    // 0.05 s at 22050 Hz is 1102.5 frames, and the half frame is rounded up to 1103.
    EXPECT_EQ(first.FrameCount(), 1103u);
    // A peakDb of -3 means an amplitude of 10^(-3/20), about 0.708.
    EXPECT_NEAR(Peak(first), std::pow(10.0, -3.0 / 20.0), 1e-4);
    // The recipe has a noise voice, so exact equality holds only if the noise repeats from one
    // render to the next.
    EXPECT_EQ(SkySound::RenderOutput(recipe, recipe.outputs[0]).samples, first.samples);
    EXPECT_NE(SkySound::RenderOutput(recipe, recipe.outputs[1]).samples, first.samples) << "transposed";
}

TEST(SkySound, MusicLoopsWithoutASeam)
{
    // One bar whose last note rings past the end: its tail must come back at the start.
    const char* music = R"({
      "outputs": [{"file": "loop.ogg"}], "sampleRate": 8000, "channels": 2, "loop": true,
      "tempo": 120, "beatsPerBar": 4, "bars": 1,
      "instruments": {"bell": {"wave": "sine", "attack": 0, "decay": 1, "sustain": 0.5, "release": 0.5}},
      "progression": [[69]],
      "parts": [{"instrument": "bell", "notes": "root", "rhythm": [[3.5, 0.5]]}]
    })";
    SkySound::SRecipe recipe;
    std::string error;
    ASSERT_TRUE(SkySound::ReadRecipe(music, recipe, error)) << error;
    // The recipe gives no length, so it follows from the tempo: 4 beats at 120 per minute last 2
    // s, which is 16000 frames at 8000 Hz.
    EXPECT_DOUBLE_EQ(recipe.seconds, 2.0);
    const SkySound::SAudio audio = SkySound::RenderOutput(recipe, recipe.outputs[0]);
    ASSERT_EQ(audio.FrameCount(), 16000u);
    float head = 0.0f;
    // The note starts at beat 3.5, or 1.75 s, and is held until the loop ends at 2 s. Anything
    // heard in these first 800 samples must therefore come from its 0.5 s release.
    for (size_t i = 0; i < 800; ++i)
        head = std::max(head, std::fabs(audio.samples[i]));
    EXPECT_GT(head, 0.05f) << "the release of the last note wraps to the start";
}

TEST(SkySound, BadRecipesAreRefusedWithAReason)
{
    // The second string is a fragment that the error must contain. Where a name is at fault, such
    // as "organ" or "harp", the message has to repeat it so the recipe's writer can find it.
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "not a JSON object"},
        {R"({"seconds": 1, "voices": []})", "outputs"},
        {R"({"outputs": [{"file": "../x.wav"}], "seconds": 1, "voices": []})", "plain file name"},
        {R"({"outputs": [{"file": "a.wav"}], "channels": 6, "seconds": 1, "voices": []})", "channels"},
        {R"({"outputs": [{"file": "a.wav"}], "seconds": 0, "voices": []})", "last"},
        {R"({"outputs": [{"file": "a.wav"}], "seconds": 1, "voices": [{"wave": "organ", "length": 1}]})",
         "organ"},
        {R"({"outputs": [{"file": "a.ogg"}], "tempo": 0, "beatsPerBar": 4, "bars": 1})", "positive"},
        {R"({"outputs": [{"file": "a.ogg"}], "tempo": 90, "beatsPerBar": 4, "bars": 1, "instruments": {},
             "progression": [[60]], "parts": [{"instrument": "harp", "notes": "root", "rhythm": []}]})",
         "harp"},
    };
    for (const auto& [text, reason] : cases)
    {
        SkySound::SRecipe recipe;
        std::string error;
        EXPECT_FALSE(SkySound::ReadRecipe(text, recipe, error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

TEST(SkySound, WritesTheFormatTheNameAsksFor)
{
    SkySound::SAudio audio;
    audio.samples.assign(100, 0.1f);
    std::string error;
    EXPECT_FALSE(SkySound::WriteSoundFile("/tmp/skysound-test.xyz", audio, error));
    EXPECT_NE(error.find("no writable sound format"), std::string::npos);
    // The .wav ending is a known format, so this failure comes from the folder that does not
    // exist, not from the name.
    EXPECT_FALSE(SkySound::WriteSoundFile("/nonexistent-folder/a.wav", audio, error));
}
