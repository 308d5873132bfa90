#pragma once

#include "Graphics/RenderLayer.h"

#include <cstdint>

class IGLView;

// The platform end of the render layer on Linux: makes the view's context current on the
// render thread, clears and presents each frame, and lets frame observers read the finished
// frame just before it is presented.
class CLinuxRenderLayer : public CRenderLayer
{
public:
    void ThreadStart() override {}
    void ThreadEnd() override;
    void Init(CApp* app, IGLView* view) override;
    void BeginFrame() override;
    void EndFrame() override;

private:
    IGLView* m_pView = nullptr;
    bool m_ready = false;
};
