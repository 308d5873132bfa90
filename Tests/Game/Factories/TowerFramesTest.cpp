#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Support/ContentServices.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

// The start-up reads the definitions before the splash reads the sheets of their upgrade icons:
// a frame missing when the definition was read is found once its sheet is there.
TEST(TowerFrames, AnIconReadBeforeItsSheetIsFoundWhenAskedFor)
{
    ContentServices services;
    ProfileRegistry world;
    world.towers.AssignServices(&world.registry, nullptr, world.registry.m_pFileIO);
    world.DefineTower({.name = "IceTower",
                       .upgrades = R"([["A1", "A2"], ["B1"]])",
                       .extra = R"(, "UpgradeIcons": [["icetower_a1", "no_such_icon"], ["icetower_b1"]])"});
    const STowerInfo* info = world.towers.GetTowerInfo(TowerType::IceTower);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->UpgradeIcons[0], (std::vector<const SSpriteInfo*>{nullptr, nullptr}));

    CTextureManager& textures = *services.app.m_pTextureManager;
    world.towers.AssignServices(&world.registry, &textures, world.registry.m_pFileIO);
    EXPECT_EQ(world.towers.GetUpgradeIcon(TowerType::IceTower, {0, 0}),
              textures.GetSpriteInfoPtr(CTowerFactory::IconSheet, "icetower_a1"));
    EXPECT_EQ(world.towers.GetUpgradeIcon(TowerType::IceTower, {1, 0}),
              textures.GetSpriteInfoPtr(CTowerFactory::IconSheet, "icetower_b1"));
    EXPECT_EQ(world.towers.GetUpgradeIcon(TowerType::IceTower, {0, 1}), nullptr);
}
