#include "Utilities/SecretSettings.h"
#include "Networking/WMAPI/WMRequestSigning.h"

#include "Support/LogCapture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Test values only.
const SSecretSetting TestSetting = {"test_secret", "SKYRALLY_TEST_SECRET"};
const std::string FileSecret = "file-secret-7d1e";
const std::string EnvironmentSecret = "environment-secret-42aa";

class SecretSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "skyrally-secrets-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        path = (folder / SecretSettingsFileName).string();
        unsetenv(TestSetting.environmentVariable);
        unsetenv(WMClientKeySetting.environmentVariable);
    }
    void TearDown() override
    {
        unsetenv(TestSetting.environmentVariable);
        unsetenv(WMClientKeySetting.environmentVariable);
        fs::remove_all(folder);
        for (const std::string& line : log.Lines())
        {
            EXPECT_EQ(line.find(FileSecret), std::string::npos) << line;
            EXPECT_EQ(line.find(EnvironmentSecret), std::string::npos) << line;
        }
    }

    void WriteFile(const std::string& text, mode_t mode)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }

    LogCapture log;
    fs::path folder;
    std::string path;
};
} // namespace

TEST_F(SecretSettingsTest, ReadsTheOwnersPrivateFile)
{
    WriteFile("{\"test_secret\":\"" + FileSecret + "\",\"wm_client_key\":\"0123456789ABCDEF\"}", 0600);
    EXPECT_EQ(ReadSecretSetting(TestSetting, path), FileSecret);
    EXPECT_EQ(ReadSecretSetting(WMClientKeySetting, path), "0123456789ABCDEF");

    WriteFile("{\"test_secret\":\"" + FileSecret + "\"}", 0400);
    EXPECT_EQ(ReadSecretSetting(TestSetting, path), FileSecret);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SecretSettingsTest, EnvironmentOverridesTheFile)
{
    WriteFile("{\"test_secret\":\"" + FileSecret + "\"}", 0600);
    setenv(TestSetting.environmentVariable, EnvironmentSecret.c_str(), 1);
    EXPECT_EQ(ReadSecretSetting(TestSetting, path), EnvironmentSecret);
    EXPECT_EQ(ReadSecretSetting(TestSetting, ""), EnvironmentSecret);

    // An empty variable does not count.
    setenv(TestSetting.environmentVariable, "", 1);
    EXPECT_EQ(ReadSecretSetting(TestSetting, path), FileSecret);
}

TEST_F(SecretSettingsTest, FilesOthersMayReadAreRefused)
{
    for (mode_t mode : {0644, 0640, 0604, 0660, 0606})
    {
        WriteFile("{\"test_secret\":\"" + FileSecret + "\"}", mode);
        log.Clear();
        EXPECT_EQ(ReadSecretSetting(TestSetting, path), "") << std::oct << mode;
        EXPECT_TRUE(log.Contains("other users may access it")) << std::oct << mode;
    }

    // Nor is a link to the file, which could point anywhere.
    WriteFile("{\"test_secret\":\"" + FileSecret + "\"}", 0600);
    const std::string link = (folder / "link.json").string();
    fs::create_symlink(path, link);
    EXPECT_EQ(ReadSecretSetting(TestSetting, link), "");
    EXPECT_TRUE(log.Contains("cannot be opened"));

    log.Clear();
    EXPECT_EQ(ReadSecretSetting(TestSetting, folder.string()), "");
    EXPECT_TRUE(log.Contains("not a regular file"));
}

TEST_F(SecretSettingsTest, MissingOrMalformedValuesGiveNothing)
{
    EXPECT_EQ(ReadSecretSetting(TestSetting, path), "");
    EXPECT_TRUE(
        log.Contains("No value for 'test_secret': set SKYRALLY_TEST_SECRET or add it to secrets.json"));
    EXPECT_FALSE(log.Contains("cannot be opened"));
    EXPECT_EQ(ReadSecretSetting(TestSetting, ""), "");

    const std::pair<std::string, std::string> cases[] = {
        {"{\"test_secret\": \"" + FileSecret, "not a JSON object"},
        {"[\"" + FileSecret + "\"]", "not a JSON object"},
        {"{\"test_secret\": 12}", "'test_secret' is not a string"},
        {"{\"other\": \"" + FileSecret + "\"}", "No value for 'test_secret'"},
        {"{\"test_secret\": \"\"}", "No value for 'test_secret'"},
    };
    for (const auto& [text, message] : cases)
    {
        WriteFile(text, 0600);
        log.Clear();
        EXPECT_EQ(ReadSecretSetting(TestSetting, path), "") << text;
        EXPECT_TRUE(log.Contains(message)) << text;
    }
}
