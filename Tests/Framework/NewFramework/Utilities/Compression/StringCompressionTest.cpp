/*
 * Packs and unpacks strings through CompressToString and UncompressToString and compares the
 * results with zlib itself. The cases run from a fixed stream through large and damaged input to a
 * stream whose result passes the size limit. In the failing cases UncompressToString returns false
 * and the caller's output string must keep its old text, which is why those cases start from
 * "unchanged".
 */
#include "Utilities/Compression/StringCompression.h"

#include "Support/LogCapture.h"

#include <gtest/gtest.h>
#include <random>
#include <zlib.h>

namespace
{
std::vector<uint8_t> ToBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool Uncompress(const std::string& packed, std::string& out)
{
    return UncompressToString(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), out);
}
} // namespace

TEST(StringCompression, DecompressesAKnownStream)
{
    // Written by zlib's compress() at the default level.
    const uint8_t packed[] = {0x78, 0x9c, 0x0b, 0xce, 0xae, 0x2c, 0x4a, 0xcc, 0xc9, 0xa9, 0x54, 0x28, 0x28,
                              0x4d, 0x4b, 0x4b, 0x2d, 0x29, 0x56, 0x48, 0xcb, 0xc9, 0x4f, 0x2c, 0x51, 0x48,
                              0xcc, 0xc9, 0xcf, 0x4b, 0x57, 0x28, 0xc9, 0x48, 0x55, 0x28, 0x48, 0x2c, 0xc9,
                              0xd0, 0x53, 0x08, 0xa6, 0xaa, 0x32, 0x00, 0x15, 0xce, 0x2b, 0x12};
    const std::string sentence = "Skyrally puffets float along the path. ";
    std::string out;
    ASSERT_TRUE(UncompressToString(packed, sizeof(packed), out));
    EXPECT_EQ(out, sentence + sentence + sentence);

    // Our output is what zlib's whole-buffer call writes.
    std::string ours;
    ASSERT_TRUE(CompressToString(ToBytes(out), ours));
    EXPECT_EQ(ours, std::string(reinterpret_cast<const char*>(packed), sizeof(packed)));
}

TEST(StringCompression, LargeResultsTakeTheRetryWithTheReportedSize)
{
    // The uniform megabyte packs to a tiny fraction of its size, so the packed length says little
    // about the room the result needs. The noise hardly packs at all, which tests the opposite
    // end. The fixed seed gives the same bytes on each run.
    const std::vector<uint8_t> uniform(1 << 20, 'x');
    std::vector<uint8_t> noise(100 * 1024);
    std::mt19937 random(7);
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(random());

    for (const std::vector<uint8_t>* input :
         std::initializer_list<const std::vector<uint8_t>*>{&uniform, &noise})
    {
        std::string packed;
        ASSERT_TRUE(CompressToString(*input, packed));
        // compressBound gives the worst-case length; compress() then overwrites it with the length
        // really written, and that is what the packed size is compared with.
        uLongf expectedLength = compressBound(input->size());
        std::string reference(expectedLength, '\0');
        ASSERT_EQ(compress(reinterpret_cast<Bytef*>(reference.data()), &expectedLength, input->data(),
                           input->size()),
                  Z_OK);
        EXPECT_EQ(packed.size(), expectedLength);

        std::string unpacked;
        ASSERT_TRUE(Uncompress(packed, unpacked));
        EXPECT_EQ(ToBytes(unpacked), *input);
    }
}

TEST(StringCompression, EmptyAndDamagedInput)
{
    std::string out = "unchanged";
    EXPECT_TRUE(UncompressToString(nullptr, 0, out));
    EXPECT_EQ(out, "");

    std::string packed;
    ASSERT_TRUE(CompressToString({}, packed));
    out = "unchanged";
    EXPECT_TRUE(Uncompress(packed, out));
    EXPECT_EQ(out, "");

    ASSERT_TRUE(CompressToString(std::vector<uint8_t>(20000, 'q'), packed));
    out = "unchanged";
    EXPECT_FALSE(Uncompress(packed.substr(0, packed.size() / 2), out));
    EXPECT_EQ(out, "unchanged");
    // A zlib stream ends with a checksum of the plain data, so this flip leaves the packed data
    // intact and the failure can come only from the final check.
    std::string flipped = packed;
    flipped[packed.size() - 1] ^= 0x01; // checksum
    EXPECT_FALSE(Uncompress(flipped, out));
    EXPECT_FALSE(Uncompress("not zlib at all", out));
    EXPECT_EQ(out, "unchanged");
}

TEST(StringCompression, RefusesAResultBeyondTheLimit)
{
    // A stream of zeros a little over the limit: about a quarter of a megabyte packed.
    z_stream stream{};
    ASSERT_EQ(deflateInit(&stream, Z_BEST_COMPRESSION), Z_OK);
    std::vector<uint8_t> zeros(1 << 20, 0);
    std::string packed;
    std::vector<uint8_t> chunk(1 << 16);
    // One round more than the limit holds: a limit of 256 MiB gives 256 + 1 = 257 rounds of one
    // megabyte.
    const size_t megabytes = MaxUncompressedStringSize / zeros.size() + 1;
    for (size_t i = 0; i < megabytes; ++i)
    {
        stream.next_in = zeros.data();
        stream.avail_in = static_cast<uInt>(zeros.size());
        const int flush = i + 1 == megabytes ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled chunk may mean that deflate has more to write, so it is called again
        // until some room is left over.
        do
        {
            stream.next_out = chunk.data();
            stream.avail_out = static_cast<uInt>(chunk.size());
            deflate(&stream, flush);
            packed.append(reinterpret_cast<char*>(chunk.data()), chunk.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);

    LogCapture log;
    std::string out = "unchanged";
    EXPECT_FALSE(Uncompress(packed, out));
    EXPECT_EQ(out, "unchanged");
    EXPECT_TRUE(log.Contains("Refused a result larger than 256 MiB"));
}
