#include "Graphics/Objects/BaseScrollerItem.h"

#include <gtest/gtest.h>

TEST(BaseScrollerItem, TouchAndPressedLook)
{
    CBaseScrollerItem item;
    EXPECT_EQ(item.index, -1);
    EXPECT_TRUE(item.inView);
    EXPECT_EQ(item.pressScale, 0.95f);
    EXPECT_FALSE(item.shortcutEnabled);

    item.SetXY(100.0f, 50.0f);
    item.SetWH(20.0f, 10.0f); // spans x 90..110, y 45..55
    item.UpdateMatrix(false);
    item.scaleOnTouch = true;

    item.UpdateTouch({100.0f, 50.0f});
    item.UpdateTouch({100.0f, 50.0f});
    EXPECT_TRUE(item.touchOver);
    EXPECT_FLOAT_EQ(item.GetScale().x, 0.95f); // once, however often

    // The pressed item keeps its unpressed hit area: right and bottom edges are inside.
    item.UpdateTouch({110.0f, 55.0f});
    EXPECT_TRUE(item.touchOver);
    item.UpdateTouch({90.0f, 50.0f}); // the left edge is outside
    EXPECT_FALSE(item.touchOver);
    EXPECT_FLOAT_EQ(item.GetScale().x, 1.0f);
    item.UpdateTouch({100.0f, 45.0f}); // so is the top edge
    EXPECT_FALSE(item.touchOver);
    EXPECT_FLOAT_EQ(item.GetScale().y, 1.0f);
}
