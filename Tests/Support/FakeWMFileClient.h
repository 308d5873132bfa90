#pragma once

#include "Networking/WMAPI/WMFileClient.h"

#include <map>
#include <string>
#include <vector>

// A file client for unit tests: nothing leaves the process. It keeps the cache records the test
// gives it, records every download it starts with the real client's refusal rules (a URL whose
// file name is not plain, the same download twice), and calls a download's callback when the
// test finishes it.
class CFakeWMFileClient : public IWMFileClientImpl
{
public:
    struct SDownload
    {
        // URL downloads
        std::string url;
        SHttpTimeoutOptions timeouts;
        WMResponseRenderOptions render = RENDER_NONE;
        // stored-file downloads
        std::string appID;
        std::string owner;
        std::string filename;
        bool envelopeReply = false;
        bool storedFileContent = false;
        eWMFileClientFilePermissions permissions = FILE_PERMISSION_PUBLIC;

        WMFileClientCallback_t callback;
        bool protect = false;
        bool running = true;
    };

    bool Initialise(CBaseFileIO* fileIO, CEventManager* events) override;
    bool Download(const std::string& url, WMFileClientCallback_t callback,
                  const SHttpTimeoutOptions& timeouts, WMResponseRenderOptions render, bool protect) override;
    bool Download(const std::string& appID, const std::string& owner, const std::string& filename,
                  bool envelopeReply, bool storedFileContent, eWMFileClientFilePermissions permissions,
                  WMFileClientCallback_t callback, bool protect) override;
    bool IsDownloading(const std::string& filename) const override;
    bool IsDownloadPending(const std::string& url) const override;
    std::string GetCachedETag(const std::string& path) const override;
    std::string GetCachedDigest(const std::string& path) const override;
    bool IsFileCached(const std::string& path) const override;

    void SetCacheRecord(const std::string& path, const std::string& etag, const std::string& digest);
    // Ends a running download, in the order they started, and calls its callback.
    void Finish(size_t index, bool success, const std::string& folder, const std::string& filename,
                const WMError* error = nullptr);

    const std::vector<SDownload>& Downloads() const { return m_downloads; }

    // Private stored files download only for a signed-in user.
    bool signedIn = false;
    CBaseFileIO* fileIO = nullptr;
    CEventManager* events = nullptr;

private:
    struct SCacheRecord
    {
        std::string etag;
        std::string digest;
    };

    bool m_initialised = false;
    std::vector<SDownload> m_downloads;
    std::map<std::string, SCacheRecord> m_cache;
};
