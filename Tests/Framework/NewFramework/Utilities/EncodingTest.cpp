/*
 * Runs the Base64 and hex conversions in both directions. DecodeBase64 throws on an illegal
 * character, the Try form returns false and keeps the output, and HexToBytes accepts malformed
 * text without an error.
 */
#include "Utilities/Encoding.h"

#include <gtest/gtest.h>
#include <stdexcept>

TEST(Base64, Rfc4648VectorsAndPadding)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& [plain, encoded] : cases)
    {
        EXPECT_EQ(EncodeBase64(plain), encoded) << encoded;
        EXPECT_EQ(DecodeBase64(encoded), plain) << encoded;
    }

    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    EXPECT_EQ(DecodeBase64(EncodeBase64(all)), all);
}

TEST(Base64, DecodeSkipsWhiteSpaceAndPaddingAnywhere)
{
    EXPECT_EQ(DecodeBase64("Zm9v\r\nYmE"), "fooba");
    EXPECT_EQ(DecodeBase64(" Z m 9 v\tY g = = \n"), "foob");
    // Padding may be missing: two characters carry 12 bits, of which the first 8 make the "f" and
    // the other 4 are dropped.
    EXPECT_EQ(DecodeBase64("Zg"), "f");
    EXPECT_EQ(DecodeBase64("Z=g"), "f");
}

TEST(Base64, IllegalCharacterThrowsAndTryFormsKeepTheOutput)
{
    try
    {
        DecodeBase64("Zm9*");
        FAIL() << "an illegal character was accepted";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ(e.what(), "This contains characters not legal in a base64 encoded string.");
    }
    // The - and _ of the URL-safe alphabet count as illegal.
    EXPECT_THROW(DecodeBase64("Zm9v-_"), std::invalid_argument);

    std::string out = "unchanged";
    EXPECT_FALSE(TryDecodeBase64("ab*c", out));
    EXPECT_EQ(out, "unchanged");
    EXPECT_TRUE(TryDecodeBase64("Zm8=", out));
    EXPECT_EQ(out, "fo");
    EXPECT_TRUE(TryEncodeBase64("foo", out));
    EXPECT_EQ(out, "Zm9v");
}

TEST(Hex, BytesToTextAndBack)
{
    const uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xff};
    EXPECT_EQ(ToHexString(bytes, 4), "000fa5ff");
    EXPECT_EQ(ToHexString(bytes, 0), "");

    // Digits are taken in pairs, and a single last digit stands for a whole byte, so "abc" gives
    // ab and 0c. A character that is no hex digit ends its pair: "1x" gives 01 and "zz" gives 00.
    const std::pair<std::string, std::vector<uint8_t>> cases[] = {
        {"000fA5ff", {0x00, 0x0f, 0xa5, 0xff}},
        {"abc", {0xab, 0x0c}},
        {"1x", {0x01}},
        {"zz", {0x00}},
        {"-1", {0x00}},
        {"", {}},
    };
    for (const auto& [hex, expected] : cases)
        EXPECT_EQ(HexToBytes(hex), expected) << hex;
}
