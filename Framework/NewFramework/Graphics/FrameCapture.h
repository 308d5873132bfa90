#pragma once

#include "Graphics/FrameObserver.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Reads the bound framebuffer (render thread, GL context current) as RGBA rows from the top.
std::vector<uint8_t> ReadFramebufferPixels(uint32_t width, uint32_t height);

// Writes chosen frames to PNG files, opaque as a screen shows them, as they are presented.
// Frames count from 0.
class CFrameCapture : public IFrameObserver
{
public:
    void Request(uint64_t frameIndex, const std::string& path);
    // The next frame counted from now; from the render thread (or before the observer is added),
    // so that no present runs meanwhile.
    void RequestNext(const std::string& path);
    bool ReadsNextFrame() override;
    void BeforePresent(uint32_t framebuffer, uint32_t width, uint32_t height) override;

    // Paths written so far (any thread).
    std::vector<std::string> GetWritten();
    uint64_t GetFramesSeen();

private:
    struct SRequest
    {
        uint64_t frame;
        std::string path;
    };
    std::mutex m_lock;
    std::vector<SRequest> m_requests;
    std::vector<std::string> m_written;
    uint64_t m_frame = 0;
};
