#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/DebugCircle.h"
#include "Graphics/Objects/DebugLines.h"
#include "Graphics/Objects/ScissorObject.h"
#include "Graphics/Render/RenderSystem.h"
#include "Graphics/Render/TextureCommandTarget.h"
#include "Platform/Core.h"
#include "Support/Colours.h"
#include "Support/HeadlessApp.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>

namespace
{
// The application's frames, drawn over the headless view.
class RenderFrameTest : public HeadlessAppTest
{
};

void ExpectColour(CRGBA actual, CRGBA expected, uint32_t x, uint32_t y)
{
    EXPECT_NEAR(actual.r, expected.r, 2) << "at " << x << "," << y;
    EXPECT_NEAR(actual.g, expected.g, 2) << "at " << x << "," << y;
    EXPECT_NEAR(actual.b, expected.b, 2) << "at " << x << "," << y;
    EXPECT_NEAR(actual.a, expected.a, 2) << "at " << x << "," << y;
}

const CRGBA White(255, 255, 255, 255);
} // namespace

TEST_F(RenderFrameTest, DebugShapesAndNestedScissorsReachThePixels)
{
    // A white disc large enough to fill the frame, then the shapes over it.
    CBasePositionableObject scene;
    CDebugCircle background(CVec2(80, 60), 400.0f, White, 360.0f);
    scene.AddChild(&background);
    CDebugCircle disc(CVec2(130, 30), 15.0f, SoftRed, 360.0f);
    scene.AddChild(&disc);
    CDebugLines line(CVec2(0, 0), SoftGreen);
    line.AddPoint(CVec2(110, 110.5f));
    line.AddPoint(CVec2(150, 110.5f));
    scene.AddChild(&line);
    CScissorObject outer(CVec2(0, 0), CVec2(100, 100));
    CScissorObject inner(CVec2(50, 50), CVec2(100, 100));
    inner.SetXY(0, 0); // the node under its parent; the rectangle stays in screen points
    CDebugCircle clipped(CVec2(75, 75), 200.0f, SoftBlue, 360.0f);
    scene.AddChild(&outer);
    outer.AddChild(&inner);
    inner.AddChild(&clipped);

    for (int i = 0; i < 3; ++i)
        RunFrame(&scene);
    ASSERT_EQ(frame.frames, 3);

    const struct
    {
        uint32_t x, y;
        CRGBA colour;
    } expected[] = {
        {130, 30, SoftRed},    {130, 14, White},   {146, 30, White},   // the disc and just outside its rim
        {130, 110, SoftGreen}, {130, 108, White},  {130, 112, White},  // the line and either side
        {50, 50, SoftBlue},    {99, 99, SoftBlue}, {75, 75, SoftBlue}, // inside both scissors
        {49, 75, White},       {75, 49, White},    {100, 75, White},   {75, 100, White}, // clipped away
        {5, 5, White},         {155, 115, White},
    };
    for (const auto& point : expected)
        ExpectColour(frame.At(point.x, point.y), point.colour, point.x, point.y);
    KeepImageOnFailure("DebugShapesAndNestedScissors");
}

namespace
{
// A view nobody watches, as a headless run on the synthetic clock has.
class UnwatchedFrameTest : public HeadlessAppTest
{
protected:
    UnwatchedFrameTest() : HeadlessAppTest(160, 120, false) {}
};

// Looks at the centre of every frame presented, but says it reads only the chosen one.
struct ChosenFrameReader : IFrameObserver
{
    explicit ChosenFrameReader(size_t chosen) : chosen(chosen) {}
    bool ReadsNextFrame() override { return centres.size() == chosen; }
    void BeforePresent(uint32_t, uint32_t w, uint32_t h) override
    {
        const std::vector<uint8_t> pixels = ReadFramebufferPixels(w, h);
        const uint8_t* p = &pixels[(static_cast<size_t>(h / 2) * w + w / 2) * 4];
        centres.emplace_back(p[0], p[1], p[2], p[3]);
    }

    size_t chosen;
    // Written on the render thread, read once its frames are over.
    std::vector<CRGBA> centres;
};
} // namespace

// Frames fill the view with a colour each: only the one an observer reads is drawn, and whole.
TEST_F(UnwatchedFrameTest, OnlyTheFrameAnObserverReadsIsDrawn)
{
    // The fixture's reader reads every frame.
    RenderSystem::RemoveFrameObserver(&frame);
    ChosenFrameReader reader(2);
    RenderSystem::AddFrameObserver(&reader);
    CDebugCircle fills[] = {{CVec2(80, 60), 400.0f, SoftRed, 360.0f},
                            {CVec2(80, 60), 400.0f, SoftGreen, 360.0f},
                            {CVec2(80, 60), 400.0f, SoftBlue, 360.0f}};
    for (CDebugCircle& fill : fills)
        RunFrame(&fill);
    RunFrame(nullptr);
    RenderSystem::RemoveFrameObserver(&reader);

    // A frame shows what the frame before it recorded.
    ASSERT_EQ(reader.centres.size(), 4u);
    EXPECT_NE(reader.centres[1], SoftRed);
    ExpectColour(reader.centres[2], SoftGreen, 80, 60);
    EXPECT_NE(reader.centres[3], SoftBlue);
}

namespace
{
// Records the texture commands the render thread carries out; an unload fails while its
// texture is still loading.
struct RecordingTextures : ITextureCommandTarget
{
    std::recursive_mutex& GetTextureLock() override { return lock; }
    void LoadTexture(const std::string& name) override { Record("load " + name); }
    bool UnloadTexture(const std::string& name) override
    {
        Record("unload " + name);
        return loadingFor[name]-- <= 0;
    }
    void CreateEmptyTexture(CTexture*) override {}
    void UpdateTextureData(CTexture*) override {}
    void ProcessFrame() override { Record("process"); }

    void Record(const std::string& what)
    {
        std::lock_guard<std::mutex> guard(recordLock);
        done.push_back(CCore::IsThread(THREAD_RENDER) ? what : what + " off the render thread");
    }
    std::vector<std::string> Done()
    {
        std::lock_guard<std::mutex> guard(recordLock);
        return done;
    }

    std::recursive_mutex lock;
    std::mutex recordLock;
    std::vector<std::string> done;
    std::map<std::string, int> loadingFor{{"sky", 2}};
};
} // namespace

TEST_F(RenderFrameTest, TextureCommandsRunBetweenFramesAndUnloadsWaitForTheirLoad)
{
    RecordingTextures textures;
    RenderSystem::SetTextureCommandTarget(&textures);
    app.BeginFrame();
    RenderSystem::LoadTexture("sky");
    RenderSystem::UnloadTexture("sky");
    RenderSystem::LoadTexture("tower");
    RenderSystem::UnloadTexture("puffet");
    app.Process();
    app.EndFrame();
    for (int i = 0; i < 3; ++i)
        RunFrame(nullptr);
    app.Shutdown();
    RenderSystem::SetTextureCommandTarget(nullptr);
    // A load and an unload of one name in a frame leave the unload, which waits for the load.
    EXPECT_EQ(textures.Done(),
              (std::vector<std::string>{"unload sky", "load tower", "unload puffet", "process", "unload sky",
                                        "process", "unload sky", "process", "process"}));
}

namespace
{
// The application's own texture manager and loader over the shipped sheets, their commands carried
// out by the real render thread.
class TextureCommandsTest : public ContentScreenTest
{
protected:
    TextureCommandsTest() : ContentScreenTest(160, 120) {}
    void SetUp() override
    {
        ContentScreenTest::SetUp();
        app.SetupSprites();
    }
    // A frame in which the main thread asks for texture work.
    void FrameDoing(const std::function<void()>& work)
    {
        clock.Advance(1.0 / 60.0);
        app.BeginFrame();
        work();
        app.Process();
        app.EndFrame();
    }
};
} // namespace

// The loader decodes one sheet at a time, each once the one before has been handed over, so the
// last of three asked for together is still queued when its unload comes up a frame later: the
// render thread tries the unload again after the next frame. A load of that sheet asked for
// meanwhile, between two loading frames as start-up work may, came after the unload: it must
// neither race the retry nor be undone by it.
TEST_F(TextureCommandsTest, ALoadBetweenLoadingFramesOutlivesAnUnloadWaitingForItsLoad)
{
    CTextureManager& textures = *app.m_pTextureManager;
    const char* const sheets[] = {"loading_screen", "wexa_splash", "InGame"};
    FrameDoing(
        [&]
        {
            for (const char* sheet : sheets)
                textures.AddTextureReference(sheet);
        });
    FrameDoing([&] { textures.RemoveTextureReference("InGame"); });
    RenderSystem::LoadTexture("InGame");
    // As a launcher on a fixed frame time waits for the loads.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (app.IsLoadingAssets() && std::chrono::steady_clock::now() < limit)
    {
        app.RunLoadingFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(app.IsLoadingAssets());
    for (int i = 0; i < 3; ++i)
        Frame();
    for (const char* sheet : sheets)
        EXPECT_EQ(textures.GetTextureState(sheet), TEXTURE_STATE_READY) << sheet;
    EXPECT_TRUE(textures.IsTextureLoaded("InGame"));
}
