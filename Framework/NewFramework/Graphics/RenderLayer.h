#pragma once

class CApp;
class IGLView;

// The only code that talks to the graphics API. It lives on the render thread, which creates
// it, initialises it with the application and the view, and drives one frame at a time.
class CRenderLayer
{
public:
    virtual ~CRenderLayer() = default;
    virtual void ThreadStart() = 0;
    virtual void ThreadEnd() = 0;
    virtual void Init(CApp* app, IGLView* view) = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
};
