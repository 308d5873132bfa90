/*
 * Reads frames back from GL and writes the requested ones as PNG files. Requests wait in a list
 * with their frame number; each BeforePresent call takes the current number, advances the counter
 * and writes the requests that match. One mutex guards the list, the counter and the written
 * paths, so other callers wait while a picture is being written.
 */
#include "Graphics/FrameCapture.h"

#include "Graphics/PngWriter.h"

#include <GLES2/gl2.h>
#include <algorithm>
#include <cstring>

std::vector<uint8_t> ReadFramebufferPixels(uint32_t width, uint32_t height)
{
    const size_t stride = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> pixels(stride * height);
    // This is context state and stays set after the call.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    // GL rows run bottom to top.
    std::vector<uint8_t> row(stride);
    // Swaps rows from the outside in; the middle row of an odd height stays. With 5 rows, 0 swaps
    // with 4 and 1 with 3.
    for (uint32_t y = 0; y < height / 2; ++y)
    {
        uint8_t* top = pixels.data() + y * stride;
        uint8_t* bottom = pixels.data() + (height - 1 - y) * stride;
        std::memcpy(row.data(), top, stride);
        std::memcpy(top, bottom, stride);
        std::memcpy(bottom, row.data(), stride);
    }
    return pixels;
}

void CFrameCapture::Request(uint64_t frameIndex, const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_requests.push_back({frameIndex, path});
}

void CFrameCapture::RequestNext(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // m_frame is the number the next BeforePresent call will take.
    m_requests.push_back({m_frame, path});
}

bool CFrameCapture::ReadsNextFrame()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return std::any_of(m_requests.begin(), m_requests.end(),
                       [this](const SRequest& request) { return request.frame == m_frame; });
}

void CFrameCapture::BeforePresent(uint32_t framebuffer, uint32_t width, uint32_t height)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const uint64_t frame = m_frame++;
    // Requests are not removed, and one for a frame already past never matches.
    for (const SRequest& request : m_requests)
    {
        if (request.frame != frame)
            continue;
        std::vector<uint8_t> pixels = ReadFramebufferPixels(width, height);
        // A screen shows the colours whatever the framebuffer's alpha holds.
        for (size_t alpha = 3; alpha < pixels.size(); alpha += 4)
            pixels[alpha] = 255;
        // Written on the render thread, which the next frame waits for.
        if (WritePNG(request.path, width, height, pixels.data(), ePngEncoding::Fast))
            m_written.push_back(request.path);
    }
}

std::vector<std::string> CFrameCapture::GetWritten()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_written;
}

uint64_t CFrameCapture::GetFramesSeen()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_frame;
}
