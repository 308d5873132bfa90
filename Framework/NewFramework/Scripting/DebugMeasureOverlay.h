#pragma once

#include "Graphics/Objects/BasePositionableObject.h"

#include <memory>

class CDebugLines;
class CFont;
class CTextObject;

// A developer's measuring aid over the whole screen: its position is the measured origin and its
// size the measured extent, shown as a rectangle with its numbers while it is visible; DrawGrid
// lays a grid of lines 10 points apart over the widest layout area instead.
class CDebugMeasureOverlay : public CBasePositionableObject
{
public:
    static constexpr float GridStep = 10.0f;

    explicit CDebugMeasureOverlay(const std::shared_ptr<CFont>& font);
    ~CDebugMeasureOverlay() override;

    // Rebuilds the grid over the layout area and hides the measurement.
    void DrawGrid();
    // Shows the measurement from the origin to the point, and no grid.
    void Measure(const CVec2& origin, const CVec2& to);
    void Draw(bool drawChildren) override;

    const CDebugLines& GetGridLines() const { return *m_pGridLines; }
    bool IsMeasurementShown() const;

private:
    std::unique_ptr<CDebugLines> m_pGridLines;
    // The first and second display objects: the measured rectangle and its numbers.
    std::unique_ptr<CDebugLines> m_pRectangle;
    std::unique_ptr<CTextObject> m_pNumbers;
};
