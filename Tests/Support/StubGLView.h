#pragma once

#include "Graphics/Render/RenderLayer.h"
#include "Platform/GLView.h"

#include <memory>

// A view without a context or a display, 64 × 64 pixels, for tests of the code around a view;
// a test overrides what it watches.
class StubGLView : public IGLView
{
public:
    bool MakeCurrent() override { return true; }
    void ReleaseCurrent() override {}
    uint32_t TrueWidth() const override { return 64; }
    uint32_t TrueHeight() const override { return 64; }
    uint32_t ViewFramebuffer() const override { return 0; }
    bool RecreateBuffers() override { return true; }
    void Present() override {}
    void* GetProcAddress(const char*) override { return nullptr; }
    std::unique_ptr<CRenderLayer> CreateRenderLayer() override { return nullptr; }
};
