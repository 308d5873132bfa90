#pragma once

#include <cstdint>
#include <exception>
#include <string>

// Thrown by the digest wrappers: code 1 when a file cannot be read, 2 when the self-test fails.
class hlException : public std::exception
{
public:
    hlException(int32_t code, std::string message) : m_code(code), m_message(std::move(message)) {}

    int32_t GetCode() const { return m_code; }
    const std::string& GetMessage() const { return m_message; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    int32_t m_code;
    std::string m_message;
};

// A running message digest, returned as lower-case hexadecimal text.
class hashwrapper
{
public:
    virtual std::string FinishHex() = 0;
    virtual void Update(const void* bytes, int32_t length) = 0;
    virtual void Reset() = 0;
    virtual std::string GetExpectedTestDigest() const = 0;
    virtual ~hashwrapper() = default;

    // Throws hlException (code 2) when the digest of the test sentence is not the known one.
    virtual void SelfTest();
    virtual std::string HashString(const std::string& text);
    // Reads the file with the standard streams; throws hlException (code 1) when it will not open.
    virtual std::string HashFile(const std::string& path);

protected:
    const std::string m_testSentence = "The quick brown fox jumps over the lazy dog";
};

struct evp_md_ctx_st;
struct evp_md_st;

// The digest algorithms come from libcrypto; this keeps one running context per wrapper.
class CEvpHashWrapper : public hashwrapper
{
public:
    ~CEvpHashWrapper() override;
    CEvpHashWrapper(const CEvpHashWrapper&) = delete;
    CEvpHashWrapper& operator=(const CEvpHashWrapper&) = delete;

    std::string FinishHex() override;
    void Update(const void* bytes, int32_t length) override;
    void Reset() override;

    // Completes the digest into out (room for MaxDigestSize bytes) and returns its length.
    uint32_t FinishRaw(uint8_t* out);

    static constexpr uint32_t MaxDigestSize = 64;

protected:
    explicit CEvpHashWrapper(const evp_md_st* algorithm);

private:
    const evp_md_st* m_algorithm;
    evp_md_ctx_st* m_context;
};

class md5wrapper : public CEvpHashWrapper
{
public:
    md5wrapper();
    std::string GetExpectedTestDigest() const override { return "9e107d9d372bb6826bd81d3542a419d6"; }
};

class sha1wrapper : public CEvpHashWrapper
{
public:
    sha1wrapper();
    std::string GetExpectedTestDigest() const override { return "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"; }
};
