#pragma once

#include <cstdint>
#include <string>

// MD5 of the text's bytes as 32 lower-case hexadecimal digits.
std::string GetMD5Hex(const std::string& text);
// The same digest under the name the ad code uses for its keys.
inline std::string MD5HexString(const std::string& text)
{
    return GetMD5Hex(text);
}

// MD5 of prefix + MD5(text) + suffix, with two fixed strings of the build: proves that stored
// data was written by this program. Corruption detection, not secrecy.
std::string GetSaltedMD5Hex(const std::string& text);

// HMAC-SHA1 (RFC 2104) as 40 lower-case hexadecimal digits; callers pass a block size of 64.
std::string GetHMACSHA1Hex(const std::string& key, const std::string& message, int32_t blockSize);

// Compares two signatures in time that depends only on their lengths.
bool ConstantTimeEquals(const std::string& a, const std::string& b);
