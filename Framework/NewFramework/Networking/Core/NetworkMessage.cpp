#include "Networking/Core/NetworkMessage.h"

#include <atomic>
#include <cstring>
#include <limits>

namespace
{
// Messages are built on the network threads as well as the main thread.
std::atomic<uint64_t> lastMessageId{0};

constexpr size_t MaxMessageSize = std::numeric_limits<uint32_t>::max();
} // namespace

CNetworkMessage::CNetworkMessage() : m_id(++lastMessageId) {}

CNetworkMessage::CNetworkMessage(std::vector<uint8_t> bytes)
    : m_bytes(std::move(bytes)), m_id(++lastMessageId)
{
    if (m_bytes.size() > MaxMessageSize)
    {
        m_bytes.clear();
        m_failed = true;
    }
}

CNetworkMessage::~CNetworkMessage() = default;

bool CNetworkMessage::ReadFrom(const CNetworkMessage&)
{
    return true;
}

uint8_t* CNetworkMessage::Grow(size_t size)
{
    // The cursors are 32-bit: a message never grows past what they can address.
    if (size > MaxMessageSize - m_bytes.size())
    {
        m_failed = true;
        return nullptr;
    }
    size_t offset = m_bytes.size();
    m_bytes.resize(offset + size);
    return m_bytes.data() + offset;
}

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
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool CNetworkMessage::ReadLittleEndian(uint64_t& out, size_t size)
{
    const uint8_t* in = nullptr;
    if (!Take(size, in))
        return false;
    out = 0;
    for (size_t i = 0; i < size; ++i)
        out |= static_cast<uint64_t>(in[i]) << (8 * i);
    return true;
}

void CNetworkMessage::AddUInt8(uint8_t value)
{
    AddLittleEndian(value, 1);
}

void CNetworkMessage::AddBool(bool value)
{
    AddLittleEndian(value ? 1 : 0, 1);
}

void CNetworkMessage::AddInt16(int16_t value)
{
    AddLittleEndian(static_cast<uint16_t>(value), 2);
}

void CNetworkMessage::AddUInt16(uint16_t value)
{
    AddLittleEndian(value, 2);
}

void CNetworkMessage::AddInt32(int32_t value)
{
    AddLittleEndian(static_cast<uint32_t>(value), 4);
}

void CNetworkMessage::AddUInt32(uint32_t value)
{
    AddLittleEndian(value, 4);
}

void CNetworkMessage::AddInt64(int64_t value)
{
    AddLittleEndian(static_cast<uint64_t>(value), 8);
}

void CNetworkMessage::AddUInt64(uint64_t value)
{
    AddLittleEndian(value, 8);
}

void CNetworkMessage::AddFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    AddLittleEndian(bits, 4);
}

void CNetworkMessage::AddDouble(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    AddLittleEndian(bits, 8);
}

void CNetworkMessage::AddBytes(const void* data, size_t size)
{
    if (size == 0)
        return;
    uint8_t* out = Grow(size);
    if (out)
        std::memcpy(out, data, size);
}

void CNetworkMessage::AddString(const std::string& text)
{
    AddUInt32(static_cast<uint32_t>(text.size()));
    AddBytes(text.data(), text.size());
}

bool CNetworkMessage::ReadUInt8(uint8_t& out)
{
    uint64_t value;
    if (!ReadLittleEndian(value, 1))
        return false;
    out = static_cast<uint8_t>(value);
    return true;
}

bool CNetworkMessage::ReadBool(bool& out)
{
    uint8_t value;
    if (!ReadUInt8(value))
        return false;
    out = value != 0;
    return true;
}

bool CNetworkMessage::ReadInt16(int16_t& out)
{
    uint64_t value;
    if (!ReadLittleEndian(value, 2))
        return false;
    out = static_cast<int16_t>(static_cast<uint16_t>(value));
    return true;
}

bool CNetworkMessage::ReadUInt16(uint16_t& out)
{
    uint64_t value;
    if (!ReadLittleEndian(value, 2))
        return false;
    out = static_cast<uint16_t>(value);
    return true;
}

bool CNetworkMessage::ReadInt32(int32_t& out)
{
    uint64_t value;
    if (!ReadLittleEndian(value, 4))
        return false;
    out = static_cast<int32_t>(static_cast<uint32_t>(value));
    return true;
}

bool CNetworkMessage::ReadUInt32(uint32_t& out)
{
    uint64_t value;
    if (!ReadLittleEndian(value, 4))
        return false;
    out = static_cast<uint32_t>(value);
    return true;
}

bool CNetworkMessage::ReadInt64(int64_t& out)
{
    uint64_t value;
    if (!ReadLittleEndian(value, 8))
        return false;
    out = static_cast<int64_t>(value);
    return true;
}

bool CNetworkMessage::ReadUInt64(uint64_t& out)
{
    return ReadLittleEndian(out, 8);
}

bool CNetworkMessage::ReadFloat(float& out)
{
    uint32_t bits;
    if (!ReadUInt32(bits))
        return false;
    std::memcpy(&out, &bits, sizeof out);
    return true;
}

bool CNetworkMessage::ReadDouble(double& out)
{
    uint64_t bits;
    if (!ReadUInt64(bits))
        return false;
    std::memcpy(&out, &bits, sizeof out);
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

void CNetworkMessage::MoveFrom(CNetworkMessage& source)
{
    if (&source == this)
        return;
    m_bytes = std::move(source.m_bytes);
    source.m_bytes.clear();
    source.ResetRead();
    m_id = source.m_id;
    ResetRead();
}
