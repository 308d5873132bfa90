#pragma once

#include "Networking/Http/HttpCallback.h"
#include "Networking/WMAPI/Impl/WMFileClientImpl.h"
#include "Utilities/BehaviourTree.h"

#include <cstdint>
#include <memory>
#include <string>

class CBaseFileIO;

// A leaf of a file transfer that sends one request (a signed envelope or a plain fetch), turns
// the reply into the blackboard's response and its failures into the blackboard's error and an
// analytics event, then lets the subclass act on the reply. It never retries, and once the
// transfer has an error it sends nothing. Nothing it reads or writes throws out of it.
class BA_FileWebRequest : public BehaviourTree::Leaf, public IHttpCallback
{
public:
    explicit BA_FileWebRequest(CBaseFileIO* io) : m_pFileIO(io) {}
    // A request still out is detached, so that its reply finds nobody.
    ~BA_FileWebRequest() override;

    void Start(BehaviourTree::IBlackboard* blackboard) override;
    void HttpComplete(const SHttpRequest& request) override;
    void HttpFailed(const SHttpRequest& request) override;

    virtual void AddHeaders(HttpHeaderMap& headers) const {}
    virtual void BuildData(std::string& data) = 0;
    virtual std::string GetRequestKey() const = 0;
    virtual std::string GetURL() const = 0;
    virtual void HandleMessage() = 0;
    virtual bool IsEnvelopeReply() const = 0;
    virtual bool HasStoredFileContent() const = 0;
    virtual bool IsSignedRequest() const = 0;
    virtual HTTP_METHOD GetMethod() const { return HTTP_POST; }

protected:
    SWMFileClientBlackboard& Blackboard() const { return *m_pBlackboard; }
    // The web-API base URL of the transfer's environment, followed by the route.
    std::string GetRouteURL(const std::string& route) const;
    std::string GetPublicFileURL() const;
    void SetError(int32_t code, const std::string& reason, const std::string& type = std::string(),
                  const std::string& fix = std::string(), int32_t httpStatus = -1);
    void RecordCacheEntry(const std::string& path, const std::string& etag, const std::string& digest);
    // Replaces the file below the Cache folder with the bytes. A file that cannot be opened
    // throws openFailure; a failed write records error 10 with writeFailure, fails the action
    // and answers false.
    bool StoreFile(const std::string& path, const std::string& bytes, const char* openFailure,
                   const char* writeFailure);

    CBaseFileIO* m_pFileIO;

private:
    SWMFileResponse ParseFileResponse(const SHttpRequest& request);
    // The envelope's data, or empty with the action failed.
    bool ReadEnvelope(const SHttpRequest& request, std::string& data);
    void DecodeStoredFileContent(SWMFileResponse& record) const;
    void ReportMissingETag(const SHttpRequest& request) const;
    void HandleForbidden();
    void HandleServerFailure(const SHttpRequest& request);
    // A completion that this action does not expect fails it.
    bool AcceptCompletion(const SHttpRequest& request, bool checkKey);

    SWMFileClientBlackboard* m_pBlackboard = nullptr;
    int32_t m_RequestId = 0;
};

// The upload's check of the server copy: succeeds when the server holds none, or the copy this
// device last stored (same entity tag, local file present); fails when the server's differs.
class BA_DownloadFileHeader : public BA_FileWebRequest
{
public:
    BA_DownloadFileHeader(CBaseFileIO* io, bool publicFetch) : BA_FileWebRequest(io), publicFetch(publicFetch) {}

    std::unique_ptr<BehaviourTree::Action> Clone() const override
    {
        return std::make_unique<BA_DownloadFileHeader>(m_pFileIO, publicFetch);
    }
    void BuildData(std::string& data) override;
    std::string GetRequestKey() const override { return "WM-pre-load"; }
    std::string GetURL() const override;
    void HandleMessage() override;
    bool IsEnvelopeReply() const override { return IsSignedRequest(); }
    bool HasStoredFileContent() const override { return IsSignedRequest(); }
    bool IsSignedRequest() const override;
    HTTP_METHOD GetMethod() const override { return IsSignedRequest() ? HTTP_POST : HTTP_HEAD; }

    const bool publicFetch;
};

// Fetches the file and keeps it below the Cache folder (in the protected format when the
// transfer asks), asking for it only when it changed when an entity tag is cached.
class BA_DownloadFile : public BA_FileWebRequest
{
public:
    BA_DownloadFile(CBaseFileIO* io, bool recordMetadata, bool allowPublicURL, bool envelopeReply,
                    bool storedFileContent)
        : BA_FileWebRequest(io), recordMetadata(recordMetadata), allowPublicURL(allowPublicURL),
          envelopeReply(envelopeReply), storedFileContent(storedFileContent)
    {
    }

    std::unique_ptr<BehaviourTree::Action> Clone() const override
    {
        return std::make_unique<BA_DownloadFile>(m_pFileIO, recordMetadata, allowPublicURL, envelopeReply,
                                                 storedFileContent);
    }
    void AddHeaders(HttpHeaderMap& headers) const override;
    void BuildData(std::string& data) override;
    std::string GetRequestKey() const override;
    std::string GetURL() const override;
    void HandleMessage() override;
    bool IsEnvelopeReply() const override { return envelopeReply || IsSignedRequest(); }
    bool HasStoredFileContent() const override { return storedFileContent; }
    bool IsSignedRequest() const override { return !UsesPublicURL(); }
    HTTP_METHOD GetMethod() const override { return IsSignedRequest() ? HTTP_POST : HTTP_GET; }

    const bool recordMetadata;
    const bool allowPublicURL;
    const bool envelopeReply;
    const bool storedFileContent;

private:
    bool UsesPublicURL() const;
};

// Saves the transfer's data on the server (base64 of its zlib stream), then keeps it as the
// local copy with the server's new entity tag.
class BA_UploadFile : public BA_FileWebRequest
{
public:
    BA_UploadFile(CBaseFileIO* io, bool buffered, uint64_t maximumBufferDuration)
        : BA_FileWebRequest(io), buffered(buffered), maximumBufferDuration(maximumBufferDuration)
    {
    }

    std::unique_ptr<BehaviourTree::Action> Clone() const override
    {
        return std::make_unique<BA_UploadFile>(m_pFileIO, buffered, maximumBufferDuration);
    }
    void BuildData(std::string& data) override;
    std::string GetRequestKey() const override { return "WM-save"; }
    std::string GetURL() const override;
    void HandleMessage() override;
    bool IsEnvelopeReply() const override { return true; }
    bool HasStoredFileContent() const override { return true; }
    bool IsSignedRequest() const override { return true; }

    const bool buffered;
    const uint64_t maximumBufferDuration;
};
