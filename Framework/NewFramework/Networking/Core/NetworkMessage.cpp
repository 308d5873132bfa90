/*
 * Appends values to a byte buffer and reads them back at a cursor. Numbers pass through AddValue
 * or ReadValue, which convert between a value and its bits, and then through the little-endian
 * helpers, which move the bytes. Growth is checked against the size limit and reads against the
 * bytes left; both kinds of failure set the same flag, so a refused add also makes later reads
 * fail until the flag is reset. The buffer holds no type information, so reads must repeat the
 * order and types of the adds.
 */
#include "Networking/Core/NetworkMessage.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
// Messages are built on the network threads as well as the main thread.
std::atomic<uint64_t> lastMessageId{0};

constexpr size_t MaxMessageSize = std::numeric_limits<uint32_t>::max();

// The unsigned integer as wide as a float or a double, to carry its bits.
template <typename T> using UnsignedOfSize = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
} // namespace

CNetworkMessage::CNetworkMessage() : m_id(++lastMessageId) {}

CNetworkMessage::CNetworkMessage(std::vector<uint8_t> bytes)
    : m_bytes(std::move(bytes)), m_id(++lastMessageId)
{
    // An oversized buffer is dropped whole and the message starts out failed, because its length
    // would not fit the 32-bit size.
    if (m_bytes.size() > MaxMessageSize)
    {
        m_bytes.clear();
        m_failed = true;
    }
}

CNetworkMessage::~CNetworkMessage() = default;

bool CNetworkMessage::ReadFrom(const CNetworkMessage&)
{
    // The base has no fields to fill, so it copies nothing.
    return true;
}

void CNetworkMessage::CopyBytesFrom(const CNetworkMessage& source)
{
    m_bytes = source.m_bytes;
    // Remaining subtracts unsigned numbers: with the cursor at 10 and only 4 new bytes it would
    // wrap to 4294967290 and let reads run past the buffer.
    if (m_readCursor > m_bytes.size())
        m_readCursor = GetSize();
}

// Compares by subtraction because adding a huge size could overflow. The buffer stays within the
// maximum, so the difference cannot wrap.
bool CNetworkMessage::HasRoomFor(size_t size)
{
    // The cursors are 32-bit: a message never grows past what they can address.
    if (size <= MaxMessageSize - m_bytes.size())
        return true;
    m_failed = true;
    return false;
}

// The pointer is good only until the buffer next changes, since growing may move the storage. Null
// means nothing was added.
uint8_t* CNetworkMessage::Grow(size_t size)
{
    if (!HasRoomFor(size))
        return nullptr;
    size_t offset = m_bytes.size();
    m_bytes.resize(offset + size);
    return m_bytes.data() + offset;
}

// A refused read moves no cursor and leaves data as it was. On success data points into the
// message's own storage, and a size of 0 succeeds even at the end.
bool CNetworkMessage::Take(size_t size, const uint8_t*& data)
{
    if (m_failed)
        return false;
    if (size > Remaining())
    {
        m_failed = true;
        return false;
    }
    data = m_bytes.data() + m_readCursor;
    m_readCursor += static_cast<uint32_t>(size);
    return true;
}

void CNetworkMessage::AddLittleEndian(uint64_t value, size_t size)
{
    uint8_t* out = Grow(size);
    if (!out)
        return;
    // Shifting gives the same bytes whatever the host's byte order: 0x1234 in two bytes is written
    // as 34 12.
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool CNetworkMessage::ReadLittleEndian(uint64_t& out, size_t size)
{
    const uint8_t* in = nullptr;
    if (!Take(size, in))
        return false;
    out = 0;
    // Each byte is widened to 64 bits before the shift; as a plain int it could not be shifted by
    // 32 or more.
    for (size_t i = 0; i < size; ++i)
        out |= static_cast<uint64_t>(in[i]) << (8 * i);
    return true;
}

// Signed integers go through the unsigned type of their own width, so an int16 of -2 becomes
// 0xFFFE and is written as FE FF.
template <typename T> void CNetworkMessage::AddValue(T value)
{
    uint64_t bits;
    if constexpr (std::is_floating_point_v<T>)
    {
        UnsignedOfSize<T> raw;
        // Copies the bit pattern instead of converting the number: 1.0f gives 0x3F800000.
        std::memcpy(&raw, &value, sizeof raw);
        bits = raw;
    }
    else
        bits = static_cast<std::make_unsigned_t<T>>(value);
    AddLittleEndian(bits, sizeof(T));
}

// Reverses AddValue; out keeps its old value when the read fails.
template <typename T> bool CNetworkMessage::ReadValue(T& out)
{
    uint64_t bits;
    if (!ReadLittleEndian(bits, sizeof(T)))
        return false;
    if constexpr (std::is_floating_point_v<T>)
    {
        UnsignedOfSize<T> raw = static_cast<UnsignedOfSize<T>>(bits);
        std::memcpy(&out, &raw, sizeof out);
    }
    else
        out = static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
    return true;
}

void CNetworkMessage::AddUInt8(uint8_t value)
{
    AddValue(value);
}

void CNetworkMessage::AddBool(bool value)
{
    AddValue<uint8_t>(value ? 1 : 0);
}

void CNetworkMessage::AddInt16(int16_t value)
{
    AddValue(value);
}

void CNetworkMessage::AddUInt16(uint16_t value)
{
    AddValue(value);
}

void CNetworkMessage::AddInt32(int32_t value)
{
    AddValue(value);
}

void CNetworkMessage::AddUInt32(uint32_t value)
{
    AddValue(value);
}

void CNetworkMessage::AddInt64(int64_t value)
{
    AddValue(value);
}

void CNetworkMessage::AddUInt64(uint64_t value)
{
    AddValue(value);
}

void CNetworkMessage::AddFloat(float value)
{
    AddValue(value);
}

void CNetworkMessage::AddDouble(double value)
{
    AddValue(value);
}

void CNetworkMessage::AddBytes(const void* data, size_t size)
{
    // An empty block returns before the pointer is used, and one that is too large adds nothing
    // rather than a part.
    if (size == 0 || !HasRoomFor(size))
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
}

void CNetworkMessage::AddString(const std::string& text)
{
    // "Hi" is written as 02 00 00 00 48 69.
    AddUInt32(static_cast<uint32_t>(text.size()));
    AddBytes(text.data(), text.size());
}

bool CNetworkMessage::ReadUInt8(uint8_t& out)
{
    return ReadValue(out);
}

bool CNetworkMessage::ReadInt16(int16_t& out)
{
    return ReadValue(out);
}

bool CNetworkMessage::ReadUInt16(uint16_t& out)
{
    return ReadValue(out);
}

bool CNetworkMessage::ReadInt32(int32_t& out)
{
    return ReadValue(out);
}

bool CNetworkMessage::ReadUInt32(uint32_t& out)
{
    return ReadValue(out);
}

bool CNetworkMessage::ReadInt64(int64_t& out)
{
    return ReadValue(out);
}

bool CNetworkMessage::ReadUInt64(uint64_t& out)
{
    return ReadValue(out);
}

bool CNetworkMessage::ReadFloat(float& out)
{
    return ReadValue(out);
}

bool CNetworkMessage::ReadDouble(double& out)
{
    return ReadValue(out);
}

bool CNetworkMessage::ReadBool(bool& out)
{
    uint8_t value;
    if (!ReadValue(value))
        return false;
    // Any byte but 0 counts as true, not just the 1 that AddBool writes.
    out = value != 0;
    return true;
}

bool CNetworkMessage::ReadBytes(void* out, size_t size)
{
    const uint8_t* in = nullptr;
    if (!Take(size, in))
        return false;
    if (size > 0)
        std::memcpy(out, in, size);
    return true;
}

bool CNetworkMessage::ReadString(std::string& out)
{
    uint32_t length;
    if (!ReadUInt32(length))
        return false;
    // A failed string leaves the cursor just after its length.
    const uint8_t* in = nullptr;
    // The length is checked against the bytes left before the string is assigned, so a false
    // length allocates nothing.
    if (!Take(length, in))
        return false;
    out.assign(reinterpret_cast<const char*>(in), length);
    return true;
}

void CNetworkMessage::ResetRead()
{
    m_readCursor = 0;
    m_failed = false;
}

void CNetworkMessage::Clear()
{
    m_bytes.clear();
    m_id = ++lastMessageId;
    ResetRead();
}

void CNetworkMessage::MoveFrom(CNetworkMessage& source)
{
    // Moving a message into itself would otherwise lose its bytes in the clear below.
    if (&source == this)
        return;
    m_bytes = std::move(source.m_bytes);
    // A moved-from vector is only promised to be valid, not empty. The source keeps its id, so
    // both messages then carry the same one.
    source.m_bytes.clear();
    source.ResetRead();
    m_id = source.m_id;
    ResetRead();
}

uint8_t* CNetworkMessage::Rewrite(size_t size)
{
    // Must come first, or it would wipe out the failure set below.
    ResetRead();
    if (size > MaxMessageSize)
    {
        m_bytes.clear();
        m_failed = true;
        return nullptr;
    }
    m_bytes.resize(size);
    return m_bytes.data();
}

std::vector<uint8_t> CNetworkMessage::TakeBytes()
{
    std::vector<uint8_t> bytes = std::move(m_bytes);
    m_bytes.clear();
    ResetRead();
    return bytes;
}
