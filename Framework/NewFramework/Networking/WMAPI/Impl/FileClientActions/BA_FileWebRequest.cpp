/*
 * Carries one file request of a behaviour tree from sending to result. Start builds and sends it;
 * HttpComplete or HttpFailed then checks the callback, puts the reply in board.response and lets
 * the subclass's HandleMessage decide the node state. Steps share the blackboard: BuildData
 * reports trouble through board.error, and later steps set both the error and nodeState or throw,
 * which the callers turn into a failed node. Start and both callbacks finish with ResumeTransfer,
 * so the state must be settled by then. The subclasses compare a file's tag, download a file and
 * upload one.
 */
#include "Networking/WMAPI/Impl/FileClientActions/BA_FileWebRequest.h"

#include "Analytics/JZAnalytics.h"
#include "IO/File/BaseFileIO.h"
#include "Networking/Http/HttpRequestManager.h"
#include "Networking/WMAPI/Impl/WMJSON.h"
#include "Networking/WMAPI/WMAccountTexts.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMManager.h"
#include "Networking/WMAPI/WMSecurity.h"
#include "Utilities/Compression/StringCompression.h"
#include "Utilities/Digests.h"
#include "Utilities/Encoding.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <stdexcept>

using namespace BehaviourTree;

namespace
{
constexpr int64_t HttpNotModified = 304;
constexpr int64_t HttpForbidden = 403;
constexpr int64_t HttpServerError = 500;
} // namespace

BA_FileWebRequest::~BA_FileWebRequest()
{
    // Only a request still in flight has an id here. It must be detached, or the manager would
    // call back into a destroyed object.
    if (m_RequestId == 0)
        return;
    if (IHttpRequestManager* manager = WMEndpoints::GetHttpRequestManager())
        manager->DetachCallback(this);
}

void BA_FileWebRequest::Start(IBlackboard* blackboard)
{
    // Set before sending, because AcceptCompletion refuses a callback in any other state, even one
    // that arrives during the send.
    nodeState = NODE_RUNNING;
    m_pBlackboard = static_cast<SWMFileClientBlackboard*>(blackboard);
    SWMFileClientBlackboard& board = Blackboard();
    HttpHeaderMap headers;
    AddHeaders(headers);
    std::string body;
    if (IsSignedRequest())
    {
        std::string data;
        BuildData(data);
        // BuildData has no return value and reports failure through board.error; nothing is signed
        // or sent then.
        if (board.error.code == kWMErrorNone)
            body = WMEndpoints::WriteSignedRequest(board.sessionToken, board.clientKey, board.sessionAppID,
                                                   board.sessionSkuID, data);
    }
    // Start does not clear board.error, so an error already there also stops the send and fails
    // the node.
    if (board.error.code == kWMErrorNone)
    {
        const int32_t id = WMEndpoints::SendHttpRequest(GetURL(), headers, body, GetRequestKey(), GetMethod(), this,
                                                        board.timeouts);
        // An id of 0 means the send failed. If the request finished during the call, nodeState has
        // moved on and the id is not kept, so the destructor does not detach a request that is
        // over.
        if (id == 0)
            SetError(kWMErrorRequest, "Sending a message gave an invalid request ID");
        else if (nodeState == NODE_RUNNING)
            m_RequestId = id;
    }
    if (board.error.code != kWMErrorNone)
        nodeState = NODE_FAILURE;
    WMFileClientImpl::ResumeTransfer(board);
}

bool BA_FileWebRequest::AcceptCompletion(const SHttpRequest& request, bool checkKey)
{
    // Cleared even when the callback is refused: the request is over either way and there is
    // nothing left to detach.
    m_RequestId = 0;
    // The state is tested before the key, so a late callback is reported as a state error even if
    // its key differs too.
    const char* refusal = nodeState != NODE_RUNNING                     ? "Invalid task state"
                          : checkKey && request.key != GetRequestKey() ? "Request callback key didn't match"
                                                                       : nullptr;
    if (!refusal)
        return true;
    SetError(kWMErrorRequest, refusal);
    nodeState = NODE_FAILURE;
    return false;
}

void BA_FileWebRequest::HttpComplete(const SHttpRequest& request)
{
    if (!m_pBlackboard)
        return;
    if (AcceptCompletion(request, true))
        try
        {
            // Parsed into a local record first, so an exception leaves the previous board.response
            // in place.
            SWMFileResponse record = ParseFileResponse(request);
            Blackboard().response = std::move(record);
            // ParseFileResponse can fail the node without throwing, as when ReadEnvelope refuses
            // the reply; the record is then stored but not handled.
            if (nodeState != NODE_FAILURE)
                HandleMessage();
        }
        catch (const std::exception& exception)
        {
            SendWMNetworkingError(kWMErrorTypeParse, exception.what(), GetURL());
            SetError(kWMErrorData, exception.what());
            nodeState = NODE_FAILURE;
        }
    WMFileClientImpl::ResumeTransfer(Blackboard());
}

void BA_FileWebRequest::HttpFailed(const SHttpRequest& request)
{
    if (!m_pBlackboard)
        return;
    if (AcceptCompletion(request, false))
    {
        // Failure is the default outcome. Only the 403 branch can withdraw it, by clearing the
        // error and handling an empty reply.
        nodeState = NODE_FAILURE;
        SetError(kWMErrorHttp, SHttpRequest::GetErrorString(request), std::string(), std::string(),
                 static_cast<int32_t>(request.httpStatus));
        if (request.httpStatus == HttpForbidden)
            HandleForbidden();
        else if (request.httpStatus >= HttpServerError)
            HandleServerFailure(request);
        else if (request.resultKind == HTTP_RESULT_COMPLETED)
            SendWMNetworkingError(kWMErrorTypeRequest, std::to_string(request.httpStatus), GetURL());
        else if (request.resultKind == HTTP_RESULT_FAILED)
            SendWMNetworkingError(kWMErrorTypeError, SHttpRequest::GetErrorString(request), GetURL());
        // Kinds 1 to 3 mean no network, which is no news for analytics.
    }
    WMFileClientImpl::ResumeTransfer(Blackboard());
}

// The storage answers 403 for a file it does not hold (or no longer lets this device have): the
// file is gone, which the subclass acts on like an empty reply.
void BA_FileWebRequest::HandleForbidden()
{
    SWMFileClientBlackboard& board = Blackboard();
    board.error = WMError();
    // A fresh response has no success and no content, so the header check finds no server copy and
    // succeeds, while a download stores empty content.
    board.response = SWMFileResponse();
    board.response.filename = board.filename;
    board.response.url = GetURL();
    // HttpFailed has already failed the node; that is undone so that HandleMessage decides the
    // outcome.
    nodeState = NODE_RUNNING;
    try
    {
        // HttpFailed catches nothing itself, so what HandleMessage throws has to be caught here.
        HandleMessage();
    }
    catch (const std::exception& exception)
    {
        SendWMNetworkingError(kWMErrorTypeParse, exception.what(), GetURL());
        SetError(kWMErrorData, exception.what());
        nodeState = NODE_FAILURE;
    }
}

void BA_FileWebRequest::HandleServerFailure(const SHttpRequest& request)
{
    SWMFileClientBlackboard& board = Blackboard();
    // Only the code changes; the status and text that HttpFailed set stay unless the reply
    // supplies something better below.
    board.error.code = kWMErrorServer;
    WMMessageResponse reply;
    // The result is not checked, since a failing server may send a body that is no envelope.
    // Fields are used only where they are not empty.
    WMJSON::TryParse(reply, request.responseBody);
    const int32_t status = static_cast<int32_t>(request.httpStatus);
    const WMMessageError& error = reply.error;
    // A status of 503 without an error type is reported as "503", and with the type Busy as ":503
    // : Busy".
    SendWMNetworkingError(kWMErrorTypeVyrn,
                          error.type.empty() ? StringHelper::Format("%d", status)
                                             : StringHelper::Format(":%d : %s", status, error.type),
                          GetURL());
    if (!error.type.empty())
        board.error.type = error.type;
    if (!error.details.reason.empty())
        board.error.reason = error.details.reason;
    if (!error.details.fix.empty())
        board.error.fix = error.details.fix;
}

SWMFileResponse BA_FileWebRequest::ParseFileResponse(const SHttpRequest& request)
{
    SWMFileResponse record;
    record.filename = Blackboard().filename;
    record.url = GetURL();
    // A 304 reply carries no body, so it is settled before anything is parsed, and content stays
    // empty.
    if (request.httpStatus == HttpNotModified)
    {
        record.success = true;
        record.etag = request.GetETagHeader();
        record.notModified = true;
        return record;
    }
    if (IsEnvelopeReply())
    {
        std::string data;
        // The error and the failed state are already set by ReadEnvelope, so the unfinished record
        // can simply be returned.
        if (!ReadEnvelope(request, data))
            return record;
        if (HasStoredFileContent())
        {
            WMMessageResponseFile file;
            if (!WMJSON::TryParse(file, data))
                throw std::runtime_error("Failed to parse WMMessageResponseFile");
            const WMMessageResponseFileStorage& storage = file.storage;
            // An empty name passes; any other must be a plain one, or the exception makes
            // HttpComplete fail the node.
            if (!storage.filename.empty() && !CBaseFileIO::IsPlainName(storage.filename))
                throw std::runtime_error("Refused the file name of the reply: " + storage.filename);
            record.filename = storage.filename;
            // The server's own flag: a correctly signed reply can still say that it has no file,
            // which BA_DownloadFileHeader treats as no conflict.
            record.success = storage.success;
            record.content = storage.data;
            record.url = storage.url;
            record.etag = storage.etag;
            record.storageOptions = storage.storageOptions;
        }
        else
        {
            // The envelope's data is the file itself here, so the tag has to come from the HTTP
            // header.
            record.success = true;
            record.etag = request.GetETagHeader();
            record.content = std::move(data);
            // A missing tag is reported to analytics only; the transfer goes on.
            if (record.etag.empty())
                ReportMissingETag(request);
        }
    }
    else
    {
        record.success = true;
        record.etag = request.GetETagHeader();
        record.content = request.responseBody;
        if (record.etag.empty())
            ReportMissingETag(request);
    }
    if (HasStoredFileContent())
        DecodeStoredFileContent(record);
    return record;
}

bool BA_FileWebRequest::ReadEnvelope(const SHttpRequest& request, std::string& data)
{
    WMMessageResponse reply;
    const bool read = WMJSON::TryParse(reply, request.responseBody);
    // Text that is no envelope and an envelope that carries an error both end here. Analytics
    // tells them apart, while the board gets whatever error texts the reply holds.
    if (!read || !reply.error.type.empty())
    {
        if (!read)
        {
            SKY_LOG("File transfer: the reply of %s is not a web-API envelope", HttpUrlForLog(GetURL()));
            SendWMNetworkingError(kWMErrorTypeParse, GetURL(), GetURL());
        }
        else
            SendWMNetworkingError(kWMErrorTypeVyrn, reply.error.type, GetURL());
        SetError(kWMErrorData, reply.error.details.reason, reply.error.type, reply.error.details.fix);
        nodeState = NODE_FAILURE;
        return false;
    }
    const SWMFileClientBlackboard& board = Blackboard();
    // The data must match its signature under the session's token and client key before it is
    // handed on. The caller's string is untouched on every failure.
    if (!WMSecurity::Verify(board.sessionToken, board.clientKey, reply.data, reply.sig))
    {
        SendWMNetworkingError(kWMErrorTypeSecurity, "Invalid Payload", GetURL());
        SetError(kWMErrorSignature, "Signatures don't match");
        nodeState = NODE_FAILURE;
        return false;
    }
    data = std::move(reply.data);
    return true;
}

void BA_FileWebRequest::DecodeStoredFileContent(SWMFileResponse& record) const
{
    // Empty content is left alone, so a reply without file data is not mistaken for a bad
    // encoding.
    if (nodeState == NODE_FAILURE || record.content.empty())
        return;
    std::string compressed;
    // Undoes BA_UploadFile::BuildData in reverse: that compresses and then encodes, so the base64
    // layer comes off first.
    if (!TryDecodeBase64(record.content, compressed))
        throw std::runtime_error("Failed to b64 decode file data");
    std::string plain;
    if (!UncompressToString(reinterpret_cast<const uint8_t*>(compressed.data()), compressed.size(), plain))
        throw std::runtime_error("Failed to decompress file data");
    record.content = std::move(plain);
}

void BA_FileWebRequest::ReportMissingETag(const SHttpRequest& request) const
{
    SAnalyticsEvent event("MissingEtag");
    event.AddParameter("url", GetURL());
    event.AddParameter("headers", request.GetResponseHeadersText());
    event.AddParameter("method", HttpMethodName(GetMethod()));
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Framework, 2);
}

std::string BA_FileWebRequest::GetRouteURL(const std::string& route) const
{
    return WMEndpoints::GetBaseURL(Blackboard().environment) + route;
}

std::string BA_FileWebRequest::GetPublicFileURL() const
{
    const SWMFileClientBlackboard& board = Blackboard();
    return WMEndpoints::GetPublicFileURL(board.environment, board.appID, board.owner, board.filename);
}

void BA_FileWebRequest::SetError(int32_t code, const std::string& reason, const std::string& type,
                                 const std::string& fix, int32_t httpStatus)
{
    // The whole error is replaced, so nothing from an earlier one survives in fields the caller
    // leaves out.
    Blackboard().error = WMError(code, reason, type, fix, httpStatus);
}

void BA_FileWebRequest::RecordCacheEntry(const std::string& path, const std::string& etag,
                                         const std::string& digest)
{
    Blackboard().client->RecordCacheEntry(path, etag, digest);
}

// Fails in two ways. A missing file interface or a file that does not open throws, for
// HttpComplete or HandleForbidden to catch. Any other failure sets the error, fails the node and
// returns false, on which the caller must return without touching nodeState.
bool BA_FileWebRequest::StoreFile(const std::string& path, const std::string& bytes, const char* openFailure,
                                  const char* writeFailure)
{
    if (!m_pFileIO)
        throw std::runtime_error(openFailure);
    // Through a temporary file, so that a failed write leaves the previous copy whole.
    const SFileIOResult written =
        m_pFileIO->WriteWholeFile(path, m_pFileIO->CachePolicy, bytes.data(), bytes.size(), IFile::WRITE_NO_SYNC);
    if (written.status == FILEIO_OPEN_FAILED)
        throw std::runtime_error(openFailure);
    if (written.status == FILEIO_SUCCESS)
        return true;
    SetError(kWMErrorFileWrite, written.message, writeFailure);
    SendWMNetworkingError(kWMErrorTypeFileWrite, Blackboard().error.ToString(), path);
    nodeState = NODE_FAILURE;
    return false;
}

bool BA_DownloadFileHeader::IsSignedRequest() const
{
    // A request goes unsigned only if publicFetch is set and the file is public; a private file is
    // signed whatever the flag says.
    return !(publicFetch && Blackboard().IsPublic());
}

std::string BA_DownloadFileHeader::GetURL() const
{
    const SWMFileClientBlackboard& board = Blackboard();
    // A URL given on the board wins over both routes, but does not change whether the request is
    // signed.
    if (!board.url.empty())
        return board.url;
    return IsSignedRequest() ? GetRouteURL(WMEndpoints::StorageLoad()) : GetPublicFileURL();
}

void BA_DownloadFileHeader::BuildData(std::string& data)
{
    const SWMFileClientBlackboard& board = Blackboard();
    // The last field is false here and true in BA_DownloadFile, which is the one difference
    // between the two bodies.
    data = WMJSON::WriteText(WMMessageStorageLoad{board.filename, board.owner, false});
}

void BA_DownloadFileHeader::HandleMessage()
{
    SWMFileClientBlackboard& board = Blackboard();
    const std::string localPath = board.GetKey();
    const bool cached = board.client->IsFileCached(localPath);
    const std::string cachedETag = board.client->GetCachedETag(localPath);
    const bool localFileExists = m_pFileIO && m_pFileIO->FileExists(localPath, m_pFileIO->CachePolicy);
    const std::string& replyETag = board.response.etag;
    // The findings go to the manager's blackboard whatever the outcome, if there is one.
    if (SWMManagerBlackboard* manager = WMManager::GetInstance()->GetBlackboard())
    {
        manager->cachedETag = cachedETag;
        manager->localFileExists = localFileExists;
        manager->replyETag = replyETag;
    }
    // A matching tag is not enough: the file must still be on disk, and an empty reply tag never
    // matches. If the server has a copy and this is false, the node fails without an error on the
    // board, which means that the copies differ.
    const bool upToDate = !replyETag.empty() && cached && cachedETag == replyETag && localFileExists;
    // Without a server copy there is nothing to conflict with.
    nodeState = upToDate || !board.response.success ? NODE_SUCCESS : NODE_FAILURE;
}

bool BA_DownloadFile::UsesPublicURL() const
{
    return allowPublicURL && Blackboard().IsPublic();
}

void BA_DownloadFile::AddHeaders(HttpHeaderMap& headers) const
{
    const SWMFileClientBlackboard& board = Blackboard();
    const std::string etag = board.client->GetCachedETag(board.GetLocalPath());
    // Lets the server answer 304 when the local copy is current. Without a known tag the header is
    // left out and the full file comes back.
    if (!etag.empty())
        headers["If-None-Match"] = etag;
}

void BA_DownloadFile::BuildData(std::string& data)
{
    const SWMFileClientBlackboard& board = Blackboard();
    data = WMJSON::WriteText(WMMessageStorageLoad{board.filename, board.owner, true});
}

std::string BA_DownloadFile::GetRequestKey() const
{
    // AcceptCompletion compares this with the key of the finished request, so allowPublicURL and
    // the file's public state must not change while a request runs.
    return UsesPublicURL() ? "WM-load-public" : "WM-load";
}

std::string BA_DownloadFile::GetURL() const
{
    const SWMFileClientBlackboard& board = Blackboard();
    if (!board.url.empty())
        return board.url;
    return UsesPublicURL() ? GetPublicFileURL() : GetRouteURL(WMEndpoints::StorageLoad());
}

void BA_DownloadFile::HandleMessage()
{
    SWMFileClientBlackboard& board = Blackboard();
    const std::string localPath = board.GetLocalPath();
    if (board.response.notModified)
    {
        // A 304 reply is only useful while the local copy still exists.
        if (m_pFileIO && m_pFileIO->FileExists(localPath, m_pFileIO->CachePolicy))
        {
            nodeState = NODE_SUCCESS;
            return;
        }
        const std::string message = StringHelper::Format(
            "Got cache file up to date for file %s, but file does not exist locally", board.filename);
        SKY_LOG("%s", message);
        // Without this the stale tag would go out again and the next attempt could end in the same
        // 304.
        board.client->RemoveCachedEntry(localPath);
        SetError(kWMErrorData, message);
        nodeState = NODE_FAILURE;
        return;
    }
    // The digest recorded below is taken from these bytes, after any protection, so it describes
    // the file on disk and not the text the server sent.
    const std::string bytes = board.protect
                                  ? CJSONWrapper::EncodeFileData(board.response.content, ENCRYPTION_PROTECTED)
                                  : board.response.content;
    if (!StoreFile(localPath, bytes, "Failed to open file for storing downloaded data",
                   "Failed to write downloaded file data"))
        return;
    // Recorded only after the file is stored; otherwise a tag could vouch for content that was
    // never written.
    if (recordMetadata)
        RecordCacheEntry(localPath, board.response.etag, GetSaltedMD5Hex(bytes));
    nodeState = NODE_SUCCESS;
}

std::string BA_UploadFile::GetURL() const
{
    return GetRouteURL(buffered ? WMEndpoints::StorageSaveBuffer() : WMEndpoints::StorageSave());
}

void BA_UploadFile::BuildData(std::string& data)
{
    SWMFileClientBlackboard& board = Blackboard();
    std::string compressed;
    if (!CompressToString(std::vector<uint8_t>(board.data.begin(), board.data.end()), compressed))
    {
        // Setting the error is what keeps Start from sending, as data is still empty at this
        // point.
        SetError(kWMErrorData, "Failed to compress file data");
        return;
    }
    std::string encoded;
    // The compressed bytes are binary, so they are turned into text before they go into the JSON
    // message.
    if (!TryEncodeBase64(compressed, encoded))
    {
        SetError(kWMErrorData, "Failed to b64 encode file data");
        return;
    }
    WMEndpointFileOptions options;
    options.isPublic = board.IsPublic();
    options.render = "plain";
    options.contentType = "application/json";
    if (buffered)
        data = WMJSON::WriteText(
            WMMessageStorageSaveBuffer{board.filename, std::move(encoded), options, "AWS:S3", maximumBufferDuration});
    else
        data = WMJSON::WriteText(WMMessageStorageSave{board.filename, std::move(encoded), options});
}

void BA_UploadFile::HandleMessage()
{
    SWMFileClientBlackboard& board = Blackboard();
    const std::string localPath = board.GetKey();
    // The local copy holds the bytes as they were given, not the compressed form that was sent.
    // board.data must therefore stay unchanged from Start until the reply.
    const std::string bytes(board.data.begin(), board.data.end());
    if (!StoreFile(localPath, bytes, "Unable to open file for caching uploaded data",
                   "Failed to write uploaded file data"))
        return;
    // Ties the reply's tag to the bytes just stored, under the key used for the path.
    RecordCacheEntry(localPath, board.response.etag, GetSaltedMD5Hex(bytes));
    nodeState = NODE_SUCCESS;
}
