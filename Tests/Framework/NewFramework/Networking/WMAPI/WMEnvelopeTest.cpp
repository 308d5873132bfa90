/*
 * Checks the JSON envelope around web API calls in both directions. Requests are compared as exact
 * text, since the signature covers the data string byte for byte. One test sends two calls through
 * the utility module and the fake request manager, and recomputes the signature from what was
 * sent. The reply tests feed tables of good and broken text to WMJSON::TryParse and compare its
 * result, the fields of accepted replies and the logged message.
 */
#include "Networking/WMAPI/Impl/WMJSON.h"
#include "Networking/WMAPI/Modules/WMModuleUtility.h"
#include "Networking/WMAPI/WMManager.h"
#include "Networking/WMAPI/WMSecurity.h"
#include "Platform/Core.h"
#include "Support/LogCapture.h"
#include "Support/WebApiFixture.h"

#include <gtest/gtest.h>

#include <string>

// The members come out in alphabetical order with no spaces. The data is already JSON text and
// goes out as an escaped string, not as a nested object, so the receiver gets exactly the
// characters that were signed.
TEST(WMEnvelope, RequestBytesAreSortedCompactAndCarryTheDataAsSigned)
{
    WMMessageRequest request;
    request.auth.appID = 9;
    request.auth.skuID = 902;
    request.data = "{\"filename\":\"a b\",\"n\":1}";
    request.nonce = "0:1000:2000";
    request.sig = "0cc175b9c0f1b6a831c399e269772661";
    EXPECT_EQ(WMJSON::WriteRequest(request),
              R"({"auth":{"appID":9,"device":null,"session":null,"skuID":902},)"
              R"("data":"{\"filename\":\"a b\",\"n\":1}","nonce":"0:1000:2000",)"
              R"("sig":"0cc175b9c0f1b6a831c399e269772661"})");

    // Device and session were written as null while unset and become strings once they have a
    // value. The signature stays as given although the data changes: the writer only copies it.
    request.auth.device = "NO_VYRNabc";
    request.auth.session = "token";
    request.data = "{}";
    EXPECT_EQ(WMJSON::WriteRequest(request),
              R"({"auth":{"appID":9,"device":"NO_VYRNabc","session":"token","skuID":902},"data":"{}",)"
              R"("nonce":"0:1000:2000","sig":"0cc175b9c0f1b6a831c399e269772661"})");
}

TEST(WMEnvelope, RequestRecordsAsTheServiceReadsThem)
{
    // The members not named here, such as compress and decode, keep their defaults and are still
    // written, as false.
    const WMEndpointFileOptions options{
        .isPublic = true, .expiresIn = 60, .render = "plain", .contentType = "application/json"};
    const std::string optionsText =
        R"({"compress":false,"contentType":"application/json","corvel":false,)"
        R"("decode":false,"expiresIn":60,"isPublic":true,"reducedRedundancy":false,)"
        R"("render":"plain"})";
    // A record without members is written as {}, which is also the data text the time request
    // signs in the next test.
    EXPECT_EQ(WMJSON::WriteText(WMMessageUtilityTime()), "{}");
    // The values are given as filename, owner, includeBody but written sorted, so includeBody
    // comes before owner.
    EXPECT_EQ(WMJSON::WriteText(WMMessageStorageLoad{"save.json", "user", true}),
              R"({"filename":"save.json","includeBody":true,"owner":"user"})");
    EXPECT_EQ(WMJSON::WriteText(WMMessageStorageSave{"save.json", "eJw=", options}),
              R"({"data":"eJw=","filename":"save.json","options":)" + optionsText + "}");
    // The buffered record is the plain save with maximumBufferDuration and storageEngine added,
    // each sorted into its place among the others.
    EXPECT_EQ(WMJSON::WriteText(WMMessageStorageSaveBuffer{"save.json", "eJw=", options, "AWS:S3", 300}),
              R"({"data":"eJw=","filename":"save.json","maximumBufferDuration":300,"options":)" +
                  optionsText + R"(,"storageEngine":"AWS:S3"})");
}

TEST(WMEnvelope, SentEnvelopesAreSignedAndTheirNoncesCountOn)
{
    WebApiFixture web;
    // The vendor id is shared by the whole process. It is emptied so that the device member
    // becomes null, and restored before the first ASSERT, which could leave the test early.
    const std::string vendor = CCore::GetVendorID();
    CCore::SetVendorID("");
    WMModuleUtility& utility = *WMManager::GetInstance()->GetUtilityModule();
    // Two identical calls without a callback: only what is sent matters, and the second shows how
    // the nonce moves on.
    utility.RequestTime(nullptr);
    utility.RequestTime(nullptr);
    CCore::SetVendorID(vendor);
    ASSERT_EQ(web.http.Sent().size(), 2u);

    const json_spirit::mObject first = web.SentEnvelope(0);
    const json_spirit::mObject second = web.SentEnvelope(1);
    // Refers into first, which therefore has to stay alive as a named object.
    const json_spirit::mObject& auth = first.at("auth").get_obj();
    EXPECT_TRUE(auth.at("device").is_null()) << "no vendor id";
    EXPECT_TRUE(auth.at("session").is_null());
    EXPECT_EQ(auth.at("appID").get_int(), 9);
    EXPECT_EQ(auth.at("skuID").get_int(), 902);
    EXPECT_EQ(first.at("data").get_str(), "{}");
    const std::string nonce = first.at("nonce").get_str();
    // The signature is computed again from the client key, the exact data text and the nonce of
    // this envelope, so a change to the data after signing would show here.
    EXPECT_EQ(first.at("sig").get_str(), WMSecurity::Sign("", WebApiFixture::ClientKey, "{}", nonce));

    // A nonce is a counter, the manager's creation time and the boot time, joined by colons. This
    // is the part that stays the same between two requests of one run.
    const std::string run = ":" + std::to_string(WMManager::GetInstance()->GetCreationTime()) + ":" +
                            std::to_string(CCore::GetBootTimeMS());
    const std::string next = second.at("nonce").get_str();
    ASSERT_NE(nonce.find(run), std::string::npos) << nonce;
    EXPECT_EQ(next.substr(next.find(':')), run);
    // std::stoull stops at the first colon, so 7:1000:2000 reads as 7 and only the counters are
    // compared. They are compared with each other because the starting value is not fixed.
    EXPECT_EQ(std::stoull(next), std::stoull(nonce) + 1);
}

namespace
{
// One reply text and what the reader should make of it. The expected fields are compared only when
// read is true, so those of a refused reply have no effect.
struct SReplyCase
{
    const char* name;
    std::string body;
    bool read;
    WMMessageResponse expected;
    const char* logged; // a line that must be logged, or nullptr
};
} // namespace

TEST(WMEnvelope, ReplyReaderTakesErrorRepliesWithoutDataAndRefusesBrokenOnes)
{
    // The error type decides what else is needed. With a type, as in the first case, data and sig
    // may be missing and the reply is still read. Without one, whether error is null, absent or
    // has no type, both are required: the case with data but no sig is refused. A member of the
    // wrong JSON type refuses the reply even when the rest is complete.
    const SReplyCase cases[] = {
        {"error reply",
         R"({"error":{"type":"T","details":{"reason":"R","fix":"F"}}})",
         true,
         {{"T", {"R", "F"}}, "", ""},
         nullptr},
        {"no error member",
         R"({"data":"{}","sig":"s"})",
         true,
         {{}, "{}", "s"},
         "object has no member called 'error'"},
        {"null error", R"({"error":null,"data":"{}","sig":"s"})", true, {{}, "{}", "s"}, nullptr},
        {"error reply keeping its data",
         R"({"error":{"type":"T","details":{"reason":"R","fix":""}},"data":"d","sig":"s"})",
         true,
         {{"T", {"R", ""}}, "d", "s"},
         nullptr},
        {"error without a type",
         R"({"error":{"details":{"reason":"R","fix":""}}})",
         false,
         {{"", {"R", ""}}, "", ""},
         "object has no member called 'type'"},
        {"error without details",
         R"({"error":{"type":"T"}})",
         true,
         {{"T", {}}, "", ""},
         "object has no member called 'details'"},
        {"no signature",
         R"({"error":null,"data":"{}"})",
         false,
         {{}, "", ""},
         "object has no member called 'sig'"},
        {"data of the wrong type", R"({"error":null,"data":5,"sig":"s"})", false, {}, nullptr},
        {"type of the wrong type",
         R"({"error":{"type":1,"details":{}},"data":"{}","sig":"s"})",
         false,
         {},
         nullptr},
        {"an array", R"([1,2])", false, {}, nullptr},
        {"not JSON", "<html>", false, {}, nullptr},
        {"empty", "", false, {}, nullptr},
    };
    for (const SReplyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A log for each case, so that a message from an earlier one cannot satisfy the check
        // below.
        LogCapture log;
        WMMessageResponse reply;
        EXPECT_EQ(WMJSON::TryParse(reply, c.body), c.read);
        if (c.read)
        {
            EXPECT_EQ(reply.error.type, c.expected.error.type);
            EXPECT_EQ(reply.error.details.reason, c.expected.error.details.reason);
            EXPECT_EQ(reply.error.details.fix, c.expected.error.details.fix);
            EXPECT_EQ(reply.data, c.expected.data);
            EXPECT_EQ(reply.sig, c.expected.sig);
        }
        if (c.logged)
        {
            EXPECT_TRUE(log.Contains(c.logged));
        }
        // Empty text is refused like other broken replies, but without a log line.
        if (c.body.empty())
        {
            EXPECT_TRUE(log.Lines().empty());
        }
    }
}

TEST(WMEnvelope, TimeReplyNeedsAnUnsignedTime)
{
    // The time has to fit an unsigned 64-bit number. 18446744073709551615 is the largest and is
    // above the signed range; -1 must be refused and not wrap round to that same value. A missing
    // date and a missing time give differently worded messages.
    const struct
    {
        const char* data;
        bool read;
        uint64_t time;
        const char* logged;
    } cases[] = {
        {R"({"date":{"time":1700000000123}})", true, 1700000000123u, nullptr},
        {R"({"date":{"time":18446744073709551615}})", true, UINT64_MAX, nullptr},
        {R"({})", false, 0, "object has no member called 'date'"},
        {R"({"date":{}})", false, 0, "object is missing key: time"},
        {R"({"date":{"time":"soon"}})", false, 0, nullptr},
        {R"({"date":{"time":-1}})", false, 0, nullptr},
        {R"({"date":5})", false, 0, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.data);
        LogCapture log;
        WMResponseUtilityTime time;
        EXPECT_EQ(WMJSON::TryParse(time, std::string(c.data)), c.read);
        if (c.read)
        {
            EXPECT_EQ(time.date.time, c.time);
        }
        if (c.logged)
        {
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }
}

// The success member decides which others are required, so a failed record may consist of the file
// name and the flag alone.
TEST(WMEnvelope, FileReplyNeedsItsMembersOnlyWhenItSucceeded)
{
    WMMessageResponseFile failed;
    EXPECT_TRUE(WMJSON::TryParse(failed, std::string(R"({"storage":{"filename":"a","success":false}})")));
    EXPECT_EQ(failed.storage.filename, "a");
    EXPECT_FALSE(failed.storage.success);

    WMMessageResponseFile stored;
    ASSERT_TRUE(
        WMJSON::TryParse(stored, std::string(R"({"storage":{"filename":"a","success":true,"data":null,)"
                                             R"("url":"https://s/a","etag":"\"1\"","storageOptions":)"
                                             R"({"isPublic":true,"compress":false,"decode":true,)"
                                             R"("reducedRedundancy":false}}})")));
    // A null data member is accepted and read as empty text.
    EXPECT_EQ(stored.storage.data, "");
    EXPECT_EQ(stored.storage.url, "https://s/a");
    // The quotes belong to the tag and are kept, as HTTP writes an entity tag with them.
    EXPECT_EQ(stored.storage.etag, "\"1\"");
    EXPECT_TRUE(stored.storage.storageOptions.isPublic);
    EXPECT_TRUE(stored.storage.storageOptions.decode);

    // This log and the record below serve all three refused texts. Each check looks for a
    // different message, so the calls cannot be mistaken for one another.
    LogCapture log;
    WMMessageResponseFile missing;
    EXPECT_FALSE(
        WMJSON::TryParse(missing, std::string(R"({"storage":{"filename":"a","success":true,"data":"",)"
                                              R"("url":""}})")));
    EXPECT_TRUE(log.Contains("object has no member called 'etag'"));
    // Without the success flag the reader cannot tell which members to require, so the record is
    // refused.
    EXPECT_FALSE(WMJSON::TryParse(missing, std::string(R"({"storage":{"filename":"a"}})")));
    EXPECT_TRUE(log.Contains("object is missing key: success"));
    EXPECT_FALSE(WMJSON::TryParse(missing, std::string(R"({"other":{}})")));
    EXPECT_TRUE(log.Contains("object has no member called 'storage'"));
}
