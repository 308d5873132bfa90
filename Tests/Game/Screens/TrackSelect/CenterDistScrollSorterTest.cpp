#include "Game/Screens/TrackSelect/CenterDistScrollSorter.h"

#include "Graphics/Objects/BaseScrollerItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The farthest item first and the centred one last; of two equally far, the later first.
TEST(CenterDistScrollSorterTest, DrawsTheFarthestFirstAndTheLaterOfEqualDistances)
{
    struct Case
    {
        const char* name;
        std::vector<float> offsets; // each item's distance from the centre, in points
        std::vector<int32_t> order;
    };
    const Case cases[] = {
        {"centred on the first", {0.0f, 240.0f, 480.0f}, {2, 1, 0}},
        {"centred in the middle", {-240.0f, 0.0f, 240.0f}, {2, 0, 1}},
        {"halfway between two", {-360.0f, -120.0f, 120.0f, 360.0f}, {3, 0, 2, 1}},
        {"one item", {0.0f}, {0}},
        {"none", {}, {}},
    };
    CCenterDistScrollSorter sorter;
    for (const Case& c : cases)
    {
        std::vector<std::unique_ptr<CBaseScrollerItem>> owned;
        std::vector<CBaseScrollerItem*> items;
        for (float offset : c.offsets)
        {
            owned.push_back(std::make_unique<CBaseScrollerItem>());
            owned.back()->layoutOffset = offset;
            items.push_back(owned.back().get());
        }
        std::vector<int32_t> order = {7, 7, 7, 7, 7, 7}; // left over from an earlier frame
        sorter.Sort(items, order);
        EXPECT_EQ(order, c.order) << c.name;
    }
}
