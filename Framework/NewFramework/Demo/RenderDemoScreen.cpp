/*
 * Lays out debug circles, line drawings and nested clip rectangles in proportion to the screen,
 * then advances the angle of a single sector each frame. Init reads the screen size once and hangs
 * every object under m_scene, so the layout stays fixed until the next Init. The background disc
 * has to go in first, as later objects lie over it. m_nodes keeps the objects, m_scene draws them,
 * and m_sweeper merely points at the one that Process changes.
 */
#include "Demo/RenderDemoScreen.h"

#include "Graphics/Objects/DebugCircle.h"
#include "Graphics/Objects/DebugLines.h"
#include "Graphics/Objects/DebugOutlineCircle.h"
#include "Graphics/Objects/ScissorObject.h"
#include "Math/MathHelper.h"
#include "Utilities/ScreenInfo.h"

namespace
{
const CRGBA Sky(72, 185, 255, 255);
const CRGBA Ink(28, 36, 56, 255);
const CRGBA Paper(250, 248, 240, 255);
const CRGBA Coral(242, 96, 84, 255);
const CRGBA Sun(255, 204, 64, 255);
const CRGBA Leaf(88, 196, 110, 255);
const CRGBA Violet(150, 104, 230, 255);
} // namespace

CRenderDemoScreen::CRenderDemoScreen() : CBaseScreen(Name) {}

CRenderDemoScreen::~CRenderDemoScreen() = default;

void CRenderDemoScreen::Init(const IScreenData* data)
{
    CBaseScreen::Init(data);
    const CScreenInfo& info = *CScreenInfo::GetInstance();
    const float width = static_cast<float>(info.width);
    const float height = static_cast<float>(info.height);
    // A disc large enough to cover the screen is the background.
    m_nodes.Add<CDebugCircle>(m_scene, CVec2(width / 2, height / 2), width + height, Sky, 360.0f);
    BuildShapes(width, height);
    BuildLines(width, height);
    BuildScissors(width, height);
}

void CRenderDemoScreen::BuildShapes(float width, float height)
{
    const CVec2 centre(width * 0.18f, height * 0.5f);
    const float radius = height * 0.2f;
    // Discs stacked from large to small leave a rim: at a height of 400 the radius is 80, so Ink
    // reaches 100, Paper 92 and the Coral sector 80.
    m_nodes.Add<CDebugCircle>(m_scene, centre, radius * 1.25f, Ink, 360.0f);
    m_nodes.Add<CDebugCircle>(m_scene, centre, radius * 1.15f, Paper, 360.0f);
    m_sweeper = m_nodes.Add<CDebugCircle>(m_scene, centre, radius, Coral, 270.0f);
    m_nodes.Add<CDebugOutlineCircle>(m_scene, centre, radius * 1.4f, Ink);
    for (int i = 0; i < 3; ++i)
    {
        const CVec2 at(centre.x + (static_cast<float>(i) - 1.0f) * radius * 0.9f, height * 0.87f);
        m_nodes.Add<CDebugCircle>(m_scene, at, radius * 0.25f, i == 1 ? Sun : Leaf, 360.0f);
    }
}

void CRenderDemoScreen::BuildLines(float width, float height)
{
    // A five-pointed star and a wave, each one object of line segments.
    const CVec2 centre(width * 0.5f, height * 0.38f);
    const float radius = height * 0.22f;
    auto* star = m_nodes.Add<CDebugLines>(m_scene, centre, Ink);
    for (int i = 0; i < 5; ++i)
    {
        // Steps of 144 degrees jump to the next but one corner of a pentagon: -90, 54, 198 and so
        // on. Five of them make 720 degrees, two full turns, so the last segment ends where the
        // first began. Each pass adds both ends of its own segment.
        star->AddPoint(CVec2::FromAngle(-90.0f + 144.0f * static_cast<float>(i), radius));
        star->AddPoint(CVec2::FromAngle(-90.0f + 144.0f * static_cast<float>(i + 1), radius), Violet);
    }
    auto* wave = m_nodes.Add<CDebugLines>(m_scene, CVec2(width * 0.35f, height * 0.8f), Ink);
    const float span = width * 0.3f;
    const int steps = 48;
    for (int i = 0; i < steps; ++i)
    {
        const float x0 = span * static_cast<float>(i) / steps;
        const float x1 = span * static_cast<float>(i + 1) / steps;
        // The angle reaches 4 * Pi at the end of the span, which gives two full waves of 24
        // segments each.
        auto y = [&](float x) { return MathHelper::Sin(x / span * 4.0f * MathHelper::Pi) * height * 0.06f; };
        wave->AddPoint(CVec2(x0, y(x0)));
        wave->AddPoint(CVec2(x1, y(x1)));
    }
}

void CRenderDemoScreen::BuildScissors(float width, float height)
{
    // Two nested clip rectangles: the inner one can only narrow the outer one.
    const CVec2 outerCorner(width * 0.66f, height * 0.12f);
    const CVec2 outerSize(width * 0.26f, height * 0.56f);
    // The inner rectangle is as large as the outer one but starts 45 % across and 35 % down it, so
    // 55 % of its width and 65 % of its height stay visible.
    const CVec2 innerCorner(outerCorner.x + outerSize.x * 0.45f, outerCorner.y + outerSize.y * 0.35f);
    const CVec2 innerSize(outerSize.x, outerSize.y);

    auto* outer = m_nodes.Add<CScissorObject>(m_scene, outerCorner, outerSize);
    // The children are given scene coordinates, so the clip object's own position has to be zero
    // or it would shift them.
    outer->SetXY(0, 0);
    m_nodes.Add<CDebugCircle>(*outer, outerCorner + outerSize * 0.5f, outerSize.x + outerSize.y, Leaf,
                              360.0f);
    m_nodes.Add<CDebugCircle>(*outer, outerCorner, outerSize.x * 0.6f, Paper, 360.0f);
    auto* inner = m_nodes.Add<CScissorObject>(*outer, innerCorner, innerSize);
    inner->SetXY(0, 0);
    m_nodes.Add<CDebugCircle>(*inner, innerCorner + innerSize * 0.5f, innerSize.x + innerSize.y, Sun, 360.0f);
    m_nodes.Add<CDebugCircle>(*inner, innerCorner + CVec2(outerSize.x * 0.3f, outerSize.y * 0.3f),
                              outerSize.x * 0.25f, Violet, 360.0f);

    // The outer rectangle's outline, over what it clips.
    auto* frame = m_nodes.Add<CDebugLines>(m_scene, CVec2(), Ink);
    const CVec2 corners[4] = {outerCorner, outerCorner + CVec2(outerSize.x, 0), outerCorner + outerSize,
                              outerCorner + CVec2(0, outerSize.y)};
    for (int i = 0; i < 4; ++i)
    {
        frame->AddPoint(corners[i]);
        // The modulo closes the outline: at i = 3 it joins the last corner to the first.
        frame->AddPoint(corners[(i + 1) % 4]);
    }
}

void CRenderDemoScreen::Uninit()
{
    // Cleared along with the objects, so that Process finds null and not a dangling pointer.
    m_sweeper = nullptr;
    m_scene.RemoveAllChildren();
    m_nodes.Clear();
    CBaseScreen::Uninit();
}

void CRenderDemoScreen::Process(const GameTime& time)
{
    // Scaling by the frame time keeps the rate at 45 per second: a frame of 0.02 s adds 0.9.
    if (m_sweeper)
        m_sweeper->SetAngle(m_sweeper->GetAngle() + 45.0f * time.deltaSeconds);
}

void CRenderDemoScreen::Draw()
{
    m_scene.Draw(true);
}
