#pragma once

#include "BaseApplication/App.h"
#include "Platform/Linux/HeadlessGLView.h"
#include "Support/FrameReader.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>
#include <string>

class CBasePositionableObject;

// An application with its real render thread over a headless view (160 × 120 unless the
// fixture asks for another size) whose points are pixels; the frames it presents are read back.
// A fixture that needs the application set up otherwise (an asset root) does so before calling
// SetUp.
class HeadlessAppTest : public testing::Test
{
protected:
    HeadlessAppTest(uint32_t width = 160, uint32_t height = 120) : view{width, height} {}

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
