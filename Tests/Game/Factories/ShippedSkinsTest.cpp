#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Profile/StoreProductTable.h"
#include "Support/ContentServices.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

// Every tower skin the store sells is in both shipped skin lists (the shop asks the tower list, a
// game applies the projectile list's): it names its tower, its icon is in the store's sheet and
// each look it lays over its tower loads.
TEST(ShippedSkins, EverySkinOfTheProductTableIsShippedWithItsIconAndLooks)
{
    ContentServices services;
    ProfileRegistry world;
    CBaseFileIO* const packFiles = std::exchange(world.registry.m_pFileIO, services.app.m_pFileIO);
    CTextureManager& textures = *services.app.m_pTextureManager;
    for (const char* folder :
         {CProjectileSkinDataList::TowerSkinFolder, CProjectileSkinDataList::ProjectileSkinFolder})
    {
        SCOPED_TRACE(folder);
        CProjectileSkinDataList skins;
        ASSERT_TRUE(skins.BuildFromFolderData(folder, &world.registry));
        size_t sold = 0;
        for (const SStoreProductInfo& product : GetStoreProducts())
        {
            const std::string_view id = product.m_ProductID;
            if (!id.starts_with("zlt5_towerskin_") || id.ends_with("_sale"))
                continue;
            ++sold;
            const std::string name = GetStoreProductName(product);
            SCOPED_TRACE(name);
            const SProjectileSkinInfo* skin = skins.GetInfo(name, false);
            ASSERT_NE(skin, nullptr);
            EXPECT_NE(TowerCategoryNames().GetFlagFromString(0, skin->RequiresTower), 0u);
            EXPECT_TRUE(textures.SpriteExists("premium_store_building", skin->SmallIcon));
            EXPECT_EQ(skin->TowerMap.size(), 7u);
            for (const auto& [look, replacement] : skin->TowerMap)
                EXPECT_NE(textures.LoadCompound(replacement.Location, replacement.GetJoinedName(), false),
                          nullptr)
                    << look;
        }
        EXPECT_EQ(sold, 18u);
        EXPECT_EQ(skins.GetEntryCount(), sold);
    }
    world.registry.m_pFileIO = packFiles;
}
