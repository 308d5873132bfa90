#pragma once

#include <cstdint>

// Sees every finished frame on the render thread just before and after it is presented, with
// the frame still bound: screenshots, captures and pixel tests read it back here.
class IFrameObserver
{
public:
    virtual ~IFrameObserver() = default;
    // Whether the observer reads the frame drawn next. A view that nobody watches draws only the
    // frames some observer reads; the others reach the observers undrawn.
    virtual bool ReadsNextFrame() { return true; }
    virtual void BeforePresent(uint32_t framebuffer, uint32_t width, uint32_t height) {}
    virtual void AfterPresent() {}
};
