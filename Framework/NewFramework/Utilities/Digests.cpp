/*
 * Computes MD5 and HMAC-SHA1 digests through the hash wrappers and compares signatures. The salted
 * form runs MD5 twice, the second time over the first hex digest set between two build strings.
 * The HMAC feeds the raw digest of an inner SHA-1 pass into an outer one.
 */
#include "Utilities/Digests.h"

#include "Utilities/HashWrapper.h"

#include <algorithm>
#include <openssl/crypto.h>

#ifndef SKYRALLY_DIGEST_SALT_PREFIX
#error "SKYRALLY_DIGEST_SALT_PREFIX is set by the build"
#endif
// sizeof counts the literal's terminating zero, so each number is one above the length in its
// message.
static_assert(sizeof(SKYRALLY_DIGEST_SALT_PREFIX) == 16, "the digest salt prefix has 15 characters");
static_assert(sizeof(SKYRALLY_DIGEST_SALT_SUFFIX) == 15, "the digest salt suffix has 14 characters");

std::string GetMD5Hex(const std::string& text)
{
    md5wrapper md5;
    md5.Reset();
    md5.Update(text.data(), static_cast<int32_t>(text.size()));
    return md5.FinishHex();
}

std::string GetSaltedMD5Hex(const std::string& text)
{
    return GetMD5Hex(SKYRALLY_DIGEST_SALT_PREFIX + GetMD5Hex(text) + SKYRALLY_DIGEST_SALT_SUFFIX);
}

namespace
{
std::string RawSHA1(const std::string& first, const std::string& second)
{
    sha1wrapper sha1;
    sha1.Update(first.data(), static_cast<int32_t>(first.size()));
    sha1.Update(second.data(), static_cast<int32_t>(second.size()));
    uint8_t digest[CEvpHashWrapper::MaxDigestSize];
    const uint32_t length = sha1.FinishRaw(digest);
    return std::string(reinterpret_cast<const char*>(digest), length);
}
} // namespace

std::string GetHMACSHA1Hex(const std::string& key, const std::string& message, int32_t blockSize)
{
    const size_t block = static_cast<size_t>(std::max(blockSize, 0));
    // With a block of 64, an 80-byte key shrinks to its 20-byte digest, then grows to 64 with
    // zeros.
    std::string paddedKey = key.size() > block ? RawSHA1(key, {}) : key;
    // The max keeps the whole key when the block is shorter than the digest.
    paddedKey.resize(std::max(block, paddedKey.size()), '\0');

    std::string innerKey = paddedKey;
    std::string outerKey = paddedKey;
    for (size_t i = 0; i < paddedKey.size(); ++i)
    {
        innerKey[i] = static_cast<char>(paddedKey[i] ^ 0x36);
        outerKey[i] = static_cast<char>(paddedKey[i] ^ 0x5c);
    }
    const std::string inner = RawSHA1(innerKey, message);

    sha1wrapper sha1;
    sha1.Update(outerKey.data(), static_cast<int32_t>(outerKey.size()));
    sha1.Update(inner.data(), static_cast<int32_t>(inner.size()));
    return sha1.FinishHex();
}

bool ConstantTimeEquals(const std::string& a, const std::string& b)
{
    // Sizes go first because CRYPTO_memcmp reads a.size() bytes from both strings.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}
