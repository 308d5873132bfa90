#include "Support/HeadlessApp.h"

#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Render/RenderSystem.h"

void HeadlessAppTest::SetUp()
{
    savedScreen = *CScreenInfo::GetInstance();
    CScreenInfo::GetInstance()->contentScale = 1.0f;
    std::string error;
    ASSERT_TRUE(view.Create(error)) << error;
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
