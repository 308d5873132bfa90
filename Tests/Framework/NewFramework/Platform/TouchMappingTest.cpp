#include "Platform/TouchMapping.h"
#include "Support/InputRecorder.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(TouchMappingTest, BorderLetterboxAndInputScaleMapViewPointsToLogicalUnits)
{
    struct SCase
    {
        STouchMapping mapping;
        double x, y;
        float expectedX, expectedY;
    };
    const SCase cases[] = {
        {{44.0f, 1.0f, 320, 320}, 144, 50, 100, 50}, // left border
        {{0.0f, 2.0f, 320, 320}, 144, 50, 72, 25},   // two points per unit
        {{10.0f, 2.0f, 320, 320}, 144, 50, 62, 25},  // the border is in units, the point in points
        {{0.0f, 1.0f, 568, 480}, 10, 100, 10, 56},   // letterboxed: 44 units above the layout
        {{0.0f, 1.0f, 481, 480}, 10, 100, 10, 100},  // half a unit of letterbox truncates to nothing
        {{0.0f, 0.0f, 320, 320}, 144, 50, 144, 50},  // a missing scale counts as one
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const STouchPoint p = MapViewPoint(c.x, c.y, c.mapping);
        EXPECT_FLOAT_EQ(p.x, c.expectedX);
        EXPECT_FLOAT_EQ(p.y, c.expectedY);
        // A scripted pointer reports the view point that lands on the logical one.
        const STouchPoint view = ViewPointOf(p, c.mapping);
        EXPECT_FLOAT_EQ(view.x, float(c.x));
        EXPECT_FLOAT_EQ(view.y, float(c.y));
    }
}

TEST(TouchMappingTest, ATouchLandsOnWhatIsDrawnUnderItWhateverTheSideBorders)
{
    struct SCase
    {
        float left, right;
        float expectedX; // of a touch at view x 100, one view point per unit
    };
    const SCase cases[] = {
        {0.0f, 0.0f, 100.0f},
        {44.0f, 44.0f, 56.0f},
        {44.0f, 0.0f, 78.0f}, // drawn centred: 22 units in from the view's left edge
        {0.0f, 30.0f, 85.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.left) + "/" + std::to_string(c.right));
        CScreenInfo info;
        info.inputScale = 1.0f;
        info.insetLeft = c.left;
        info.insetRight = c.right;
        info.UpdateFromDrawable(568.0f, 320.0f);
        const STouchPoint p = MapViewPoint(100.0, 50.0, ScreenTouchMapping(info));
        EXPECT_FLOAT_EQ(p.x, c.expectedX);
    }
}

TEST(TouchMappingTest, TouchNumberIsTheSlotInEveryCallback)
{
    CInput input;
    InputRecorder listener;
    input.AddListener(&listener);
    const STouchMapping mapping{44.0f, 1.0f, 320, 320};
    DeliverTouch(input, eTouchPhase::Began, 900, 0, 144, 50, 1.0f, mapping);
    DeliverTouch(input, eTouchPhase::Began, 901, 0, 64, 20, 1.0f, mapping);
    input.EndFrame();
    DeliverTouch(input, eTouchPhase::Moved, 901, 0, 74, 30, 1.0f, mapping);
    DeliverTouch(input, eTouchPhase::Ended, 901, 0, 84, 40, 1.0f, mapping);
    DeliverTouch(input, eTouchPhase::Cancelled, 900, 0, 0, 0, 1.0f, mapping);

    EXPECT_EQ(listener.calls, (std::vector<std::string>{"began 0 100,50", "began 1 20,20", "moved 0 100,50",
                                                        "moved 1 20,20", "ended 1 40,40", "cancelled 0"}));
}
