#pragma once

#include "Networking/Http/HttpRequest.h"
#include "Networking/WMAPI/Impl/WMMessages.h"
#include "Networking/WMAPI/WMBlackboards.h"
#include "Networking/WMAPI/WMFileClient.h"
#include "Utilities/BehaviourTree.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CBaseFileIO;
class CEventManager;
class WMFileClientImpl;

// What the caller decided about a server copy that differs from the one this device last stored.
enum WMConflictResolutionType : int32_t
{
    RESOLVE_NONE = 0,
    RESOLVE_MINE = 1,   // keep the local data and upload it
    RESOLVE_THEIRS = 2, // the server copy replaces the local file; nothing is uploaded
};

using WMConflictResolveFunction_t = std::function<void(WMConflictResolutionType)>;
// Called with the storage folder, the name of the local data (file name + ".mine", never written),
// the name of the server copy's file in that folder, and the function that takes the decision. The
// decision may come during the call or later, on the main thread; only the first one counts.
using WMFileClientConflictCallback_t =
    std::function<void(const std::string& folder, const std::string& localName, const std::string& serverName,
                       WMConflictResolveFunction_t resolve)>;

// The last reply of a transfer as a stored-file record.
struct SWMFileResponse
{
    std::string filename;
    std::string content;
    bool success = false;
    std::string url;
    std::string etag;
    WMEndpointFileOptions storageOptions;
    bool notModified = false;
};

// Everything one transfer's nodes share: its parameters, the session it was made for, the last
// reply and the error so far.
struct SWMFileClientBlackboard : public SWMErrorBlackboard
{
    // The file of the transfer below the Cache folder (with the suffix of a server copy) and the
    // key of the transfer and of its cache record.
    std::string GetLocalPath() const { return storagePath + "/" + filename + appendSuffix; }
    std::string GetKey() const { return storagePath + "/" + filename; }
    bool IsPublic() const { return permissions == FILE_PERMISSION_PUBLIC; }

    WMFileClientImpl* client = nullptr;
    std::string url;
    std::string appID;
    std::string owner;
    std::string filename;
    std::string storagePath;
    std::string appendSuffix;
    std::vector<char> data;
    SWMFileResponse response;
    WMConflictResolutionType resolution = RESOLVE_NONE;
    eWMFileClientFilePermissions permissions = FILE_PERMISSION_PUBLIC;
    SHttpTimeoutOptions timeouts;
    bool protect = false;

    // The session when the transfer was made. The key signs requests and checks replies only.
    std::string sessionToken;
    int32_t sessionAppID = 0;
    int32_t sessionSkuID = 0;
    std::string clientKey;
    int32_t environment = 0;

    // The root of the transfer's tree; the client's running entry owns it.
    std::weak_ptr<BehaviourTree::Action> tree;
    // Re-entrant runs of the tree fold into the outer one.
    bool again = false;
    bool busy = false;
};

// The client for files of the web service and of plain URLs: each transfer is a behaviour tree
// of file actions that advances when something happens (its start, a reply, the caller's
// decision on a conflict). Downloaded files are kept below "com.wexmoor.vyrn/" in the Cache
// folder with a record of their entity tag and digest, so that unchanged files are not fetched
// again. Names that come from outside must be plain file names. Main thread.
class WMFileClientImpl : public IWMFileClientImpl
{
public:
    static constexpr const char* MetaDataFileName = "cache.files";

    enum eTransferKind : int32_t
    {
        TRANSFER_DOWNLOAD = 0,
        TRANSFER_UPLOAD = 1,
    };

    WMFileClientImpl();
    ~WMFileClientImpl() override;
    WMFileClientImpl(const WMFileClientImpl&) = delete;
    WMFileClientImpl& operator=(const WMFileClientImpl&) = delete;

    bool Initialise(CBaseFileIO* fileIO, CEventManager* events) override;
    bool Download(const std::string& url, WMFileClientCallback_t callback, const SHttpTimeoutOptions& timeouts,
                  WMResponseRenderOptions render, bool protect) override;
    bool Download(const std::string& appID, const std::string& owner, const std::string& filename,
                  bool envelopeReply, bool storedFileContent, eWMFileClientFilePermissions permissions,
                  WMFileClientCallback_t callback, bool protect) override;
    // Uploads a file of the signed-in user after checking the server's copy against the one this
    // device last stored; with upload false only the check runs. A call while the same file is
    // moving waits as the one pending upload of that name, replacing any earlier one.
    bool Upload(const std::string& filename, const std::vector<char>& data, eWMFileClientFilePermissions permissions,
                WMFileClientCallback_t callback, WMFileClientConflictCallback_t conflictCallback, bool upload,
                bool buffered, uint64_t maximumBufferDuration);
    bool IsDownloading(const std::string& filename) const override;
    bool IsDownloadPending(const std::string& url) const override;
    std::string GetCachedETag(const std::string& path) const override;
    std::string GetCachedDigest(const std::string& path) const override;
    bool IsFileCached(const std::string& path) const override;

    // Advances the transfer's tree until it waits; a finished transfer is retired and a pending
    // upload of its file starts.
    void RunTree(BehaviourTree::Action& root, SWMFileClientBlackboard& blackboard);
    // What a node calls when its state changed: runs its transfer's tree, which it keeps alive
    // for the call. The transfer may be retired by it, so the caller touches nothing afterwards.
    static void ResumeTransfer(SWMFileClientBlackboard& blackboard);

    // The cache records.
    void LoadMetaData();
    void SaveCachedFileData();
    void RemoveCachedEntry(const std::string& path);
    // Sets the record and saves the table.
    void RecordCacheEntry(const std::string& path, const std::string& etag, const std::string& digest);

    // The folders of stored files and of URL downloads below the Cache folder.
    std::string GetStoragePath(const std::string& appID, const std::string& owner) const;
    static std::string GetURLStoragePath(const std::string& url);
    // The file name a URL download keeps: the text after its last "/".
    static std::string GetURLFileName(const std::string& url);

    CBaseFileIO* GetFileIO() const { return m_pFileIO; }

private:
    struct SCacheEntry
    {
        std::string etag;
        std::string digest;
    };

    struct SPendingUpload
    {
        std::vector<char> data;
        eWMFileClientFilePermissions permissions = FILE_PERMISSION_PUBLIC;
        WMFileClientCallback_t callback;
        WMFileClientConflictCallback_t conflictCallback;
        uint64_t maximumBufferDuration = 0;
        bool buffered = false;
        bool upload = false;
    };

    struct SRunningTransfer
    {
        std::shared_ptr<BehaviourTree::Action> tree;
        std::shared_ptr<SWMFileClientBlackboard> blackboard;
        int32_t kind = TRANSFER_DOWNLOAD;
    };

    // With the session as it is now.
    std::shared_ptr<SWMFileClientBlackboard> MakeBlackboard();
    // Stores the transfer, runs its tree once and answers whether it has no error yet.
    bool StartTransfer(std::shared_ptr<BehaviourTree::Action> tree,
                       std::shared_ptr<SWMFileClientBlackboard> blackboard, int32_t kind);
    std::shared_ptr<BehaviourTree::Action> BuildDownloadTree(bool allowPublicURL, bool envelopeReply,
                                                             bool storedFileContent,
                                                             WMFileClientCallback_t callback) const;
    std::shared_ptr<BehaviourTree::Action> BuildUploadTree(WMFileClientCallback_t callback,
                                                           WMFileClientConflictCallback_t conflictCallback,
                                                           bool upload, bool buffered,
                                                           uint64_t maximumBufferDuration) const;
    void QueueUpload(const std::string& filename, SPendingUpload upload);
    void RetireTransfer(const std::string& key, const std::string& filename);

    CBaseFileIO* m_pFileIO = nullptr;
    CEventManager* m_pEventManager = nullptr;
    std::unordered_map<std::string, SCacheEntry> m_Cache;
    bool m_bInitialised = false;
    std::map<std::string, SPendingUpload> m_Pending;
    std::map<std::string, SRunningTransfer> m_Running;
};
