/*
 * Checks nonces, request signatures, reply verification and the error type that carries failures.
 * Nonces come from a counter shared by the whole process, so one test reads it in a new process
 * and another works from the value it finds. Signing and verifying are compared with fixed
 * digests, so a change in how the texts are joined or hashed shows up as a mismatch.
 */
#include "Networking/WMAPI/WMError.h"
#include "Networking/WMAPI/WMSecurity.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace
{
// Test values only; a deployment supplies its own key.
const std::string TestClientKey = "0123456789ABCDEF";
} // namespace

TEST(WMSecurity, FirstNonceOfARunCountsFromZero)
{
    // A fresh process, so that the counter starts where a run starts.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child writes both nonces to stderr, where the pattern is matched; the brackets mark
    // where each nonce starts and ends, so a counter of 10 could not pass for 0.
    EXPECT_EXIT(
        {
            const std::string first = WMSecurity::MakeNonce(1000, 2000);
            const std::string second = WMSecurity::MakeNonce(1000, 2000);
            std::fprintf(stderr, "[%s] [%s]", first.c_str(), second.c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(0), "\\[0:1000:2000\\] \\[1:1000:2000\\]");
}

TEST(WMSecurity, NoncesNeverRepeatAcrossThreads)
{
    // The largest 64-bit value shows that times are printed unsigned and in full.
    const std::string first = WMSecurity::MakeNonce(UINT64_MAX, 0);
    // Earlier tests in the same process may have used the counter, so its value is read from the
    // text before the first colon, and the next nonce must be exactly one higher.
    const uint64_t counter = std::stoull(first.substr(0, first.find(':')));
    EXPECT_EQ(first, std::to_string(counter) + ":18446744073709551615:0");
    EXPECT_EQ(WMSecurity::MakeNonce(5, 6), std::to_string(counter + 1) + ":5:6");

    // Each thread fills a list of its own, so only MakeNonce is shared. The outer vector has its
    // final size before a thread takes a reference into it.
    std::vector<std::vector<std::string>> made(4);
    std::vector<std::thread> threads;
    for (auto& list : made)
        threads.emplace_back(
            [&list]
            {
                for (int i = 0; i < 500; ++i)
                    list.push_back(WMSecurity::MakeNonce(1, 2));
            });
    for (std::thread& thread : threads)
        thread.join();
    std::set<std::string> distinct;
    for (const auto& list : made)
        distinct.insert(list.begin(), list.end());
    // 4 threads with 500 nonces each; the times are the same throughout, so a counter value given
    // out twice would shrink the set.
    EXPECT_EQ(distinct.size(), 2000u);
}

TEST(WMSecurity, SignatureIsMD5OfTheJoinedTexts)
{
    EXPECT_EQ(WMSecurity::Sign("session-token", TestClientKey, "{\"a\":1}", "0:1000:2000"),
              "43977b312dd78a1b143f69617a948b83");
    // Without a session the key, data and identifier are still signed.
    const std::string signature = WMSecurity::Sign("", TestClientKey, "{\"a\":1}", "7:1:2");
    EXPECT_EQ(signature, "c069c0dabe67dfaf51867dea86bf0a61");
    EXPECT_EQ(signature.size(), 32u);
    EXPECT_TRUE(std::all_of(signature.begin(), signature.end(),
                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }));
}

TEST(WMSecurity, VerifyAcceptsOnlyTheExactLowerCaseHMAC)
{
    // RFC 2202, HMAC-SHA1 test case 2.
    const std::string key = "Jefe";
    const std::string message = "what do ya want for nothing?";
    const std::string digest = "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79";
    EXPECT_TRUE(WMSecurity::Verify("token", key, message, digest));

    std::string upper = digest;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    // In order: wrong case, empty, leading space, trailing newline, 39 digits, 41 digits, and the
    // right length with the first byte changed from ef to 00.
    const std::string rejected[] = {
        upper, "", " " + digest, digest + "\n", digest.substr(0, 39), digest + "0", "00" + digest.substr(2)};
    for (const std::string& expected : rejected)
        EXPECT_FALSE(WMSecurity::Verify("token", key, message, expected)) << "'" << expected << "'";

    EXPECT_FALSE(WMSecurity::Verify("token", "jefe", message, digest));
    EXPECT_FALSE(WMSecurity::Verify("token", key, message + " ", digest));
    // The token takes no part in a reply's signature.
    EXPECT_TRUE(WMSecurity::Verify("", key, message, digest));
    EXPECT_TRUE(WMSecurity::Verify("token", TestClientKey, "{\"ok\":true}",
                                   "72f1d8fc427f3e79b34e66e28fc6924d4217989b"));
}

TEST(WMError, DefaultsAndPrinting)
{
    const WMError none;
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.type, "");
    EXPECT_EQ(none.reason, "");
    EXPECT_EQ(none.fix, "");
    EXPECT_EQ(none.httpStatus, -1);
    EXPECT_EQ(none.ToString(), "Code: 0\nType: \nReason: \nFix: ");

    // Reason comes before type in the constructor.
    const WMError signature(kWMErrorSignature, "Signatures don't match", "HTTP:Security", "Try again", 200);
    EXPECT_EQ(signature.code, 5);
    EXPECT_EQ(signature.httpStatus, 200);
    // The HTTP status of 200 is kept in the object but left out of the text.
    EXPECT_EQ(signature.ToString(),
              "Code: 5\nType: HTTP:Security\nReason: Signatures don't match\nFix: Try again");

    // Texts from a server are printed as they are, never read as a pattern.
    const WMError odd(kWMErrorServer, "100% %s %n", "", "", -1);
    EXPECT_EQ(odd.ToString(), "Code: 3\nType: \nReason: 100% %s %n\nFix: ");
}
