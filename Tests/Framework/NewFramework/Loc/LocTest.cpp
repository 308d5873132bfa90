/*
 * Exercises CLoc against small XML files that each test writes into the test asset folder. The
 * constructor reads Languages.xml and makes English current, so a test writes its files first and
 * builds the CLoc last. Other languages are registered at that point but have to go through
 * LoadLanguage before SetLanguage accepts them. From there the tests follow lookups by text,
 * number, font set and time pattern, and use LogCapture to check which failures are reported.
 */
#include "Loc/Loc.h"

#include "Support/LogCapture.h"
#include "Support/SheetFixture.h"
#include "Support/TestFileIO.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

namespace
{
// The FontDefinitions element is written even when there are no fonts, because a language file
// without it fails to load, as BadLanguageFilesFailTheirLoadOnly shows with NoFonts.xml.
std::string LanguageFile(const std::string& texts, const std::string& fonts = "")
{
    return "<LocData><Language><IDS>" + texts + "</IDS></Language><FontDefinitions>" + fonts +
           "</FontDefinitions></LocData>";
}

// The text goes in unescaped, so it must not contain characters that XML treats as markup.
std::string T(const std::string& id, const std::string& text)
{
    return "<T id=\"" + id + "\" l=\"0\">" + text + "</T>";
}

// Distinct unit texts so the singular and plural forms show which key was used.
std::string DurationTexts()
{
    std::string texts = T("LOC_TIMEFORMAT_D_H", "%dd %dh") + T("LOC_TIMEFORMAT_H_M", "%dh %dm") +
                        T("LOC_TIMEFORMAT_M_S", "%dm %ds") + T("LOC_TIMEFORMAT_S", "%ds") +
                        T("LOC_DATEDISPLAY", "%d/%d/%d");
    // An empty form gives LOC_DURATIONFORMAT_Day with "%d Day", and "SHORT" gives
    // LOC_DURATIONFORMATSHORT_Day with "%d sDay". The test on *form is zero just for the empty
    // string, so the "s" marks texts taken from the short keys.
    for (const char* form : {"", "SHORT"})
        for (const char* unit : {"Day", "Days", "Hour", "Hours", "Minute", "Minutes", "Second", "Seconds"})
            texts += T(std::string("LOC_DURATIONFORMAT") + form + "_" + unit,
                       std::string("%d ") + (*form ? "s" : "") + unit);
    return texts;
}

class LocTest : public ::testing::Test
{
protected:
    void Write(const std::string& name, const std::string& text)
    {
        t.folder.Write(TestFileIO::AssetFolder() + "Assets/Loc/" + name, text);
    }
    void WriteLanguages(const std::string& entries)
    {
        Write("Languages.xml", "<Languages>" + entries + "</Languages>");
    }

    TestFileIO t;
};
} // namespace

TEST_F(LocTest, LooksUpLanguagesByRegionAndBase)
{
    WriteLanguages(R"(<L lang="en" file="English">English</L><L lang="zh-hans" file="Chinese">Zh</L>)"
                   R"(<L lang="fr" file="French">Fr</L>)");
    // A language whose file is missing is not registered, so even languages looked up only by code
    // need a file here.
    for (const char* file : {"English.xml", "Chinese.xml", "French.xml"})
        Write(file, LanguageFile(""));
    CLoc loc(t.io.get());

    // Codes are matched without regard to case and with "_" equal to "-". "EN_gb" finds nothing
    // exact and reaches "en" only with fallback, whereas "zh-hans-cn" drops its region even
    // without it. Fallback shortens a code but never extends it, so "zh" does not find "zh-hans".
    struct Case
    {
        const char* code;
        bool fallback;
        const char* found; // null: none
    } cases[] = {{"EN_gb", false, nullptr}, {"EN_gb", true, "en"},      {"zh-hans-cn", false, "zh-hans"},
                 {"FR", false, "fr"},       {"fr-CA", true, "fr"},      {"de", true, nullptr},
                 {"zh", true, nullptr},     {"zh-hant", false, nullptr}};
    for (const Case& c : cases)
    {
        const SLanguage* language = loc.GetLanguage(c.code, c.fallback);
        // Both sides turn null into "(none)", so an unexpected miss fails as a readable text
        // comparison instead of dereferencing null.
        EXPECT_EQ(language ? language->code : "(none)", c.found ? c.found : "(none)") << c.code;
    }

    auto british = std::make_unique<SLanguage>();
    british->code = "en-gb";
    british->file = "British";
    british->path = "Assets/Loc/British.xml";
    Write("British.xml", LanguageFile(""));
    // The CLoc takes ownership and british is null afterwards, so the entry is read back through
    // GetLanguage.
    ASSERT_TRUE(loc.AddLanguage(std::move(british)));
    // The same query found nothing in the first case above; now the exact entry exists and no
    // fallback is needed.
    EXPECT_EQ(loc.GetLanguage("EN_gb", false)->code, "en-gb");
    // The name of "en-gb" is empty because only code, file and path were set on it.
    EXPECT_EQ(loc.GetLanguageNames(),
              (std::map<std::string, std::string>{
                  {"en", "English"}, {"zh-hans", "Zh"}, {"fr", "Fr"}, {"en-gb", ""}}));
}

TEST_F(LocTest, RefusesMissingAndDuplicateLanguages)
{
    // The capture has to exist before the CLoc, since these messages are logged while its
    // constructor runs.
    LogCapture log;
    WriteLanguages(R"(<L lang="en" file="English"/><L lang="de" file="German"/><L lang="en" file="Other"/>)"
                   R"(<L lang="fr" file="English"/><L lang="it"/><L lang="es" file="Spanish"/>)");
    // German.xml is left out on purpose, so "de" fails for its missing file. Other.xml and
    // Spanish.xml do exist, which shows that the second "en" is refused for its code and that "es"
    // is never reached after the broken "it" element.
    for (const char* file : {"English.xml", "Other.xml", "Spanish.xml"})
        Write(file, LanguageFile(""));
    CLoc loc(t.io.get());

    EXPECT_TRUE(log.Contains("Could not find language 'de' at path 'Assets/Loc/German.xml'."));
    EXPECT_TRUE(log.Contains("Adding language with duplicate language code 'en'."));
    EXPECT_TRUE(log.Contains("Adding language with duplicate filename 'English'."));
    // The element without "file" stops the registration; those before it stay.
    EXPECT_TRUE(log.Contains("Exception while parsing xml in file 'Assets/Loc/Languages.xml'"));
    EXPECT_EQ(loc.GetLanguageNames().size(), 1u);
    EXPECT_EQ(loc.GetCurrentLanguageCode(), "en");
}

TEST_F(LocTest, StartsWithoutLanguageFilesAndAnswersEmpty)
{
    LogCapture log;
    CLoc loc(t.io.get());
    EXPECT_TRUE(log.Contains("Could not find languages file at path 'Assets/Loc/'."));
    // With no language to name, the code is this fixed text, including its trailing space.
    EXPECT_EQ(loc.GetCurrentLanguageCode(), "LOC ");
    EXPECT_EQ(loc.GetText("LOC_ANYTHING"), "");
    // A lookup without a usable language is logged, unlike an unknown ID in a loaded language,
    // which quietly gives an empty text.
    EXPECT_TRUE(log.Contains("Current or specified language not available, ID: 'LOC_ANYTHING'."));
    EXPECT_EQ(loc.GetFontInfo(), nullptr);
    EXPECT_EQ(loc.FormatDuration(5, false, 2), "");
}

TEST_F(LocTest, TranslationsFallBackToEnglishUnderEnglishNumbers)
{
    // English assigns the numbers in file order: LOC_FIRST 0, LOC_SECOND 1, LOC_THIRD 2. The
    // second language lists LOC_THIRD first, yet it must keep number 2 so that lookups by number
    // mean the same text in both languages.
    WriteLanguages(R"(<L lang="en" file="English">English</L><L lang="xx" file="Test">Test</L>)");
    Write("English.xml",
          LanguageFile(T("LOC_FIRST", "One") + T("LOC_SECOND", "Two") + T("LOC_THIRD", "Three")));
    // Texts without IDS groups; an empty text leaves the earlier one; blanks and \n as written.
    Write("Test.xml", "<LocData><Language>" + T("LOC_THIRD", "  Drei  ") + T("LOC_FIRST", "") +
                          T("LOC_ONLY_HERE", "A\\nB") + T("LOC_THIRD", "") +
                          "</Language><FontDefinitions/></LocData>");
    CLoc loc(t.io.get());
    // Loading has to come before SetLanguage, which refuses a language that is not loaded, as the
    // end of this test shows.
    ASSERT_TRUE(loc.LoadLanguage("xx", false));
    ASSERT_TRUE(loc.SetLanguage("XX", false));

    EXPECT_EQ(loc.GetText("LOC_FIRST"), "One");
    EXPECT_EQ(loc.GetText("LOC_SECOND"), "Two");
    EXPECT_EQ(loc.GetText("LOC_THIRD"), "  Drei  ");
    EXPECT_EQ(loc.GetText(2u), "  Drei  ");
    EXPECT_EQ(loc.GetTextEntry("LOC_THIRD")->number,
              loc.GetTextEntry("LOC_THIRD", loc.GetDefaultLanguage())->number);
    // An ID unknown to English gets the next free number after 0 to 2.
    EXPECT_EQ(loc.GetTextEntry("LOC_ONLY_HERE")->number, 3);
    // The file holds a backslash followed by "n"; loading turns the pair into a real line break.
    EXPECT_EQ(loc.GetText(3u), "A\nB");
    EXPECT_EQ(loc.GetText(2u + 65536u), "  Drei  "); // the low 16 bits count

    // Capturing starts here so that the check for an empty log covers just the lookups that
    // follow.
    LogCapture log;
    EXPECT_EQ(loc.GetText("LOC_MISSING"), "");
    EXPECT_EQ(loc.GetText("LOC_"), "");
    EXPECT_EQ(loc.GetText(99u), "");
    EXPECT_FALSE(loc.HasText("LOC_MISSING"));
    EXPECT_TRUE(loc.HasText("LOC_FIRST"));
    EXPECT_TRUE(log.Lines().empty());

    // The current language stays current but empty once unloaded.
    EXPECT_TRUE(loc.UnloadLanguage("xx", false));
    // English no longer fills in for the unloaded language, although it is still loaded and
    // answers when passed explicitly.
    EXPECT_EQ(loc.GetText("LOC_FIRST"), "");
    EXPECT_EQ(loc.GetText("LOC_FIRST", loc.GetDefaultLanguage()), "One");
    EXPECT_FALSE(loc.SetLanguage("xx", false));
    EXPECT_TRUE(log.Contains("Language 'Test' (xx) is not loaded."));
    EXPECT_EQ(loc.GetCurrentLanguageCode(), "xx");
}

TEST_F(LocTest, BadLanguageFilesFailTheirLoadOnly)
{
    WriteLanguages(R"(<L lang="en" file="English">English</L><L lang="xa" file="BadBool">A</L>)"
                   R"(<L lang="xb" file="NoFonts">B</L><L lang="xc" file="Broken">C</L>)");
    Write("English.xml", LanguageFile(T("LOC_FIRST", "One")));
    // Flags are written as digits: "1" is accepted in the font test below, while "true" makes the
    // whole file fail.
    Write("BadBool.xml", LanguageFile(T("LOC_FIRST", "Eins"), R"(<font id="f" gray="true">file</font>)"));
    Write("NoFonts.xml", "<LocData><Language/></LocData>");
    Write("Broken.xml", "<LocData><Language>");
    CLoc loc(t.io.get());

    LogCapture log;
    for (const char* code : {"xa", "xb", "xc"})
    {
        EXPECT_FALSE(loc.LoadLanguage(code, false)) << code;
        // A failed load must not leave the language half available, so selecting it has to fail
        // too.
        EXPECT_FALSE(loc.SetLanguage(code, false)) << code;
    }
    EXPECT_TRUE(log.Contains("Exception while parsing xml in file 'Assets/Loc/BadBool.xml'"));
    EXPECT_TRUE(log.Contains("Exception while parsing xml in file 'Assets/Loc/NoFonts.xml'"));
    EXPECT_TRUE(log.Contains("Exception while parsing xml in file 'Assets/Loc/Broken.xml'"));
    EXPECT_FALSE(loc.LoadLanguage("yy", false));
    EXPECT_TRUE(log.Contains("Language with code 'yy' not found."));
    // After the refused switches English is still current, and none of its texts were replaced by
    // "Eins" from the broken file.
    EXPECT_EQ(loc.GetText("LOC_FIRST"), "One");
}

TEST_F(LocTest, PicksTheFontSetOfTheQualityClassOrTheNextLower)
{
    WriteLanguages(R"(<L lang="en" file="English">English</L><L lang="xx" file="Flat">Flat</L>)");
    Write("English.xml",
          LanguageFile(
              "", R"(<Low><font id="a">low_file</font></Low>)"
                  R"(<High reverseLineSplit="1"><font id="a" scale="1.5" gray="1">high_file</font>)"
                  R"(<font id="b" outline="1" out_colour="300 2 3 4" out_thickness="0.2">b_file</font>)"
                  R"(<font id="c" outline="1">c_file</font><font id="d" out_colour="1 2 3">d_file</font>)"
                  "</High>"));
    Write("Flat.xml", LanguageFile("", R"(<font id="flat">flat_file</font>)"));

    // The quality has to be set before the CLoc is built, because the font set is chosen while the
    // language loads. There is no Ultra set here, so High is taken.
    ScopedQuality ultra(QUALITY_ULTRA);
    CLoc loc(t.io.get());
    const std::vector<SLocalisedFontInfo>& fonts = *loc.GetFontInfo();
    ASSERT_EQ(fonts.size(), 4u);
    EXPECT_EQ(fonts[0].file, "high_file");
    EXPECT_FLOAT_EQ(fonts[0].scale, 1.5f);
    EXPECT_TRUE(fonts[0].gray);
    // This flag stands on the High element, not on the font, and is handed down to the fonts in
    // it.
    EXPECT_TRUE(fonts[0].reverseLineSplit);
    EXPECT_FALSE(fonts[0].outline);
    // Colour parts keep their low 8 bits, so 300 becomes 300 - 256 = 44.
    EXPECT_EQ(fonts[1].outlineColour, CRGBA(44, 2, 3, 4));
    EXPECT_FLOAT_EQ(fonts[1].outlineThickness, 0.2f);
    // An outline without its own colour and thickness gets opaque black and 0.04.
    EXPECT_EQ(fonts[2].outlineColour, CRGBA(0, 0, 0, 255));
    EXPECT_FLOAT_EQ(fonts[2].outlineThickness, 0.04f);
    // Without the outline flag the colour is not read.
    EXPECT_EQ(fonts[3].outlineColour, CRGBA(0, 0, 0, 255));

    ScopedQuality low(QUALITY_LOW);
    // The language is unloaded and loaded again so that the set is chosen anew for the lower
    // quality. The list is fetched again too, since the earlier reference belongs to the old load.
    ASSERT_TRUE(loc.UnloadLanguage("en", false));
    ASSERT_TRUE(loc.LoadLanguage("en", false));
    ASSERT_EQ(loc.GetFontInfo()->size(), 1u);
    EXPECT_EQ(loc.GetFontInfo()->at(0).file, "low_file");

    ASSERT_TRUE(loc.LoadLanguage("xx", false));
    // "xx" is loaded but not current, so its fonts are asked for by language. Fonts directly under
    // FontDefinitions serve without a quality element.
    const std::vector<SLocalisedFontInfo>& flat = *loc.GetFontInfo(loc.GetLanguage("xx", false));
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0].name, "flat");
}

TEST_F(LocTest, FormatsTimeSpansAndDurations)
{
    WriteLanguages(R"(<L lang="en" file="English">English</L>)");
    Write("English.xml", LanguageFile(DurationTexts()));
    CLoc loc(t.io.get());

    // The largest unit present selects a pattern of two neighbouring units: 90000 is 86400 + 3600,
    // hence "1d 1h". Days are not carried into anything larger, and negative spans count as 0.
    EXPECT_EQ(loc.FormatTimeSpan(59), "59s");
    EXPECT_EQ(loc.FormatTimeSpan(60), "1m 0s");
    EXPECT_EQ(loc.FormatTimeSpan(3599), "59m 59s");
    EXPECT_EQ(loc.FormatTimeSpan(3660), "1h 1m");
    EXPECT_EQ(loc.FormatTimeSpan(90000), "1d 1h");
    EXPECT_EQ(loc.FormatTimeSpan(40 * 86400), "40d 0h");
    EXPECT_EQ(loc.FormatTimeSpan(-5), "0s");
    EXPECT_EQ(loc.GetDatePattern(), "%d/%d/%d");

    // 90061 is one day, hour, minute and second. The units value limits how many non-zero units
    // are shown; zero units are skipped without using up the limit, so 172800 + 120 gives days and
    // minutes. A limit of 0 still shows one unit, and a duration of 0 shows seconds.
    struct Case
    {
        int32_t seconds;
        bool shortForm;
        int32_t units;
        const char* expected;
    } durations[] = {{90061, false, 2, "1 Day 1 Hour"}, {90061, false, 4, "1 Day 1 Hour 1 Minute 1 Second"},
                     {90061, false, 1, "1 Day"},        {3600, false, 2, "1 Hour"},
                     {0, false, 2, "0 Seconds"},        {172800 + 120, true, 2, "2 sDays 2 sMinutes"},
                     {61, true, 0, "1 sMinute"},        {5, false, 3, "5 Seconds"}};
    for (const Case& c : durations)
        EXPECT_EQ(loc.FormatDuration(c.seconds, c.shortForm, c.units), c.expected) << c.seconds;

    // The value is cut, not rounded: 119 / 60 gives 1 minute. The magnitude selects the unit and
    // the sign is kept, so -120 gives -2 minutes. Only exactly 1 takes the singular, hence "-1
    // Seconds".
    struct Largest
    {
        int32_t seconds;
        const char* expected;
    } largest[] = {{1, "1 Second"},  {59, "59 Seconds"}, {119, "1 Minute"},  {120, "2 Minutes"},
                   {7199, "1 Hour"}, {86400, "1 Day"},   {-1, "-1 Seconds"}, {-120, "-2 Minutes"}};
    for (const Largest& c : largest)
        EXPECT_EQ(loc.FormatDurationLargestUnit(c.seconds, false), c.expected) << c.seconds;
}

TEST_F(LocTest, PatternsFromDataTakeIntegerConversionsOnly)
{
    WriteLanguages(R"(<L lang="en" file="English">English</L>)");
    // Passed to a printf-style function with integers, "%s" would read a number as a pointer and
    // "%n" would write through one, so such patterns must come back unformatted.
    Write("English.xml", LanguageFile(T("LOC_TIMEFORMAT_S", "%s left") + T("LOC_TIMEFORMAT_M_S", "%d%%") +
                                      T("LOC_DURATIONFORMAT_Seconds", "%n")));
    CLoc loc(t.io.get());
    EXPECT_EQ(loc.FormatTimeSpan(5), "%s left");
    // One conversion for two values does not fit: shown as written.
    EXPECT_EQ(loc.FormatTimeSpan(65), "%d%%");
    EXPECT_EQ(loc.FormatDuration(5, false, 1), "%n");
    // The short form has its own key, which this file lacks; the long pattern is not used in its
    // place.
    EXPECT_EQ(loc.FormatDuration(5, true, 1), "");
}
