#include "Utilities/VersionNumber.h"

#include <gtest/gtest.h>

TEST(VersionNumber, TextOmitsAZeroPatch)
{
    const std::pair<int32_t, std::string> cases[] = {
        {50201, "5.2.1"}, {50200, "5.2"}, {10000, "1.0"}, {10001, "1.0.1"}};
    for (const auto& [number, text] : cases)
    {
        SVersionNumber version(number);
        EXPECT_EQ(version.text, text);
        EXPECT_EQ(version.GetNumber(), number);
        EXPECT_EQ(version.ToShortString(), text.substr(0, 3));
    }
    SVersionNumber empty;
    EXPECT_EQ(empty.GetNumber(), 0);
    EXPECT_EQ(empty.text, "");
    const std::pair<std::string, int32_t> texts[] = {
        {"5.2.1", 50201},
        {"5.2", 50200},
        {"5.2.1.7", 50201},
        {"", 0},
        {"12", 120000},
        // Parts beyond their digits of the packed number stop there instead of overflowing.
        {"99999999999999999999.99999999999.9999999999", 2559999},
        {"256.100.100", 2559999},
        {"4294967296.0.1", 2550001},
        {"1.2.3", 10203}};
    for (const auto& [text, number] : texts)
        EXPECT_EQ(SVersionNumber::ParseVersionText(text), number) << text;
}
