/*
 * Maps the game's file locations onto folders of a Linux system and does the file work that needs
 * POSIX calls. The constructor works out the roots once from the environment, and the two root
 * setters can replace some of them later. CreateEmptyFile picks a location from the policy, turns
 * the name into a path under that root, makes the missing folders through CreateDirectoryForPath
 * and then sizes the file. Failures come back as return values, with nothing thrown for a folder
 * that cannot be made.
 */
#include "Platform/Linux/LinuxFileIO.h"

#include "Platform/Core.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
// An environment folder, or the fallback when it is unset, empty or relative (which the XDG
// rules say to ignore).
std::string EnvironmentFolder(const char* variable, const std::string& fallback)
{
    const char* value = std::getenv(variable);
    // Either branch becomes a new std::string, so the result does not depend on the environment
    // staying unchanged afterwards.
    return value && value[0] == '/' ? value : fallback;
}

std::string HomeFolder()
{
    std::string home = EnvironmentFolder("HOME", "");
    if (!home.empty())
        return home;
    // The account's password entry is held to the same absolute path rule as the variables.
    // Returning a std::string copies pw_dir, which matters because getpwuid may reuse its storage
    // on the next call.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    // No home at all (a service account): keep the game's files with the temporary ones.
    return EnvironmentFolder("TMPDIR", "/tmp");
}
} // namespace

std::string CLinuxFileIO::CacheFolder()
{
    return EnvironmentFolder("XDG_CACHE_HOME", HomeFolder() + "/.cache") + "/" + GameFolder;
}

CLinuxFileIO::CLinuxFileIO()
{
    std::string home = HomeFolder();
    std::string data = EnvironmentFolder("XDG_DATA_HOME", home + "/.local/share");
    SetLocationRoot(eFileLocation::Document, data + "/" + GameFolder + "/Documents");
    SetLocationRoot(eFileLocation::Cache, CacheFolder());
    SetLocationRoot(eFileLocation::Temporary, EnvironmentFolder("TMPDIR", "/tmp"));
}

void CLinuxFileIO::SetAssetRoot(const std::string& folder)
{
    // The old entry goes first, so that SetLocationRoot starts with no asset root registered.
    m_roots.erase(eFileLocation::Asset);
    SetLocationRoot(eFileLocation::Asset, folder);
}

void CLinuxFileIO::SetWritableRoot(const std::string& folder)
{
    // Only these two locations move; the asset and temporary roots stay as they were.
    m_roots.erase(eFileLocation::Document);
    m_roots.erase(eFileLocation::Cache);
    SetLocationRoot(eFileLocation::Document, folder + "/Documents");
    SetLocationRoot(eFileLocation::Cache, folder + "/Cache");
}

uint64_t CLinuxFileIO::GetFreeDiskSpace(const std::string& path)
{
    struct statvfs info;
    // A failed query gives 0, the same value as a full disk; only the log tells them apart.
    if (statvfs(path.c_str(), &info) != 0)
    {
        SKY_LOG("Error obtaining system memory info: Domain = \"%s\", Code = %ld", "POSIX",
                static_cast<long>(errno));
        return 0;
    }
    // f_bavail counts the blocks an unprivileged process may use, in units of f_frsize. Widening
    // before the multiplication keeps large disks from overflowing: 2,000,000 blocks of 4096 bytes
    // are 8,192,000,000 bytes, more than 32 bits hold.
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

SFileIOResult CLinuxFileIO::CreateEmptyFile(const std::string& name, const CFilePolicy& policy,
                                            uint64_t length)
{
    SFileIOResult result;
    result.requested = length;
    if (!policy.IsWritable())
    {
        result.status = FILEIO_OPEN_FAILED;
        result.message = StringHelper::Format("Cannot create the file (%s) through the read-only %s policy",
                                              name, policy.GetName());
        return result;
    }
    const CFilePolicy::SEntry* location = nullptr;
    // The loop runs to the end, so with several location entries the last one wins.
    for (const CFilePolicy::SEntry& entry : policy.GetEntries())
        if (entry.kind == CFilePolicy::ENTRY_LOCATION)
            location = &entry;
    if (!location)
    {
        result.status = FILEIO_OPEN_FAILED;
        result.message = "Cannot create an empty file unless the policy provides a file location";
        return result;
    }
    // External names are exempt from the check. For the others it must come before the path is
    // built, because the steps below create folders and truncate files.
    if (location->location != eFileLocation::External && !IsSafeName(name))
    {
        result.status = FILEIO_OPEN_FAILED;
        result.message = "Refused the file name: a name must stay inside its folder";
        return result;
    }
    std::string path = GetFullPath(location->location, name);
    // As for every write, the folders on the way are made first.
    size_t slash = path.rfind('/');
    // For "/a/b/c.bin" the slash is at 4 and "/a/b" is created. A path without a slash, or with
    // its only slash at 0, has no folder to make.
    if (slash != std::string::npos && slash > 0 && !CreateDirectoryForPath(path.substr(0, slash)))
    {
        result.status = FILEIO_OPEN_FAILED;
        result.message = "Unable to open file (error: " + CCore::GetErrorString(ENOENT) + ")";
        return result;
    }
    // O_TRUNC empties an existing file, so the bytes ftruncate adds below all read as zero and no
    // old content survives.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_SYNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        result.status = FILEIO_OPEN_FAILED;
        result.message = "Unable to open file (error: " + CCore::GetErrorString(errno) + ")";
        return result;
    }
    if (ftruncate(fd, static_cast<off_t>(length)) != 0)
    {
        result.status = FILEIO_SET_LENGTH_FAILED;
        result.message = CCore::GetErrorString(errno);
    }
    else if (fsync(fd) != 0)
    {
        result.status = FILEIO_SET_LENGTH_FAILED;
        result.message = "Cannot sync the new file: " + CCore::GetErrorString(errno);
    }
    else
    {
        result.status = FILEIO_SUCCESS;
        result.message = "Successfully created empty file";
    }
    // The descriptor is closed whatever happened above, but a close error is reported only after a
    // success, so that the first failure keeps its status and message.
    if (close(fd) != 0 && result.status == FILEIO_SUCCESS)
    {
        result.status = FILEIO_SET_LENGTH_FAILED;
        result.message = "Cannot close the new file: " + CCore::GetErrorString(errno);
    }
    return result;
}

bool CLinuxFileIO::CreateDirectoryForPath(const std::string& path)
{
    std::error_code error;
    // The return value is ignored because create_directories also returns false when the folder
    // already exists. The error code and the is_directory test decide instead, and the error_code
    // overloads report file system errors without throwing.
    std::filesystem::create_directories(path, error);
    if (error || !std::filesystem::is_directory(path, error))
    {
        m_failures.Fail(path, StringHelper::Format("Failed to create directory for path: '%s'", path));
        return false;
    }
    m_failures.Succeed(path);
    return true;
}
