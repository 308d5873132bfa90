#pragma once

#include "IO/File/File.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct zip;

// The password of the game's archives, a build option. It keeps casual eyes off the content;
// it is obfuscation, not security.
const std::string& ArchivePassword();

// A mounted zip archive, read-only. Its entries are indexed once when it opens, so opening an
// entry is one lookup and one decompression into memory. Entries may be protected with the
// zip format's traditional password encryption; a wrong password, damaged data or a CRC
// mismatch fails the open, so garbage is never handed out as content.
class C_ZipArchive
{
public:
    using FolderMap = std::map<std::string, std::vector<std::string>>;

    // Largest entry that is decompressed into memory.
    static constexpr uint64_t MaxEntrySize = 256u * 1024u * 1024u;

    C_ZipArchive() = default;
    ~C_ZipArchive();
    C_ZipArchive(const C_ZipArchive&) = delete;
    C_ZipArchive& operator=(const C_ZipArchive&) = delete;

    // Reading only. A positive part count reads "<path>.0001" ... "<path>.<count>" as one archive.
    bool Init(const std::string& path, int32_t partCount, eFileOpenMode mode);
    void Close();
    bool IsOpen() const { return m_zip != nullptr; }
    const std::string& GetPath() const { return m_path; }

    // Finds the name (case-sensitive) and remembers it for the next OpenFile.
    bool HasFile(const std::string& name);
    // A decompressed copy of the entry that the caller deletes, or null with the error filled.
    IFile* OpenFile(const std::string& name, std::string& error, const std::string& password);
    IFile* OpenFile(const std::string& name, std::string& error);

    // Every entry name, folders included, in byte order.
    std::vector<std::string> GetEntryNames() const;
    // Files and subfolders by folder ("a/b" for "a/b/c.png"); top-level entries are in neither.
    const FolderMap& GetFilesByFolder() const { return m_filesByFolder; }
    const FolderMap& GetFoldersByFolder() const { return m_foldersByFolder; }

private:
    friend class C_ZipArchiveManager;

    bool InitLocked(const std::string& path, int32_t partCount);
    void CloseLocked();
    bool SelectFile(const std::string& name);
    void IndexEntries();
    IFile* Decompress(uint64_t index, const std::string& name, std::string& error,
                      const std::string& password);

    std::string m_path;
    int32_t m_partCount = 0;
    zip* m_zip = nullptr;
    std::string m_selectedName;
    uint64_t m_selectedIndex = 0;
    std::map<std::string, uint64_t> m_entries;
    FolderMap m_filesByFolder;
    FolderMap m_foldersByFolder;
};

// The process-wide registry of mounted archives, by the path they were mounted with. Archives
// are added, never removed. One lock serialises the registry and every archive's reader, which
// the main and texture-loader threads share.
class C_ZipArchiveManager
{
public:
    static C_ZipArchiveManager* GetInstance();

    // The archive mounted at path, mounted now if needed (null when it will not open).
    C_ZipArchive* GetArchive(const std::string& path, int32_t partCount, eFileOpenMode mode);
    C_ZipArchive* FindArchive(const std::string& path);
    // The first archive, in path order, that holds the name (which it then has selected).
    C_ZipArchive* FindArchiveWithFile(const std::string& name);

    std::mutex& GetLock() { return m_lock; }

private:
    C_ZipArchiveManager() = default;

    std::map<std::string, std::unique_ptr<C_ZipArchive>> m_archives;
    std::mutex m_lock;
};
