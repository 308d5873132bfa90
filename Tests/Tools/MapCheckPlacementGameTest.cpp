#include "TestPaths.h"
#include "mapcheck/MapCheck.h"

#include "Platform/Linux/LinuxFileIO.h"
#include "Support/LogCapture.h"
#include "Utilities/Compression/ZipArchive.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
// The shipped content as the game reads it: the data archive in front of the loose files.
void MountShippedContent(CLinuxFileIO& files)
{
    files.SetAssetRoot(SKYRALLY_ASSET_ROOT);
    const std::string archive = files.GetFullPath(eFileLocation::Asset, "Assets/ZLT5.jet");
    ASSERT_NE(files.OpenArchive(archive, 0, FILE_READ), nullptr);
    files.AssetPolicy.AddPath(CFilePolicy::ENTRY_ARCHIVE, archive);
}
} // namespace

// Regenerate with: mapcheck --placement BombTower zedezo_lane | tail -n +2 > <the golden file>
TEST(MapCheckPlacementGameTest, BombTowerOnZedezoLaneMatchesTheGolden)
{
    CLinuxFileIO files;
    MountShippedContent(files);
    LogCapture log;
    std::string text;
    ASSERT_TRUE(CMapCheck::DrawPlacement(files, "zedezo_lane", "BombTower", text)) << text;
    std::ifstream golden(std::string(SKYRALLY_TEST_DATA_DIR) +
                         "/Golden/mapcheck_placement_BombTower_zedezo_lane.txt");
    std::ostringstream expected;
    expected << golden.rdbuf();
    EXPECT_EQ(text, expected.str());

    EXPECT_FALSE(CMapCheck::DrawPlacement(files, "zedezo_lane", "Catapult", text));
    EXPECT_EQ(text, "no tower definition Catapult.tower\n");
    EXPECT_FALSE(CMapCheck::DrawPlacement(files, "no_such_map", "BombTower", text));
    EXPECT_EQ(text, "cannot load the map no_such_map\n");
}
