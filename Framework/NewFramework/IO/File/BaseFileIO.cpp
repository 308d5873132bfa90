/*
 * Resolves a relative file name against the ordered entries of a policy (folders, storage
 * locations, zip archives) and opens, finds, copies, renames, lists, reads or writes files there.
 * Opening tries the entries in order and takes the first that works; writing is refused unless the
 * policy is writable. Whole-file writes and copies fill a temporary file, close it and only then
 * rename it over the name, and that order must be kept. Disk helpers report their reason through
 * errno, so callers read it before another call can change it. Location roots, the policy table
 * and the log of repeated failures are shared by the methods, and a root has to be set before
 * names under it are resolved.
 */
#include "IO/File/BaseFileIO.h"

#include "Platform/Core.h"
#include "Utilities/Compression/ZipArchive.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// CopyContents puts a buffer of this size on the stack, so raising it costs stack space on the
// thread that copies.
constexpr uint64_t CopyChunkSize = 16384;

// Accepts either slash: "a/b/c.txt" gives "a/b". A bare "c.txt" gives an empty string, which
// SyncFolderOf takes as the current folder and OpenOnDisk as having no folder to create.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Makes a rename inside the folder permanent.
bool SyncFolderOf(const std::string& path)
{
    std::string folder = FolderOf(path);
    // A rename changes the directory, not the file's data, so it is the directory that has to be
    // synced. Read-only is the mode in which a directory can be opened, and fsync accepts such a
    // descriptor.
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool synced = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0)
        close(fd);
    return synced;
}

// Compares device and inode rather than text, so two spellings, a symbolic link or a hard link to
// one file all count as the same. When either path cannot be examined, for example because the
// destination does not exist yet, the answer is false.
bool IsSameFileOnDisk(const std::string& first, const std::string& second)
{
    struct stat a, b;
    return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

SFileIOResult Failure(int32_t status, const std::string& message)
{
    SFileIOResult result;
    result.status = status;
    result.message = message;
    return result;
}

// rename() that fails instead of replacing an existing file.
bool RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    // The kernel checks and renames in one step, so no other process can create the target between
    // a test and the rename. On failure errno is left for KeepAside, which goes on to another name
    // only for EEXIST.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link also refuses to replace.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    // The new name is linked before the old one goes, so the file has a name at every moment, even
    // if the process stops between the two calls.
    unlink(from.c_str());
    return true;
}
} // namespace

CBaseFileIO::CBaseFileIO() : m_archivePassword(ArchivePassword())
{
    AssetPolicy.AddLocation(eFileLocation::Asset);
    DocumentPolicy.AddLocation(eFileLocation::Document);
    CachePolicy.AddLocation(eFileLocation::Cache);
    ExternalPolicy.AddLocation(eFileLocation::External);
    // The table holds pointers to this object's own policy members. They stay valid only while the
    // object lives, and a copy would point into the original, which is why copying is disabled.
    for (CFilePolicy* policy : {&AssetPolicy, &DocumentPolicy, &CachePolicy, &ExternalPolicy})
        m_policies[policy->GetName()] = policy;
}

void CBaseFileIO::SetLocationRoot(eFileLocation location, const std::string& root)
{
    // A separator is always added, so a root is passed without a trailing one: "/data" is stored
    // as "/data/". emplace leaves an existing entry alone, so a second call for the same location
    // has no effect.
    m_roots.emplace(location, root + "/");
}

std::string CBaseFileIO::GetLocationRoot(eFileLocation location) const
{
    auto it = m_roots.find(location);
    return it == m_roots.end() ? std::string() : it->second;
}

// Plain concatenation, relying on the separator that SetLocationRoot added. For a location without
// a root the name comes back unchanged and is therefore relative to the current folder.
std::string CBaseFileIO::GetFullPath(eFileLocation location, const std::string& name) const
{
    return GetLocationRoot(location) + name;
}

// The pointer refers to a member of this object, so the caller must not delete it. An unknown name
// gives null.
CFilePolicy* CBaseFileIO::GetPolicy(const std::string& name)
{
    auto it = m_policies.find(name);
    return it == m_policies.end() ? nullptr : it->second;
}

// The test for ".." is on the text, not on path components, so "a/../b" is refused and so is the
// harmless "a..b". Subfolders such as "a/b" are allowed. The NUL test matters because c_str()
// would cut the path there and the system would see a different name from the one checked.
bool CBaseFileIO::IsSafeName(const std::string& name)
{
    return !name.empty() && name[0] != '/' && name.find("..") == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

bool CBaseFileIO::IsPlainName(const std::string& name)
{
    // The cast is needed where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
    // negative, compare below 0x20 and be refused as control characters.
    const bool control = std::any_of(name.begin(), name.end(), [](char c)
                                     { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    return IsSafeName(name) && name != "." && name.find('/') == std::string::npos && !control;
}

// Returns false for an archive entry, which has no path of its own, and for a refused name;
// callers then skip the entry. A directory entry's path is joined without adding a separator, so
// it has to bring its own. The path may already be filled in when the result is false, so use it
// only on true.
bool CBaseFileIO::EntryPath(const CFilePolicy::SEntry& entry, const std::string& name,
                            std::string& path) const
{
    if (entry.kind == CFilePolicy::ENTRY_DIRECTORY)
        path = entry.path + name;
    else if (entry.kind == CFilePolicy::ENTRY_LOCATION)
        path = GetFullPath(entry.location, name);
    else
        return false;
    // External names may be absolute or contain "..", so the name check is skipped for that
    // location alone. A directory entry is checked whatever folder it points to.
    bool external = entry.kind == CFilePolicy::ENTRY_LOCATION && entry.location == eFileLocation::External;
    if (!external && !IsSafeName(name))
    {
        SKY_LOG("Refused the file name (%s): a name must stay inside its folder", name);
        return false;
    }
    return true;
}

IFile* CBaseFileIO::OpenOnDisk(const std::string& path, eFileOpenMode mode)
{
    // A write may be the first into its folder, so the folder is made beforehand. Reading never
    // creates folders.
    if (IsWriteMode(mode))
    {
        std::string folder = FolderOf(path);
        if (!folder.empty() && !CreateDirectoryForPath(folder))
            return nullptr;
    }
    auto file = std::make_unique<CFile>();
    std::string error;
    if (!file->Open(path, mode, error))
    {
        // Destroying the file object can run calls that change errno. The value is saved across
        // the reset because OpenFile and FindFile use it to tell a missing file from one that
        // would not open.
        const int openError = errno;
        file.reset();
        errno = openError;
        return nullptr;
    }
    return file.release();
}

IFile* CBaseFileIO::OpenInArchive(const std::string& archivePath, const std::string& name)
{
    // The archive is only looked up here, not mounted. If it is not found the result is null and
    // OpenFile moves on to the next entry.
    C_ZipArchive* archive = C_ZipArchiveManager::GetInstance()->FindArchive(archivePath);
    if (!archive)
        return nullptr; // "Couldn't load %s from data archive (archive not loaded)"
    std::string error;
    IFile* file = archive->OpenFile(name, error, m_archivePassword);
    // A damaged entry is worth a line before anything else serves the name.
    if (!file && archive->HasFile(name))
        SKY_LOG("Couldn't load %s from data archive %s: %s", name, archivePath, error);
    return file;
}

IFile* CBaseFileIO::OpenFile(const std::string& name, const CFilePolicy& policy, eFileOpenMode mode)
{
    int error = 0;
    return OpenFile(name, policy, mode, error);
}

IFile* CBaseFileIO::OpenFile(const std::string& name, const CFilePolicy& policy, eFileOpenMode mode,
                             int& error)
{
    // The error number is reset before the writable check, so a refused write returns null with
    // error 0, the same value as for a file that no entry holds.
    OnFileAccess(name, policy);
    error = 0;
    if (IsWriteMode(mode) && !policy.IsWritable())
    {
        SKY_LOG("Attempted to open file (%s) in write mode using %s policy which contains non-writable "
                "locations or "
                "archives",
                name, policy.GetName());
        return nullptr;
    }
    for (const CFilePolicy::SEntry& entry : policy.GetEntries())
    {
        IFile* file = nullptr;
        std::string path;
        if (entry.kind == CFilePolicy::ENTRY_ARCHIVE)
            file = OpenInArchive(entry.path, name);
        else if (EntryPath(entry, name, path))
        {
            file = OpenOnDisk(path, mode);
            // Only the first error other than absence is kept. If folder one gives EACCES and
            // folder two ENOENT, the caller receives EACCES; if a later entry does serve the file,
            // the number is cleared again.
            if (!file && !IsAbsence(errno) && error == 0)
                error = errno;
        }
        if (file)
        {
            // Success and failure have to use the same key, policy name and file name, so that a
            // file which opens again ends its own run of failures and no other.
            m_failures.Succeed(policy.GetName() + ":" + name);
            error = 0;
            return file;
        }
    }
    std::string line =
        StringHelper::Format("Error loading file (%s) using %s policy.", name, policy.GetName());
    if (error != 0)
        line += " " + CCore::GetErrorString(error);
    m_failures.Fail(policy.GetName() + ":" + name, line);
    return nullptr;
}

// ENOTDIR counts as absence because it means a parent in the path is a plain file, so nothing can
// exist below it.
bool CBaseFileIO::IsAbsence(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

// Tests a disk entry by really opening it for reading, so a file without read permission is not
// reported as present. One entry that opens is enough, even after an earlier one failed.
// Unreadable is returned only when no entry had the file and at least one failed for a reason
// other than absence; reason is written in that case alone.
CBaseFileIO::eFilePresence CBaseFileIO::FindFile(const std::string& name, const CFilePolicy& policy,
                                                 std::string* reason)
{
    OnFileAccess(name, policy);
    int error = 0;
    for (const CFilePolicy::SEntry& entry : policy.GetEntries())
    {
        std::string path;
        if (entry.kind == CFilePolicy::ENTRY_ARCHIVE)
        {
            C_ZipArchive* archive = C_ZipArchiveManager::GetInstance()->FindArchive(entry.path);
            // Archive entries are judged by the archive's listing without being opened, so an
            // entry that is listed but damaged still counts as present.
            if (archive && archive->HasFile(name))
                return eFilePresence::Present;
        }
        else if (EntryPath(entry, name, path))
        {
            std::unique_ptr<IFile> file(OpenOnDisk(path, FILE_READ));
            if (file)
                return eFilePresence::Present;
            if (!IsAbsence(errno) && error == 0)
                error = errno;
        }
    }
    if (error == 0)
        return eFilePresence::Missing;
    if (reason)
        *reason = CCore::GetErrorString(error);
    return eFilePresence::Unreadable;
}

bool CBaseFileIO::FileExists(const std::string& name, const CFilePolicy& policy)
{
    std::string reason;
    const eFilePresence presence = FindFile(name, policy, &reason);
    // The "exists " prefix keeps these failures apart from those OpenFile records under the same
    // policy and name, so a success in one does not end the run of the other.
    const std::string key = "exists " + policy.GetName() + ":" + name;
    if (presence != eFilePresence::Unreadable)
    {
        m_failures.Succeed(key);
        return presence == eFilePresence::Present;
    }
    m_failures.Fail(key, StringHelper::Format("Could not tell whether %s exists (%s policy): %s", name,
                                              policy.GetName(), reason));
    return false;
}

// Goes through all on-disk entries instead of stopping at the first, since a copy left in a later
// folder would be found by the next read. The result tells whether the policy allowed deletion;
// the outcome in each folder is not reported.
bool CBaseFileIO::FileDelete(const std::string& name, const CFilePolicy& policy)
{
    OnFileAccess(name, policy);
    if (!policy.IsWritable())
    {
        SKY_LOG(
            "Attempted to delete file (%s) using %s policy which contains non-writable locations or archives",
            name, policy.GetName());
        return false;
    }
    for (const CFilePolicy::SEntry& entry : policy.GetEntries())
    {
        std::string path;
        if (EntryPath(entry, name, path))
            RemoveFile(path);
    }
    return true;
}

SFileIOResult CBaseFileIO::CopyContents(IFile& source, IFile& destination, IFile::eWriteSyncBehaviour sync)
{
    uint8_t chunk[CopyChunkSize];
    SFileIOResult result;
    result.status = FILEIO_SUCCESS;
    result.requested = source.GetSize();
    while (result.status == FILEIO_SUCCESS && result.transferred < result.requested)
    {
        SFileIOResult read = source.ReadBytesWithResult(chunk, CopyChunkSize);
        SFileIOResult written;
        // A read that delivers nothing counts as a failure even with a good status; otherwise the
        // loop would never advance if the file became shorter after its size was taken.
        if (read.status != FILEIO_SUCCESS || read.transferred == 0)
            written = Failure(FILEIO_ERROR_PARTIAL,
                              StringHelper::Format("Cannot read %s: %s", source.GetPath(), read.message));
        else
            written = destination.WriteBytesWithResult(chunk, read.transferred, IFile::WRITE_NO_SYNC);
        result.status = written.status;
        result.message = written.message;
        result.transferred += written.transferred;
    }
    // The destination is closed after a failure too. Buffered bytes may fail only at this point,
    // so a copy that went well so far takes its result from the close, while an earlier error
    // takes precedence over it.
    SFileIOResult closed = destination.CloseWithResult(sync);
    return result.status == FILEIO_SUCCESS ? closed : result;
}

bool CBaseFileIO::FileCopy(const std::string& source, const CFilePolicy& sourcePolicy,
                           const std::string& destination, const CFilePolicy& destinationPolicy,
                           IFile::eWriteSyncBehaviour sync)
{
    OnFileAccess(source, sourcePolicy);
    OnFileAccess(destination, destinationPolicy);
    if (!destinationPolicy.IsWritable())
    {
        SKY_LOG(
            "Attempted to copy file (%s) to (%s) using %s policy which contains non-writeable locations or "
            "archives",
            source, destination, destinationPolicy.GetName());
        return false;
    }
    std::unique_ptr<IFile> in(OpenFile(source, sourcePolicy, FILE_READ));
    if (!in)
    {
        SKY_LOG("Cannot open source file (%s) for copying", source);
        return false;
    }
    // The copy goes through a temporary file, so that the destination is either replaced whole
    // or left as it was; neither may be the source itself.
    const std::string temporary = destination + TemporarySuffix;
    std::string destinationPath, temporaryPath;
    // The temporary path is checked as well: copying "a.tmp" to "a" would use "a.tmp" as the
    // temporary file and so open the source itself for writing. These checks must come before the
    // output is opened.
    if (!FolderPath(destinationPolicy, destination, destinationPath) ||
        !FolderPath(destinationPolicy, temporary, temporaryPath) ||
        IsSameFileOnDisk(in->GetPath(), destinationPath) || IsSameFileOnDisk(in->GetPath(), temporaryPath))
    {
        SKY_LOG("Cannot copy file (%s) onto itself or into (%s)", source, destination);
        return false;
    }
    std::unique_ptr<IFile> out(OpenFile(temporary, destinationPolicy, FILE_WRITE));
    if (!out)
    {
        SKY_LOG("Cannot open destination file (%s) for copying", destination);
        return false;
    }
    // CopyContents is an argument, so it has finished and closed the output before CommitTemporary
    // starts to rename it.
    SFileIOResult result =
        CommitTemporary(temporary, destination, destinationPolicy, sync, CopyContents(*in, *out, sync));
    if (result.status != FILEIO_SUCCESS)
        SKY_LOG("Cannot copy file (%s) to (%s): %s", source, destination, result.message);
    return result.status == FILEIO_SUCCESS;
}

bool CBaseFileIO::FileMove(const std::string& source, const CFilePolicy& sourcePolicy,
                           const std::string& destination, const CFilePolicy& destinationPolicy,
                           IFile::eWriteSyncBehaviour sync)
{
    bool copied = FileCopy(source, sourcePolicy, destination, destinationPolicy, sync);
    // The source is deleted only after the copy has been committed, so a failed move leaves it in
    // place.
    if (copied)
        FileDelete(source, sourcePolicy);
    return copied;
}

bool CBaseFileIO::FileRename(const std::string& oldName, const std::string& newName,
                             const CFilePolicy& policy)
{
    OnFileAccess(oldName, policy);
    OnFileAccess(newName, policy);
    if (!policy.IsWritable())
    {
        SKY_LOG(
            "Attempted to rename file (%s) using %s policy which contains non-writable locations or archives",
            oldName, policy.GetName());
        return false;
    }
    // Old and new names are resolved against the same entry, so a file is renamed within its
    // folder and never carried from one entry to another.
    for (const CFilePolicy::SEntry& entry : policy.GetEntries())
    {
        std::string oldPath, newPath;
        if (EntryPath(entry, oldName, oldPath) && EntryPath(entry, newName, newPath))
            RenameFile(oldPath, newPath);
    }
    return true;
}

bool CBaseFileIO::RenameFile(const std::string& oldPath, const std::string& newPath)
{
    return std::rename(oldPath.c_str(), newPath.c_str()) == 0;
}

bool CBaseFileIO::RemoveFile(const std::string& path)
{
    return std::remove(path.c_str()) == 0;
}

// True only when at least one file name was added: a folder holding just subfolders gives false,
// like one that cannot be opened. Either list may be null, and names are appended without clearing
// what the lists hold.
bool CBaseFileIO::ListDirectory(const std::string& directory, const std::string& suffix,
                                std::vector<std::string>* files, std::vector<std::string>* directories)
{
    std::string folder = directory;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    bool listedFile = false;
    while (const dirent* item = readdir(dir))
    {
        std::string name = item->d_name;
        struct stat status;
        // stat follows symbolic links, so a link to a file is listed as a file. Entries that
        // vanish meanwhile and links that lead nowhere are skipped.
        if (stat((folder + name).c_str(), &status) != 0)
            continue;
        if (!S_ISREG(status.st_mode))
        {
            if (directories && S_ISDIR(status.st_mode) && name != "." && name != "..")
                directories->push_back(name);
            continue;
        }
        // The name must be longer than the suffix: with ".txt", "a.txt" matches but a file called
        // just ".txt" does not. The suffix does not filter directories.
        bool matches =
            suffix.empty() || (name.size() > suffix.size() &&
                               name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
        if (files && matches)
        {
            files->push_back(name);
            listedFile = true;
        }
    }
    closedir(dir);
    return listedFile;
}

C_ZipArchive* CBaseFileIO::OpenArchive(const std::string& fullPath, int32_t partCount, eFileOpenMode mode)
{
    return C_ZipArchiveManager::GetInstance()->GetArchive(fullPath, partCount, mode);
}

SFileIOResult CBaseFileIO::ReadWholeFile(const std::string& name, const CFilePolicy& policy,
                                         std::string& bytes, uint64_t maxSize, std::string* fullPath)
{
    SFileIOResult result;
    bytes.clear();
    int error = 0;
    std::unique_ptr<IFile> file(OpenFile(name, policy, FILE_READ, error));
    if (!file)
    {
        result.status = FILEIO_OPEN_FAILED;
        result.message = StringHelper::Format("Failed to open file (%s) for reading", name);
        if (error != 0)
            result.message += ": " + CCore::GetErrorString(error);
        return result;
    }
    if (fullPath)
        *fullPath = file->GetPath();
    result.requested = file->GetSize();
    // The size is checked before the buffer grows, so an oversized file costs no memory. A file of
    // exactly maxSize bytes is accepted.
    if (result.requested > maxSize)
    {
        result.status = FILEIO_SANITY_CHECK_FAILED;
        result.message = StringHelper::Format("%s holds %d bytes, more than the %d allowed", name,
                                              result.requested, maxSize);
        return result;
    }
    bytes.resize(result.requested);
    result.transferred = file->ReadBytes(bytes.data(), result.requested);
    // After a short read the string is cut to the bytes that arrived, so no zero padding is
    // mistaken for content; the status is then partial and those bytes stay available to the
    // caller.
    bytes.resize(result.transferred);
    file->Close(IFile::WRITE_NO_SYNC);
    result.status = result.transferred == result.requested ? FILEIO_SUCCESS : FILEIO_ERROR_PARTIAL;
    return result;
}

SFileIOResult CBaseFileIO::WriteFileBytes(const std::string& name, const CFilePolicy& policy,
                                          const void* bytes, uint64_t length, IFile::eWriteSyncBehaviour sync)
{
    SFileIOResult result;
    result.requested = length;
    int error = 0;
    std::unique_ptr<IFile> file(OpenFile(name, policy, FILE_WRITE, error));
    if (!file)
    {
        result.status = FILEIO_OPEN_FAILED;
        result.message = StringHelper::Format("Failed to open file (%s) for writing", name);
        if (error != 0)
            result.message += ": " + CCore::GetErrorString(error);
        return result;
    }
    // Flushed and synced once, at close, where the last of the bytes leave the buffer.
    if (length > 0)
        result = file->WriteBytesWithResult(bytes, length, IFile::WRITE_NO_SYNC);
    else
        result.status = FILEIO_SUCCESS;
    SFileIOResult closed = file->CloseWithResult(sync);
    // The first failure wins: a close error replaces the result only if the write itself
    // succeeded.
    if (result.status == FILEIO_SUCCESS && closed.status != FILEIO_SUCCESS)
        result = closed;
    return result;
}

// Picks the first entry that is not an archive. False when the policy is not writable, has no such
// entry, or the name is refused.
bool CBaseFileIO::FolderPath(const CFilePolicy& policy, const std::string& name, std::string& path) const
{
    const std::vector<CFilePolicy::SEntry>& entries = policy.GetEntries();
    auto folder = std::find_if(entries.begin(), entries.end(),
                               [&](const CFilePolicy::SEntry& entry)
                               { return entry.kind != CFilePolicy::ENTRY_ARCHIVE; });
    return policy.IsWritable() && folder != entries.end() && EntryPath(*folder, name, path);
}

SFileIOResult CBaseFileIO::ReplaceFile(const std::string& source, const std::string& target,
                                       const CFilePolicy& policy, IFile::eWriteSyncBehaviour sync)
{
    OnFileAccess(source, policy);
    OnFileAccess(target, policy);
    std::string from, to;
    if (!FolderPath(policy, source, from) || !FolderPath(policy, target, to))
        return Failure(FILEIO_ERROR_NOTHING_TRANSFERRED,
                       StringHelper::Format("Unable to replace %s: no writable folder", target));
    // Both paths come from the same folder entry. An override of RenameFile has to leave errno set
    // on failure, since the message is built from it.
    if (!RenameFile(from, to))
        return Failure(FILEIO_ERROR_NOTHING_TRANSFERRED,
                       StringHelper::Format("Unable to replace %s: %s", to, CCore::GetErrorString(errno)));
    if (sync == IFile::WRITE_SYNC && !SyncFolderOf(to))
        return Failure(FILEIO_ERROR_PARTIAL, StringHelper::Format("Can't sync folder of '%s' to disk (%s)",
                                                                  to, CCore::GetErrorString(errno)));
    SFileIOResult result;
    result.status = FILEIO_SUCCESS;
    return result;
}

SFileIOResult CBaseFileIO::CommitTemporary(const std::string& temporary, const std::string& name,
                                           const CFilePolicy& policy, IFile::eWriteSyncBehaviour sync,
                                           SFileIOResult written)
{
    if (written.status == FILEIO_SUCCESS)
    {
        SFileIOResult replaced = ReplaceFile(temporary, name, policy, sync);
        if (replaced.status != FILEIO_SUCCESS)
            written = replaced;
    }
    if (written.status != FILEIO_SUCCESS)
    {
        // The temporary file is removed whether the write or the rename failed, so no partial file
        // stays behind under the ".tmp" name.
        FileDelete(temporary, policy);
        written.transferred = 0;
        return written;
    }
    written.message = StringHelper::Format("Successful write to: %s", name);
    return written;
}

SFileIOResult CBaseFileIO::WriteWholeFile(const std::string& name, const CFilePolicy& policy,
                                          const void* bytes, uint64_t length, IFile::eWriteSyncBehaviour sync)
{
    const std::string temporary = name + TemporarySuffix;
    SFileIOResult result = WriteFileBytes(temporary, policy, bytes, length, sync);
    // The caller asked for the name: the message names it, and keeps the system's reason.
    if (const size_t at = result.message.find("(" + temporary + ")");
        result.status == FILEIO_OPEN_FAILED && at != std::string::npos)
        result.message.replace(at, temporary.size() + 2, "(" + name + ")");
    // A failed close replaces the whole result in WriteFileBytes, so the requested count is set
    // again to what the caller asked for.
    result.requested = length;
    return CommitTemporary(temporary, name, policy, sync, result);
}

std::string CBaseFileIO::KeepAside(const std::string& fullPath, const std::string& suffix)
{
    // The numbered names first; once they are all taken, names that carry the time.
    constexpr int NumberedCopies = 100;
    const std::string stamped = suffix + "." + std::to_string(CCore::GetCalendarTime()) + "-";
    for (int copy = 1; copy <= 2 * NumberedCopies; ++copy)
    {
        // For "save.dat" and ".bad", copy 1 gives "save.dat.bad", copies 2 to 100 give
        // "save.dat.bad.2" to "save.dat.bad.100", and copies 101 to 200 give
        // "save.dat.bad.<time>-1" to "-100".
        const std::string kept = copy == 1 ? fullPath + suffix
                                 : copy <= NumberedCopies
                                     ? fullPath + suffix + "." + std::to_string(copy)
                                     : fullPath + stamped + std::to_string(copy - NumberedCopies);
        if (RenameWithoutReplacing(fullPath, kept))
            return kept;
        // Only a taken name is worth another try. Other errors, such as a missing source or no
        // permission, would meet the next name too.
        if (errno != EEXIST)
            break;
    }
    SKY_LOG("Could not keep %s aside (%s)", fullPath, CCore::GetErrorString(errno));
    return std::string();
}
