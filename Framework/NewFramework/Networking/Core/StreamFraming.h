#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Framing of messages on a byte stream (TCP): each frame is a uint32 little-endian length n
// followed by n message bytes. n = 0 is a keepalive frame that carries no message.
namespace StreamFraming
{
inline constexpr size_t HeaderBytes = 4;

void AppendFrame(const uint8_t* message, uint32_t size, std::vector<uint8_t>& out);
void AppendKeepalive(std::vector<uint8_t>& out);
} // namespace StreamFraming

// Cuts a byte stream into messages, whatever the split of the reads. A frame longer than the
// limit is refused before anything is allocated for it; the decoder then stays refused.
class CStreamDecoder
{
public:
    enum class eResult
    {
        Ok,
        // The sink asked to stop; the bytes after that message were not decoded.
        Stopped,
        Oversize,
    };

    // Receives each complete message in order; returns false to stop decoding.
    using MessageSink = std::function<bool(std::vector<uint8_t>&& message)>;

    explicit CStreamDecoder(uint32_t maxMessageBytes) : m_maxMessageBytes(maxMessageBytes) {}

    void SetMaxMessageBytes(uint32_t maxMessageBytes) { m_maxMessageBytes = maxMessageBytes; }
    // Keepalive frames reach the sink as empty messages (a relay passes them on); by default
    // they are dropped.
    void SetDeliverKeepalives(bool deliver) { m_deliverKeepalives = deliver; }
    uint32_t GetMaxMessageBytes() const { return m_maxMessageBytes; }

    eResult Feed(const uint8_t* data, size_t size, const MessageSink& sink);

    // The length of the refused frame, once Feed has answered Oversize.
    uint32_t GetOversizeLength() const { return m_oversizeLength; }

private:
    uint32_t m_maxMessageBytes;
    uint8_t m_header[StreamFraming::HeaderBytes] = {};
    size_t m_headerFill = 0;
    bool m_inPayload = false;
    std::vector<uint8_t> m_payload;
    size_t m_payloadFill = 0;
    uint32_t m_oversizeLength = 0;
    bool m_deliverKeepalives = false;
};
