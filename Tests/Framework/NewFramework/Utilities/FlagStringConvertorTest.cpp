/*
 * Translates names to numbers and back within numbered categories. In a bits category the name at
 * place n stands for 1 << n, in an index category for n itself. Unknown names read as 0 and values
 * without a name as "INVALID", while a category that was not added is also logged.
 */
#include "Utilities/FlagStringConvertor.h"

#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// "Fire" stands at places 1 and 3 to test repeated names; category 1 below takes three entries and
// so leaves the second one out.
const char* const Elements[] = {"Water", "Fire", "Earth", "Fire"};

CFlagStringConvertor MakeElementConvertor()
{
    CFlagStringConvertor convertor;
    convertor.AddCategory(0, Elements, 4, CFlagStringConvertor::CATEGORY_BITS);
    convertor.AddCategory(1, Elements, 3, CFlagStringConvertor::CATEGORY_INDEX);
    return convertor;
}
} // namespace

TEST(FlagStringConvertor, NamesToValuesAndBack)
{
    const CFlagStringConvertor convertor = MakeElementConvertor();
    struct Case
    {
        uint32_t category;
        const char* name;
        uint64_t value;
    };
    // A repeated name reads as its first entry; names are case-sensitive; an unknown name is 0,
    // which in an index category is also the first name.
    const Case cases[] = {{0, "Water", 1}, {0, "Earth", 4}, {0, "Fire", 2},  {0, "fire", 0},
                          {0, "", 0},      {1, "Water", 0}, {1, "Earth", 2}, {1, "Air", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(convertor.GetFlagFromString(c.category, c.name), c.value) << c.category << " " << c.name;

    EXPECT_EQ(convertor.FlagToString(0, 4), "Earth");
    // 8 is 1 << 3, the second "Fire". Reading that name back gives 2, so a repeated name does not
    // survive the round trip.
    EXPECT_EQ(convertor.FlagToString(0, 8), "Fire");
    EXPECT_EQ(convertor.FlagToString(0, 1 | 4), "Earth"); // the highest bit names the value
    EXPECT_EQ(convertor.FlagToString(0, 0), "INVALID");
    EXPECT_EQ(convertor.FlagToString(0, 16), "INVALID");
    EXPECT_EQ(convertor.FlagToString(0, uint64_t(1) << 63), "INVALID");
    EXPECT_EQ(convertor.FlagToString(1, 2), "Earth");
    EXPECT_EQ(convertor.FlagToString(1, 3), "INVALID");
    EXPECT_EQ(convertor.FlagToString(1, 0xFFFFFFFFu), "INVALID"); // -1 as a 32-bit index
}

TEST(FlagStringConvertor, MissingCategoryAsserts)
{
    const CFlagStringConvertor convertor = MakeElementConvertor();
    LogCapture log;
    EXPECT_EQ(convertor.FlagToString(42, 1), "");
    // The log writes the category in hex: 42 is 2a.
    EXPECT_TRUE(log.Contains("CFlagStringConvertor: No category of index 2a has been loaded"));
    EXPECT_EQ(convertor.GetFlagFromString(42, "Water"), 0u);
    EXPECT_EQ(convertor.GetCategoryPtr(42), nullptr);
    ASSERT_NE(convertor.GetCategoryPtr(1), nullptr);
    EXPECT_EQ(convertor.GetCategoryPtr(1)->Names.size(), 3u);
}

TEST(FlagStringConvertor, AddCategoryReplacesAndValidateFindsEmptyOnes)
{
    CFlagStringConvertor convertor = MakeElementConvertor();
    EXPECT_TRUE(convertor.ValidateState());

    // Passes one name, "Earth", which replaces all four earlier ones and takes index 0.
    convertor.AddCategory(0, Elements + 2, 1, CFlagStringConvertor::CATEGORY_INDEX);
    EXPECT_EQ(convertor.GetCategoryPtr(0)->Kind, CFlagStringConvertor::CATEGORY_INDEX);
    EXPECT_EQ(convertor.FlagToString(0, 0), "Earth");

    // A count of 0 still registers the category, so ValidateState can report it, and looking up a
    // name in it gives 0.
    convertor.AddCategory(7, Elements, 0, CFlagStringConvertor::CATEGORY_BITS);
    LogCapture log;
    EXPECT_FALSE(convertor.ValidateState());
    EXPECT_TRUE(log.Contains("Empty category 7"));
    EXPECT_EQ(convertor.GetFlagFromString(7, "Water"), 0u);
}
