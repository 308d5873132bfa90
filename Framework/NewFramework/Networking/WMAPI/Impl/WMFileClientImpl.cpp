/*
 * Moves files between the server and a local storage folder, running each transfer as a behaviour
 * tree over its own blackboard. Download and Upload check the names, build the tree and register
 * it under its local path; RunTree then drives it until it ends, pausing while a reply or a
 * conflict decision is awaited. Retiring a transfer frees its path and starts an upload that was
 * queued under the same file name. Beside this, a table of entity tags and digests is kept for the
 * stored files and written to disk, and Initialise must load it before transfers start.
 */
#include "Networking/WMAPI/Impl/WMFileClientImpl.h"

#include "IO/File/BaseFileIO.h"
#include "Networking/WMAPI/Impl/FileClientActions/BA_FileWebRequest.h"
#include "Networking/WMAPI/Impl/FileClientActions/FileClientLeaves.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMManager.h"
#include "Utilities/Assert.h"
#include "Utilities/Digests.h"
#include "Utilities/JsonSpirit.h"
#include "Utilities/Logger.h"
#include "Utilities/UrlHelper.h"

#include <stdexcept>

using namespace BehaviourTree;

namespace
{
// Uploads give up on a transfer slower than this many bytes per second over that many seconds.
constexpr uint64_t UploadLowSpeedLimit = 512;
constexpr uint64_t UploadLowSpeedSeconds = 20;
constexpr uint64_t MaxMetaDataBytes = 64u * 1024u * 1024u;
// The read limit for one stored file (268,435,456 bytes) when its digest is checked at loading. A
// file whose read fails loses its record.
constexpr uint64_t MaxCachedFileBytes = 256u * 1024u * 1024u;

std::string MetaDataPath()
{
    return WMEndpoints::GetStoragePrefix() + WMFileClientImpl::MetaDataFileName;
}

const WMSession* SignedInSession()
{
    // A session that exists but is not open counts as none here. Code that calls GetSession
    // directly, such as MakeBlackboard, accepts a session in any state.
    const WMSession* session = WMManager::GetInstance()->GetSession();
    return session && session->GetState() == WMSessionStateOpen ? session : nullptr;
}

const std::string& CacheMember(const json_spirit::mObject& entry, const char* name)
{
    // Throws for a missing member instead of returning a default, which makes LoadMetaData drop
    // the whole table. The returned reference lives only as long as the entry.
    auto found = entry.find(name);
    if (found == entry.end())
        throw std::runtime_error(std::string("Couldn't find element '") + name + "'");
    return found->second.get_str();
}

// Names below the client's folder come from game code or from outside; neither may leave it.
bool RefuseName(const std::string& what, const std::string& name)
{
    // The answer is inverted: false means the name is acceptable, true means the caller must stop.
    if (CBaseFileIO::IsPlainName(name))
        return false;
    SKY_LOG("File client: refused the %s '%s': not a plain file name", what, name);
    return true;
}

// A record names a file of the client's folder; an edited table may name nothing else.
bool IsStoredPath(const std::string& path)
{
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; the second check covers the rest of the path.
    return path.rfind(WMEndpoints::GetStoragePrefix(), 0) == 0 && CBaseFileIO::IsSafeName(path);
}

// Starts the root sequence of a transfer. The child's failure is turned into success, so that the
// callback which the builders append as the next step runs whatever the outcome.
std::unique_ptr<Sequence> TransferRoot(std::unique_ptr<Action> child)
{
    auto sequence = std::make_unique<Sequence>();
    sequence->childActions.push_back(std::make_unique<ForceState>(NODE_SUCCESS, std::move(child)));
    return sequence;
}
} // namespace

WMFileClientImpl::WMFileClientImpl() : m_Cache(16)
{
    m_Cache.max_load_factor(1.0f);
}

// Every tree goes before the client; a request still out is detached by its action.
WMFileClientImpl::~WMFileClientImpl() = default;

bool WMFileClientImpl::Initialise(CBaseFileIO* fileIO, CEventManager* events)
{
    // Once initialised, further calls keep the first file layer and event manager. A null file
    // layer answers false and leaves the cache empty, so a later call can still succeed.
    if (m_bInitialised)
        return true;
    m_pFileIO = fileIO;
    m_pEventManager = events;
    LoadMetaData();
    m_bInitialised = fileIO != nullptr;
    return m_bInitialised;
}

std::string WMFileClientImpl::GetURLFileName(const std::string& url)
{
    // For example, "host/a/b.json" gives "b.json" and "host/a/" gives an empty name, on which
    // Download asserts. A query after the name stays part of it.
    const size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

std::string WMFileClientImpl::GetURLStoragePath(const std::string& url)
{
    const size_t slash = url.rfind('/');
    if (slash == std::string::npos)
        return WMEndpoints::GetStoragePrefix();
    // Hashing everything before the last slash gives each remote folder a local one:
    // "host/a/x.json" and "host/a/y.json" share a folder, while "host/b/x.json" gets another, so
    // equal file names do not collide.
    return WMEndpoints::GetStoragePrefix() + GetMD5Hex("url:" + url.substr(0, slash));
}

std::string WMFileClientImpl::GetStoragePath(const std::string& appID, const std::string& owner) const
{
    std::string folderOwner = owner;
    if (folderOwner.empty())
        if (const WMSession* session = SignedInSession())
            folderOwner = session->GetUserID();
    // Files of the session's own app lie directly below the prefix, those of other apps one level
    // deeper. With session app 7 and owner "u1", app "7" gives the prefix plus "u1" and app "9"
    // gives the prefix plus "9/u1".
    const WMSession* session = WMManager::GetInstance()->GetSession();
    if (session && appID == std::to_string(session->GetAppID()))
        return WMEndpoints::GetStoragePrefix() + folderOwner;
    return WMEndpoints::GetStoragePrefix() + appID + "/" + folderOwner;
}

std::shared_ptr<SWMFileClientBlackboard> WMFileClientImpl::MakeBlackboard()
{
    auto blackboard = std::make_shared<SWMFileClientBlackboard>();
    blackboard->client = this;
    // Without a session these fields keep their defaults, which a public download allows. They are
    // filled once at the start, and nothing in this class refreshes them while the transfer runs.
    if (const WMSession* session = WMManager::GetInstance()->GetSession())
    {
        blackboard->sessionToken = session->GetSessionToken();
        blackboard->sessionAppID = session->GetAppID();
        blackboard->sessionSkuID = session->GetSkuID();
        blackboard->clientKey = session->GetClientKey();
        blackboard->environment = session->GetEnvironment();
    }
    return blackboard;
}

std::shared_ptr<Action> WMFileClientImpl::BuildDownloadTree(bool allowPublicURL, bool envelopeReply,
                                                            bool storedFileContent,
                                                            WMFileClientCallback_t callback) const
{
    auto download = std::make_unique<Sequence>();
    download->Add<BA_DownloadFile>(m_pFileIO, true, allowPublicURL, envelopeReply, storedFileContent);
    std::shared_ptr<Sequence> root = TransferRoot(std::move(download));
    root->Add<BA_FileClientCallback>(std::move(callback));
    return root;
}

std::shared_ptr<Action> WMFileClientImpl::BuildUploadTree(WMFileClientCallback_t callback,
                                                          WMFileClientConflictCallback_t conflictCallback,
                                                          bool upload, bool buffered,
                                                          uint64_t maximumBufferDuration) const
{
    // The first branch of the selector: the header check must succeed before anything is sent, and
    // its failure is what leads to the conflict branch.
    auto noConflict = std::make_unique<Sequence>();
    noConflict->Add<BA_DownloadFileHeader>(m_pFileIO, false);
    auto send = std::make_unique<Sequence>();
    send->Add<Conditional<ABool>>(ABool{upload});
    send->Add<BA_UploadFile>(m_pFileIO, buffered, maximumBufferDuration);
    // Once the check has passed, this branch has to succeed. Otherwise a failed upload, or upload
    // being false, would make the selector go on to the conflict branch.
    noConflict->Add<ForceState>(NODE_SUCCESS, std::move(send));

    // The suffix comes first, so that the server copy gets its own file beside the local one:
    // "save.dat.theirs" next to "save.dat". That load does not record metadata; BA_ResolveConflict
    // records the tag only if the server copy is chosen.
    auto conflict = std::make_unique<Sequence>();
    conflict->Add<BA_SetAppendFileSavePath>(".theirs");
    // The server copy comes through the signed load, whose reply is always an envelope.
    conflict->Add<BA_DownloadFile>(m_pFileIO, false, false, true, true);
    conflict->Add<BA_ConflictedFileCallback>(std::move(conflictCallback));
    // The local files are settled first, then the mode check lets only RESOLVE_MINE reach the
    // upload. This upload has no header check before it, since the caller has already decided to
    // overwrite the server copy.
    Sequence* resolve = conflict->Add<Sequence>();
    resolve->Add<BA_ResolveConflict>(m_pFileIO);
    resolve->Add<BA_CheckResolutionMode>(RESOLVE_MINE);
    resolve->Add<BA_UploadFile>(m_pFileIO, buffered, maximumBufferDuration);

    auto choice = std::make_unique<Selector>();
    choice->childActions.push_back(std::move(noConflict));
    choice->childActions.push_back(std::move(conflict));
    std::shared_ptr<Sequence> root = TransferRoot(std::move(choice));
    root->Add<BA_FileClientCallback>(std::move(callback));
    return root;
}

bool WMFileClientImpl::StartTransfer(std::shared_ptr<Action> tree, std::shared_ptr<SWMFileClientBlackboard> blackboard,
                                     int32_t kind)
{
    blackboard->tree = tree;
    // Registered before the first run, so that calls made from inside it see the path as busy.
    // Callers must have checked that the path is free, because this assignment would replace a
    // running transfer.
    m_Running[blackboard->GetKey()] = SRunningTransfer{tree, blackboard, kind};
    // Both stay alive here even when the first run already retires the transfer.
    RunTree(*tree, *blackboard);
    // True means only that no error has occurred so far; the transfer may still be waiting. On
    // false the tree has run, so the callback may already have reported the error.
    return blackboard->error.code == kWMErrorNone;
}

bool WMFileClientImpl::Download(const std::string& url, WMFileClientCallback_t callback,
                                const SHttpTimeoutOptions& timeouts, WMResponseRenderOptions render, bool protect)
{
    SKY_ASSERT(!url.empty(), "URL empty, failed to download");
    const std::string filename = GetURLFileName(url);
    SKY_ASSERT(!filename.empty(), "Filename empty, failed to download");
    if (RefuseName("file name of the download", filename))
        return false;
    const std::string storagePath = GetURLStoragePath(url);
    // One transfer at a time may use a local path. A second download is refused and its callback
    // is not called, whereas Upload queues in the same situation.
    if (m_Running.count(storagePath + "/" + filename))
        return false;
    std::shared_ptr<SWMFileClientBlackboard> blackboard = MakeBlackboard();
    blackboard->url = url;
    blackboard->filename = filename;
    blackboard->storagePath = storagePath;
    blackboard->protect = protect;
    blackboard->timeouts = timeouts;
    return StartTransfer(BuildDownloadTree(true, (render & RENDER_ENVELOPE) != 0, (render & RENDER_STORED_FILE) != 0,
                                           std::move(callback)),
                         std::move(blackboard), TRANSFER_DOWNLOAD);
}

bool WMFileClientImpl::Download(const std::string& appID, const std::string& owner, const std::string& filename,
                                bool envelopeReply, bool storedFileContent, eWMFileClientFilePermissions permissions,
                                WMFileClientCallback_t callback, bool protect)
{
    const WMSession* session = SignedInSession();
    if (permissions != FILE_PERMISSION_PUBLIC && !session)
        return false;
    SKY_ASSERT(!filename.empty(), "Filename empty, failed to download");
    // The owner is settled before the checks, so that a user ID taken from the session passes the
    // same name test as an owner given by the caller.
    const std::string folderOwner = owner.empty() && session ? session->GetUserID() : owner;
    if (RefuseName("file name", filename) || RefuseName("app", appID) || RefuseName("owner", folderOwner))
        return false;
    const std::string storagePath = GetStoragePath(appID, folderOwner);
    if (m_Running.count(storagePath + "/" + filename))
        return false;
    std::shared_ptr<SWMFileClientBlackboard> blackboard = MakeBlackboard();
    blackboard->appID = appID;
    blackboard->owner = folderOwner;
    blackboard->filename = filename;
    blackboard->storagePath = storagePath;
    blackboard->permissions = permissions;
    blackboard->protect = protect;
    return StartTransfer(BuildDownloadTree(true, envelopeReply, storedFileContent, std::move(callback)),
                         std::move(blackboard), TRANSFER_DOWNLOAD);
}

bool WMFileClientImpl::Upload(const std::string& filename, const std::vector<char>& data,
                              eWMFileClientFilePermissions permissions, WMFileClientCallback_t callback,
                              WMFileClientConflictCallback_t conflictCallback, bool upload, bool buffered,
                              uint64_t maximumBufferDuration)
{
    const WMSession* session = SignedInSession();
    if (!session)
        return false;
    SKY_ASSERT(!filename.empty(), "Filename empty, failed to upload");
    if (RefuseName("file name", filename) || RefuseName("owner", session->GetUserID()))
        return false;
    const std::string appID = std::to_string(session->GetAppID());
    const std::string storagePath = GetStoragePath(appID, session->GetUserID());
    // Any transfer on this path makes the upload wait, a download included. The true returned then
    // means queued, not sent.
    if (m_Running.count(storagePath + "/" + filename))
    {
        QueueUpload(filename, SPendingUpload{data, permissions, std::move(callback), std::move(conflictCallback),
                                             maximumBufferDuration, buffered, upload});
        return true;
    }
    std::shared_ptr<SWMFileClientBlackboard> blackboard = MakeBlackboard();
    blackboard->appID = appID;
    blackboard->owner = session->GetUserID();
    blackboard->filename = filename;
    blackboard->storagePath = storagePath;
    blackboard->permissions = permissions;
    blackboard->data = data;
    blackboard->timeouts = {0, 0, UploadLowSpeedLimit, UploadLowSpeedSeconds};
    return StartTransfer(BuildUploadTree(std::move(callback), std::move(conflictCallback), upload, buffered,
                                         maximumBufferDuration),
                         std::move(blackboard), TRANSFER_UPLOAD);
}

void WMFileClientImpl::QueueUpload(const std::string& filename, SPendingUpload upload)
{
    // One upload waits per file name and the newest wins: if B and then C are queued while A runs,
    // only C is sent and B's callbacks are dropped with it.
    m_Pending[filename] = std::move(upload);
}

void WMFileClientImpl::RunTree(Action& root, SWMFileClientBlackboard& blackboard)
{
    // A leaf that finishes inside Start or Update resumes the transfer while the tree is still on
    // the stack. Such a call only asks for another pass, so the tree is never entered twice at
    // once.
    if (blackboard.busy)
    {
        blackboard.again = true;
        return;
    }
    do
    {
        // Cleared before the pass, not after it, or a request made during the pass would be lost.
        // If the root has already ended, the extra pass calls neither Start nor Update and the
        // loop stops.
        blackboard.again = false;
        blackboard.busy = true;
        if (root.nodeState == NODE_NOT_STARTED)
            root.Start(&blackboard);
        else if (root.nodeState == NODE_RUNNING)
            root.Update(&blackboard);
        blackboard.busy = false;
    } while (blackboard.again);
    // Still waiting for a reply or a decision; whichever arrives calls RunTree again.
    if (root.nodeState == NODE_RUNNING)
        return;
    root.Reset();
    // Must stay last: retiring can release the blackboard, which a caller coming through
    // ResumeTransfer does not keep alive.
    RetireTransfer(blackboard.GetKey(), blackboard.filename);
}

void WMFileClientImpl::RetireTransfer(const std::string& key, const std::string& filename)
{
    // Copies: erasing the entry releases the blackboard that holds them.
    const std::string transferKey = key;
    const std::string name = filename;
    // The path has to be free before Upload is called below, or the waiting upload would find it
    // busy and queue itself again.
    m_Running.erase(transferKey);
    // The queue knows only the bare name, so a transfer of an equally named file in another folder
    // can also release this upload. Upload then finds its own path still busy and queues it again.
    auto pending = m_Pending.find(name);
    if (pending == m_Pending.end())
        return;
    SPendingUpload upload = std::move(pending->second);
    // Removed before the call, because Upload may put a new entry under the same name, and erasing
    // afterwards would lose it.
    m_Pending.erase(pending);
    Upload(name, upload.data, upload.permissions, std::move(upload.callback), std::move(upload.conflictCallback),
           upload.upload, upload.buffered, upload.maximumBufferDuration);
}

void WMFileClientImpl::ResumeTransfer(SWMFileClientBlackboard& blackboard)
{
    // The lock keeps the tree alive during the run. It may be the last owner when this returns, so
    // a leaf must not touch its members after calling this.
    if (const std::shared_ptr<Action> root = blackboard.tree.lock())
        blackboard.client->RunTree(*root, blackboard);
}

bool WMFileClientImpl::IsDownloading(const std::string& filename) const
{
    const WMSession* session = SignedInSession();
    if (!session)
        return false;
    // Looks only in the folder of the signed-in user and the session's app. Downloads from another
    // owner, another app or a URL are not found.
    auto found =
        m_Running.find(GetStoragePath(std::to_string(session->GetAppID()), session->GetUserID()) + "/" + filename);
    return found != m_Running.end() && found->second.kind == TRANSFER_DOWNLOAD;
}

bool WMFileClientImpl::IsDownloadPending(const std::string& url) const
{
    // Builds the same key as the URL download does. Pending here means registered as running;
    // queued uploads are not consulted.
    auto found = m_Running.find(GetURLStoragePath(url) + "/" + GetURLFileName(url));
    return found != m_Running.end() && found->second.kind == TRANSFER_DOWNLOAD;
}

std::string WMFileClientImpl::GetCachedETag(const std::string& path) const
{
    auto found = m_Cache.find(path);
    // An empty result can mean no record or a record with an empty tag; IsFileCached tells the two
    // apart.
    return found == m_Cache.end() ? std::string() : found->second.etag;
}

std::string WMFileClientImpl::GetCachedDigest(const std::string& path) const
{
    auto found = m_Cache.find(path);
    return found == m_Cache.end() ? std::string() : found->second.digest;
}

bool WMFileClientImpl::IsFileCached(const std::string& path) const
{
    return m_Cache.count(path) != 0;
}

void WMFileClientImpl::RemoveCachedEntry(const std::string& path)
{
    // Changes only the table in memory. The file on disk keeps the record until the next save.
    m_Cache.erase(path);
}

void WMFileClientImpl::RecordCacheEntry(const std::string& path, const std::string& etag, const std::string& digest)
{
    m_Cache[path] = SCacheEntry{etag, digest};
    SaveCachedFileData();
}

// Only records whose files are still there, byte for byte as they were stored, are kept.
void WMFileClientImpl::LoadMetaData()
{
    m_Cache.clear();
    if (!m_pFileIO)
        return;
    CFilePolicy& cache = m_pFileIO->CachePolicy;
    if (!m_pFileIO->FileExists(MetaDataPath(), cache))
        return;
    std::string text;
    if (m_pFileIO->ReadWholeFile(MetaDataPath(), cache, text, MaxMetaDataBytes).status != FILEIO_SUCCESS)
        return;
    json_spirit::mValue root;
    if (!json_spirit::read(text, root))
    {
        SKY_LOG("Failed to read meta data file: '%s'", "not JSON");
        return;
    }
    try
    {
        for (const auto& [path, value] : root.get_obj())
        {
            const json_spirit::mObject& entry = value.get_obj();
            const std::string etag = StripWeakETag(CacheMember(entry, "Etag"));
            const std::string& digest = CacheMember(entry, "Data");
            std::string bytes;
            // The path is tested first, so that a record pointing outside the storage folder is
            // skipped without opening the file it names.
            if (!IsStoredPath(path) ||
                m_pFileIO->ReadWholeFile(path, cache, bytes, MaxCachedFileBytes).status != FILEIO_SUCCESS)
                continue;
            // A tag is worth keeping only with the exact bytes it was stored for. If the file had
            // changed, the server could answer that nothing is new and the changed file would stay
            // in use.
            if (ConstantTimeEquals(GetSaltedMD5Hex(bytes), digest))
                m_Cache[path] = SCacheEntry{etag, digest};
        }
    }
    catch (const std::exception& exception)
    {
        SKY_LOG("Failed to read meta data file: '%s'", exception.what());
        // One malformed record discards the whole table, including records already accepted, so a
        // partly read table is not used.
        m_Cache.clear();
    }
}

void WMFileClientImpl::SaveCachedFileData()
{
    if (!m_pFileIO)
        return;
    json_spirit::mObject root;
    for (const auto& [path, entry] : m_Cache)
    {
        json_spirit::mObject member;
        member["Etag"] = entry.etag;
        member["Data"] = entry.digest;
        root[path] = std::move(member);
    }
    const std::string text = json_spirit::write(json_spirit::mValue(std::move(root)));
    // A failure is only logged: the table in memory stays valid for this run, and the next
    // recorded entry writes the whole table again.
    const SFileIOResult written =
        m_pFileIO->WriteWholeFile(MetaDataPath(), m_pFileIO->CachePolicy, text.data(), text.size(), IFile::WRITE_SYNC);
    if (written.status == FILEIO_OPEN_FAILED)
        SKY_LOG("Failed to open meta.data file for writing");
    else if (written.status != FILEIO_SUCCESS)
        SKY_LOG("Failed to write the file client's cache records: %s", written.message);
}
