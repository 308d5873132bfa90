#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A message of the realtime protocols: a byte buffer written front to back and read back in the
// same order. Every value is little-endian, floats are IEEE 754, and a string is its uint32 byte
// count followed by the bytes. A read that runs past the end sets the fail flag; once it is set
// every later read answers false, so a reader can check once after a run of reads.
class CNetworkMessage
{
public:
    CNetworkMessage();
    // A received message, ready to be read from the start.
    explicit CNetworkMessage(std::vector<uint8_t> bytes);
    CNetworkMessage(const CNetworkMessage&) = default;
    CNetworkMessage& operator=(const CNetworkMessage&) = default;
    CNetworkMessage(CNetworkMessage&&) noexcept = default;
    CNetworkMessage& operator=(CNetworkMessage&&) noexcept = default;
    virtual ~CNetworkMessage();

    // Typed messages fill themselves from a received one; the base accepts anything.
    virtual bool ReadFrom(const CNetworkMessage& message);

    // Process-wide, counted from 1 in construction order.
    uint64_t GetID() const { return m_id; }

    // Room for this many bytes in all, so that writing up to them allocates nothing more.
    void Reserve(size_t size) { m_bytes.reserve(size); }

    void AddUInt8(uint8_t value);
    void AddBool(bool value);
    void AddInt16(int16_t value);
    void AddUInt16(uint16_t value);
    void AddInt32(int32_t value);
    void AddUInt32(uint32_t value);
    void AddInt64(int64_t value);
    void AddUInt64(uint64_t value);
    void AddFloat(float value);
    void AddDouble(double value);
    void AddBytes(const void* data, size_t size);
    void AddString(const std::string& text);

    bool ReadUInt8(uint8_t& out);
    bool ReadBool(bool& out);
    bool ReadInt16(int16_t& out);
    bool ReadUInt16(uint16_t& out);
    bool ReadInt32(int32_t& out);
    bool ReadUInt32(uint32_t& out);
    bool ReadInt64(int64_t& out);
    bool ReadUInt64(uint64_t& out);
    bool ReadFloat(float& out);
    bool ReadDouble(double& out);
    bool ReadBytes(void* out, size_t size);
    bool ReadString(std::string& out);

    uint32_t GetSize() const { return static_cast<uint32_t>(m_bytes.size()); }
    const uint8_t* GetData() const { return m_bytes.data(); }
    const std::vector<uint8_t>& GetBytes() const { return m_bytes; }
    uint32_t Remaining() const { return GetSize() - m_readCursor; }
    bool HasFailed() const { return m_failed; }
    // Back to the first byte, with the fail flag cleared.
    void ResetRead();
    // Empties the message and gives it a new id, keeping its storage: a message written into it
    // next allocates nothing up to the size this one reached.
    void Clear();
    // Takes the other message's bytes and id and makes them readable from the start; the other
    // message is left empty.
    void MoveFrom(CNetworkMessage& source);
    // Makes the message size bytes long and readable from the start, for the caller to write whole
    // through the pointer answered. What the storage held is written over, not cleared first, so
    // rewriting the bytes of a message as large costs no more than the writing. Null, and failed,
    // past the largest size.
    uint8_t* Rewrite(size_t size);
    // Hands over the message's bytes, leaving it empty.
    std::vector<uint8_t> TakeBytes();

protected:
    // Takes a copy of the other message's bytes; the read cursor and the fail flag stay as they are
    // (a cursor past the new end stops at it).
    void CopyBytesFrom(const CNetworkMessage& source);

private:
    // False, and failed, when size more bytes would take the message past its largest size.
    bool HasRoomFor(size_t size);
    uint8_t* Grow(size_t size);
    bool Take(size_t size, const uint8_t*& data);
    // Integers and floats, little-endian in sizeof(T) bytes.
    template <typename T> void AddValue(T value);
    template <typename T> bool ReadValue(T& out);
    void AddLittleEndian(uint64_t value, size_t size);
    bool ReadLittleEndian(uint64_t& out, size_t size);

    std::vector<uint8_t> m_bytes;
    uint64_t m_id;
    uint32_t m_readCursor = 0;
    bool m_failed = false;
};
