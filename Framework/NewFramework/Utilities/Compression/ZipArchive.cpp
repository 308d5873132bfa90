/*
 * Opens zip archives through libzip, indexes their entry names and decompresses single entries
 * into memory files. The manager keeps one archive per path and hands out plain pointers to it. An
 * archive remembers the entry selected last, so a search followed by an open looks the name up
 * once. One mutex covers opening, closing, selecting and decompressing; methods ending in Locked,
 * as well as SelectFile and Decompress, take no lock themselves and leave that to their callers.
 */
#include "Utilities/Compression/ZipArchive.h"

#include "Utilities/Assert.h"
#include "Utilities/Compression/ArchivePartSource.h"
#include "Utilities/Compression/UnzippedFile.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <zip.h>

const std::string& ArchivePassword()
{
    static const std::string password = SKYRALLY_ARCHIVE_PASSWORD;
    return password;
}

namespace
{
std::mutex& RegistryLock()
{
    return C_ZipArchiveManager::GetInstance()->GetLock();
}

// Archives are only read; append mode is reported, then read.
bool IsReadableMode(const std::string& path, eFileOpenMode mode)
{
    if (mode & FILE_APPEND)
        SKY_ASSERT(false, "Append isn't (yet) supported for zip archives");
    if (!(mode & FILE_WRITE))
        return true;
    SKY_LOG("ZipCpp: archives are read-only, %s was not opened for writing", path);
    return false;
}

// Closes the entry on every way out of a decompression.
struct EntryCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
} // namespace

C_ZipArchive::~C_ZipArchive()
{
    // GetArchive may drop a failed archive while it holds the manager's lock, so the destructor
    // must not lock.
    CloseLocked();
}

bool C_ZipArchive::Init(const std::string& path, int32_t partCount, eFileOpenMode mode)
{
    if (!IsReadableMode(path, mode))
        return false;
    std::lock_guard<std::mutex> lock(RegistryLock());
    return InitLocked(path, partCount);
}

// Opens the archive anew, closing first whatever it had open. It returns true only with at least
// one entry; otherwise m_zip stays null and the cause is logged.
bool C_ZipArchive::InitLocked(const std::string& path, int32_t partCount)
{
    CloseLocked();
    m_path = path;
    m_partCount = partCount;
    std::string error;
    zip_source_t* source = CreateArchivePartSource(path, partCount, error);
    zip_error_t zipError;
    zip_error_init(&zipError);
    if (source)
    {
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &zipError);
        if (!m_zip)
        {
            error = zip_error_strerror(&zipError);
            // libzip takes over the source only when the open succeeds. Freeing it here also
            // deletes the part stream and closes its files.
            zip_source_free(source);
        }
    }
    zip_error_fini(&zipError);
    if (m_zip && zip_get_num_entries(m_zip, 0) <= 0)
    {
        error = "the archive holds no entries";
        zip_discard(m_zip);
        m_zip = nullptr;
    }
    if (!m_zip)
    {
        SKY_LOG("ZipCpp: Couldn't load zip file at %s (unzOpen returned NULL)", path);
        SKY_LOG("ZipCpp: %s", error);
        return false;
    }
    IndexEntries();
    return true;
}

// Builds the lookup from full name to entry index, and the lists of files and subfolders under
// each folder path, which carries no trailing slash.
void C_ZipArchive::IndexEntries()
{
    m_entries.clear();
    m_filesByFolder.clear();
    m_foldersByFolder.clear();
    zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t index = 0; index < count; ++index)
    {
        // Raw names are the bytes as stored, without conversion, so a lookup must match them
        // exactly.
        const char* stored = zip_get_name(m_zip, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
        if (!stored || !*stored)
            continue;
        std::string name = stored;
        m_entries.emplace(name, static_cast<uint64_t>(index));
        if (name.back() == '/')
        {
            // The search starts before the trailing slash: "a/b/" lists "b" under "a", while a
            // top-level "a/" has no parent and is listed in no folder.
            size_t parentEnd = name.rfind('/', name.size() - 2);
            if (parentEnd != std::string::npos)
                m_foldersByFolder[name.substr(0, parentEnd)].push_back(
                    name.substr(parentEnd + 1, name.size() - parentEnd - 2));
        }
        else if (size_t slash = name.rfind('/'); slash != std::string::npos)
            m_filesByFolder[name.substr(0, slash)].push_back(name.substr(slash + 1));
    }
}

void C_ZipArchive::Close()
{
    std::lock_guard<std::mutex> lock(RegistryLock());
    CloseLocked();
}

void C_ZipArchive::CloseLocked()
{
    // Discarding frees the archive and its source without writing anything.
    if (m_zip)
        zip_discard(m_zip);
    m_zip = nullptr;
    // OpenFile trusts m_selectedIndex while the name matches, so the selection must not survive
    // into another opening, where the index may differ. The name index itself stays until the next
    // IndexEntries.
    m_selectedName.clear();
}

// A name that is not found leaves the earlier selection in place.
bool C_ZipArchive::SelectFile(const std::string& name)
{
    if (name.empty())
        return false;
    auto it = m_entries.find(name);
    if (it == m_entries.end())
        return false;
    m_selectedName = name;
    m_selectedIndex = it->second;
    return true;
}

std::vector<std::string> C_ZipArchive::GetEntryNames() const
{
    std::vector<std::string> names;
    names.reserve(m_entries.size());
    for (const auto& [name, index] : m_entries)
        names.push_back(name);
    return names;
}

// Also selects the entry, so an OpenFile of the same name right after needs no second lookup.
bool C_ZipArchive::HasFile(const std::string& name)
{
    std::lock_guard<std::mutex> lock(RegistryLock());
    return SelectFile(name);
}

IFile* C_ZipArchive::OpenFile(const std::string& name, std::string& error)
{
    // The overload takes the lock; taking it here too would deadlock, as std::mutex is not
    // recursive.
    return OpenFile(name, error, ArchivePassword());
}

// The caller owns the returned file. The lock is held through the whole decompression, so entries
// are decompressed one at a time, even from different archives.
IFile* C_ZipArchive::OpenFile(const std::string& name, std::string& error, const std::string& password)
{
    std::lock_guard<std::mutex> lock(RegistryLock());
    // m_zip is tested as well because names can still be found after a close.
    if (!m_zip || name.empty() || (name != m_selectedName && !SelectFile(name)))
    {
        error = "ZipCpp: cannot find file: " + name;
        return nullptr;
    }
    return Decompress(m_selectedIndex, name, error, password);
}

// Returns a new file, or null with error filled. Needs an open archive and the lock held.
IFile* C_ZipArchive::Decompress(uint64_t index, const std::string& name, std::string& error,
                                const std::string& password)
{
    zip_stat_t stat;
    if (zip_stat_index(m_zip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
    {
        error = StringHelper::Format("ZipCpp: cannot find file: %s (%d)", name,
                                     zip_error_code_zip(zip_get_error(m_zip)));
        return nullptr;
    }
    // libzip leaks when it fails an entry for its method, so those are refused before it opens them.
    int unsupported = 0;
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE &&
        !zip_encryption_method_supported(stat.encryption_method, 0))
        unsupported = ZIP_ER_ENCRNOTSUPP;
    else if ((stat.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(stat.comp_method, 0))
        unsupported = ZIP_ER_COMPNOTSUPP;
    if (unsupported)
    {
        error = StringHelper::Format("ZipCpp: Error while opening file: %s (%d)", name, unsupported);
        return nullptr;
    }
    std::unique_ptr<zip_file_t, EntryCloser> entry(
        zip_fopen_index_encrypted(m_zip, index, 0, password.c_str()));
    if (!entry)
    {
        error = StringHelper::Format("ZipCpp: Error while opening file: %s (%d)", name,
                                     zip_error_code_zip(zip_get_error(m_zip)));
        return nullptr;
    }
    // Checked before the allocation, since the size comes from the archive itself.
    if (stat.size > MaxEntrySize)
    {
        error = StringHelper::Format("ZipCpp: Error while getting file info: %s (%d)", name, ZIP_ER_MEMORY);
        return nullptr;
    }
    // make_unique zeroes the array, which provides the four zero bytes that CUnzippedFile expects
    // after the data.
    auto buffer = std::make_unique<uint8_t[]>(stat.size + 4);
    zip_int64_t read = zip_fread(entry.get(), buffer.get(), stat.size);
    // Reading past the end makes the checks at the end of the data run: the CRC, which also
    // catches what a wrong password decrypted into.
    uint8_t probe;
    // An empty entry fails too, with code 0; a short read or a failed end check reports -1.
    if (read < 1 || static_cast<uint64_t>(read) != stat.size || zip_fread(entry.get(), &probe, 1) != 0)
    {
        error = StringHelper::Format("ZipCpp: Failed to decompress file: %s (code:%d)", name,
                                     read < 1 ? read : static_cast<zip_int64_t>(-1));
        return nullptr;
    }
    return new CUnzippedFile(std::move(buffer), stat.size, name);
}

C_ZipArchiveManager* C_ZipArchiveManager::GetInstance()
{
    // Never deleted, so archives and their lock remain usable while other statics are destroyed at
    // exit.
    static C_ZipArchiveManager* instance = new C_ZipArchiveManager();
    return instance;
}

// The manager keeps ownership of the result. The part count matters only when the archive has to
// be opened; for one already open it is ignored.
C_ZipArchive* C_ZipArchiveManager::GetArchive(const std::string& path, int32_t partCount, eFileOpenMode mode)
{
    if (!IsReadableMode(path, mode))
        return nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_archives.find(path);
    if (it != m_archives.end())
    {
        // A closed archive is reopened in place, so pointers handed out earlier stay valid.
        if (!it->second->IsOpen() && !it->second->InitLocked(path, partCount))
            return nullptr;
        return it->second.get();
    }
    auto archive = std::make_unique<C_ZipArchive>();
    // InitLocked because m_lock is already held. A failed archive is not stored, so the next call
    // tries again.
    if (!archive->InitLocked(path, partCount))
        return nullptr;
    return m_archives.emplace(path, std::move(archive)).first->second.get();
}

C_ZipArchive* C_ZipArchiveManager::FindArchive(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_archives.find(path);
    return it == m_archives.end() ? nullptr : it->second.get();
}

// Leaves the file selected in the archive it returns, ready for OpenFile; the archives passed over
// keep their selection.
C_ZipArchive* C_ZipArchiveManager::FindArchiveWithFile(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& [path, archive] : m_archives)
        if (archive->SelectFile(name))
            return archive.get();
    return nullptr;
}
