/*
 * Computes message digests of strings, files or bytes fed in pieces, using libcrypto, and returns
 * them as hexadecimal text. The base class runs a digest as Reset, Update and FinishHex; the EVP
 * class carries out those steps on one context that it owns from constructor to destructor. A
 * finished context needs a Reset before it takes more bytes, so both convenience methods start
 * with one.
 */
#include "Utilities/HashWrapper.h"

#include "Utilities/Encoding.h"
#include "Utilities/Logger.h"

#include <fstream>
#include <new>
#include <openssl/evp.h>

void hashwrapper::SelfTest()
{
    const std::string result = HashString(m_testSentence);
    const std::string expected = GetExpectedTestDigest();
    if (result != expected)
        throw hlException(2, "hashlib test-error: \"" + result + "\" is not \"" + expected +
                                 "\" as supposed to be.");
}

std::string hashwrapper::HashString(const std::string& text)
{
    Reset();
    Update(text.data(), static_cast<int32_t>(text.size()));
    return FinishHex();
}

std::string hashwrapper::HashFile(const std::string& path)
{
    Reset();
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        throw hlException(1, "Cannot read file \"" + path + "\".");
    char block[1024];
    // The last read usually comes up short and fails, yet still delivers bytes, so the count is
    // tested as well: 1500 bytes arrive as 1024 and 476, then a count of 0 ends the loop.
    while (file.read(block, sizeof(block)) || file.gcount() > 0)
        Update(block, static_cast<int32_t>(file.gcount()));
    return FinishHex();
}

CEvpHashWrapper::CEvpHashWrapper(const evp_md_st* algorithm)
    : m_algorithm(algorithm), m_context(EVP_MD_CTX_new())
{
    if (!m_context)
        throw std::bad_alloc();
    Reset();
}

CEvpHashWrapper::~CEvpHashWrapper()
{
    EVP_MD_CTX_free(m_context);
}

void CEvpHashWrapper::Reset()
{
    if (EVP_DigestInit_ex(m_context, m_algorithm, nullptr) != 1)
        SKY_LOG("Digest %s is not available", EVP_MD_get0_name(m_algorithm));
}

void CEvpHashWrapper::Update(const void* bytes, int32_t length)
{
    if (length > 0)
        EVP_DigestUpdate(m_context, bytes, static_cast<size_t>(length));
}

uint32_t CEvpHashWrapper::FinishRaw(uint8_t* out)
{
    // FinishRaw cannot check the caller's buffer, so this ties the promised size to the library's
    // largest digest.
    static_assert(MaxDigestSize >= EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context, out, &length) != 1)
        length = 0;
    return length;
}

std::string CEvpHashWrapper::FinishHex()
{
    uint8_t digest[MaxDigestSize];
    const uint32_t length = FinishRaw(digest);
    return ToHexString(digest, length);
}

md5wrapper::md5wrapper() : CEvpHashWrapper(EVP_md5()) {}

sha1wrapper::sha1wrapper() : CEvpHashWrapper(EVP_sha1()) {}
