#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Storage folders whose roots the file IO knows. External has no root: its names are paths.
enum class eFileLocation : int32_t
{
    None = -1,
    Document = 0,
    Cache = 1,
    Temporary = 2,
    Asset = 3, // read-only
    External = 5,
};

// An ordered list of places to look for a file: mounted archives, storage locations and
// explicit folders. Entries added later are tried first. A policy that holds an archive or the
// Asset location refuses every write.
class CFilePolicy
{
public:
    enum eEntryKind : int32_t
    {
        ENTRY_ARCHIVE = 0,
        ENTRY_LOCATION = 1,
        ENTRY_DIRECTORY = 2,
    };

    struct SEntry
    {
        eEntryKind kind;
        eFileLocation location; // None unless kind is ENTRY_LOCATION
        std::string path;       // the archive's full path, or a folder ending in "/"
    };

    explicit CFilePolicy(std::string name = "Unnamed") : m_name(std::move(name)) {}

    void AddLocation(eFileLocation location);
    // An archive (kind ENTRY_ARCHIVE) or folder (ENTRY_DIRECTORY) entry, at the front.
    void AddPath(eEntryKind kind, const std::string& path);

    bool IsWritable() const { return m_writable; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::vector<SEntry>& GetEntries() const { return m_entries; }

private:
    void UpdateWritable();

    std::string m_name;
    std::vector<SEntry> m_entries;
    bool m_writable = true;
};
