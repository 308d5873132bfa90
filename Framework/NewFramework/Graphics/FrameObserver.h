#pragma once

#include <cstdint>

// Sees every finished frame on the render thread just before and after it is presented, with
// the frame still bound: screenshots, captures and pixel tests read it back here.
class IFrameObserver
{
public:
    virtual ~IFrameObserver() = default;
    virtual void BeforePresent(uint32_t framebuffer, uint32_t width, uint32_t height) {}
    virtual void AfterPresent() {}
};
