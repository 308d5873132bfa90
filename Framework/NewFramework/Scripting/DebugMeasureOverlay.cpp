/*
 * Draws a grid, or a rectangle with its numbers, from three objects the overlay owns. DrawGrid and
 * Measure rebuild their points and text, and Draw puts them on screen while the overlay is
 * visible. It starts hidden, so a caller has to make it visible.
 */
#include "Scripting/DebugMeasureOverlay.h"

#include "Graphics/Objects/DebugLines.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

namespace
{
constexpr CRGBA GridColour{0, 255, 255, 96};
constexpr CRGBA MeasureColour{255, 64, 255, 255};
} // namespace

CDebugMeasureOverlay::CDebugMeasureOverlay(const std::shared_ptr<CFont>& font)
    : m_pGridLines(std::make_unique<CDebugLines>(CVec2(), GridColour)),
      m_pRectangle(std::make_unique<CDebugLines>(CVec2(), MeasureColour)),
      m_pNumbers(std::make_unique<CTextObject>(font, ""))
{
    SetVisible(false);
    m_pNumbers->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
}

CDebugMeasureOverlay::~CDebugMeasureOverlay() = default;

void CDebugMeasureOverlay::DrawGrid()
{
    SetXY(0.0f, 0.0f);
    m_pGridLines->Clear();
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const auto height = static_cast<float>(screen.height);
    const float widest = height * screen.aspectRatios[0];
    // The wider of the two counts: a height of 320 at a ratio of 2 gives 640, which wins over a
    // full width of 568.
    const float width = widest > static_cast<float>(screen.fullWidth) ? widest : static_cast<float>(screen.fullWidth);
    // The far edge is left out: a width of 640 gives 64 lines, at 0 to 630.
    for (int32_t step = 0; static_cast<float>(step) * GridStep < width; ++step)
    {
        const float x = static_cast<float>(step) * GridStep;
        m_pGridLines->AddPoint({x, 0.0f});
        m_pGridLines->AddPoint({x, height});
    }
    if (height >= 1.0f)
        for (int32_t step = 0; static_cast<float>(step) * GridStep < height; ++step)
        {
            const float y = static_cast<float>(step) * GridStep;
            m_pGridLines->AddPoint({0.0f, y});
            m_pGridLines->AddPoint({width, y});
        }
    m_pRectangle->SetVisible(false);
    m_pNumbers->SetVisible(false);
}

void CDebugMeasureOverlay::Measure(const CVec2& origin, const CVec2& to)
{
    SetXY(origin);
    // Signed: from (100, 50) to (40, 80) the size is -60 by 30, and the text shows it so.
    const CVec2 size = to - origin;
    SetWH(size.x, size.y);
    m_pRectangle->Clear();
    const CVec2 corners[] = {origin, {to.x, origin.y}, to, {origin.x, to.y}};
    for (size_t i = 0; i < 4; ++i)
    {
        m_pRectangle->AddPoint(corners[i]);
        // Points go in as pairs, one pair a side; the remainder joins the last corner back to the
        // first.
        m_pRectangle->AddPoint(corners[(i + 1) % 4]);
    }
    m_pNumbers->SetXY(to.x + 4.0f, to.y + 4.0f);
    m_pNumbers->SetText(StringHelper::Format("%.0f,%.0f %.0fx%.0f", origin.x, origin.y, size.x, size.y));
    m_pRectangle->SetVisible(true);
    m_pNumbers->SetVisible(true);
}

bool CDebugMeasureOverlay::IsMeasurementShown() const
{
    // Both methods switch the rectangle and the numbers together, so one answers for both; the
    // overlay's own visibility is not considered.
    return m_pRectangle->IsVisible();
}

void CDebugMeasureOverlay::Draw(bool drawChildren)
{
    if (!IsVisible())
        return;
    m_pGridLines->Draw(false);
    m_pRectangle->Draw(false);
    // Last, so that the numbers lie over the lines.
    m_pNumbers->Draw(false);
}
