/*
 * Writes messages as length-prefixed frames and cuts a received stream back into messages. The
 * append functions add to the end of the caller's buffer, so several frames can be gathered for
 * one write. Feed alternates between filling the header and filling the payload, and its progress
 * is kept in members, so a frame may be spread over several calls.
 */
#include "Networking/Core/StreamFraming.h"

#include <algorithm>
#include <cstring>

namespace StreamFraming
{
namespace
{
void AppendLength(uint32_t size, std::vector<uint8_t>& out)
{
    for (size_t i = 0; i < HeaderBytes; ++i)
        out.push_back(static_cast<uint8_t>(size >> (8 * i)));
}
} // namespace

void AppendFrame(const uint8_t* message, uint32_t size, std::vector<uint8_t>& out)
{
    AppendLength(size, out);
    out.insert(out.end(), message, message + size);
}

void AppendKeepalive(std::vector<uint8_t>& out)
{
    AppendLength(0, out);
}
} // namespace StreamFraming

CStreamDecoder::eResult CStreamDecoder::Feed(const uint8_t* data, size_t size, const MessageSink& sink)
{
    if (m_oversizeLength != 0)
        return eResult::Oversize;
    while (size > 0)
    {
        if (!m_inPayload)
        {
            size_t take = std::min(size, StreamFraming::HeaderBytes - m_headerFill);
            std::memcpy(m_header + m_headerFill, data, take);
            m_headerFill += take;
            data += take;
            size -= take;
            if (m_headerFill < StreamFraming::HeaderBytes)
                break;
            // Reset at once, so that the next header starts at its first byte. Header bytes 05 01
            // 00 00 give a length of 261.
            m_headerFill = 0;
            uint32_t length = static_cast<uint32_t>(m_header[0]) | static_cast<uint32_t>(m_header[1]) << 8 |
                              static_cast<uint32_t>(m_header[2]) << 16 |
                              static_cast<uint32_t>(m_header[3]) << 24;
            if (length == 0)
            {
                if (m_deliverKeepalives && !sink({}))
                    return eResult::Stopped;
                continue;
            }
            if (length > m_maxMessageBytes)
            {
                m_oversizeLength = length;
                return eResult::Oversize;
            }
            m_payload.assign(length, 0);
            m_payloadFill = 0;
            m_inPayload = true;
        }
        size_t take = std::min(size, m_payload.size() - m_payloadFill);
        std::memcpy(m_payload.data() + m_payloadFill, data, take);
        m_payloadFill += take;
        data += take;
        size -= take;
        // The input is used up here; the next call goes on filling the same payload.
        if (m_payloadFill < m_payload.size())
            break;
        // The decoder is back at a header, with its payload swapped out, before the sink runs, so
        // its state is whole even if the sink stops it.
        m_inPayload = false;
        std::vector<uint8_t> message;
        message.swap(m_payload);
        if (!sink(std::move(message)))
            return eResult::Stopped;
    }
    return eResult::Ok;
}
