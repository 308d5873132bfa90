#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Base64 with the standard alphabet ("+", "/") and "=" padding.

// Throws std::length_error when the encoded length cannot be represented.
std::string EncodeBase64(const std::string& bytes);

// White space and "=" are skipped wherever they appear, so line-wrapped and unpadded input
// decode alike. Throws std::invalid_argument on any other character outside the alphabet.
std::string DecodeBase64(const std::string& text);

// Both replace the output only on success.
bool TryEncodeBase64(const std::string& bytes, std::string& out);
bool TryDecodeBase64(const std::string& text, std::string& out);

// Two lower-case hexadecimal digits per byte.
std::string ToHexString(const uint8_t* bytes, size_t length);

// Each pair of characters becomes one byte (a final single character on its own); a pair that
// is not hexadecimal gives the value of its leading hexadecimal digits, or 0.
std::vector<uint8_t> HexToBytes(const std::string& hex);
