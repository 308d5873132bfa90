#include "Game/Demo/MapDemoScreen.h"
#include "Game/Objects/Maps/BouncyArrow.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Maps/PropManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Support/HeadlessApp.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
constexpr uint32_t MapFrameWidth = 480;
constexpr uint32_t MapFrameHeight = 320;

// The map demo in a 480 × 320 frame: the map fills it, offset 0.
class MapDemoTest : public ContentScreenTest
{
protected:
    MapDemoTest() : ContentScreenTest(MapFrameWidth, MapFrameHeight) {}

    CMapDemoScreen* Open(const std::string& map)
    {
        auto* screen = new CMapDemoScreen(map);
        ContentScreenTest::Open(screen);
        return screen;
    }

    CRGBA At(float x, float y) { return frame.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)); }
};

int Distance(const CRGBA& a, const CRGBA& b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

const CRGBA PaletteLane(230, 198, 138, 255); // the palette's lane
const CRGBA PaletteGrass(134, 195, 94, 255); // the palette's grass
const CRGBA PaletteLeaf(63, 143, 74, 255);   // the palette's leaf, at the middle of a tree's gradient
const CRGBA PalettePond(62, 155, 215, 255);  // halfway from water to water_deep
} // namespace

TEST_F(MapDemoTest, TheLaneMapShowsItsGroundPropsTowersAndEntryArrow)
{
    CMapDemoScreen* screen = Open("zedezo_lane");
    ASSERT_EQ(screen->GetState(), CBaseScreen::STATE_RUNNING);
    for (int i = 0; i < 30; ++i)
        Frame();
    ASSERT_NE(screen->GetMap()->GetProps().GetProps(), nullptr);
    EXPECT_EQ(screen->GetMapOffset().x, 0.0f);

    // The background: the lane's middle, the pond's middle; a tree (a prop) over the grass.
    ExpectPixelNear(At(110, 175), PaletteLane, 4, "lane");
    ExpectPixelNear(At(170, 250), PaletteLane, 4, "lane");
    ExpectPixelNear(At(420, 165), PalettePond, 6, "pond");
    ExpectPixelNear(At(40, 205), PaletteLeaf, 12, "tree"); // within the gradient's swing

    // The towers stand in a row across the middle, each neither grass nor lane at its centre.
    ASSERT_EQ(screen->GetTowers().size(), std::size(CMapDemoScreen::TowerTypes));
    for (const auto& tower : screen->GetTowers())
    {
        SCOPED_TRACE(tower->GetX());
        EXPECT_EQ(tower->GetY(), CMapDemoScreen::TowerRowY);
        const CRGBA centre = At(tower->GetX(), tower->GetY());
        EXPECT_GT(Distance(centre, PaletteGrass), 60);
        EXPECT_GT(Distance(centre, PaletteLane), 60);
    }

    // The entry arrow slides out from the marker at the lane's start: its gold shaft, which covers
    // 25 units ahead of the marker wherever the slide is, over the lane.
    ASSERT_EQ(screen->GetArrows().size(), 1u);
    const CBouncyArrow& arrow = *screen->GetArrows()[0];
    EXPECT_EQ(arrow.GetXY(), CVec2(12, 100));
    const CRGBA shaft = At(12 + 25, 100);
    EXPECT_GT(shaft.r, 200);
    EXPECT_GT(shaft.g, 160);
    EXPECT_LT(shaft.b, 90);
    ExpectPixelNear(At(5, 100), PaletteLane, 4, "lane behind the arrow");

    KeepImageOnFailure("map_demo");
}
