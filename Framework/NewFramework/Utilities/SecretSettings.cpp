/*
 * Looks a secret up in the environment first, then in a JSON file that is opened, checked, read
 * and parsed again on each such call. Every failure on the way becomes an empty string, so the
 * caller can't tell a missing file from a refused one, bad JSON or a missing key; only the log
 * does. The checks run on the open descriptor rather than the path, so they describe the very file
 * that is then read.
 */
#include "Utilities/SecretSettings.h"

#include "IO/File/BaseFileIO.h"
#include "Platform/Core.h"
#include "Utilities/JsonSpirit.h"
#include "Utilities/Logger.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Far above any real secrets file; keeps a wrong path from reading something huge.
constexpr off_t MaxSecretsFileSize = 64 * 1024;

// Closes the descriptor on whichever path ReadPrivateFile returns. Copying is deleted because two
// owners would close the same number twice; a negative value from a failed open is held but not
// closed.
class CFileDescriptor
{
public:
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    ~CFileDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// The whole file, only when it is a small regular file of ours that nobody else may access.
// Log lines name the file and the problem, never its content.
bool ReadPrivateFile(const std::string& path, std::string& text)
{
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, and
    // O_CLOEXEC keeps the descriptor out of programs started by exec.
    CFileDescriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.Get() < 0)
    {
        // The file is optional, so its absence isn't logged here.
        if (errno != ENOENT)
            SKY_LOG("Secrets file '%s' cannot be opened: %s", path, CCore::GetErrorString(errno));
        return false;
    }
    struct stat info = {};
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MaxSecretsFileSize)
    {
        SKY_LOG("Secrets file '%s' ignored: not a regular file of at most %d bytes", path,
                static_cast<int32_t>(MaxSecretsFileSize));
        return false;
    }
    // The mask covers the group and other bits: 0640 leaves 040 and is refused, while 0600 and
    // 0400 pass.
    if (info.st_uid != geteuid() || (info.st_mode & 077) != 0)
    {
        SKY_LOG("Secrets file '%s' ignored: other users may access it (mode %03o); it must be 0600 and ours",
                path, static_cast<uint32_t>(info.st_mode & 0777));
        return false;
    }
    text.assign(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    // One read may return fewer bytes than asked for, so reading goes on until the size is
    // reached; an interrupted call is repeated.
    while (done < text.size())
    {
        ssize_t count = read(file.Get(), text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        done += static_cast<size_t>(count);
    }
    // Drops the zero padding left over when fewer bytes arrived than fstat announced.
    text.resize(done);
    return true;
}

std::string ReadFromFile(const SSecretSetting& setting, const std::string& filePath)
{
    std::string text;
    if (!ReadPrivateFile(filePath, text))
        return std::string();
    json_spirit::mValue root;
    if (!json_spirit::read(text, root) || root.type() != json_spirit::obj_type)
    {
        SKY_LOG("Secrets file '%s' ignored: it is not a JSON object", filePath);
        return std::string();
    }
    const json_spirit::mObject& values = root.get_obj();
    auto found = values.find(setting.fileKey);
    if (found == values.end())
        return std::string();
    if (found->second.type() != json_spirit::str_type)
    {
        SKY_LOG("Secrets file '%s': '%s' is not a string", filePath, std::string(setting.fileKey));
        return std::string();
    }
    return found->second.get_str();
}
} // namespace

std::string ReadSecretSetting(const SSecretSetting& setting, const CBaseFileIO* fileIO)
{
    // A variable that is set but empty counts as not set, and the file is tried.
    if (const char* value = std::getenv(setting.environmentVariable); value && *value)
        return value;
    std::string value;
    if (fileIO)
        value = ReadFromFile(setting, fileIO->GetFullPath(eFileLocation::Document, SecretSettingsFileName));
    if (value.empty())
        SKY_LOG("No value for '%s': set %s or add it to %s", std::string(setting.fileKey),
                std::string(setting.environmentVariable), std::string(SecretSettingsFileName));
    return value;
}
