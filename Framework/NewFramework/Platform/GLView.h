#pragma once

#include <cstdint>
#include <memory>

class CRenderLayer;

// The surface the game draws into. Made on the main thread; its context is used on the render
// thread only (MakeCurrent there first).
class IGLView
{
public:
    virtual ~IGLView() = default;

    virtual bool MakeCurrent() = 0;
    virtual void ReleaseCurrent() = 0;
    virtual uint32_t TrueWidth() const = 0;
    virtual uint32_t TrueHeight() const = 0;
    virtual uint32_t ViewFramebuffer() const = 0;
    virtual bool RecreateBuffers() = 0;
    virtual void Present() = 0;
    // Whether a present waits for the display's refresh; a view without a display has none.
    virtual bool HasVerticalSync() const { return false; }
    // The display's refresh rate in hertz; 0 when unknown.
    virtual double RefreshRate() const { return 0.0; }
    // False for a view whose frames nobody watches: it draws only the frames a frame observer
    // reads.
    virtual bool DrawsEveryFrame() const { return true; }
    // A GL extension function of the view's context, or null.
    virtual void* GetProcAddress(const char* name) = 0;
    // The platform render layer that draws into this view.
    virtual std::unique_ptr<CRenderLayer> CreateRenderLayer() = 0;
};
