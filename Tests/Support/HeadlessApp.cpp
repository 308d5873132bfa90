/*
 * Starts and stops a real application around each test and steps it frame by frame. The content
 * fixture wraps the plain one: it sets metrics and asset root first, then runs the base SetUp, and
 * undoes this in reverse order.
 */
#include "Support/HeadlessApp.h"
#include "TestPaths.h"

#include "BaseApplication/ScreenManager.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Render/RenderSystem.h"

#include <chrono>

void HeadlessAppTest::SetUp()
{
    savedScreen = *CScreenInfo::GetInstance();
    CScreenInfo::GetInstance()->contentScale = 1.0f;
    std::string error;
    ASSERT_TRUE(view.Create(error)) << error;
    // Registered before the render thread starts, so the first presented frame is captured too.
    RenderSystem::AddFrameObserver(&frame);
    app.PreInit();
    app.StartRenderThread(&view);
    app.Initialise();
}

void HeadlessAppTest::TearDown()
{
    app.Shutdown();
    RenderSystem::RemoveFrameObserver(&frame);
    *CScreenInfo::GetInstance() = savedScreen;
}

void HeadlessAppTest::RunFrame(CBasePositionableObject* scene)
{
    app.BeginFrame();
    app.Process();
    if (scene)
        scene->Draw(true);
    app.EndFrame();
}

void HeadlessAppTest::KeepImageOnFailure(const std::string& name)
{
    if (HasFailure())
        ADD_FAILURE() << "frame kept in " << frame.Keep(name);
}

void ContentScreenTest::SetUp()
{
    // The base SetUp saves the metrics only after they are changed here, so the original ones need
    // a copy of their own.
    m_SavedMetrics = *CScreenInfo::GetInstance();
    CScreenInfo::GetInstance()->ApplyLaunchMetrics(
        CScreenInfo::ComputeLaunchMetrics(view.TrueWidth(), view.TrueHeight(), 1.0f, false));
    app.SetAssetRoot(SKYRALLY_ASSET_ROOT);
    HeadlessAppTest::SetUp();
}

void ContentScreenTest::TearDown()
{
    HeadlessAppTest::TearDown();
    *CScreenInfo::GetInstance() = m_SavedMetrics;
}

void ContentScreenTest::Frame()
{
    clock.Advance(1.0 / 60.0);
    RunFrame(nullptr);
}

void ContentScreenTest::Open(CBaseScreen* screen)
{
    app.m_pScreenManager->AddChildScreen(screen, nullptr, 0, 0.0f);
    // The limit is in real time, as the synthetic clock moves only with Frame. When it passes,
    // Open returns with the screen not yet running.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (screen->GetState() != CBaseScreen::STATE_RUNNING && std::chrono::steady_clock::now() < limit)
        Frame();
}
