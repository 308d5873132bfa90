#pragma once

#include "IO/File/File.h"
#include "IO/File/FilePolicy.h"
#include "Utilities/RepeatedFailureLog.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class C_ZipArchive;

// Every file the engine and the game touch goes through here: callers name a relative file and
// a policy, and get back an open IFile from whichever place of the policy served it.
class CBaseFileIO
{
public:
    // A file on disk over a buffered stream.
    class CFile : public IFile
    {
    public:
        CFile() = default;
        ~CFile() override;
        CFile(const CFile&) = delete;
        CFile& operator=(const CFile&) = delete;

        bool Open(const std::string& path, eFileOpenMode mode, std::string& error);
        bool SyncToDisk();

        void Close(eWriteSyncBehaviour sync) override;
        SFileIOResult CloseWithResult(eWriteSyncBehaviour sync) override;
        const std::string& GetPath() const override { return m_path; }
        uint64_t GetSize() override;
        void SetPosition(uint64_t position) override { m_offset = position; }
        uint64_t GetPosition() const override { return m_offset; }
        bool ReadString(std::string& text) override;
        SFileIOResult ReadStringWithResult(std::string& text) override;
        uint64_t ReadBytes(void* buffer, uint64_t count) override;
        SFileIOResult ReadBytesWithResult(void* buffer, uint64_t count) override;
        bool WriteString(const std::string& text, eWriteSyncBehaviour sync) override;
        SFileIOResult WriteStringWithResult(const std::string& text, eWriteSyncBehaviour sync) override;
        uint64_t WriteBytes(const void* buffer, uint64_t count, eWriteSyncBehaviour sync) override;
        SFileIOResult WriteBytesWithResult(const void* buffer, uint64_t count,
                                           eWriteSyncBehaviour sync) override;

    protected:
        // The calls that move bytes towards the device, where a test can make them fail.
        virtual size_t StreamWrite(const void* buffer, size_t count);
        virtual int StreamFlush();
        virtual int StreamSync();
        virtual int StreamClose();

    private:
        bool SanityCheck(eFileOpenMode needed, std::string& message) const;
        SFileIOResult ReadAtOffset(void* buffer, uint64_t count);
        void MeasureSize();
        // Keeps the first failure of a write, flush or sync for CloseWithResult.
        bool Failed(const std::string& message);

        std::string m_path;
        uint64_t m_size = 0;
        uint64_t m_offset = 0;
        eFileOpenMode m_mode = FILE_READ;
        FILE* m_stream = nullptr;
        std::string m_writeFailure;
    };

    CBaseFileIO();
    virtual ~CBaseFileIO() = default;
    CBaseFileIO(const CBaseFileIO&) = delete;
    CBaseFileIO& operator=(const CBaseFileIO&) = delete;

    virtual uint64_t GetFreeDiskSpace(const std::string& path) = 0;
    // At the last storage location of the policy.
    virtual SFileIOResult CreateEmptyFile(const std::string& name, const CFilePolicy& policy,
                                          uint64_t length) = 0;
    // Called first by every public file operation, once per name and policy.
    virtual void OnFileAccess(const std::string& name, const CFilePolicy& policy) {}
    virtual bool RenameFile(const std::string& oldPath, const std::string& newPath);
    virtual bool RemoveFile(const std::string& path);
    // Entries in the order the system gives them; true when a file was listed.
    virtual bool ListDirectory(const std::string& directory, const std::string& suffix,
                               std::vector<std::string>* files, std::vector<std::string>* directories);
    virtual bool CreateDirectoryForPath(const std::string& path) = 0;

    // The first root set for a location stays.
    void SetLocationRoot(eFileLocation location, const std::string& root);
    std::string GetLocationRoot(eFileLocation location) const;
    std::string GetFullPath(eFileLocation location, const std::string& name) const;
    CFilePolicy* GetPolicy(const std::string& name);

    // The caller deletes the file. Null when no entry of the policy served it (logged).
    IFile* OpenFile(const std::string& name, const CFilePolicy& policy, eFileOpenMode mode);
    // The same; on failure error receives the error number of an entry that holds the file but
    // would not open it (too many open files, no permission, a read-only disk), 0 when no entry
    // holds it.
    IFile* OpenFile(const std::string& name, const CFilePolicy& policy, eFileOpenMode mode, int& error);

    enum class eFilePresence
    {
        Missing, // no entry of the policy holds it
        Present,
        Unreadable, // an entry may hold it, but it would not open: it may not be taken for missing
    };
    // Whether the file is there; for Unreadable, reason receives why it would not open.
    eFilePresence FindFile(const std::string& name, const CFilePolicy& policy, std::string* reason = nullptr);
    // True only when the file is there and opens; a file that would not open is logged.
    bool FileExists(const std::string& name, const CFilePolicy& policy);
    // Removes the file at every on-disk entry of the policy.
    bool FileDelete(const std::string& name, const CFilePolicy& policy);
    // Replaces the destination whole through "<destination>.tmp"; refuses to copy a file onto
    // itself. A failure leaves the destination as it was.
    bool FileCopy(const std::string& source, const CFilePolicy& sourcePolicy, const std::string& destination,
                  const CFilePolicy& destinationPolicy, IFile::eWriteSyncBehaviour sync);
    bool FileMove(const std::string& source, const CFilePolicy& sourcePolicy, const std::string& destination,
                  const CFilePolicy& destinationPolicy, IFile::eWriteSyncBehaviour sync);
    bool FileRename(const std::string& oldName, const std::string& newName, const CFilePolicy& policy);

    // Mounts a zip archive (or returns the one mounted at that path); null when it will not open.
    // A positive part count reads the archive from the part files "<path>.0001" onwards.
    C_ZipArchive* OpenArchive(const std::string& fullPath, int32_t partCount, eFileOpenMode mode);
    const std::string& GetArchivePassword() const { return m_archivePassword; }

    // Reads the whole file into bytes: status 2 when no entry of the policy serves it (logged;
    // the message names the system's error when the file is there but would not open), 3 when
    // it holds more than maxSize bytes. fullPath, when given, receives where it was read.
    SFileIOResult ReadWholeFile(const std::string& name, const CFilePolicy& policy, std::string& bytes,
                                uint64_t maxSize, std::string* fullPath = nullptr);
    // Writes the bytes as the whole content of the file, in place; with WRITE_SYNC they are on
    // the device when it returns.
    // Succeeds only when every byte was written, flushed and closed (and synced, with WRITE_SYNC).
    SFileIOResult WriteFileBytes(const std::string& name, const CFilePolicy& policy, const void* bytes,
                                 uint64_t length, IFile::eWriteSyncBehaviour sync);
    // Renames source over target in one step (an existing target is replaced atomically), at
    // the policy's first folder; with WRITE_SYNC the rename is on the device when it returns.
    SFileIOResult ReplaceFile(const std::string& source, const std::string& target, const CFilePolicy& policy,
                              IFile::eWriteSyncBehaviour sync);
    // Replaces the whole file so that it is either the old or the new one after a crash: the
    // bytes go to "<name>.tmp", are forced to the device (with WRITE_SYNC), and the temporary
    // file is renamed over the name. A failure leaves the old file as it was.
    SFileIOResult WriteWholeFile(const std::string& name, const CFilePolicy& policy, const void* bytes,
                                 uint64_t length, IFile::eWriteSyncBehaviour sync);
    // Moves the file to "<path><suffix>" (or "<path><suffix>.2", ... "<path><suffix>.100" when
    // taken, then "<path><suffix>.<time>-1", ...), never replacing anything. Returns the new path,
    // or an empty string when it could not be moved.
    std::string KeepAside(const std::string& fullPath, const std::string& suffix);

    // Whether a name from outside may be joined to a folder: relative, without "..", NUL or
    // backslash. Every storage folder but External enforces it.
    static bool IsSafeName(const std::string& name);
    // Whether a name from outside may name one file of a folder: a safe name that is a single
    // name (no "/"), not ".", and without control characters, which would forge log lines.
    static bool IsPlainName(const std::string& name);

    static constexpr char TemporarySuffix[] = ".tmp";

    CFilePolicy AssetPolicy{"Asset"};
    CFilePolicy DocumentPolicy{"Document"};
    CFilePolicy CachePolicy{"Cache"};
    CFilePolicy ExternalPolicy{"External"};

protected:
    // Opens a file of the disk; write modes make its folder first. On failure errno tells why.
    virtual IFile* OpenOnDisk(const std::string& path, eFileOpenMode mode);

    std::map<eFileLocation, std::string> m_roots;
    // A file or folder that fails every frame is logged once.
    CRepeatedFailureLog m_failures;

private:
    // The error numbers that mean the file is not there.
    static bool IsAbsence(int error);
    bool EntryPath(const CFilePolicy::SEntry& entry, const std::string& name, std::string& path) const;
    IFile* OpenInArchive(const std::string& archivePath, const std::string& name);
    // Copies everything and closes the destination.
    SFileIOResult CopyContents(IFile& source, IFile& destination, IFile::eWriteSyncBehaviour sync);
    // Where a write through the policy lands: its first folder.
    bool FolderPath(const CFilePolicy& policy, const std::string& name, std::string& path) const;
    // Renames the written temporary file over the name, or removes it when the write failed.
    SFileIOResult CommitTemporary(const std::string& temporary, const std::string& name,
                                  const CFilePolicy& policy, IFile::eWriteSyncBehaviour sync,
                                  SFileIOResult written);

    std::map<std::string, CFilePolicy*> m_policies;
    std::string m_archivePassword;
};
