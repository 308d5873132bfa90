#pragma once

#include "BaseApplication/App.h"
#include "Platform/Core.h"
#include "Platform/Linux/HeadlessGLView.h"
#include "Support/FrameReader.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>
#include <string>

class CBasePositionableObject;
class CBaseScreen;

// An application with its real render thread over a headless view (160 × 120 unless the
// fixture asks for another size, drawing every frame unless it asks otherwise) whose points are
// pixels; the frames it presents are read back.
// A fixture that needs the application set up otherwise (an asset root) does so before calling
// SetUp.
class HeadlessAppTest : public testing::Test
{
protected:
    HeadlessAppTest(uint32_t width = 160, uint32_t height = 120, bool drawEveryFrame = true)
        : view{width, height, drawEveryFrame}
    {
    }

    class TestApp : public CApp
    {
    public:
        std::string GetGameCode() const override { return "test"; }
    };

    void SetUp() override;
    void TearDown() override;

    // One frame that draws the scene; what it records is drawn in the next frame.
    void RunFrame(CBasePositionableObject* scene);
    // Keeps the frame in the build tree when a check has failed, for a look at what was drawn.
    void KeepImageOnFailure(const std::string& name);

    CScreenInfo savedScreen;
    CHeadlessGLView view;
    FrameReader frame;
    TestApp app;
};

// A screen over the content the build made, in a frame of the given size at one pixel per point,
// on a clock of exactly 1/60 s per frame.
class ContentScreenTest : public HeadlessAppTest
{
protected:
    ContentScreenTest(uint32_t width, uint32_t height) : HeadlessAppTest(width, height) {}

    void SetUp() override;
    void TearDown() override;

    void Frame();
    // Adds the screen and runs frames until it is running: it starts once its sheets are uploaded,
    // which a slow machine may take a few frames over.
    void Open(CBaseScreen* screen);

    CSyntheticClock clock{50.0};

private:
    CScreenInfo m_SavedMetrics;
};
