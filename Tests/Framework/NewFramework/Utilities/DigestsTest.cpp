/*
 * Compares the MD5 and SHA-1 wrappers, the HMAC and the salted digest with published vectors or
 * with values built from simpler calls. A wrapper collects input through Update until FinishHex or
 * FinishRaw closes the digest, while HashString and HashFile do the whole job in one call.
 * Failures of the self-test and of file reading arrive as hlException with a code and a message.
 */
#include "Utilities/Digests.h"
#include "Utilities/HashWrapper.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace
{
// One row serves both algorithms; the digest that a table does not test is left empty and is not
// compared.
struct DigestCase
{
    std::string input;
    std::string md5;
    std::string sha1;
};

std::string Repeat(char c, size_t count)
{
    return std::string(count, c);
}
} // namespace

TEST(HashWrapper, PublishedDigestVectors)
{
    // MD5 from RFC 1321's test suite, SHA-1 from FIPS 180.
    const DigestCase md5Cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", ""},
        {"a", "0cc175b9c0f1b6a831c399e269772661", ""},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", ""},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", ""},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", ""},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f",
         ""},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a", ""},
    };
    // A single object hashes all the rows, so a HashString call must not carry over input from the
    // one before.
    md5wrapper md5;
    for (const DigestCase& c : md5Cases)
    {
        EXPECT_EQ(md5.HashString(c.input), c.md5) << c.input;
        EXPECT_EQ(GetMD5Hex(c.input), c.md5) << c.input;
    }

    const DigestCase sha1Cases[] = {
        {"", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {Repeat('a', 1000000), "", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    sha1wrapper sha1;
    // Prints at most 20 characters on failure, because the last input is a million letters long.
    for (const DigestCase& c : sha1Cases)
        EXPECT_EQ(sha1.HashString(c.input), c.sha1) << c.input.substr(0, 20);
}

TEST(HashWrapper, SelfTestAndIncrementalUpdates)
{
    md5wrapper md5;
    sha1wrapper sha1;
    EXPECT_NO_THROW(md5.SelfTest());
    EXPECT_NO_THROW(sha1.SelfTest());
    EXPECT_EQ(md5.HashString("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");

    // Pieces added one by one give the digest of the whole; Reset forgets earlier input.
    sha1.Update("stale", 5);
    sha1.Reset();
    sha1.Update("ab", 2);
    sha1.Update("c", 1);
    // A negative length adds nothing: the digest below is still that of "abc".
    sha1.Update("ignored", -3);
    EXPECT_EQ(sha1.FinishHex(), "a9993e364706816aba3e25717850c26c9cd0d89d");

    // Overrides the expectation and leaves the hashing alone, so SelfTest computes the right
    // digest and must throw because it differs from "00".
    struct BrokenMd5 : md5wrapper
    {
        std::string GetExpectedTestDigest() const override { return "00"; }
    } broken;
    try
    {
        broken.SelfTest();
        FAIL() << "self-test passed with a wrong expectation";
    }
    catch (const hlException& e)
    {
        EXPECT_EQ(e.GetCode(), 2);
        EXPECT_EQ(
            e.GetMessage(),
            "hashlib test-error: \"9e107d9d372bb6826bd81d3542a419d6\" is not \"00\" as supposed to be.");
    }
}

TEST(HashWrapper, HashFileReadsInBlocksAndReportsMissingFiles)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "skyrally_hashfile_test.bin";
    std::string content;
    // The cast keeps the low 8 bits, so i = 37 gives 259 - 256 = 3. As 7 is odd, the bytes run
    // through all 256 values, zero and line ends included, before repeating.
    for (int i = 0; i < 3000; ++i)
        content.push_back(static_cast<char>(i * 7));
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // HashFile opens it.
    std::ofstream(path, std::ios::binary) << content;

    md5wrapper md5;
    EXPECT_EQ(md5.HashFile(path.string()), GetMD5Hex(content));
    // Besides cleaning up, this makes the same path a missing file for the check below.
    std::filesystem::remove(path);

    try
    {
        md5.HashFile(path.string());
        FAIL() << "a missing file was hashed";
    }
    catch (const hlException& e)
    {
        EXPECT_EQ(e.GetCode(), 1);
        EXPECT_EQ(e.GetMessage(), "Cannot read file \"" + path.string() + "\".");
    }
}

TEST(Digests, HmacSha1Rfc2202Vectors)
{
    struct HmacCase
    {
        std::string key;
        std::string message;
        std::string expected;
    };
    // The key bytes are 1 to 25.
    std::string countingKey;
    for (int i = 1; i <= 25; ++i)
        countingKey.push_back(static_cast<char>(i));
    const HmacCase cases[] = {
        {Repeat('\x0b', 20), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {Repeat('\xaa', 20), Repeat('\xdd', 50), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {countingKey, Repeat('\xcd', 50), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {Repeat('\x0c', 20), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {Repeat('\xaa', 80), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {Repeat('\xaa', 80), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    // 64 is the block size of SHA-1 in bytes. The 80-byte keys exceed it and so take the path
    // where the key is hashed first.
    for (const HmacCase& c : cases)
        EXPECT_EQ(GetHMACSHA1Hex(c.key, c.message, 64), c.expected) << c.message;
}

TEST(Digests, LongHmacKeyActsAsItsDigest)
{
    // HMAC replaces a key longer than the block by its digest. With 100 bytes against a block of
    // 64, the full key and its 20-byte digest must therefore give the same result.
    const std::string key = Repeat('k', 100);
    sha1wrapper sha1;
    sha1.Update(key.data(), static_cast<int32_t>(key.size()));
    // The raw bytes are needed here; the 40-character hex form would be a different key.
    uint8_t digest[CEvpHashWrapper::MaxDigestSize];
    const uint32_t length = sha1.FinishRaw(digest);
    ASSERT_EQ(length, 20u);
    const std::string keyDigest(reinterpret_cast<const char*>(digest), length);
    EXPECT_EQ(GetHMACSHA1Hex(key, "payload", 64), GetHMACSHA1Hex(keyDigest, "payload", 64));
}

TEST(Digests, SaltedDigestAndConstantTimeCompare)
{
    const std::string salted = GetSaltedMD5Hex("profile");
    // The inner digest enters as hex text between prefix and suffix, and that whole string is
    // hashed again.
    EXPECT_EQ(salted,
              GetMD5Hex(SKYRALLY_DIGEST_SALT_PREFIX + GetMD5Hex("profile") + SKYRALLY_DIGEST_SALT_SUFFIX));
    EXPECT_NE(salted, GetMD5Hex("profile"));

    EXPECT_TRUE(ConstantTimeEquals(salted, GetSaltedMD5Hex("profile")));
    EXPECT_FALSE(ConstantTimeEquals(salted, GetSaltedMD5Hex("profilE")));
    // 31 of 32 characters match, yet a difference in length alone makes the strings unequal.
    EXPECT_FALSE(ConstantTimeEquals(salted, salted.substr(0, 31)));
    EXPECT_TRUE(ConstantTimeEquals("", ""));
}
