/*
 * Checks where CLinuxFileIO puts its document, cache and temporary roots for given environment
 * variables, and how it creates files and folders and reports free space on a real temporary
 * folder. ScopedEnvironment is set up before each CLinuxFileIO, so that the object sees the test's
 * variables and the old ones return afterwards.
 */
#include "Platform/Linux/LinuxFileIO.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sys/stat.h>

namespace
{
// Sets environment variables for one test and restores them afterwards.
class ScopedEnvironment
{
public:
    // Saves the present value before changing it; null for value unsets the variable. An unset
    // variable is saved as nullopt, which keeps it apart from one set to an empty string.
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // Newest first, so that if a name was set twice the value from before the first Set is
        // written last and stays.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
} // namespace

TEST(LinuxFileIO, RootsFollowTheXdgFoldersWithHomeFallbacks)
{
    struct Case
    {
        const char* dataHome;
        const char* cacheHome;
        const char* tmp;
        const char* documents;
        const char* cache;
        const char* temporary;
    };
    // The rows are: all variables set, none set, and a relative data folder with an empty cache
    // folder. The last two both fall back to folders under HOME.
    const Case cases[] = {
        {"/d", "/c", "/t", "/d/skyrally/Documents/", "/c/skyrally/", "/t/"},
        {nullptr, nullptr, nullptr, "/home/u/.local/share/skyrally/Documents/", "/home/u/.cache/skyrally/",
         "/tmp/"},
        // Relative XDG folders are to be ignored.
        {"rel", "", "/t", "/home/u/.local/share/skyrally/Documents/", "/home/u/.cache/skyrally/", "/t/"},
    };
    for (const Case& c : cases)
    {
        ScopedEnvironment environment;
        environment.Set("HOME", "/home/u");
        environment.Set("XDG_DATA_HOME", c.dataHome);
        environment.Set("XDG_CACHE_HOME", c.cacheHome);
        environment.Set("TMPDIR", c.tmp);
        CLinuxFileIO io;
        EXPECT_EQ(io.GetLocationRoot(eFileLocation::Document), c.documents);
        EXPECT_EQ(io.GetLocationRoot(eFileLocation::Cache), c.cache);
        EXPECT_EQ(io.GetLocationRoot(eFileLocation::Temporary), c.temporary);
        EXPECT_EQ(io.GetLocationRoot(eFileLocation::Asset), "");
        EXPECT_EQ(io.GetLocationRoot(eFileLocation::External), "");
        io.SetAssetRoot("/game/content");
        // The second call replaces the first, and the missing slash before "Assets" is added.
        io.SetAssetRoot("/other/content");
        EXPECT_EQ(io.GetFullPath(eFileLocation::Asset, "Assets/ZLT5.jet"), "/other/content/Assets/ZLT5.jet");
    }
}

TEST(LinuxFileIO, EmptyFilesFreeSpaceAndFolders)
{
    TempFolder folder;
    ScopedEnvironment environment;
    environment.Set("XDG_CACHE_HOME", folder.Path().c_str());
    CLinuxFileIO io;

    SFileIOResult result = io.CreateEmptyFile("reserved.bin", io.CachePolicy, 4096);
    EXPECT_EQ(result.status, FILEIO_SUCCESS);
    EXPECT_EQ(result.message, "Successfully created empty file");
    struct stat status;
    ASSERT_EQ(stat((folder / "skyrally/reserved.bin").c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 4096);
    // The mask keeps the owner's bits and the execute bits of group and others. Their read and
    // write bits are left out because they vary with the umask: 0644 and 0600 both give 0600.
    EXPECT_EQ(status.st_mode & 0711, 0600u); // 0644 less the umask

    // A policy with only a directory entry names no place where a file could be made.
    CFilePolicy folderOnly;
    folderOnly.AddPath(CFilePolicy::ENTRY_DIRECTORY, folder.Path());
    result = io.CreateEmptyFile("x.bin", folderOnly, 1);
    EXPECT_EQ(result.status, FILEIO_OPEN_FAILED);
    EXPECT_EQ(result.message, "Cannot create an empty file unless the policy provides a file location");
    // Missing parent folders are made on the way, and a size of zero is allowed.
    EXPECT_EQ(io.CreateEmptyFile("new/folder/x.bin", io.CachePolicy, 0).status, FILEIO_SUCCESS);
    EXPECT_TRUE(folder.Exists("skyrally/new/folder/x.bin"));
    // A name that climbs out of the policy's folder is refused.
    EXPECT_EQ(io.CreateEmptyFile("../x.bin", io.CachePolicy, 1).status, FILEIO_OPEN_FAILED);

    // Read-only policies create nothing, and what they reach stays as it was.
    io.SetAssetRoot(folder / "assets");
    folder.Write("assets/Assets/ZLT5.jet", "archive bytes");
    result = io.CreateEmptyFile("Assets/ZLT5.jet", io.AssetPolicy, 0);
    EXPECT_EQ(result.status, FILEIO_OPEN_FAILED);
    EXPECT_EQ(result.message, "Cannot create the file (Assets/ZLT5.jet) through the read-only Asset policy");
    EXPECT_EQ(folder.Read("assets/Assets/ZLT5.jet"), "archive bytes");

    EXPECT_GT(io.GetFreeDiskSpace(folder.Path()), 0u);
    LogCapture log;
    // Zero stands for failure here, so the log line is what tells it from a full disk.
    EXPECT_EQ(io.GetFreeDiskSpace(folder / "absent"), 0u);
    EXPECT_TRUE(log.Contains("Error obtaining system memory info"));

    EXPECT_TRUE(io.CreateDirectoryForPath(folder / "a/b/c"));
    folder.Write("file", "x");
    // "file" is a plain file, so no folder can be made beneath it.
    EXPECT_FALSE(io.CreateDirectoryForPath(folder / "file/sub"));
    EXPECT_TRUE(log.Contains("Failed to create directory for path"));
}
