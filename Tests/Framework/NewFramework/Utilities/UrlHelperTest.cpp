#include "Utilities/UrlHelper.h"

#include <gtest/gtest.h>

TEST(UrlHelper, ParseQueryString)
{
    const std::map<std::string, std::string> expected = {{"a", "2"}, {"b", ""}};
    EXPECT_EQ(ParseQueryString("https://host/path?a=1&b=&=3&c&a=2"), expected);
    EXPECT_EQ(ParseQueryString("https://host/p?x=1=2&y=%20"),
              (std::map<std::string, std::string>{{"x", "1=2"}, {"y", "%20"}}));
    EXPECT_TRUE(ParseQueryString("https://host/path").empty());
    EXPECT_TRUE(ParseQueryString("https://host/path?").empty());
}

TEST(UrlHelper, StripWeakETag)
{
    EXPECT_EQ(StripWeakETag("W/\"abc\""), "\"abc\"");
    EXPECT_EQ(StripWeakETag("\"abc\""), "\"abc\"");
    EXPECT_EQ(StripWeakETag("w/\"abc\""), "w/\"abc\"");
    EXPECT_EQ(StripWeakETag(""), "");
}
