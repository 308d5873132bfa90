/*
 * Converts bytes to and from base64 and hexadecimal text. Both base64 directions push input into a
 * bit accumulator and take out whole units, 6 bits when encoding and 8 when decoding. The Try
 * forms wrap the throwing ones and turn their exceptions into a false result.
 */
#include "Utilities/Encoding.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <stdexcept>

namespace
{
constexpr char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Both conversions report failure with a std::logic_error.
bool TryConvert(std::string (*convert)(const std::string&), const std::string& in, std::string& out)
{
    try
    {
        // The assignment runs only after convert has returned, so a throw leaves out as it was.
        out = convert(in);
        return true;
    }
    catch (const std::logic_error&)
    {
        return false;
    }
}
} // namespace

std::string EncodeBase64(const std::string& bytes)
{
    // Rounds up without adding to the size first, which could overflow: 4 bytes give 2 groups, so
    // 8 characters.
    const size_t groups = bytes.size() / 3 + (bytes.size() % 3 != 0);
    if (groups > std::numeric_limits<size_t>::max() / 4)
        throw std::length_error("Converting too large a string to base64.");
    // Filled with '=' up front, so the places the loop never writes are already the padding.
    std::string out(groups * 4, '=');
    size_t at = 0;
    uint32_t accumulator = 0;
    int bits = 0;
    for (unsigned char byte : bytes)
    {
        accumulator = (accumulator << 8) | byte;
        bits += 8;
        while (bits >= 6)
        {
            bits -= 6;
            out[at++] = Base64Alphabet[(accumulator >> bits) & 0x3F];
        }
    }
    // The last 2 or 4 bits are moved to the top of a 6-bit value. The single byte "M" (0x4D) gives
    // 19 and then 16, so "TQ==".
    if (bits > 0)
        out[at] = Base64Alphabet[(accumulator << (6 - bits)) & 0x3F];
    return out;
}

std::string DecodeBase64(const std::string& text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t accumulator = 0;
    int bits = 0;
    for (unsigned char c : text)
    {
        if (c == '=' || std::isspace(c))
            continue;
        const int value = Base64Value(c);
        if (value < 0)
            throw std::invalid_argument("This contains characters not legal in a base64 encoded string.");
        accumulator = (accumulator << 6) | static_cast<uint32_t>(value);
        bits += 6;
        // Fewer than 8 bits left at the end are dropped: "TQ" carries 12 bits and yields one byte.
        if (bits >= 8)
        {
            bits -= 8;
            out.push_back(static_cast<char>((accumulator >> bits) & 0xFF));
        }
    }
    return out;
}

bool TryEncodeBase64(const std::string& bytes, std::string& out)
{
    return TryConvert(EncodeBase64, bytes, out);
}

bool TryDecodeBase64(const std::string& text, std::string& out)
{
    return TryConvert(DecodeBase64, text, out);
}

std::string ToHexString(const uint8_t* bytes, size_t length)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(length * 2, '0');
    for (size_t i = 0; i < length; ++i)
    {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return out;
}

std::vector<uint8_t> HexToBytes(const std::string& hex)
{
    std::vector<uint8_t> out;
    out.reserve(hex.size() / 2 + 1);
    for (size_t at = 0; at < hex.size(); at += 2)
    {
        const size_t end = std::min(at + 2, hex.size());
        int value = 0;
        // Stops at the first character that is not a digit, so "4G" gives 4 and "G4" gives 0.
        for (size_t i = at; i < end && HexValue(hex[i]) >= 0; ++i)
            value = value * 16 + HexValue(hex[i]);
        out.push_back(static_cast<uint8_t>(value));
    }
    return out;
}
