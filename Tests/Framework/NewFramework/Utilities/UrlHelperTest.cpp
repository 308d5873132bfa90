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

TEST(UrlHelper, PercentEscapeURLKeepsReservedCharactersAndEscapes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"https://host/a b", "https://host/a%20b"},
        {"https://host/p?q=1&r=a/b#frag", "https://host/p?q=1&r=a/b#frag"},
        {"https://host/%20already", "https://host/%20already"},
        {"https://host/caf\xc3\xa9", "https://host/caf%C3%A9"},
        {"https://host/<\"{|}\\^`>", "https://host/%3C%22%7B%7C%7D%5C%5E%60%3E"},
        {std::string("a\0b\x7f", 4), "a%00b%7F"},
        {"", ""}};
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(PercentEscapeURL(text), escaped) << text;
}

TEST(UrlHelper, GetURLScheme)
{
    const std::pair<std::string, std::string> cases[] = {
        {"https://host/", "https"}, {"HTTP://host", "http"}, {"svn+ssh://h", "svn+ssh"},
        {"mailto:a@b", "mailto"},   {"host/page", ""},       {":x", ""},
        {"1http://h", ""},          {"-https://h", ""},      {"a b:c", ""}};
    for (const auto& [url, scheme] : cases)
        EXPECT_EQ(GetURLScheme(url), scheme) << url;
}

TEST(UrlHelper, ParseProxyAddress)
{
    struct SCase
    {
        std::string setting;
        bool ok;
        std::string host;
        int32_t port;
    };
    const SCase cases[] = {
        {"http://user:secret@proxy.lan:3128/", true, "proxy.lan", 3128},
        {"proxy.lan:8080", true, "proxy.lan", 8080},
        {"proxy.lan", true, "proxy.lan", -1},
        {"socks5://[::1]:1080", true, "[::1]", 1080},
        {"[fe80::1]", true, "[fe80::1]", -1},
        {"proxy.lan:0", true, "proxy.lan", -1},
        {"proxy.lan:65536", true, "proxy.lan", -1},
        {"proxy.lan:80x", true, "proxy.lan", -1},
        {"[::1", false, "", -1},
        {"::1", false, "", -1},
        {"http://:8080", false, "", -1},
        {"", false, "", -1}};
    for (const SCase& c : cases)
    {
        std::string host;
        int32_t port = 7;
        EXPECT_EQ(ParseProxyAddress(c.setting, host, port), c.ok) << c.setting;
        if (c.ok)
        {
            EXPECT_EQ(host, c.host) << c.setting;
        }
        EXPECT_EQ(port, c.port) << c.setting;
    }
}
