/*
 * Checks the measuring overlay by feeding a real input object to its driver and reading back the
 * overlay's state and grid points. The fixture lays out the shared screen info, sends touches or
 * keys through the input, and lets the driver process them before each frame is ended. One test
 * calls the overlay directly to count grid lines; the others go through the driver, where a run of
 * finger touches or a held key decides what is shown. Since the screen info is a singleton, each
 * test puts back what it found.
 */
#include "Game/Application/MeasureOverlayDriver.h"

#include "BaseApplication/Input.h"
#include "Graphics/Objects/DebugLines.h"
#include "Scripting/DebugMeasureOverlay.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
struct SGridLines
{
    int vertical = 0;
    int horizontal = 0;
    float width = 0.0f;  // of the horizontal lines
    float height = 0.0f; // of the vertical lines
};

// The grid's lines, counted from their points (two a line).
SGridLines CountLines(const CDebugLines& lines)
{
    // A line of length 0 still counts as vertical, because its two points share x and start at y
    // 0. Width and height keep the value of the last line of their kind, and stay 0 if there is
    // none.
    SGridLines counted;
    const auto& points = lines.GetPoints();
    // Comparing i + 1 with the size also copes with an empty list, where size() - 1 would wrap
    // round.
    for (size_t i = 0; i + 1 < points.size(); i += 2)
    {
        const CVec2 a(points[i].x, points[i].y), b(points[i + 1].x, points[i + 1].y);
        if (a.x == b.x && a.y == 0.0f)
        {
            ++counted.vertical;
            counted.height = b.y;
        }
        else
        {
            ++counted.horizontal;
            counted.width = b.x;
        }
    }
    return counted;
}

class MeasureOverlayTest : public testing::Test
{
protected:
    ~MeasureOverlayTest() override { *CScreenInfo::GetInstance() = saved; }

    void Layout(int32_t height, int32_t fullWidth)
    {
        CScreenInfo& screen = *CScreenInfo::GetInstance();
        screen = CScreenInfo();
        screen.height = height;
        screen.fullWidth = fullWidth;
    }

    // A touch of the given type that begins at the point, heard by the driver in its frame.
    void Touch(CVec2 at, int32_t type = 0)
    {
        // The driver runs before EndFrame in both halves, so it sees the press and the release in
        // separate frames.
        input.TouchBegan(0, 7, type, at.x, at.y, 1.0f);
        driver.Process(overlay, input);
        input.EndFrame();
        input.TouchEnded(0, 7, type, at.x, at.y);
        driver.Process(overlay, input);
        input.EndFrame();
    }

    // Copied while the fixture is constructed, before a test body can call Layout.
    CScreenInfo saved = *CScreenInfo::GetInstance();
    CInput input;
    CDebugMeasureOverlay overlay{nullptr};
    CMeasureOverlayDriver driver;
};
} // namespace

TEST_F(MeasureOverlayTest, TheGridCoversTheWidestLayout)
{
    struct SCase
    {
        int32_t height, fullWidth;
        int vertical, horizontal;
        float width;
    };
    // The counts fit a line every 10 units from 0, short of the far edge: 320 x 1.7777778 is about
    // 568.9, so x runs from 0 to 560, 57 lines.
    const SCase cases[] = {
        {320, 480, 57, 32, 320.0f * 1.7777778f}, // the aspect limit is wider than the screen
        {320, 600, 60, 32, 600.0f},              // the screen is wider than the limit
        {0, 480, 48, 0, 480.0f},                 // no height: vertical lines of length 0
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.fullWidth);
        Layout(c.height, c.fullWidth);
        // Starts away from the corner, so that the check for (0, 0) below shows that drawing the
        // grid moved the overlay.
        overlay.SetXY(40.0f, 50.0f);
        // The second pass would find doubled counts if drawing added to the old lines instead of
        // replacing them.
        for (int redraw = 0; redraw < 2; ++redraw)
        {
            overlay.DrawGrid();
            const SGridLines lines = CountLines(overlay.GetGridLines());
            EXPECT_EQ(lines.vertical, c.vertical);
            EXPECT_EQ(lines.horizontal, c.horizontal);
            EXPECT_FLOAT_EQ(lines.height, static_cast<float>(c.height));
            if (c.horizontal > 0)
            {
                EXPECT_FLOAT_EQ(lines.width, c.width);
            }
        }
        EXPECT_EQ(overlay.GetXY(), CVec2(0, 0));
        EXPECT_FALSE(overlay.IsMeasurementShown());
    }
}

TEST_F(MeasureOverlayTest, TheThirdFingerTouchInARowAtOnePointDrawsTheGrid)
{
    Layout(320, 480);
    Touch({100, 100});
    Touch({100, 100});
    EXPECT_TRUE(overlay.GetGridLines().GetPoints().empty());
    EXPECT_FALSE(overlay.IsVisible());
    Touch({100, 100});
    EXPECT_TRUE(overlay.IsVisible());
    EXPECT_EQ(CountLines(overlay.GetGridLines()).vertical, 57);

    // The grid moved the overlay to the corner: touches elsewhere count afresh.
    overlay.SetVisible(false);
    Touch({50, 60});
    EXPECT_EQ(driver.GetTouchesInRow(), 1);
    Touch({50, 60});
    Touch({51, 60});
    // The point one unit away ended the row of two and began its own.
    EXPECT_EQ(driver.GetTouchesInRow(), 1);
    EXPECT_FALSE(overlay.IsVisible());

    // The third touch draws the grid; dragging it on measures from where it began.
    Touch({51, 60});
    // Sent by hand, since Touch would also release the finger and the drag needs it held.
    input.TouchBegan(0, 7, 0, 51, 60, 1.0f);
    driver.Process(overlay, input);
    input.EndFrame();
    ASSERT_TRUE(overlay.IsVisible());
    EXPECT_FALSE(overlay.IsMeasurementShown());
    input.TouchMoved(0, 7, 0, 81, 100, 1.0f);
    driver.Process(overlay, input);
    EXPECT_TRUE(overlay.IsMeasurementShown());
    EXPECT_EQ(overlay.GetXY(), CVec2(51, 60));
    // 81 - 51 and 100 - 60.
    EXPECT_EQ(CVec2(overlay.GetW(), overlay.GetH()), CVec2(30, 40));
}

TEST_F(MeasureOverlayTest, AMouseNeverDrawsTheGridButMeasuresWithR)
{
    Layout(320, 480);
    // One touch more than a finger needs for the grid.
    for (int i = 0; i < 4; ++i)
        Touch({100, 100}, CInput::MouseTouchType);
    EXPECT_TRUE(overlay.GetGridLines().GetPoints().empty());
    EXPECT_FALSE(overlay.IsVisible());

    input.TouchMoved(0, 7, CInput::MouseTouchType, 20, 30, 0.0f);
    // The key is never released, so the pointer's position at this press stays the start and the
    // next move gives the size: 70 - 20 and 90 - 30.
    input.KeyDown(CMeasureOverlayDriver::MeasureKey);
    driver.Process(overlay, input);
    input.EndFrame();
    input.TouchMoved(0, 7, CInput::MouseTouchType, 70, 90, 0.0f);
    driver.Process(overlay, input);
    EXPECT_TRUE(overlay.IsVisible());
    EXPECT_TRUE(overlay.IsMeasurementShown());
    EXPECT_EQ(overlay.GetXY(), CVec2(20, 30));
    EXPECT_EQ(CVec2(overlay.GetW(), overlay.GetH()), CVec2(50, 60));
    EXPECT_TRUE(overlay.GetGridLines().GetPoints().empty());
}
