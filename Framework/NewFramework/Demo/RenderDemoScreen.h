#pragma once

#include "BaseApplication/BaseScreen.h"
#include "Demo/DemoNodes.h"
#include "Graphics/Objects/BasePositionableObject.h"

#include <memory>
#include <vector>

class CDebugCircle;

// An engine demo scene for the launcher's --demo render: debug circles, sectors and outlines,
// line drawings and nested scissor rectangles, laid out over the usable screen.
class CRenderDemoScreen : public CBaseScreen
{
public:
    static constexpr const char* Name = "RenderDemo";

    CRenderDemoScreen();
    ~CRenderDemoScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void Draw() override;

private:
    void BuildShapes(float width, float height);
    void BuildLines(float width, float height);
    void BuildScissors(float width, float height);

    CBasePositionableObject m_scene;
    CDemoNodes m_nodes;
    CDebugCircle* m_sweeper = nullptr;
};
