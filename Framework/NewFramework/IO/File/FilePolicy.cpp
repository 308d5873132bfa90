/*
 * Builds a policy's search list by putting each new entry at the front, then works out again from
 * the whole list whether writing is allowed.
 */
#include "IO/File/FilePolicy.h"

void CFilePolicy::AddLocation(eFileLocation location)
{
    m_entries.insert(m_entries.begin(), SEntry{ENTRY_LOCATION, location, std::string()});
    UpdateWritable();
}

void CFilePolicy::AddPath(eEntryKind kind, const std::string& path)
{
    std::string entryPath = path;
    // The trailing slash lets a file name follow directly: "saves" becomes "saves/".
    if (kind == ENTRY_DIRECTORY && (entryPath.empty() || entryPath.back() != '/'))
        entryPath += '/';
    m_entries.insert(m_entries.begin(), SEntry{kind, eFileLocation::None, entryPath});
    UpdateWritable();
}

void CFilePolicy::UpdateWritable()
{
    m_writable = true;
    for (const SEntry& entry : m_entries)
        if (entry.kind == ENTRY_ARCHIVE ||
            (entry.kind == ENTRY_LOCATION && entry.location == eFileLocation::Asset))
            m_writable = false;
}
