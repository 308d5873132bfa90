/*
 * Forwards file-download calls to one process-wide client held behind a shared pointer.
 * SetImplementation has to install that client first; until then calls that start work are refused
 * with a log line, while queries quietly answer false or empty. The path of a finished download is
 * worked out from the URL alone and needs no client.
 */
#include "Networking/WMAPI/WMFileClient.h"

#include "Networking/WMAPI/Impl/WMFileClientImpl.h"
#include "Utilities/Logger.h"

namespace
{
std::shared_ptr<IWMFileClientImpl>& Client()
{
    // Made on the first call and empty until a client is installed, so code running during static
    // initialisation can reach it safely. It is returned by reference because SetImplementation
    // swaps its content.
    static std::shared_ptr<IWMFileClientImpl> client;
    return client;
}

// Used by the calls that start work, so that a refusal names its operation in the log. The queries
// read Client() directly and therefore log nothing.
IWMFileClientImpl* ClientFor(const char* operation)
{
    IWMFileClientImpl* client = Client().get();
    if (!client)
        SKY_LOG("No file client: %s refused", std::string(operation));
    return client;
}
} // namespace

std::shared_ptr<IWMFileClientImpl> WMFileClient::SetImplementation(std::shared_ptr<IWMFileClientImpl> client)
{
    // After the swap the parameter holds the previous client, so returning it hands that ownership
    // to the caller; dropping the result releases this reference to it. Passing null uninstalls
    // the client.
    Client().swap(client);
    return client;
}

bool WMFileClient::Initialise(CBaseFileIO* fileIO, CEventManager* events)
{
    IWMFileClientImpl* client = ClientFor("Initialise");
    return client && client->Initialise(fileIO, events);
}

bool WMFileClient::Download(const std::string& url, WMFileClientCallback_t callback,
                            const SHttpTimeoutOptions& timeouts, bool storedFile, bool protect)
{
    IWMFileClientImpl* client = ClientFor("Download");
    return client && client->Download(url, std::move(callback), timeouts,
                                      storedFile ? RENDER_STORED_FILE : RENDER_NONE, protect);
}

bool WMFileClient::DownloadFile(const std::string& appID, const std::string& owner,
                                const std::string& filename, bool envelopeReply, bool storedFileContent,
                                eWMFileClientFilePermissions permissions, WMFileClientCallback_t callback,
                                bool protect)
{
    IWMFileClientImpl* client = ClientFor("DownloadFile");
    return client && client->Download(appID, owner, filename, envelopeReply, storedFileContent, permissions,
                                      std::move(callback), protect);
}

bool WMFileClient::IsDownloading(const std::string& filename)
{
    const IWMFileClientImpl* client = Client().get();
    return client && client->IsDownloading(filename);
}

bool WMFileClient::IsDownloadPending(const std::string& url)
{
    const IWMFileClientImpl* client = Client().get();
    return client && client->IsDownloadPending(url);
}

std::string WMFileClient::GetDownloadPath(const std::string& url)
{
    // Both parts come from static functions of the implementation class, so the answer is the same
    // whichever client is installed.
    return WMFileClientImpl::GetURLStoragePath(url) + "/" + WMFileClientImpl::GetURLFileName(url);
}

std::string WMFileClient::GetCachedETag(const std::string& path)
{
    const IWMFileClientImpl* client = Client().get();
    return client ? client->GetCachedETag(path) : std::string();
}

std::string WMFileClient::GetCachedDigest(const std::string& path)
{
    const IWMFileClientImpl* client = Client().get();
    return client ? client->GetCachedDigest(path) : std::string();
}

bool WMFileClient::IsFileCached(const std::string& path)
{
    const IWMFileClientImpl* client = Client().get();
    return client && client->IsFileCached(path);
}
