/*
 * Checks a map mask, a grid holding four flag bits per cell, from its packed file format up to the
 * shape queries made on it. Queries ask whether a rectangle or circle lies wholly on a flag or
 * merely touches it. Once the shape is known to be within the grid, modifiers are asked in the
 * order they were added, and the grid answers when none of them decides. The out pointer then
 * tells who answered: a modifier, or null for the grid. The last test loads masks by name, from an
 * archive and from the asset folder.
 */
#include "Game/Objects/Maps/Masks/MapMaskHelper.h"

#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"
#include "Utilities/Compression/ZipArchive.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{
// A mask from cell flags given row by row, through the file format.
void Fill(CMapMask& mask, uint32_t width, uint32_t height, const std::vector<uint8_t>& cells)
{
    const std::vector<uint8_t> file = CMapMaskHelper::Encode(width, height, cells);
    // A failed ASSERT returns from this helper only, so the calling test would carry on with
    // whatever the mask then holds.
    ASSERT_TRUE(CMapMaskHelper::LoadFromBytes(file.data(), file.size(), mask, "test.mask"));
}

bool Load(CMapMask& mask, const std::vector<uint8_t>& file)
{
    return CMapMaskHelper::LoadFromBytes(file.data(), file.size(), mask, "bad.mask");
}

// A marker address that is never dereferenced. Being neither null nor a real modifier, it shows
// whether a query wrote to its out pointer at all.
CMapMaskModifier* const Untouched = reinterpret_cast<CMapMaskModifier*>(0x1);
} // namespace

TEST(MapMask, SizesAndNibbleOrder)
{
    // Two cells share a byte and every row starts on a fresh one, so a row of 3 takes 2 bytes and
    // a row of 5 takes 3.
    EXPECT_EQ(CMapMask::ByteSizeFor(4, 3), 6u);
    EXPECT_EQ(CMapMask::ByteSizeFor(3, 2), 4u);
    EXPECT_EQ(CMapMask::ByteSizeFor(5, 1), 3u);

    CMapMask mask;
    // Width and height are 4-byte little-endian numbers, followed by records of a count and a
    // value. Here 0x41 is written twice, once per row; the low nibble is the left cell, so each
    // row reads 1, 4.
    ASSERT_TRUE(Load(mask, {2, 0, 0, 0, 2, 0, 0, 0, 2, 0x41}));
    EXPECT_EQ(mask.GetByteSize(), 2u);
    EXPECT_EQ(mask.GetCellFlags(0, 0), 1);
    EXPECT_EQ(mask.GetCellFlags(1, 0), 4);
    EXPECT_EQ(mask.GetCellFlags(0, 1), 1);
    EXPECT_EQ(mask.GetCellFlags(1, 1), 4);
    EXPECT_EQ(mask.GetCellFlags(2, 1), 0); // outside

    // Runs of several lengths, a zero-length record, a run past the grid's end.
    ASSERT_TRUE(Load(mask, {4, 0, 0, 0, 3, 0, 0, 0, 1, 0x21, 0, 0x77, 2, 0x03, 9, 0x40}));
    EXPECT_EQ(mask.GetByteSize(), 6u);
    // The records unpack to 21 03 03 40 40 40: the empty one adds nothing and the run of 9 is cut
    // to the 3 bytes still missing. Two bytes make a row, so the first row is 21 03, read as 1, 2,
    // 3, 0.
    const uint8_t expected[3][4] = {{1, 2, 3, 0}, {3, 0, 0, 4}, {0, 4, 0, 4}};
    for (uint32_t row = 0; row < 3; ++row)
        for (uint32_t column = 0; column < 4; ++column)
            EXPECT_EQ(mask.GetCellFlags(column, row), expected[row][column]) << column << "," << row;

    // Whatever the encoder writes reads back cell for cell.
    std::vector<uint8_t> cells(40 * 30);
    // The value changes every 7 cells, an odd length, so changes fall in the middle of bytes as
    // well as between them.
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = static_cast<uint8_t>((i / 7 + i / 300) % 16);
    Fill(mask, 40, 30, cells);
    for (uint32_t i = 0; i < cells.size(); ++i)
        ASSERT_EQ(mask.GetCellFlags(i % 40, i / 40), cells[i]) << i;
}

TEST(MapMask, BadFilesAreRefused)
{
    CMapMask mask;
    // Starts with flags set in all cells, so that the zeroes checked after a refused load prove
    // the old contents are gone.
    Fill(mask, 4, 2, std::vector<uint8_t>(8, 4));
    struct Bad
    {
        const char* what;
        std::vector<uint8_t> file;
    };
    // A 4 by 2 grid needs 4 bytes, so runs that supply 3 are too short. The wide file asks for
    // 0x1001 = 4097 columns. In the last one, 65536 times 65536 is 2^32, which wraps to 0 in 32
    // bits and would make the size look tiny.
    const Bad bad[] = {
        {"short header", {4, 0, 0, 0, 2, 0}},
        {"no runs", {4, 0, 0, 0, 2, 0, 0, 0}},
        {"runs end early", {4, 0, 0, 0, 2, 0, 0, 0, 3, 0x11}},
        {"half a record", {4, 0, 0, 0, 2, 0, 0, 0, 3, 0x11, 1}},
        {"only empty runs", {4, 0, 0, 0, 2, 0, 0, 0, 0, 0x11, 0, 0x11}},
        {"zero width", {0, 0, 0, 0, 2, 0, 0, 0}},
        {"too wide", {0x01, 0x10, 0, 0, 2, 0, 0, 0, 255, 0}},
        {"sides that overflow 32 bits", {0, 0, 1, 0, 0, 0, 1, 0, 255, 0}},
    };
    for (const Bad& b : bad)
    {
        LogCapture log;
        EXPECT_FALSE(Load(mask, b.file)) << b.what;
        EXPECT_TRUE(log.Contains("Failed to load map mask from file bad.mask")) << b.what;
        for (uint32_t column = 0; column < mask.GetWidth(); ++column)
            EXPECT_EQ(mask.GetCellFlags(column, 0), 0) << b.what;
    }

    LogCapture log;
    // A refused size leaves the mask as it was, hence the width of 4 below.
    mask.InitialiseMask(0, 3);
    EXPECT_TRUE(log.Contains("Invalid dimension size (0, 3)"));
    EXPECT_EQ(mask.GetWidth(), 4u);
}

TEST(MapMask, GridTestsOfShapes)
{
    CMapMask mask;
    std::vector<uint8_t> cells(4 * 4, MAP_MASK_WATER);
    // The five cells of a circle of radius 1 round (1, 1) are blocked; the box's corners are not.
    for (uint32_t index : {1u, 4u, 5u, 6u, 9u})
        cells[index] |= MAP_MASK_BLOCKED;
    Fill(mask, 4, 4, cells);
    // Queries use map coordinates and the offset is taken off first: x = 41 is column 1.
    mask.SetOffset({40, 0});

    CMapMaskModifier* out = Untouched;
    EXPECT_TRUE(mask.IsCircleOnFlag({41, 1}, 1, MAP_MASK_BLOCKED, &out));
    EXPECT_EQ(out, nullptr);
    // Coordinates are rounded down to cells, so this small rectangle lies in one cell only.
    EXPECT_TRUE(mask.IsRectOnFlag(40.5f, 40.9f, 0.2f, 0.3f, MAP_MASK_WATER, nullptr)); // cell (0, 0)
    EXPECT_FALSE(mask.IsRectOnFlag(40.5f, 40.9f, 0.2f, 0.3f, MAP_MASK_BLOCKED, nullptr));
    EXPECT_TRUE(mask.IsRectOverFlag(40, 41, 0, 0, MAP_MASK_BLOCKED, nullptr));
    EXPECT_FALSE(mask.IsCircleOverFlag({43.5f, 3.5f}, 0.4f, MAP_MASK_BLOCKED, nullptr));
    // Both ends count: 40 to 43 covers all four columns, and 44 would already be outside.
    EXPECT_TRUE(mask.IsRectOnFlag(40, 43, 0, 3, MAP_MASK_WATER, &out));
    EXPECT_FALSE(mask.IsRectOnFlag(40, 43, 0, 3, MAP_MASK_BLOCKED | MAP_MASK_TRACK, nullptr) &&
                 !mask.IsRectOverFlag(40, 43, 0, 3, MAP_MASK_TRACK, nullptr));

    // Anything reaching past the grid fails every test, modifiers or not.
    CAreaMapMaskModifier everything({42, 2}, {100, 100}, MAP_MASK_WATER | MAP_MASK_BLOCKED);
    // This area spans x from -8 to 92 and y from -48 to 52, so it would answer yes for most
    // rectangles below if modifiers were asked before the bounds.
    mask.AddModifier(&everything);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Rect
    {
        float minX, maxX, minY, maxY;
    };
    // One rectangle past each side, one wholly to the left, one far too large and one with NaN.
    // NaN compares false with everything, so a check written as "less than the minimum" alone
    // would let it through.
    const Rect outside[] = {{39, 41, 0, 1}, {41, 44, 0, 1},       {41, 42, -1, 1}, {41, 42, 0, 4},
                            {30, 35, 0, 1}, {1e30f, 2e30f, 0, 1}, {nan, 41, 0, 1}};
    for (const Rect& r : outside)
    {
        out = Untouched;
        EXPECT_FALSE(mask.IsRectOnFlag(r.minX, r.maxX, r.minY, r.maxY, MAP_MASK_WATER, &out)) << r.minX;
        EXPECT_FALSE(mask.IsRectOverFlag(r.minX, r.maxX, r.minY, r.maxY, MAP_MASK_WATER, &out)) << r.minX;
        // A refusal at the bounds leaves the out pointer alone, unlike an answer from the grid,
        // which sets it to null.
        EXPECT_EQ(out, Untouched);
    }
    EXPECT_FALSE(mask.IsCircleOnFlag({40.5f, 1}, 1, MAP_MASK_WATER, nullptr));
    EXPECT_FALSE(mask.IsCircleOverFlag({42, 2}, 1e20f, MAP_MASK_WATER, nullptr));

    CMapMask empty;
    EXPECT_FALSE(empty.IsRectOverFlag(0, 0, 0, 0, 0xF, nullptr));
}

TEST(MapMask, ModifiersOverrideTheGrid)
{
    CMapMask mask;
    Fill(mask, 20, 20, std::vector<uint8_t>(400, MAP_MASK_WATER));
    CCircleMapMaskModifier land({10, 10}, 0, 5);
    CCircleMapMaskModifier water({10, 10}, MAP_MASK_WATER, 5);
    CMapMaskModifier* out = nullptr;

    // The mask keeps the address it is given, as the out pointer shows, so a modifier has to live
    // as long as the mask may be queried.
    mask.AddModifier(&land);
    EXPECT_FALSE(mask.IsCircleOverFlag({10, 10}, 2, MAP_MASK_WATER, &out)); // wholly inside dry land
    EXPECT_EQ(out, &land);
    // The centre is 4 from the middle of the patch, and 4 + 2 is more than 5. Touching a patch
    // without the flag is enough to rule out "wholly on".
    EXPECT_FALSE(mask.IsCircleOnFlag({14, 10}, 2, MAP_MASK_WATER, &out)); // straddles the border
    EXPECT_EQ(out, &land);
    // For "touches", a partly covered shape may still find water beyond the patch, so the patch
    // cannot decide.
    EXPECT_TRUE(mask.IsRectOverFlag(13, 17, 9, 11, MAP_MASK_WATER, &out)); // straddles: the grid decides
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(mask.IsCircleOnFlag({2, 2}, 1, MAP_MASK_WATER, &out)); // away from it
    EXPECT_EQ(out, nullptr);

    // The first modifier that decides wins.
    mask.AddModifier(&water);
    EXPECT_FALSE(mask.IsCircleOnFlag({10, 10}, 2, MAP_MASK_WATER, &out));
    EXPECT_EQ(out, &land);
    mask.RemoveModifier(&land);
    mask.RemoveModifier(&land); // not in the list any more: nothing changes
    ASSERT_EQ(mask.GetModifiers().size(), 1u);
    EXPECT_TRUE(mask.IsCircleOnFlag({10, 10}, 2, MAP_MASK_WATER, &out));
    EXPECT_EQ(out, &water);
    EXPECT_TRUE(mask.IsRectOverFlag(13, 17, 9, 11, MAP_MASK_WATER, &out)); // touches a patch that has it
    EXPECT_EQ(out, &water);
    // A patch that has the flag says no to a shape it only partly covers, even though the grid
    // around it is water too.
    EXPECT_FALSE(mask.IsRectOnFlag(13, 17, 9, 11, MAP_MASK_WATER, &out)); // straddles the patch
    EXPECT_EQ(out, &water);

    // A patch with flags replaces the grid that lacks them.
    CMapMask dry;
    Fill(dry, 20, 20, std::vector<uint8_t>(400, 0));
    // The arguments are centre and full size, so this patch covers x from 2 to 8 and y from 3 to
    // 7.
    CAreaMapMaskModifier blocked({5, 5}, {6, 4}, MAP_MASK_BLOCKED);
    dry.AddModifier(&blocked);
    EXPECT_TRUE(dry.IsRectOnFlag(3, 7, 4, 6, MAP_MASK_BLOCKED, &out));
    EXPECT_EQ(out, &blocked);
    // Reaches back to x = 7.5, inside the patch; the next circle stops at 10.5 and misses it.
    EXPECT_TRUE(dry.IsCircleOverFlag({9, 5}, 1.5f, MAP_MASK_BLOCKED, &out));
    EXPECT_FALSE(dry.IsCircleOverFlag({12, 5}, 1.5f, MAP_MASK_BLOCKED, &out));
    EXPECT_EQ(out, nullptr);
}

TEST(MapMask, ModifierShapes)
{
    const CCircleMapMaskModifier circle({0, 0}, 0, 10);
    // The corners decide: 49 + 49 = 98 is within 10 squared, while 64 + 49 = 113 is not.
    EXPECT_TRUE(circle.ContainsRect(-7, 7, -7, 7));
    EXPECT_FALSE(circle.ContainsRect(-8, 8, -7, 7));
    // Distance plus radius may equal the outer radius: 5 + 5 = 10 still fits.
    EXPECT_TRUE(circle.ContainsCircle({5, 0}, 5));
    EXPECT_FALSE(circle.ContainsCircle({5.5f, 0}, 5));
    EXPECT_FALSE(circle.ContainsCircle({0, 0}, 11));
    EXPECT_TRUE(circle.IntersectsRect(-1, 1, -1, 1)); // holds the centre
    EXPECT_TRUE(circle.IntersectsRect(5, 15, -1, 1)); // an edge crosses the boundary
    // Intersecting is not a superset of containing here, so code that needs any overlap has to ask
    // both.
    EXPECT_FALSE(circle.IntersectsRect(2, 3, 2, 3));  // inside, away from the centre
    EXPECT_FALSE(circle.IntersectsRect(11, 15, -1, 1));
    EXPECT_TRUE(circle.IntersectsCircle({15, 0}, 5));
    EXPECT_FALSE(circle.IntersectsCircle({15.1f, 0}, 5));

    const CAreaMapMaskModifier area({0, 0}, {20, 10}, 0);
    EXPECT_TRUE(area.ContainsRect(-10, 10, -5, 5));
    EXPECT_FALSE(area.ContainsRect(-10, 10.5f, -5, 5));
    EXPECT_FALSE(area.ContainsRect(-1, 1, -6, 6));
    EXPECT_TRUE(area.ContainsCircle({5, 0}, 5));
    EXPECT_FALSE(area.ContainsCircle({0, 0}, 6));
    EXPECT_TRUE(area.IntersectsRect(10, 12, 5, 7)); // corners touch
    EXPECT_FALSE(area.IntersectsRect(10.5f, 12, 5, 7));
    EXPECT_TRUE(area.IntersectsCircle({1, 1}, 0.5f));  // centre inside
    // The edge at x = 10 is 2 away from the centre, less than the radius of 3.
    EXPECT_TRUE(area.IntersectsCircle({12, 0}, 3));    // crosses an edge
    // The farthest corner is about 36 away, well within 100, so no edge meets the circle's
    // boundary.
    EXPECT_FALSE(area.IntersectsCircle({0, 30}, 100)); // holds the whole box without crossing it
}

TEST(MapMaskHelper, LoadsFromTheArchiveOrTheAssetFolder)
{
    TestFileIO files;
    const std::string name = "Assets/JSON/LevelDefinitions/T/T.mask";
    const std::vector<uint8_t> zipped =
        CMapMaskHelper::Encode(2, 2, {MAP_MASK_WATER, 0, 0, MAP_MASK_BLOCKED});
    files.folder.Write("pack/" + name, std::string(zipped.begin(), zipped.end()));
    const std::string archive = files.folder / "ZLT5.jet";
    // Zipping from within "pack" makes the entry names start with "Assets/", as the name loaded
    // below does. The test needs a zip program on the machine.
    ASSERT_EQ(
        RunProgram({"zip", "-q", "-r", "-P", ArchivePassword(), archive, "Assets"}, files.folder / "pack"),
        0);
    ASSERT_NE(files.io->OpenArchive(archive, 0, FILE_READ), nullptr);
    files.io->AssetPolicy.AddPath(CFilePolicy::ENTRY_ARCHIVE, archive);

    CMapMask mask;
    ASSERT_TRUE(CMapMaskHelper::Load(name, mask, files.io.get()));
    EXPECT_EQ(mask.GetCellFlags(0, 0), MAP_MASK_WATER);
    EXPECT_EQ(mask.GetCellFlags(1, 1), MAP_MASK_BLOCKED);

    const std::vector<uint8_t> loose = CMapMaskHelper::Encode(2, 2, {0, MAP_MASK_TRACK, 0, 0});
    files.folder.Write(TestFileIO::AssetFolder() + "Assets/loose.mask",
                       std::string(loose.begin(), loose.end()));
    ASSERT_TRUE(CMapMaskHelper::Load("Assets/loose.mask", mask, files.io.get()));
    EXPECT_EQ(mask.GetCellFlags(1, 0), MAP_MASK_TRACK);

    LogCapture log;
    EXPECT_FALSE(CMapMaskHelper::Load("Assets/none.mask", mask, files.io.get()));
    EXPECT_TRUE(log.Contains("Failed to get file path for Assets/none.mask"));
    // This cell held the track flag after the load before, so a failed load also clears the mask.
    EXPECT_EQ(mask.GetCellFlags(1, 0), 0);
    EXPECT_FALSE(CMapMaskHelper::Load(name, mask, nullptr));

    // The length is passed because the text holds zero bytes, at which a plain literal would end.
    // It is a 2 by 2 header without runs.
    files.folder.Write(TestFileIO::AssetFolder() + "Assets/short.mask",
                       std::string("\x02\0\0\0\x02\0\0\0", 8));
    EXPECT_FALSE(CMapMaskHelper::Load("Assets/short.mask", mask, files.io.get()));
    EXPECT_TRUE(log.Contains("Failed to load map mask from file Assets/short.mask"));
}
