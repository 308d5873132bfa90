#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Framing of the UDP transport: one datagram carries a 12-byte header and at most one message.
//   0  'R' 'T'   magic
//   2  1         version
//   3  kind
//   4  uint32    connection id (non-zero, chosen by the connecting side)
//   8  uint32    sequence (per sender and connection, 1 for the first datagram of any kind)
//   12 message   DATA only, at least one byte
namespace DatagramFraming
{
inline constexpr size_t HeaderBytes = 12;
inline constexpr uint8_t Version = 1;

enum class eKind : uint8_t
{
    Hello = 1,
    HelloAck = 2,
    Data = 3,
    Keepalive = 4,
    Close = 5,
};

struct SDatagram
{
    eKind kind = eKind::Hello;
    uint32_t connectionId = 0;
    uint32_t sequence = 0;
    // Points into the parsed bytes.
    const uint8_t* message = nullptr;
    size_t messageSize = 0;
};

enum class eParseResult
{
    Ok,
    TooShort,
    BadMagic,
    BadVersion,
    BadKind,
    BadSize,
};

// Checks everything a datagram can be checked for on its own; the connection id and the
// sequence are the receiving connection's to judge.
eParseResult Parse(const uint8_t* data, size_t size, size_t maxDatagramBytes, SDatagram& out);
const char* ParseResultText(eParseResult result);
// The connection id of a datagram long enough for a header, whatever else is wrong with it, so
// that a listener can route it to the connection that judges it; false when too short.
bool PeekConnectionId(const uint8_t* data, size_t size, uint32_t& connectionId);

void Append(eKind kind, uint32_t connectionId, uint32_t sequence, const uint8_t* message, size_t size,
            std::vector<uint8_t>& out);
} // namespace DatagramFraming
