#include "Tests/Game/Screens/MainMenu/VillageFixture.h"

#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/NewSashNotification.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Screens/GameSelect/QuickPlayPuffets.h"
#include "Graphics/Objects/ColouredButton.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"

#include <cmath>

namespace
{
int32_t CentredBuilding(const CMainMenuScreen_Phone& village)
{
    return WrapBuildingIndex(village.FindNearestBuilding(240.0f).index,
                             static_cast<int32_t>(village.GetBuildings().size()));
}
} // namespace

TEST_F(VillageTest, TheShippedVillageStandsOnThePathAndWrapsAfterItsLastBuilding)
{
    Village* village = OpenVillage();
    ASSERT_TRUE(village->HasVillage());
    const auto& buildings = village->GetBuildings();
    ASSERT_EQ(buildings.size(), 3u);
    EXPECT_EQ(buildings[0]->GetName(), "GameSelectionScreen");
    EXPECT_EQ(buildings[1]->GetName(), "UpgradeShop");
    EXPECT_EQ(buildings[2]->GetName(), "ZedezoLabScreen");
    // Anchors every 233 points, one lap a path tile of 466: three buildings take two tiles.
    EXPECT_FLOAT_EQ(buildings[1]->GetX() - buildings[0]->GetX(), 233.0f);
    EXPECT_FLOAT_EQ(village->GetVillageWidth(), 932.0f);
    EXPECT_EQ(village->GetTitles()[0]->GetText(), "Play");
    EXPECT_EQ(village->GetRankText()->GetText(), "Rank 1");
    EXPECT_EQ(CentredBuilding(*village), 0);

    const float width = village->GetVillageWidth();
    for (float step : {-3.3f * width, 1.5f * width, -width, 10.25f * width})
    {
        SCOPED_TRACE(step);
        const float before = village->GetScrollX();
        village->ScrollBy(step);
        EXPECT_GT(village->GetScrollX(), -width);
        EXPECT_LE(village->GetScrollX(), 0.0f);
        const float laps = (before + step - village->GetScrollX()) / width;
        EXPECT_NEAR(laps, std::round(laps), 1e-3f);
        EXPECT_EQ(CMainMenuScreen_Phone::GetSavedScrollX(), village->GetScrollX());
    }
}
