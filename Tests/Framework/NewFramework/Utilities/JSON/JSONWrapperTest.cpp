/*
 * Drives the JSON file wrapper against a test folder, from whole saves down to the byte format
 * underneath. A protected save is the tag JZDATA, eight hex digits of CRC-32 over the plain text,
 * then the enciphered text. Writing fills a .tmp file and renames it over the old save; reading
 * undoes the cipher, compares the checksum and parses. A read that fails gives an empty object or
 * a null value instead of throwing, and a document that cannot be decoded or parsed is moved aside
 * to a .corrupt name. The fixture's tests look at both the wrapper's results and the raw bytes on
 * disk.
 */
#include "Utilities/JSON/JSONWrapper.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"
#include "Utilities/Checksum.h"
#include "Utilities/StringHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <json/value.h>

using namespace json_spirit;

namespace
{
// Holds the values most easily lost in a round trip: an escaped quote, UTF-8 bytes, the largest
// uint64_t, an empty object, and 2.0, which must come back as a real because json_spirit's
// comparison also looks at the type.
mObject SampleProfile()
{
    return mObject{{"Rank", 12},
                   {"RankXP", 1530.5},
                   {"Name", "Pl\xC3\xA4yer \"one\""},
                   {"Tokens", uint64_t(18446744073709551615u)},
                   {"UnlockedTowers", mObject{{"ZodaZuzeve", true}, {"TackTower", false}}},
                   {"Progress", mArray{1, 2.0, mObject()}}};
}

class JSONWrapperTest : public ::testing::Test
{
protected:
    std::string SavePath(const std::string& name) const { return t.DocumentFolder() + name; }
    std::string SaveBytes(const std::string& name) const { return t.folder.Read(SavePath(name)); }

    // Members are built in order of declaration, so t must stay above wrapper, which takes its
    // file IO from t.
    TestFileIO t;
    CJSONWrapper wrapper{t.io.get()};
};
} // namespace

TEST(ProtectedFileChecksum, IsCrc32)
{
    EXPECT_EQ(ProtectedFileChecksum(nullptr, 100), 0u);
    // 0xCBF43926 is the standard CRC-32 check value for these nine digits. A null pointer gives 0
    // whatever length comes with it.
    EXPECT_EQ(ProtectedFileChecksum("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(ProtectedFileChecksum("", 0), 0u);
}

TEST(ReverseElementBytes, ReversesWholeElementsOnlyForSizesOf256Bytes)
{
    std::vector<uint8_t> bytes(512);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> original = bytes;

    // 32 and the image loader's 32 over 13 elements leave the bytes alone.
    ReverseElementBytes(bytes.data(), 32, 13);
    EXPECT_EQ(bytes, original);

    ReverseElementBytes(bytes.data(), 256, 2);
    for (size_t i = 0; i < 256; ++i)
    {
        ASSERT_EQ(bytes[i], original[255 - i]) << i;
        ASSERT_EQ(bytes[256 + i], original[511 - i]) << 256 + i;
    }
}

TEST(CorvelEncryption, AddsARepeatingKeyAndTakesItAway)
{
    // Forty bytes are two full key periods and a half, so a length that is no multiple of 16 is
    // covered too.
    std::vector<uint8_t> bytes(40);
    CCorvelEncryption cipher;
    EXPECT_EQ(cipher.GetName(), "CorvelEncryption");
    EXPECT_EQ(cipher.GetType(), ENCRYPTION_PROTECTED);
    cipher.Encrypt(bytes.data(), bytes.size());
    for (size_t i = 16; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], bytes[i - 16]); // zeros show the key itself, period 16
    cipher.Decrypt(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, std::vector<uint8_t>(40));
}

TEST_F(JSONWrapperTest, ProfileSaveRoundTrip)
{
    mObject profile = SampleProfile();
    ASSERT_TRUE(wrapper.Write(mValue(profile), "Profile.save", ENCRYPTION_PROTECTED, IFile::WRITE_SYNC));
    std::string text = write(mValue(profile), remove_trailing_zeros);
    std::string bytes = SaveBytes("Profile.save");
    // The header is 6 tag bytes and 8 checksum digits; the cipher keeps the length of the text.
    ASSERT_EQ(bytes.size(), 14 + text.size());
    // The checksum is taken over the plain text, so a reader has to decipher the body before it
    // can compare.
    EXPECT_EQ(bytes.substr(0, 14),
              StringHelper::Format("JZDATA%08x", ProtectedFileChecksum(text.data(), text.size())));
    EXPECT_EQ(bytes.substr(6, 8).find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(bytes.substr(14), text);
    // A finished write leaves no temporary file behind, because the rename has consumed it.
    EXPECT_FALSE(t.folder.Exists(SavePath("Profile.save.tmp")));

    EXPECT_EQ(wrapper.ReadObject("Profile.save", true), profile);
    EXPECT_EQ(wrapper.ReadValue("Profile.save", t.io->DocumentPolicy), mValue(profile));

    // The ordered form and plain text.
    Object ordered{Pair("b", 1), Pair("a", 0.5)};
    ASSERT_TRUE(wrapper.Write(ordered, "saves/plain.json", ENCRYPTION_NONE, IFile::WRITE_NO_SYNC));
    EXPECT_EQ(SaveBytes("saves/plain.json"), R"({"b":1,"a":0.5})");
    EXPECT_EQ(wrapper.ReadObject("saves/plain.json", true).at("a").get_real(), 0.5);
}

TEST_F(JSONWrapperTest, AnyFlippedByteGivesAnEmptyObjectAndKeepsTheFile)
{
    ASSERT_TRUE(
        wrapper.Write(mValue(SampleProfile()), "Profile.save", ENCRYPTION_PROTECTED, IFile::WRITE_SYNC));
    const std::string good = SaveBytes("Profile.save");
    // In the tag, in the checksum field, in the body.
    for (size_t position : {size_t(2), size_t(9), size_t(14), good.size() / 2, good.size() - 1})
    {
        std::string damaged = good;
        damaged[position] ^= 0x01;
        t.folder.Write(SavePath("Profile.save"), damaged);
        LogCapture log;
        EXPECT_EQ(wrapper.ReadObject("Profile.save", true), mObject()) << position;
        // The failed read itself renames the file, so the bad bytes survive under the new name and
        // the next save cannot overwrite them.
        EXPECT_FALSE(t.folder.Exists(SavePath("Profile.save")));
        EXPECT_EQ(SaveBytes("Profile.save.corrupt"), damaged) << position;
        EXPECT_TRUE(log.Contains("Kept the unreadable file"));
        // Without this the next round would find the name taken and keep its file as .corrupt.2.
        std::filesystem::remove(t.folder / SavePath("Profile.save.corrupt"));
    }

    // A second damaged file does not replace the first one kept.
    t.folder.Write(SavePath("Game.save"), "JZDATA00000000broken");
    t.folder.Write(SavePath("Game.save.corrupt"), "older");
    EXPECT_EQ(wrapper.ReadObject("Game.save", true), mObject());
    EXPECT_EQ(SaveBytes("Game.save.corrupt"), "older");
    EXPECT_EQ(SaveBytes("Game.save.corrupt.2"), "JZDATA00000000broken");
}

TEST_F(JSONWrapperTest, InterruptedWriteKeepsThePreviousSave)
{
    // A file IO whose rename never happens: the process died between the temporary file and
    // the rename.
    struct CrashBeforeRename : CLinuxFileIO
    {
        bool RenameFile(const std::string&, const std::string&) override { return false; }
    } crashing;

    ASSERT_TRUE(
        wrapper.Write(mValue(SampleProfile()), "Profile.save", ENCRYPTION_PROTECTED, IFile::WRITE_SYNC));
    const std::string previous = SaveBytes("Profile.save");
    CJSONWrapper dying(&crashing);
    AnalyticsRecorder recorder;
    LogCapture log;
    // The new content got no further than the temporary file, so Write reports failure while the
    // old save stays whole and readable.
    EXPECT_FALSE(
        dying.Write(mValue(mObject{{"Rank", 99}}), "Profile.save", ENCRYPTION_PROTECTED, IFile::WRITE_SYNC));
    EXPECT_EQ(SaveBytes("Profile.save"), previous);
    EXPECT_EQ(wrapper.ReadObject("Profile.save", true), SampleProfile());
    EXPECT_TRUE(log.Contains("Unable to replace"));

    // A temporary file left by a crash is ignored by readers and replaced by the next save.
    t.folder.Write(SavePath("Profile.save.tmp"), "JZDATA partial");
    EXPECT_EQ(wrapper.ReadObject("Profile.save", true), SampleProfile());
    ASSERT_TRUE(wrapper.Write(mValue(mObject{{"Rank", 13}}), "Profile.save", ENCRYPTION_PROTECTED,
                              IFile::WRITE_SYNC));
    EXPECT_EQ(wrapper.ReadObject("Profile.save", true).at("Rank").get_int(), 13);
    EXPECT_FALSE(t.folder.Exists(SavePath("Profile.save.tmp")));

    // A write that cannot even open its file reports and changes nothing.
    CJSONWrapper noFiles(nullptr);
    EXPECT_FALSE(noFiles.Write(mValue(mObject()), "Profile.save", ENCRYPTION_PROTECTED, IFile::WRITE_SYNC));
    // A path that climbs out of the document folder is refused when the file is opened, before
    // anything is written.
    EXPECT_FALSE(
        wrapper.Write(mValue(mObject()), "../Profile.save", ENCRYPTION_PROTECTED, IFile::WRITE_SYNC));
    EXPECT_TRUE(log.Contains("Failed to open file (../Profile.save) for writing"));
}

TEST_F(JSONWrapperTest, DecodingRules)
{
    std::string protectedBytes = CJSONWrapper::EncodeFileData(R"({"a":1})", ENCRYPTION_PROTECTED);
    struct Case
    {
        std::string bytes;
        bool protectedOnly;
        bool usable;
        const char* text;
    };
    std::string upper = protectedBytes;
    // Bytes 6 to 13 are the checksum digits; raising them to upper case must not change the number
    // they spell.
    for (size_t i = 6; i < 14; ++i)
        upper[i] = static_cast<char>(toupper(upper[i]));
    std::string nonHexChecksum = protectedBytes;
    nonHexChecksum[13] = 'g';
    const Case cases[] = {
        {protectedBytes, false, true, R"({"a":1})"},
        {protectedBytes, true, true, R"({"a":1})"},
        {upper, false, true, R"({"a":1})"},
        {nonHexChecksum, false, false, ""},
        {R"({"plain":true})", false, true, R"({"plain":true})"},
        {R"({"plain":true})", true, false, ""},
        {"JZDATA0000000", false, true, "JZDATA0000000"}, // 13 bytes is never protected
        {"JZDATA00000000", false, true, ""},             // an empty body checks as 0
        {"", false, true, ""},
    };
    for (const Case& c : cases)
    {
        CJSONWrapper decoder(nullptr);
        decoder.SetProtectedOnly(c.protectedOnly);
        // Decoding deciphers in place, so each case works on its own copy.
        std::string buffer = c.bytes;
        // The old content shows that text is overwritten even when decoding fails.
        std::string text = "stale";
        EXPECT_EQ(decoder.DecodeFileData(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size(), text),
                  c.usable)
            << c.bytes;
        EXPECT_EQ(text, c.text) << c.bytes;
    }

    // The caller's buffer is left deciphered.
    std::string buffer = protectedBytes;
    mValue value;
    EXPECT_TRUE(wrapper.ParseJSONData(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size(), value, true));
    EXPECT_EQ(buffer.substr(14), R"({"a":1})");
    EXPECT_EQ(value.get_obj().at("a"), mValue(1));

    // The buffer must be filled again: its body is already plain, and taking the key away a second
    // time would break the checksum.
    buffer = protectedBytes;
    Json::Value jsoncpp;
    EXPECT_TRUE(
        wrapper.ParseJSONData(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size(), jsoncpp, true));
    EXPECT_EQ(jsoncpp["a"].asInt(), 1);
    // The Json::Value overload accepts comments in the text.
    std::string commented = "{ // stage files carry comments\n \"x\": [1, 2] }";
    EXPECT_TRUE(
        wrapper.ParseJSONData(reinterpret_cast<uint8_t*>(commented.data()), commented.size(), jsoncpp, true));
    EXPECT_EQ(jsoncpp["x"].size(), 2u);
    LogCapture log;
    std::string broken = "{\"x\": ";
    EXPECT_FALSE(
        wrapper.ParseJSONData(reinterpret_cast<uint8_t*>(broken.data()), broken.size(), jsoncpp, false));
    EXPECT_FALSE(
        wrapper.ParseJSONData(reinterpret_cast<uint8_t*>(broken.data()), broken.size(), value, false));
    EXPECT_TRUE(log.Contains("Error reading JSON object:\n {\"x\": "));
}

TEST_F(JSONWrapperTest, ReadingMissingOddAndForeignFiles)
{
    LogCapture log;
    EXPECT_EQ(wrapper.ReadObject("Absent.save", true), mObject());
    EXPECT_TRUE(log.Contains("Error loading file (Absent.save) using Document policy."));

    t.folder.Write(SavePath("list.json"), "[1,2,3]");
    EXPECT_EQ(wrapper.ReadValue("list.json", true), mValue(mArray{1, 2, 3}));
    // The file parses, but its top level is no object. The json_spirit exception is caught and
    // logged, and the caller gets an empty object.
    EXPECT_EQ(wrapper.ReadObject("list.json", true), mObject());
    EXPECT_TRUE(log.Contains("Exception: 'value type is array not obj'."));
    EXPECT_TRUE(t.folder.Exists(SavePath("list.json"))); // valid JSON is never moved aside

    AnalyticsRecorder recorder;
    t.folder.Write(SavePath("empty.json"), "");
    // An empty file is reported in the log, unlike an absent optional document, which is read in
    // silence.
    EXPECT_EQ(wrapper.ReadObject("empty.json", true), mObject());
    EXPECT_TRUE(log.Contains("Zero-length Buffer"));

    // Asset files are read, never moved: the asset policy is read-only.
    t.folder.Write(t.AssetFolder() + "Assets/JSON/bad.json", "{oops");
    // ReadValue gives null on a parse failure, where ReadObject gives an empty object.
    EXPECT_TRUE(wrapper.ReadValue("Assets/JSON/bad.json", false).is_null());
    EXPECT_TRUE(t.folder.Exists(t.AssetFolder() + "Assets/JSON/bad.json"));

    // Without a file IO the read still returns normally, and the log line names the file that was
    // asked for.
    CJSONWrapper noFiles(nullptr);
    EXPECT_EQ(noFiles.ReadObject("Profile.save", true), mObject());
    EXPECT_TRUE(log.Contains(
        "Couldn't load file Profile.save: No file manager has been set in CJSONWrapper instance."));
}

// A cache or queue that a first start has not written yet is no fault: it reads empty, quietly;
// once written it reads as any other file.
TEST_F(JSONWrapperTest, AnOptionalDocumentMayBeAbsentWithoutALine)
{
    LogCapture log;
    EXPECT_EQ(wrapper.ReadDocumentIfPresent("cache.json"), mObject());
    // Absence gives an empty object here, not a null value, so a caller may use get_obj on it at
    // once.
    EXPECT_EQ(wrapper.ReadDocumentValueIfPresent("queue.json"), mValue(mObject()));
    EXPECT_FALSE(log.Contains("cache.json"));
    EXPECT_FALSE(log.Contains("queue.json"));

    t.folder.Write(SavePath("cache.json"), R"({"a": 1})");
    // The value form hands back whatever the top level is, so a queue may be an array.
    t.folder.Write(SavePath("queue.json"), R"(["x"])");
    EXPECT_EQ(wrapper.ReadDocumentIfPresent("cache.json"), (mObject{{"a", 1}}));
    EXPECT_EQ(wrapper.ReadDocumentValueIfPresent("queue.json"), mValue(mArray{"x"}));
}
