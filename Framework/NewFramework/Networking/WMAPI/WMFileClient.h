#pragma once

#include "Networking/Http/HttpRequest.h"
#include "Networking/WMAPI/WMError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CBaseFileIO;
class CEventManager;

enum eWMFileClientFilePermissions : int32_t
{
    FILE_PERMISSION_PUBLIC = 0,
    FILE_PERMISSION_PRIVATE = 1,
};

// How the reply of a download is read (bits).
enum WMResponseRenderOptions : uint32_t
{
    RENDER_NONE = 0,
    RENDER_ENVELOPE = 1,      // the reply is a web-API envelope
    RENDER_STORED_FILE = 256, // the content is stored-file text to decode
};

// The end of a transfer, on the main thread: whether it worked, the storage folder and file name
// of the local copy, and the error (null on success).
using WMFileClientCallback_t = std::function<void(bool success, const std::string& folder,
                                                  const std::string& filename, const WMError* error)>;

// The cloud-file and download client as the rest of the program reaches it.
class IWMFileClientImpl
{
public:
    virtual ~IWMFileClientImpl() = default;

    // The first call stores both services and loads the cache records; it answers whether a file
    // IO was given. Later calls answer true at once.
    virtual bool Initialise(CBaseFileIO* fileIO, CEventManager* events) = 0;
    // Starts a download of a URL; false when it cannot start (the same download is running).
    virtual bool Download(const std::string& url, WMFileClientCallback_t callback,
                          const SHttpTimeoutOptions& timeouts, WMResponseRenderOptions render,
                          bool protect) = 0;
    // Starts a download of a stored file; false when it cannot start (a private file without a
    // signed-in user, or the same download is running).
    virtual bool Download(const std::string& appID, const std::string& owner, const std::string& filename,
                          bool envelopeReply, bool storedFileContent,
                          eWMFileClientFilePermissions permissions, WMFileClientCallback_t callback,
                          bool protect) = 0;
    // Whether a download of the signed-in user's file of that name is running.
    virtual bool IsDownloading(const std::string& filename) const = 0;
    // Whether a download of that URL is running.
    virtual bool IsDownloadPending(const std::string& url) const = 0;
    // The cache record of a stored file (path below the Cache folder): its entity tag and the
    // digest of its bytes, empty when there is none; and whether there is one.
    virtual std::string GetCachedETag(const std::string& path) const = 0;
    virtual std::string GetCachedDigest(const std::string& path) const = 0;
    virtual bool IsFileCached(const std::string& path) const = 0;
};

// Entry points to the process's one file client. Uploads are the client's own business (a
// pending upload restarts itself), so none is offered here. Each forwards its arguments unchanged and
// answers what the client answers. Without a client, downloads are refused (false, logged)
// and queries answer false or empty. Main thread.
class WMFileClient
{
public:
    static bool Initialise(CBaseFileIO* fileIO, CEventManager* events);
    // storedFile: the content is stored-file text (RENDER_STORED_FILE).
    static bool Download(const std::string& url, WMFileClientCallback_t callback,
                         const SHttpTimeoutOptions& timeouts, bool storedFile, bool protect);
    static bool DownloadFile(const std::string& appID, const std::string& owner, const std::string& filename,
                             bool envelopeReply, bool storedFileContent,
                             eWMFileClientFilePermissions permissions, WMFileClientCallback_t callback,
                             bool protect);
    static bool IsDownloading(const std::string& filename);
    static bool IsDownloadPending(const std::string& url);
    // Where a finished download of the URL is kept, below the Cache folder.
    static std::string GetDownloadPath(const std::string& url);
    static std::string GetCachedETag(const std::string& path);
    // The digest recorded for the stored file.
    static std::string GetCachedDigest(const std::string& path);
    static bool IsFileCached(const std::string& path);

    // Installs the client (the web-API start-up does, and tests install their own); returns the
    // one it replaces.
    static std::shared_ptr<IWMFileClientImpl> SetImplementation(std::shared_ptr<IWMFileClientImpl> client);
};
