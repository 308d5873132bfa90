/*
 * Writes and reads the fixed header in front of each datagram's message. Parse rejects a datagram
 * at the first check it fails and fills its result only once all have passed, while Append writes
 * the same layout without checking anything. Nothing is kept between calls, so callers supply the
 * ids, sequences and buffers.
 */
#include "Networking/Core/DatagramFraming.h"

namespace DatagramFraming
{
namespace
{
constexpr uint8_t Magic[2] = {0x52, 0x54};

uint32_t ReadUInt32(const uint8_t* in)
{
    // Lowest byte first whatever the host's byte order: 01 02 00 00 reads as 513.
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
           static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

void AppendUInt32(uint32_t value, std::vector<uint8_t>& out)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
} // namespace

eParseResult Parse(const uint8_t* data, size_t size, size_t maxDatagramBytes, SDatagram& out)
{
    if (size < HeaderBytes)
        return eParseResult::TooShort;
    if (data[0] != Magic[0] || data[1] != Magic[1])
        return eParseResult::BadMagic;
    if (data[2] != Version)
        return eParseResult::BadVersion;
    uint8_t kind = data[3];
    if (kind < static_cast<uint8_t>(eKind::Hello) || kind > static_cast<uint8_t>(eKind::Close))
        return eParseResult::BadKind;
    // Cannot wrap, since sizes below the header were turned away above.
    size_t messageSize = size - HeaderBytes;
    bool isData = kind == static_cast<uint8_t>(eKind::Data);
    // The limit counts the header too: a limit of 100 leaves 88 message bytes.
    if (size > maxDatagramBytes || (isData ? messageSize == 0 : messageSize != 0))
        return eParseResult::BadSize;
    out.kind = static_cast<eKind>(kind);
    out.connectionId = ReadUInt32(data + 4);
    out.sequence = ReadUInt32(data + 8);
    // Not a copy, so the received buffer must outlive the result.
    out.message = data + HeaderBytes;
    out.messageSize = messageSize;
    return eParseResult::Ok;
}

bool PeekConnectionId(const uint8_t* data, size_t size, uint32_t& connectionId)
{
    if (size < HeaderBytes)
        return false;
    connectionId = ReadUInt32(data + 4);
    return true;
}

const char* ParseResultText(eParseResult result)
{
    switch (result)
    {
    case eParseResult::Ok:
        return "ok";
    case eParseResult::TooShort:
        return "shorter than its header";
    case eParseResult::BadMagic:
        return "wrong magic bytes";
    case eParseResult::BadVersion:
        return "unknown version";
    case eParseResult::BadKind:
        return "unknown kind";
    case eParseResult::BadSize:
        return "wrong size for its kind";
    }
    return "unknown";
}

// Adds to the end of the buffer without clearing it; leftover bytes would precede the header.
void Append(eKind kind, uint32_t connectionId, uint32_t sequence, const uint8_t* message, size_t size,
            std::vector<uint8_t>& out)
{
    out.push_back(Magic[0]);
    out.push_back(Magic[1]);
    out.push_back(Version);
    out.push_back(static_cast<uint8_t>(kind));
    AppendUInt32(connectionId, out);
    AppendUInt32(sequence, out);
    // A message pointer may be null when the size is 0.
    if (size > 0)
        out.insert(out.end(), message, message + size);
}
} // namespace DatagramFraming
