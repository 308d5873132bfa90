/*
 * Checks where ReadSecretSetting finds a value: first in the setting's environment variable, then
 * in a JSON file in the document folder. The file counts only if it is a regular file, not a link,
 * with no access for group or others. When nothing usable is found the result is an empty string
 * and a log line gives the reason. The fixture writes the file with a chosen mode and, after each
 * test, checks that the log does not repeat a value.
 */
#include "Utilities/SecretSettings.h"
#include "Networking/WMAPI/WMSecurity.h"

#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
// Test values only.
const SSecretSetting TestSetting = {"test_secret", "SKYRALLY_TEST_SECRET"};
// The two values differ so that a result shows which source it came from, and they are distinctive
// enough to search the log for.
const std::string FileSecret = "file-secret-7d1e";
const std::string EnvironmentSecret = "environment-secret-42aa";

// Gives each test an empty environment for both settings, its own folder and a log capture.
class SecretSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A variable already set on the machine would win over the file and change the results.
        unsetenv(TestSetting.environmentVariable);
        unsetenv(WMClientKeySetting.environmentVariable);
    }
    void TearDown() override
    {
        // The environment belongs to the process, so a variable left set would reach the tests
        // that follow.
        unsetenv(TestSetting.environmentVariable);
        unsetenv(WMClientKeySetting.environmentVariable);
        // Runs after each test, so the refusal and parse error messages are searched for the
        // values too.
        for (const std::string& line : log.Lines())
        {
            EXPECT_EQ(line.find(FileSecret), std::string::npos) << line;
            EXPECT_EQ(line.find(EnvironmentSecret), std::string::npos) << line;
        }
    }

    void WriteFile(const std::string& text, mode_t mode)
    {
        files.folder.Write(TestFileIO::DocumentFolder() + SecretSettingsFileName, text);
        // The mode is set explicitly because the one a new file gets depends on the process's
        // umask.
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }

    LogCapture log;
    TestFileIO files;
    // Built from files, so it has to be declared after it: members are initialised in order of
    // declaration.
    const std::string path = files.folder / (TestFileIO::DocumentFolder() + SecretSettingsFileName);
};
} // namespace

TEST_F(SecretSettingsTest, ReadsTheOwnersPrivateFile)
{
    WriteFile("{\"test_secret\":\"" + FileSecret + "\",\"wm_client_key\":\"0123456789ABCDEF\"}", 0600);
    EXPECT_EQ(ReadSecretSetting(TestSetting, files.io.get()), FileSecret);
    EXPECT_EQ(ReadSecretSetting(WMClientKeySetting, files.io.get()), "0123456789ABCDEF");

    // Read permission for the owner is enough; the file need not be writable.
    WriteFile("{\"test_secret\":\"" + FileSecret + "\"}", 0400);
    EXPECT_EQ(ReadSecretSetting(TestSetting, files.io.get()), FileSecret);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SecretSettingsTest, EnvironmentOverridesTheFile)
{
    WriteFile("{\"test_secret\":\"" + FileSecret + "\"}", 0600);
    setenv(TestSetting.environmentVariable, EnvironmentSecret.c_str(), 1);
    EXPECT_EQ(ReadSecretSetting(TestSetting, files.io.get()), EnvironmentSecret);
    // With the variable set, no file access object is needed.
    EXPECT_EQ(ReadSecretSetting(TestSetting, nullptr), EnvironmentSecret);

    // An empty variable does not count.
    setenv(TestSetting.environmentVariable, "", 1);
    EXPECT_EQ(ReadSecretSetting(TestSetting, files.io.get()), FileSecret);
}

TEST_F(SecretSettingsTest, FilesOthersMayReadAreRefused)
{
    // Each mode gives the group or others at least read access. The content is valid, so the mode
    // alone causes the refusal.
    for (mode_t mode : {0644, 0640, 0604, 0660, 0606})
    {
        WriteFile("{\"test_secret\":\"" + FileSecret + "\"}", mode);
        // Clearing makes sure the message found below comes from this mode and not from the one
        // before.
        log.Clear();
        EXPECT_EQ(ReadSecretSetting(TestSetting, files.io.get()), "") << std::oct << mode;
        EXPECT_TRUE(log.Contains("other users may access it")) << std::oct << mode;
    }

    // Nor is a link, which could point anywhere.
    const std::string target = files.folder / "elsewhere.json";
    fs::rename(path, target);
    // The target is a valid file with mode 0600, so it is the link itself that is refused.
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    fs::create_symlink(target, path);
    log.Clear();
    EXPECT_EQ(ReadSecretSetting(TestSetting, files.io.get()), "");
    EXPECT_TRUE(log.Contains("cannot be opened"));

    // Removes the link and not its target, which frees the name for the folder.
    fs::remove(path);
    fs::create_directory(path);
    log.Clear();
    EXPECT_EQ(ReadSecretSetting(TestSetting, files.io.get()), "");
    EXPECT_TRUE(log.Contains("not a regular file"));
}

TEST_F(SecretSettingsTest, MissingOrMalformedValuesGiveNothing)
{
    EXPECT_EQ(ReadSecretSetting(TestSetting, files.io.get()), "");
    EXPECT_TRUE(
        log.Contains("No value for 'test_secret': set SKYRALLY_TEST_SECRET or add it to secrets.json"));
    // A file that does not exist is not reported as an error to open; the message only names the
    // two places to set the value.
    EXPECT_FALSE(log.Contains("cannot be opened"));
    EXPECT_EQ(ReadSecretSetting(TestSetting, nullptr), "");

    // Several texts contain the secret on purpose, the first in a string that never closes, so
    // TearDown shows that the messages do not quote the file.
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
        EXPECT_EQ(ReadSecretSetting(TestSetting, files.io.get()), "") << text;
        EXPECT_TRUE(log.Contains(message)) << text;
    }
}
