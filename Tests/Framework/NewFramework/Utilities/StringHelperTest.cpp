/*
 * Checks the string helpers: type-checked printf-style formatting, replacing and splitting,
 * character classes, UTF-8 cutting, digit grouping, hashes and name lists. The formatting tests
 * share one rule: a pattern that does not fit its arguments, or asks for too wide a field, comes
 * back as written. The other groups are independent of each other and concentrate on empty input,
 * overlapping matches, bytes above 0x7F and values at the limits of their type.
 */
#include "Utilities/StringHelper.h"

#include <gtest/gtest.h>
#include <limits>
#include <utf8.h>

using namespace StringHelper;

TEST(StringHelperFormat, FormatsAndReportsEmptyPattern)
{
    EXPECT_EQ(Format("%d-%s-%.2f", 7, "x", 1.5), "7-x-1.50");
    EXPECT_EQ(Format("%s", std::string("owned")), "owned");
    EXPECT_EQ(Format("%5d|%-3u|%x", -4, 9u, 255), "   -4|9  |ff");
    EXPECT_EQ(Format("%lu %llu", uint64_t(18446744073709551615ull), uint64_t(1)), "18446744073709551615 1");
    // The int is printed as 32 bits unsigned, so -1 becomes 4294967295 and not a 64-bit number.
    EXPECT_EQ(Format("%u", -1), "4294967295");
    EXPECT_EQ(Format("100%%"), "100%");
    // An empty pattern is answered with this text as the result, not with an exception.
    EXPECT_EQ(Format(""), "Empty format string passed to StringHelper::Format()");
    std::string longText(5000, 'a');
    // Long results are not cut: 5000 characters and the exclamation mark.
    EXPECT_EQ(Format("%s!", longText).size(), 5001u);
}

TEST(StringHelperFormat, PatternThatDoesNotFitItsArgumentsPrintsPlainly)
{
    // Patterns can come from data: a wrong conversion must never read an argument as another type.
    EXPECT_EQ(Format("%s", 5), "%s");
    EXPECT_EQ(Format("%d", "text"), "%d");
    // Both too few and too many arguments make the pattern print as written.
    EXPECT_EQ(Format("%d %d", 1), "%d %d");
    EXPECT_EQ(Format("%d", 1, 2), "%d");
    EXPECT_EQ(Format("%n", 1), "%n");
    EXPECT_EQ(Format("50%", 1), "50%");
    // The star takes 4 as the width and leaves 7 as the value.
    EXPECT_EQ(Format("%*d", 4, 7), "   7");
    EXPECT_TRUE(IsIntegerOnlyPattern("%d days %02d:%u %%"));
    EXPECT_FALSE(IsIntegerOnlyPattern("%s"));
    // A star uses up an argument of its own, so the pattern is refused although it takes nothing
    // but integers.
    EXPECT_FALSE(IsIntegerOnlyPattern("%*d"));
    EXPECT_FALSE(IsIntegerOnlyPattern("%"));
}

TEST(StringHelperFormat, FieldWidthAndPrecisionAreCapped)
{
    // A pattern asking for a field beyond the cap prints as written instead of filling memory.
    const struct
    {
        // The cap is 256: %256d gives 255 spaces and the 7, while %257d comes back unchanged. The
        // 23-digit width does not fit in 64 bits, so reading the digits must not wrap into a small
        // number. Leading zeros do not count, so %.0005d is a precision of 5.
        std::string pattern;
        std::string expected;
    } cases[] = {
        {"%800000000d", "%800000000d"},
        {"%.800000000d", "%.800000000d"},
        {"%99999999999999999999999d", "%99999999999999999999999d"},
        {"%257d", "%257d"},
        {"%.257f", "%.257f"},
        {"%*d", "%*d"}, // a width argument beyond the cap, either way
        {"%.*d", "%.*d"},
        {"%256d", std::string(255, ' ') + "7"},
        {"%.0005d", "00007"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        // Patterns with a star need 100000 as the width or precision before the value 7.
        const bool fromArg = c.pattern.find('*') != std::string::npos;
        EXPECT_EQ(fromArg ? Format(c.pattern, 100000, 7) : Format(c.pattern, 7), c.expected);
    }
    // A negative width argument means left-aligned in printf, so its size counts against the cap
    // as well.
    EXPECT_EQ(Format("%*d", -300, 7), "%*d");
    // The smallest 64-bit number has no positive counterpart, so simply negating it to compare
    // with the cap would overflow.
    EXPECT_EQ(Format("%*d", std::numeric_limits<int64_t>::min(), 7), "%*d");
    EXPECT_EQ(Format("%-*d|", 3, 7), "7  |");
    EXPECT_FALSE(IsIntegerOnlyPattern("%800000000d"));
    // The variant for patterns from data keeps to the same cap.
    EXPECT_EQ(FormatDataPattern("%800000000d days", 3), "%800000000d days");
    EXPECT_EQ(FormatDataPattern("%02d days", 3), "03 days");
}

TEST(StringHelperText, ReplaceSplitCount)
{
    // Matching goes on after the text just matched, so "aaaa" holds two "aa" and, in the count
    // below, "aaa" holds one.
    EXPECT_EQ(ReplaceAll("aaaa", "aa", "b"), "bb");
    EXPECT_EQ(ReplaceAll("xyz", "q", "r"), "xyz");
    // An empty search text matches nothing; otherwise it would match at each position without
    // moving on.
    EXPECT_EQ(ReplaceAll("abc", "", "r"), "abc");
    EXPECT_EQ(CountOccurrences("aaa", "aa"), 1u);
    EXPECT_EQ(CountOccurrences("aaa", ""), 0u);

    // Split appends to the list and drops empty pieces, so "keep" stays and the commas at the ends
    // and in the middle add nothing. That is why the list is cleared between the calls below.
    std::vector<std::string> out{"keep"};
    Split(",a,,b,", ",", out);
    EXPECT_EQ(out, (std::vector<std::string>{"keep", "a", "b"}));
    out.clear();
    // With no separator the whole text is one piece.
    Split("abc", "", out);
    EXPECT_EQ(out, (std::vector<std::string>{"abc"}));
    out.clear();
    Split("", ",", out);
    EXPECT_TRUE(out.empty());
    // Only ASCII letters change: the two bytes of the accented capital stay as they are.
    EXPECT_EQ(ToLower("AbC\xc3\x89"), "abc\xc3\x89");
    EXPECT_EQ(ToUpper("abc"), "ABC");
}

TEST(StringHelperText, CharacterClasses)
{
    // Text with no characters counts as whitespace, while the no-break space below does not.
    EXPECT_TRUE(IsWhitespace(""));
    EXPECT_TRUE(IsWhitespace(" \t\n"));
    EXPECT_FALSE(IsWhitespace("\xc2\xa0"));
    // 12288 is U+3000, the ideographic space. The hyphen, 45, allows a line break without being a
    // space.
    EXPECT_TRUE(IsSpaceCharacter(12288));
    EXPECT_TRUE(IsBreakCharacter(45));
    EXPECT_FALSE(IsSpaceCharacter(45));
}

TEST(StringHelperUtf8, SubstringAndEllipsis)
{
    const std::string three = "a\xc3\xa9\xe2\x82\xac"; // a, e-acute, euro sign
    // Positions and lengths count code points and not bytes: index 1 is the two-byte letter.
    // Starting right at the end gives an empty string.
    EXPECT_EQ(Utf8Substring(three, 1, ToEnd), "\xc3\xa9\xe2\x82\xac");
    EXPECT_EQ(Utf8Substring(three, 3, ToEnd), "");
    EXPECT_EQ(Utf8Substring(three, 0, 0), "");
    EXPECT_EQ(Utf8Substring(three, 1, 1), "\xc3\xa9");
    // A lead byte without its continuation byte throws instead of being cut or copied.
    EXPECT_THROW(Utf8Substring("a\xc3", 0, ToEnd), utf8::exception);

    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    // The limit includes the dots: 22 leaves 19 characters and "...". The last argument places the
    // dots: 2 at the end, 0 at the start, 1 in the middle. A limit below 3 cuts the dots
    // themselves.
    EXPECT_EQ(TruncateWithEllipsis(thirty, 22, 2), thirty.substr(0, 19) + "...");
    EXPECT_EQ(TruncateWithEllipsis(thirty, 3, 2), "...");
    EXPECT_EQ(TruncateWithEllipsis(thirty, 2, 2), "..");
    EXPECT_EQ(TruncateWithEllipsis(thirty.substr(0, 22), 22, 2), thirty.substr(0, 22));
    EXPECT_EQ(TruncateWithEllipsis(thirty, 10, 0), "...x"
                                                   "yz0123");
    EXPECT_EQ(TruncateWithEllipsis("abcdefghij", 7, 1), "ab...ij");
    // Six code points against a limit of 5 leave two characters before the dots; counting bytes
    // could split the accented letter.
    EXPECT_EQ(TruncateWithEllipsis(three + three, 5, 2), "a\xc3\xa9...");
}

TEST(StringHelperNumbers, Separators)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // The minus sign is not a digit to group, so "-999" gets no separator after the sign.
    for (Case c : {Case{"999", "999"},
                   {"-999", "-999"},
                   {"1000", "1,000"},
                   {"1234", "1,234"},
                   {"12345", "12,345"},
                   {"123456", "123,456"},
                   {"-1234567", "-1,234,567"}})
        EXPECT_EQ(InsertThousandsSeparators(c.in, ","), c.out) << c.in;
    EXPECT_EQ(FormatNumberWithSeparator(0, ","), "0");
    EXPECT_EQ(FormatNumberWithSeparator(999, ","), "999");
    EXPECT_EQ(FormatNumberWithSeparator(1000, ","), "1,000");
    EXPECT_EQ(FormatNumberWithSeparator(1000000, ","), "1,000,000");
    EXPECT_EQ(FormatNumberWithSeparator(4294967295u, ","), "4,294,967,295");
}

TEST(StringHelperHash, Fnv1aAndTimes33)
{
    // With no bytes to mix in, the starting value comes back.
    EXPECT_EQ(HashFNV1a(""), FNV1aBasis);
    EXPECT_EQ(HashFNV1a("a"), 0xE40C292Cu); // textbook FNV-1a for ASCII
    // Bytes above 0x7F are widened as signed chars.
    uint32_t expected = (FNV1aBasis ^ 0xFFFFFFE9u) * FNV1aPrime;
    EXPECT_EQ(HashFNV1a("\xe9"), expected);
    EXPECT_EQ(HashTimes33Xor(""), 0u);
    // This hash starts from 0, multiplies by 33 and then XORs in the byte, so the first step
    // yields just 'a'.
    EXPECT_EQ(HashTimes33Xor("ab"), (uint32_t('a') * 33u) ^ uint32_t('b'));
}

TEST(StringHelperHash, Djb2)
{
    EXPECT_EQ(HashDJB2(""), 5381u);
    // 5381 * 33 + 97 = 177670.
    EXPECT_EQ(HashDJB2("a"), 177670u);
    EXPECT_EQ(HashDJB2("\xff"), 5381u * 33u - 1u); // a byte above 0x7F counts as negative
    uint64_t wrapped = 5381;
    // Twenty multiplications by 33 go well past 64 bits, so the expected value wraps, which is
    // well defined for unsigned numbers.
    for (int i = 0; i < 20; ++i)
        wrapped = wrapped * 33 + 'z';
    EXPECT_EQ(HashDJB2(std::string(20, 'z')), wrapped);
    EXPECT_EQ(HashDJB2Xor("event_42"), HashTimes33Xor("event_42"));
    EXPECT_EQ(HashDJB2Xor(""), 0u);
}

// Lists of names: the first match's index or -1; removing one or every match, the others kept in
// order, and how many went.
TEST(StringHelper, FindsAndRemovesNamesInAList)
{
    EXPECT_EQ(StringHelper::FindStringInVector({}, "a"), -1);
    EXPECT_EQ(StringHelper::FindStringInVector({"b", "a", "a"}, "a"), 1);
    const struct
    {
        bool all;
        int32_t removed;
        std::vector<std::string> left;
    } cases[] = {{true, 2, {"b", "c"}}, {false, 1, {"b", "a", "c"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.all);
        // Removal edits the list in place, so each case starts from a new one.
        std::vector<std::string> list{"b", "a", "a", "c"};
        EXPECT_EQ(StringHelper::RemoveStringFromVector(list, "a", c.all), c.removed);
        EXPECT_EQ(list, c.left);
        EXPECT_EQ(StringHelper::RemoveStringFromVector(list, "z", c.all), 0);
    }
}
