/*
 * Compiles small localisation sources in a temporary folder and loads the result through the
 * game's own CLoc, so compiler and reader are checked together. The fixture writes a valid set of
 * sources for English and a test language; tests compile it as it stands, with test texts switched
 * on, or with one file replaced by a faulty one. Compile returns the list of problems, which is
 * empty on success.
 */
#include "skyloc/LocCompiler.h"

#include "Loc/Loc.h"
#include "Support/TestFileIO.h"
#include "Utilities/StringHelper.h"

#include <gtest/gtest.h>

namespace
{
// Makes one source line of four tab-separated fields. An empty number leaves the placing to the
// compiler.
std::string Row(const std::string& number, const std::string& id, const std::string& signature,
                const std::string& text)
{
    return number + "\t" + id + "\t" + signature + "\t" + text + "\n";
}

// Gives each id the engine requires a text that repeats the id after a %d, so a formatted result
// shows which text was used: 59 seconds become "59 LOC_TIMEFORMAT_S".
std::string EngineRows()
{
    std::string rows;
    for (const std::string& id : CLoc::RequiredTextIds())
        rows += Row("", id, "%d", "%d " + id);
    return rows;
}

class LocCompilerTest : public ::testing::Test
{
protected:
    LocCompilerTest()
    {
        t.folder.Write("src/languages.tsv",
                       "# code\tfile\tname\nen\tEnglish\tEnglish\nxx\tTest\tTest language\n");
        t.folder.Write("src/en/b.tsv", EngineRows());
        // The doubled backslash puts a backslash and an n into the source; the compiled text has a
        // real line break there.
        t.folder.Write("src/en/a.tsv", "# comment\n" + Row("1", "", "", "Hello") +
                                           Row("5", "LOC_GREETING", "%s", "Hi <%s> & \\n bye") +
                                           Row("", "LOC_NAMED", "", "Named"));
        // The test language leaves out number 5 and the engine ids on purpose of the fallback
        // checks: such texts come from English.
        t.folder.Write("src/xx/texts.tsv",
                       Row("1", "", "", "Hallo") + Row("", "LOC_ONLY_XX", "", "Nur hier"));
        const std::string fonts = R"({"classes": ["Low", "High"], "fonts": [
            {"id": "label", "file": "atlas", "size": 12},
            {"id": "title", "file": "atlas", "size": 36, "outline": true, "out_colour": [1, 2, 3, 255],
             "out_thickness": 0.25}]})";
        t.folder.Write("src/en/fonts.json", fonts);
        t.folder.Write("src/xx/fonts.json", fonts);
        // The em size of 24 is what the font sizes are divided by: 12 gives a scale of 0.5 and 36
        // gives 1.5.
        t.folder.Write("fonts.json", R"({"glyphs": [[32, 32]], "classes": {"Low": 1},
            "fonts": [{"name": "atlas", "em": 24, "sdf": true, "spread": 8}]})");
    }

    std::vector<std::string> Compile(const SLocCompileOptions& options = {})
    {
        // The output goes where the fixture's file access looks for assets, so CLoc can load it
        // directly.
        return CompileLocalisation(t.folder / "src", t.folder / "fonts.json",
                                   t.folder / (TestFileIO::AssetFolder() + "Assets/Loc"), options);
    }

    TestFileIO t;
};
} // namespace

TEST_F(LocCompilerTest, PlacesNumberedTextsAndTheEngineIds)
{
    ASSERT_EQ(Compile(), std::vector<std::string>());
    CLoc loc(t.io.get());
    ASSERT_EQ(loc.GetCurrentLanguageCode(), "en");

    EXPECT_EQ(loc.GetText(1u), "Hello");
    EXPECT_EQ(loc.GetText(5u), "Hi <%s> & \n bye");
    EXPECT_EQ(loc.GetTextEntry("LOC_GREETING")->number, 5);
    EXPECT_EQ(loc.GetTextEntry("LOC_N0001")->number, 1);
    // Numbers without a source text still get an entry, with an empty text, up to 3199. Texts
    // without a number start at 3200, and LOC_NAMED comes first because a.tsv is placed before
    // b.tsv.
    ASSERT_NE(loc.GetTextEntry("LOC_N3199"), nullptr);
    EXPECT_EQ(loc.GetText(3199u), "");
    EXPECT_EQ(loc.GetTextEntry("LOC_NAMED")->number, 3200);
    EXPECT_EQ(loc.FormatTimeSpan(59), "59 LOC_TIMEFORMAT_S");

    const std::vector<SLocalisedFontInfo>& fonts = *loc.GetFontInfo();
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].file, "atlas");
    EXPECT_FLOAT_EQ(fonts[0].scale, 0.5f);
    EXPECT_FLOAT_EQ(fonts[1].scale, 1.5f);
    EXPECT_TRUE(fonts[1].outline);
    EXPECT_EQ(fonts[1].outlineColour, CRGBA(1, 2, 3, 255));
    EXPECT_FLOAT_EQ(fonts[1].outlineThickness, 0.25f);

    ASSERT_TRUE(loc.LoadLanguage("xx", false));
    ASSERT_TRUE(loc.SetLanguage("xx", false));
    EXPECT_EQ(loc.GetText(1u), "Hallo");
    EXPECT_EQ(loc.GetText(5u), "Hi <%s> & \n bye");
    // LOC_NAMED takes 3200 and the engine ids follow from 3201, so an id known just to the test
    // language comes right after them.
    EXPECT_EQ(loc.GetTextEntry("LOC_ONLY_XX")->number, 3201 + CLoc::RequiredTextIds().size());
    EXPECT_EQ(loc.GetLanguageNames().at("xx"), "Test language");
}

TEST_F(LocCompilerTest, TestTextsShowTheirNumberAndConversions)
{
    ASSERT_EQ(Compile({.testTexts = true}), std::vector<std::string>());
    CLoc loc(t.io.get());
    // A numbered text becomes T, its number and its conversions; number 2 has no source text and
    // shows "T2". LOC_NAMED has no number in the source and keeps its text.
    EXPECT_EQ(loc.GetText(5u), "T5 %s");
    EXPECT_EQ(loc.GetText(2u), "T2");
    EXPECT_EQ(loc.GetText("LOC_NAMED"), "Named");
}

TEST_F(LocCompilerTest, ReportsBadSourcesAndWritesNothing)
{
    // Each row swaps one file for a faulty text and names a part of the expected message. The row
    // for b.tsv with a single line drops the other engine ids, so the first complaint is about a
    // missing one.
    struct Case
    {
        const char* file;
        std::string text;
        const char* problem;
    } cases[] = {
        {"src/en/c.tsv", Row("7", "", "%d", "Round %s"), "do not match its signature"},
        {"src/en/c.tsv", Row("7", "", "%x", "Round %x"), "not one the game formats with"},
        {"src/en/c.tsv", Row("1", "", "", "Again"), "number 1 is given twice"},
        {"src/en/c.tsv", Row("", "LOC_NAMED", "", "Again"), "'LOC_NAMED' is used twice"},
        {"src/en/c.tsv", Row("", "LOC", "", "Short"), "shorter than 5 bytes"},
        {"src/en/c.tsv", Row("x1", "", "", "Bad"), "is not one of 0 to 65535"},
        {"src/en/c.tsv", "no tabs here\n", "expected number, id, signature and text"},
        {"src/en/b.tsv", Row("", "LOC_TIMEFORMAT_S", "%s", "%s"), "needs the text 'LOC_TIMEFORMAT_D_H'"},
        {"src/en/b.tsv",
         StringHelper::ReplaceAll(EngineRows(), "LOC_TIMEFORMAT_S\t%d\t%d", "LOC_TIMEFORMAT_S\t%s\t%s"),
         "may only use %d"},
        {"src/xx/texts.tsv", Row("4000", "", "", "Too far"), "number 4000 has no English text"},
        {"src/xx/texts.tsv", Row("5", "", "", "Hallo"), "signature differs from the English text's"},
        {"src/xx/texts.tsv", Row("", "LOC_GREETING", "%d", "Hallo %d"), "signature differs from the English text's"},
        {"src/xx/texts.tsv", Row("1", "", "%s", "Hallo %s"), "signature differs from the English text's"},
        {"src/languages.tsv", "EN\tEnglish\tEnglish\n", "must be lower case"},
        {"src/en/fonts.json", R"({"classes": ["Low"], "fonts": [{"id": "a", "file": "none", "size": 1}]})",
         "unknown atlas 'none'"},
        {"src/en/fonts.json", R"({"classes": ["Huge"], "fonts": []})", "unknown class 'Huge'"},
    };
    for (const Case& c : cases)
    {
        const std::string original = t.folder.Read(c.file);
        t.folder.Write(c.file, c.text);
        const std::vector<std::string> errors = Compile();
        bool found = false;
        // A part of the message is enough, since one fault may bring further errors with it.
        for (const std::string& error : errors)
            found = found || error.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << c.problem << " in " << ::testing::PrintToString(errors);
        // The language list must be absent even though the other sources are valid.
        EXPECT_FALSE(t.folder.Exists(TestFileIO::AssetFolder() + "Assets/Loc/Languages.xml"));
        // Puts the file's earlier content back, so that a fault does not carry over into the next
        // row.
        t.folder.Write(c.file, original);
    }
}
