/*
 * Plays the file client for tests without doing any transfer: each accepted Download call is
 * appended to a list, and Finish later ends one entry and calls its callback. Entries stay in the
 * list after they end, so an index keeps naming the same download. The duplicate checks look only
 * at entries still running. The cache queries read a separate map that SetCacheRecord fills, so
 * finishing a download does not change what they answer.
 */
#include "Support/FakeWMFileClient.h"

#include "IO/File/BaseFileIO.h"
#include "Networking/WMAPI/Impl/WMFileClientImpl.h"

#include <gtest/gtest.h>

bool CFakeWMFileClient::Initialise(CBaseFileIO* fileIO, CEventManager* events)
{
    // A repeated call succeeds but keeps the pointers of the first one, even when it is given
    // others.
    if (m_initialised)
        return true;
    this->fileIO = fileIO;
    this->events = events;
    // A null fileIO leaves the client uninitialised, so a later call can still set it up.
    m_initialised = fileIO != nullptr;
    return m_initialised;
}

bool CFakeWMFileClient::Download(const std::string& url, WMFileClientCallback_t callback,
                                 const SHttpTimeoutOptions& timeouts, WMResponseRenderOptions render,
                                 bool protect)
{
    // A refused download is not recorded and its callback is dropped uncalled. The same URL is
    // accepted again once its earlier download has finished.
    if (!CBaseFileIO::IsPlainName(WMFileClientImpl::GetURLFileName(url)) || IsDownloadPending(url))
        return false;
    SDownload download;
    download.url = url;
    download.timeouts = timeouts;
    download.render = render;
    download.callback = std::move(callback);
    download.protect = protect;
    m_downloads.push_back(std::move(download));
    return true;
}

bool CFakeWMFileClient::Download(const std::string& appID, const std::string& owner,
                                 const std::string& filename, bool envelopeReply, bool storedFileContent,
                                 eWMFileClientFilePermissions permissions, WMFileClientCallback_t callback,
                                 bool protect)
{
    if (permissions != FILE_PERMISSION_PUBLIC && !signedIn)
        return false;
    // An empty url marks a stored-file download. App, owner and file name must all be equal to
    // count as a duplicate, so the same file name of another owner is accepted.
    for (const SDownload& download : m_downloads)
        if (download.running && download.url.empty() && download.appID == appID && download.owner == owner &&
            download.filename == filename)
            return false;
    SDownload download;
    download.appID = appID;
    download.owner = owner;
    download.filename = filename;
    download.envelopeReply = envelopeReply;
    download.storedFileContent = storedFileContent;
    download.permissions = permissions;
    download.callback = std::move(callback);
    download.protect = protect;
    m_downloads.push_back(std::move(download));
    return true;
}

bool CFakeWMFileClient::IsDownloading(const std::string& filename) const
{
    // Matches by file name alone, whichever app or owner the download belongs to.
    for (const SDownload& download : m_downloads)
        if (download.running && download.url.empty() && download.filename == filename)
            return true;
    return false;
}

bool CFakeWMFileClient::IsDownloadPending(const std::string& url) const
{
    for (const SDownload& download : m_downloads)
        if (download.running && !download.url.empty() && download.url == url)
            return true;
    return false;
}

std::string CFakeWMFileClient::GetCachedETag(const std::string& path) const
{
    auto found = m_cache.find(path);
    // An unknown path and a record with an empty ETag give the same answer; IsFileCached tells
    // them apart.
    return found == m_cache.end() ? std::string() : found->second.etag;
}

std::string CFakeWMFileClient::GetCachedDigest(const std::string& path) const
{
    auto found = m_cache.find(path);
    return found == m_cache.end() ? std::string() : found->second.digest;
}

bool CFakeWMFileClient::IsFileCached(const std::string& path) const
{
    return m_cache.count(path) != 0;
}

void CFakeWMFileClient::SetCacheRecord(const std::string& path, const std::string& etag,
                                       const std::string& digest)
{
    m_cache[path] = SCacheRecord{etag, digest};
}

void CFakeWMFileClient::Finish(size_t index, bool success, const std::string& folder,
                               const std::string& filename, const WMError* error)
{
    // The ASSERT macros return from this function, so a wrong index or an already finished
    // download fails the test without calling a callback.
    ASSERT_LT(index, m_downloads.size());
    SDownload& download = m_downloads[index];
    ASSERT_TRUE(download.running);
    // Cleared before the callback runs, so the callback can start the same download again without
    // being refused as a duplicate.
    download.running = false;
    // A copy: the callback may start another download, which can move the list.
    WMFileClientCallback_t callback = download.callback;
    if (callback)
        callback(success, folder, filename, error);
}
