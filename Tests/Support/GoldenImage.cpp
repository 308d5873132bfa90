/*
 * Compares two PNG files pixel by pixel, or overwrites the golden when the environment asks for
 * it. The checks run from cheap to costly: both files must load, then the sizes must agree, then
 * differing pixels are counted against the allowed share. A size or pixel mismatch keeps a copy of
 * the picture; a file that cannot be read does not.
 */
#include "Support/GoldenImage.h"

#include "Support/PngImage.h"
#include "TestPaths.h"

#include <cstdlib>
#include <filesystem>

namespace
{
std::filesystem::path GoldenPath(const std::string& goldenName)
{
    std::filesystem::path path(SKYRALLY_TEST_DATA_DIR);
    path /= "Golden";
    path /= goldenName + ".png";
    return path;
}

bool PixelsMatch(const uint8_t* a, const uint8_t* b, int tolerance)
{
    // Alpha counts like the colours. With tolerance 2, channel values 10 and 12 match, while 10
    // and 13 do not.
    for (int channel = 0; channel < 4; ++channel)
        if (std::abs(int(a[channel]) - int(b[channel])) > tolerance)
            return false;
    return true;
}

void KeepFailedPicture(const std::string& picturePath, const std::string& goldenName)
{
    // Errors go into this code and are ignored: a copy that cannot be kept must not throw and hide
    // the comparison's own result.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error) / "golden-failures";
    std::filesystem::create_directories(folder, error);
    std::filesystem::copy_file(picturePath, folder / (goldenName + ".png"),
                               std::filesystem::copy_options::overwrite_existing, error);
}
} // namespace

testing::AssertionResult MatchesGolden(const std::string& picturePath, const std::string& goldenName,
                                       int tolerance, double maxDifferentFraction)
{
    const std::filesystem::path golden = GoldenPath(goldenName);
    const char* update = std::getenv("SKYRALLY_UPDATE_GOLDENS");
    // Only the exact value "1" updates; with any other value the comparison runs as usual.
    if (update != nullptr && std::string(update) == "1")
    {
        std::error_code error;
        std::filesystem::copy_file(picturePath, golden, std::filesystem::copy_options::overwrite_existing,
                                   error);
        if (error)
            return testing::AssertionFailure() << "cannot write " << golden << ": " << error.message();
        return testing::AssertionSuccess() << "wrote " << golden;
    }

    PngImage actual, expected;
    if (!actual.Load(picturePath))
        return testing::AssertionFailure() << "cannot read the picture " << picturePath;
    if (!expected.Load(golden.string()))
        return testing::AssertionFailure()
               << "cannot read the golden " << golden << " (SKYRALLY_UPDATE_GOLDENS=1 writes it)";
    // The loop below uses one offset for both pictures, so equal sizes are needed to keep it
    // inside the golden's pixels.
    if (actual.width != expected.width || actual.height != expected.height)
    {
        KeepFailedPicture(picturePath, goldenName);
        return testing::AssertionFailure()
               << "size " << actual.width << "x" << actual.height << " against the golden's "
               << expected.width << "x" << expected.height;
    }

    size_t different = 0;
    for (size_t at = 0; at < actual.rgba.size(); at += 4)
        different += !PixelsMatch(&actual.rgba[at], &expected.rgba[at], tolerance);
    const size_t pixels = actual.rgba.size() / 4;
    // The limit itself still passes. For 160 x 120 there are 19200 pixels, and a fraction of 0.001
    // allows 19.2, so 19 differing pixels pass and 20 fail.
    if (double(different) > maxDifferentFraction * double(pixels))
    {
        KeepFailedPicture(picturePath, goldenName);
        return testing::AssertionFailure()
               << different << " of " << pixels << " pixels differ from " << golden << " by more than "
               << tolerance << " (at most " << maxDifferentFraction * 100.0
               << " % may); kept as golden-failures/" << goldenName << ".png";
    }
    return testing::AssertionSuccess();
}
