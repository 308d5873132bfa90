/*
 * Keeps one save document in a local folder that stands for the cloud. A worker thread finds out
 * whether the folder can be used; the rest runs from Update, which looks for the document, copies
 * its bytes to the local copy and writes out whatever SaveData left pending. File work is done at
 * once, but its outcome is handled in Finish... steps posted to the main thread's queue, so the
 * state flags change there. The m_alive token decides whether a posted step still runs.
 */
#include "Platform/Linux/LocalCloudSave.h"

#include "IO/File/BaseFileIO.h"
#include "Platform/Core.h"
#include "Platform/MainThreadQueue.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/Logger.h"

#include <filesystem>
#include <system_error>

CLocalCloudSave::CLocalCloudSave(CBaseFileIO* fileIO, CMainThreadQueue& queue, std::string containerFolder,
                                 bool available)
    : CCloudSaveSystem(fileIO), m_queue(queue), m_container(std::move(containerFolder)),
      m_platformReports(available)
{
    m_interval = UpdateInterval;
}

CLocalCloudSave::~CLocalCloudSave()
{
    // A std::thread destroyed while joinable terminates the program, and the check uses this
    // object's members, so it has to end first.
    FinishCheck();
}

std::string CLocalCloudSave::GetDocumentPath() const
{
    return m_container + "/Documents/" + GetName();
}

bool CLocalCloudSave::Initialise(void*)
{
    // The name becomes part of a path, so it must be a plain one. If a condition fails, no check
    // starts here and the flags keep their values.
    const bool reported =
        m_platformReports && m_fileIO && !m_container.empty() && CBaseFileIO::IsPlainName(GetName());
    if (reported && !m_check.joinable())
        m_check = std::thread(&CLocalCloudSave::CheckContainer, this);
    return false;
}

void CLocalCloudSave::CheckContainer()
{
    CCore::SetThreadName("Cloud Check");
    const std::filesystem::path documents = std::filesystem::path(m_container) / "Documents";
    std::error_code made;
    // The result is not used, because create_directories also returns false when the folder
    // already exists. The is_directory test below decides, and the error kept here serves the log.
    std::filesystem::create_directories(documents, made);
    std::error_code looked;
    const bool found = std::filesystem::is_directory(documents, looked);
    if (!found)
        SKY_LOG("Cloud save: the container %s cannot be reached (%s); the cloud stays unavailable",
                m_container, made ? made.message() : std::string("no folder"));
    m_available = found;
    m_initialised = true;
}

void CLocalCloudSave::FinishCheck()
{
    // Not joinable means that no check was started or that it was already joined, so calling this
    // from Shutdown and again from the destructor does no harm.
    if (m_check.joinable())
        m_check.join();
}

bool CLocalCloudSave::Shutdown()
{
    // The check's thread writes m_available, so the flag is read after the join.
    FinishCheck();
    if (!m_available)
        return true;
    // The completions still queued find the cloud they were posted by gone.
    m_alive = std::make_shared<bool>(true);
    m_documentPath.clear();
    m_documentOpen = false;
    m_pending = std::string();
    return false;
}

void CLocalCloudSave::Update()
{
    if (m_available && !m_queryStarted)
        StartQuery();
    if (!m_initialised)
        return;
    // Saving comes before a reopen due in the same update, so after a successful write the reopen
    // reads the new bytes, not an older document over the local copy.
    SaveIfPending();
    if (m_reopenNeeded)
    {
        // Cleared before the attempt; FinishOpen sets it again on failure, which gives one retry
        // per update.
        m_reopenNeeded = false;
        OpenDocument(true);
    }
}

std::vector<std::string> CLocalCloudSave::FindDocuments() const
{
    std::vector<std::string> found;
    std::error_code error;
    // For a document named "save", "save (conflict 2)" matches this prefix while "save.bak" does
    // not.
    const std::string conflict = GetName() + ConflictMark;
    // The error_code forms do not throw: a folder that cannot be opened gives no entries, and an
    // error midway ends the loop with the names found so far.
    for (std::filesystem::directory_iterator entry(std::filesystem::path(m_container) / "Documents", error),
         end;
         !error && entry != end; entry.increment(error))
    {
        const std::string name = entry->path().filename().string();
        std::error_code unreadable; // an entry that cannot be looked at is no document
        if ((name == GetName() || name.starts_with(conflict)) && entry->is_regular_file(unreadable))
            found.push_back(entry->path().string());
    }
    if (error)
        SKY_LOG("Cloud save: the container's documents could not be listed (%s)", error.message());
    return found;
}

void CLocalCloudSave::StartQuery()
{
    m_queryStarted = true;
    // The folder is searched now and the list travels in the closure; m_documentOpen stays false
    // until the completion has run.
    PostCompletion([this, found = FindDocuments()] { FinishQuery(found); });
}

void CLocalCloudSave::FinishQuery(const std::vector<std::string>& found)
{
    if (found.size() == 1)
    {
        // This may be a conflict copy, and later saves then go to that same path, because
        // SaveIfPending picks a path of its own only when this one is empty.
        m_documentPath = found.front();
        OpenDocument(false);
        return;
    }
    if (found.size() > 1)
        SKY_LOG("Cloud save: %zu copies of the document %s; none is opened and the next save makes it anew",
                found.size(), GetName());
    // With no path chosen the document counts as open, so SaveData accepts data and the first save
    // goes to GetDocumentPath().
    m_documentOpen = true;
}

void CLocalCloudSave::OpenDocument(bool retry)
{
    std::string bytes;
    const SFileIOResult read =
        m_fileIO->ReadWholeFile(m_documentPath, m_fileIO->ExternalPolicy, bytes, CJSONWrapper::MaxFileSize);
    bool success = read.status == FILEIO_SUCCESS;
    if (!success && !retry)
        SKY_LOG("Cloud save: the document %s could not be opened (%s); trying again every %.0f s",
                m_documentPath, read.message, UpdateInterval);
    // An empty document counts as opened, so it causes no retry, but it must not replace the local
    // copy. A local copy that cannot be written turns success to false and the open is tried
    // again.
    if (success && bytes.empty())
        SKY_LOG("Cloud save: the document %s is empty; the local copy stays as it was", m_documentPath);
    else if (success)
        success = WriteLocalCopy(bytes.data(), static_cast<uint32_t>(bytes.size()));
    PostCompletion([this, success, retry] { FinishOpen(success, retry); });
}

void CLocalCloudSave::FinishOpen(bool success, bool retry)
{
    m_lastResult = success;
    // Set after a failed open too, so saves are accepted while the reopening goes on.
    m_documentOpen = true;
    m_reopenNeeded = !success;
    if (success && retry)
        SKY_LOG("Cloud save: the document %s opened", m_documentPath);
}

void CLocalCloudSave::SaveIfPending()
{
    if (!m_documentOpen || m_saving || !m_savePending)
        return;
    m_saving = true;
    // Cleared before the write; FinishSave sets it again on failure, and m_pending still holds the
    // same bytes because SaveData refuses new ones while m_saving is set.
    m_savePending = false;
    if (m_documentPath.empty())
        m_documentPath = GetDocumentPath();
    const SFileIOResult written = m_fileIO->WriteWholeFile(
        m_documentPath, m_fileIO->ExternalPolicy, m_pending.data(), m_pending.size(), IFile::WRITE_SYNC);
    // Logged at the first failure of a series; the retries stay silent until FinishSave reports a
    // success.
    if (written.status != FILEIO_SUCCESS && m_lastSaveSucceeded)
        SKY_LOG("Cloud save: the document %s could not be saved (%s); trying again every %.0f s",
                m_documentPath, written.message, UpdateInterval);
    PostCompletion([this, success = written.status == FILEIO_SUCCESS] { FinishSave(success); });
}

void CLocalCloudSave::FinishSave(bool success)
{
    if (success && !m_lastSaveSucceeded)
        SKY_LOG("Cloud save: the document %s saved", m_documentPath);
    m_saving = false;
    m_lastSaveSucceeded = success;
    m_lastResult = success;
    if (!success)
        m_savePending = true;
}

bool CLocalCloudSave::SaveData(const void* bytes, int32_t size)
{
    if (!m_available || m_saving || !bytes || size <= 0)
        return false;
    m_pending.assign(static_cast<const char*>(bytes), static_cast<size_t>(size));
    // The bytes are kept but not marked for saving, so SaveIfPending leaves them alone until a
    // later call is accepted.
    if (!m_documentOpen)
        return false;
    m_savePending = true;
    return true;
}

void CLocalCloudSave::PostCompletion(std::function<void()> step)
{
    m_queue.Post(
        [alive = std::weak_ptr<bool>(m_alive), step = std::move(step)]
        {
            // The step holds a plain pointer to this object. Destroying the object or replacing
            // m_alive in Shutdown expires the weak pointer, and the step is dropped.
            if (!alive.expired())
                step();
        });
}
