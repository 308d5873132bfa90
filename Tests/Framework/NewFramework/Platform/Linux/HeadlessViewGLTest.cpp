/*
 * Drives a small CApp on a render thread over a 96 by 64 headless GL view and checks what each
 * frame holds just before it is presented. A frame observer reads the pixels back and keeps the
 * centre one, with a count of frames.
 */
#include "BaseApplication/App.h"
#include "Graphics/FrameCapture.h"
#include "Graphics/Render/RenderSystem.h"
#include "Platform/Linux/HeadlessGLView.h"

#include <atomic>
#include <gtest/gtest.h>

namespace
{
class HeadlessViewApp : public CApp
{
public:
    std::string GetGameCode() const override { return "test"; }
};

// Keeps the centre pixel of every frame it sees.
struct CentrePixel : IFrameObserver
{
    void BeforePresent(uint32_t framebuffer, uint32_t width, uint32_t height) override
    {
        std::vector<uint8_t> pixels = ReadFramebufferPixels(width, height);
        // Four bytes a pixel, row by row: at 96 by 64 this is (32 * 96 + 48) * 4 = 12480.
        size_t at = (static_cast<size_t>(height / 2) * width + width / 2) * 4;
        rgba = pixels[at] | pixels[at + 1] << 8 | pixels[at + 2] << 16 | uint32_t(pixels[at + 3]) << 24;
        ++frames;
    }
    std::atomic<uint32_t> rgba{0};
    std::atomic<int> frames{0};
};
} // namespace

TEST(HeadlessView, RenderThreadDrawsIntoTheOffscreenFramebuffer)
{
    CHeadlessGLView view(96, 64);
    std::string error;
    ASSERT_TRUE(view.Create(error)) << error;
    CentrePixel observer;
    RenderSystem::AddFrameObserver(&observer);
    {
        // The inner scope destroys the app before the observer is removed and its counts are read.
        HeadlessViewApp app;
        app.StartRenderThread(&view);
        app.Initialise();
        for (int i = 0; i < 3; ++i)
        {
            app.BeginFrame();
            app.Process();
            app.EndFrame();
        }
    }
    RenderSystem::RemoveFrameObserver(&observer);
    EXPECT_EQ(observer.frames, 3);
    const uint32_t rgba = observer.rgba;
    // Nothing was drawn: the frame is cleared to transparent black.
    EXPECT_EQ(rgba, 0u);
}
