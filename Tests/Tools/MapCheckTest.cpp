/*
 * Checks the text CMapCheck produces for a map: a description with the node count, route lengths,
 * sampled points and a picture of the land, and a mask reduced to one character per block. The
 * first test mounts the test pack's archive and describes a map read through it. The second
 * encodes a tiny mask in memory, so the drawing rule shows without a map file.
 */
#include "mapcheck/MapCheck.h"
#include "TestPaths.h"

#include "Game/Objects/Maps/Masks/MapMaskHelper.h"
#include "Game/Objects/Maps/Paths/Graph/SparseGraphHelper.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Support/LogCapture.h"
#include "Utilities/Compression/ZipArchive.h"

#include <gtest/gtest.h>
#include <sstream>

TEST(MapCheck, DescribesTheTestPacksMap)
{
    CLinuxFileIO files;
    files.SetAssetRoot(SKYRALLY_TEST_PACK_DIR);
    // The test pack is packed like the game's content; the map is read from its archive.
    const std::string archivePath = files.GetFullPath(eFileLocation::Asset, "Assets/ZLT5.jet");
    C_ZipArchive* archive = files.OpenArchive(archivePath, 0, FILE_READ);
    ASSERT_NE(archive, nullptr);
    EXPECT_TRUE(archive->HasFile(CMapCheck::LevelPath("TestMap") + ".path"));
    EXPECT_TRUE(archive->HasFile(CMapCheck::LevelPath("TestMap") + ".mask"));
    files.AssetPolicy.AddPath(CFilePolicy::ENTRY_ARCHIVE, archivePath);
    std::string text;
    ASSERT_TRUE(CMapCheck::Describe(files, "TestMap", {200, 400}, text)) << text;
    EXPECT_NE(text.find("TestMap: 3 nodes\n"), std::string::npos) << text;
    // The lane starts at x 40, so 200 along it is x 240, and 400, its whole length, is the end at
    // x 440.
    EXPECT_NE(text.find("route 0 2: length 400.0\n  at 200.0: (240.0, 160.0) along (1.00, 0.00) flags 0\n"
                        "  at 400.0: (440.0, 160.0) along (1.00, 0.00) flags 1\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("route 1 2: length 340.0\n"), std::string::npos) << text;

    // 40 rows of 60 characters: land all round the lane and the second entrance.
    std::istringstream lines(text.substr(text.find("land\n") + 5));
    std::vector<std::string> rows;
    for (std::string row; std::getline(lines, row);)
        rows.push_back(row);
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(rows[0], std::string(60, '.'));
    // The lane ends in round caps 12 beyond x 40 and x 440: less than half of the end blocks.
    EXPECT_EQ(rows[20], std::string(4, '.') + std::string(52, '=') + std::string(4, '.'));
    // At 8 map units a character, column 30 is x 240 and row 10 is y 80, well above the lane at y
    // 160, so this track belongs to the second entrance.
    EXPECT_EQ(rows[10][30], '=');

    LogCapture log;
    EXPECT_FALSE(CMapCheck::Describe(files, "NoSuchMap", {}, text));
    // The failed call replaces the description left in text by the first one.
    EXPECT_EQ(text, "cannot load Assets/JSON/LevelDefinitions/NoSuchMap/NoSuchMap.path\n");
}

TEST(MapCheck, DrawsTheMaskByMajority)
{
    CMapMask mask;
    const std::vector<uint8_t> file = CMapMaskHelper::Encode(
        4, 2, {MAP_MASK_TRACK, 0, MAP_MASK_WATER, MAP_MASK_WATER, 0, 0, MAP_MASK_BLOCKED, 0});
    ASSERT_TRUE(CMapMaskHelper::LoadFromBytes(file.data(), file.size(), mask, "test"));
    // The left block has one track cell in four and stays land. The right block has two water
    // cells in four, and that half is enough to draw water.
    EXPECT_EQ(CMapCheck::DrawMask(mask, 2), ".~\n");
    EXPECT_EQ(CMapCheck::DrawMask(mask, 1), "=.~~\n..#.\n");
}
