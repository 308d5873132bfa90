/*
 * Drives the texture manager from sprite documents written at test time through to the sprites,
 * animations, textures and compounds it hands back. A test writes its images and sheets, replaces
 * the list document, loads it and then asks the manager by sheet and sprite name. A later load
 * adds to what the same manager already holds, and several tests build on that. Where input is
 * refused or a fallback is taken, the captured log is often checked beside the returned pointer or
 * count. Reference counting is observed through the recorded texture commands, and load states
 * through the loader's events.
 */
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Management/StageData.h"
#include "Graphics/Render/RenderQueue.h"
#include "Support/Colours.h"
#include "Support/LogCapture.h"
#include "Support/RenderRecording.h"
#include "Support/SheetFixture.h"

#include <gtest/gtest.h>

namespace
{

// Member order matters here: the loader is built on files.io and the manager on both, and
// destruction runs the other way round, so the manager goes before the loader it points to.
// Quality is High, yet most tests write only Low sheets and so rely on the downward fallback,
// which keeps their sizes in unscaled sheet pixels.
class TextureManagerTest : public RenderRecording
{
protected:
    TextureManagerTest() : quality(QUALITY_HIGH), loader(files.io.get()), manager(&loader, files.io.get())
    {
        loader.AddListener(&events);
    }
    // The body runs before any member is destroyed, so the loader shuts down while the manager,
    // its listener and the file access still exist.
    ~TextureManagerTest() override { loader.Shutdown(); }

    // A sheet of one 64 × 64 png in the given size folder with the given cells.
    void Sheet(const std::string& size, const std::string& name, const std::string& cells)
    {
        // Picture and description share one name and one size, so expected texture coordinates in
        // these tests are sheet pixels divided by 64.
        sheets.Image(size + "/" + name + ".png", 64, 64, Red);
        sheets.Sheet(size, name, "png", 64, 64, cells);
    }

    // Replaces the whole list document. Nothing reaches the manager until the next Load(), and
    // entries of an earlier list that was loaded stay known.
    void List(const std::string& entries)
    {
        sheets.Xml("SpriteInfo.xml", "<SpriteInformation>" + entries + "</SpriteInformation>");
    }

    // Gives back the manager's verdict on the top document only: a fault inside a nested sheet
    // still yields true. The lowMemory flag changes the target formats chosen for textures that
    // name none.
    bool Load(bool lowMemory = false)
    {
        return manager.LoadTextureXMLFile("Assets/Textures/SpriteInfo.xml", lowMemory);
    }

    // A miss gives the substitute sprite once an "error" sheet is loaded, so a non-null result
    // alone does not prove that the sprite exists. Each successful lookup also raises the sprite's
    // lookupCount.
    SSpriteInfo* Find(const std::string& sheet, const std::string& sprite)
    {
        return manager.GetSpriteInfoPtr(sheet, sprite);
    }

    // The texture commands recorded this frame, as "load:name" / "unload:name".
    static std::vector<std::string> TextureCommands()
    {
        std::vector<std::string> out;
        // The payload is untyped and is read as a pointer to the texture's name. Any command type
        // other than TC_LOAD_TEXTURE is shown as an unload.
        for (const SRenderCommand& command : CRenderQueue::GetInstance()->GetRecordingTextureCommands())
            out.push_back(std::string(command.type == TC_LOAD_TEXTURE ? "load:" : "unload:") +
                          *static_cast<std::string*>(command.payload));
        return out;
    }

    // Declared first, so the quality class is in place before the loader and manager are built and
    // lasts until both are gone.
    ScopedQuality quality;
    TestFileIO files;
    SheetWriter sheets{files};
    TextureEventRecorder events;
    CTextureLoader loader;
    CTextureManager manager;
    // Declared last, so it starts capturing only after the loader and manager are constructed.
    LogCapture log;
};
} // namespace

TEST_F(TextureManagerTest, SizeClassesFollowTheQualityClassAndFallBackDownward)
{
    const struct
    {
        eQualityClass quality;
        eTextureSize size;
    } mapping[] = {{QUALITY_LOW, TEXTURE_SIZE_LOW},
                   {QUALITY_HIGH, TEXTURE_SIZE_HIGH},
                   {QUALITY_TABLET, TEXTURE_SIZE_TABLET},
                   {QUALITY_ULTRA, TEXTURE_SIZE_ULTRA}};
    for (const auto& m : mapping)
    {
        // Overrides the fixture's High setting for one pass only; the sheets loaded after the loop
        // depend on High being back in force.
        ScopedQuality scoped(m.quality);
        EXPECT_EQ(CTextureManager::GetDefaultTextureSize(), m.size);
    }

    // "hud" exists at High; "ui" only at Low, which High falls back to.
    Sheet("High", "hud", R"(<Cell name="box" x="0" y="0" w="40" h="20"/>)");
    // The Low copy of "hud" has another size on purpose: reading the wrong folder would give a
    // width of 8 instead of 20.
    Sheet("Low", "hud", R"(<Cell name="box" x="0" y="0" w="8" h="8"/>)");
    Sheet("Low", "ui", R"(<Cell name="box" x="0" y="0" w="40" h="20"/>)");
    List(R"(<SpriteInfoXml name="hud"/><SpriteInfoXml name="ui"/>)");
    ASSERT_TRUE(Load());

    SSpriteInfo* high = Find("hud", "box");
    ASSERT_TRUE(high);
    EXPECT_FLOAT_EQ(high->frameWidth, 20.0f); // sheet pixels × 0.5
    EXPECT_FLOAT_EQ(high->frameHeight, 10.0f);
    EXPECT_EQ(high->texture->m_path, "Assets/Textures/High/hud.png");
    SSpriteInfo* low = Find("ui", "box");
    ASSERT_TRUE(low);
    // The scale belongs to the folder the sheet was found in, not to the quality asked for: 40
    // sheet pixels stay 40 from Low, where High would make them 20.
    EXPECT_FLOAT_EQ(low->frameWidth, 40.0f);
    EXPECT_EQ(low->texture->m_path, "Assets/Textures/Low/ui.png");
    EXPECT_EQ(low->texture->m_sizeClass, TEXTURE_SIZE_LOW);
}

TEST_F(TextureManagerTest, MissingSpritesAndSheetsFallBackToTheErrorSheet)
{
    Sheet("Low", "ui", R"(<Cell name="Tower" x="0" y="0" w="8" h="8"/>)");
    List(R"(<SpriteInfoXml name="ui"/>)");
    ASSERT_TRUE(Load());
    // Without an "error" sheet a miss is null.
    EXPECT_EQ(Find("ui", "tower"), nullptr) << "names are case-sensitive";
    EXPECT_TRUE(log.Contains("No SSpriteInfo found by the name 'tower' in texture 'ui'."));

    Sheet("Low", "error", R"(<Cell name="texture_not_found" x="0" y="0" w="8" h="8"/>
                             <Cell name="sprite_not_found" x="8" y="0" w="8" h="8"/>)");
    // The new list names only "error", yet "ui" can still be searched below because the first
    // load's sheets are kept.
    List(R"(<SpriteInfoXml name="error"/>)");
    ASSERT_TRUE(Load());
    // Two kinds of miss have two substitutes: a known sheet without the sprite gives
    // "sprite_not_found", an unknown sheet gives "texture_not_found".
    EXPECT_EQ(Find("ui", "tower"), Find("error", "sprite_not_found"));
    // Emptied so that the message looked for next can come only from the "hud" lookup.
    log.Clear();
    EXPECT_EQ(Find("hud", "box"), Find("error", "texture_not_found"));
    EXPECT_TRUE(log.Contains("No texture found with name 'hud' while searching for sprite 'box'."));
    EXPECT_EQ(Find("error", "other"), nullptr) << "no substitution inside the error sheet";

    SSpriteInfo* tower = Find("ui", "Tower");
    ASSERT_TRUE(tower);
    // Taken after the lookup that fetched the pointer, so that lookup is already in the count and
    // the next one must add exactly one.
    const int32_t before = tower->lookupCount;
    Find("ui", "Tower");
    EXPECT_EQ(tower->lookupCount, before + 1);
    EXPECT_TRUE(manager.SpriteExists("ui", "Tower"));
    // SpriteExists does not substitute: it says false for the very name for which Find returns the
    // error sprite.
    EXPECT_FALSE(manager.SpriteExists("ui", "tower"));
}

// Callers may hold sprite pointers across loads, so a second definition of a name must be written
// into the existing object rather than into a new one.
TEST_F(TextureManagerTest, ARedefinedSpriteKeepsItsAddress)
{
    Sheet("Low", "ui", R"(<Cell name="box" x="0" y="0" w="8" h="8"/>)");
    List(R"(<SpriteInfoXml name="ui"/>)");
    ASSERT_TRUE(Load());
    SSpriteInfo* first = Find("ui", "box");
    // Describes sheet "ui" a second time with the same sprite name but another rectangle, so both
    // the changed width and the changed left edge can be seen through the old pointer.
    sheets.Xml("more.xml", R"(<SpriteInformation><FrameInformation name="ui" type="png" texw="64" texh="64">
        <Cell name="box" x="16" y="0" w="32" h="8"/></FrameInformation></SpriteInformation>)");
    List(R"(<SubXMLFile name="Assets/Textures/more.xml"/>)");
    ASSERT_TRUE(Load());
    EXPECT_TRUE(log.Contains("Duplicate sprite info id ('box')."));
    EXPECT_EQ(Find("ui", "box"), first);
    EXPECT_FLOAT_EQ(first->frameWidth, 32.0f);
    // The corners array holds a horizontal and a vertical coordinate for each corner, hence the
    // index times 2, plus 1 for the vertical one. The new left edge is 16 / 64 = 0.25.
    EXPECT_FLOAT_EQ(first->corners[CORNER_TOP_LEFT * 2], 0.25f);
}

TEST_F(TextureManagerTest, CellsReadFramesFlipsAndTurns)
{
    Sheet("Low", "ui", R"(
        <Cell name="plain" x="4" y="8" w="10.5" h="6.5"/>
        <Cell name="exact" x="4" y="8" w="10.5" h="6.5" aw="0" ah="0"/>
        <Cell name="trimmed" x="10" y="10" w="20" h="10" ax="2" ay="4" aw="40" ah="30"/>
        <Cell name="upside" x="0" y="0" w="32" h="16" ax="1" ay="1" aw="34" ah="18" flipx="1"/>
        <Cell name="mirror" x="0" y="0" w="32" h="16" flipy="1"/>
        <Cell name="turned" x="0" y="0" w="40" h="20" rotate="1"/>
        <Cell name="round" x="0" y="0" w="40" h="20" rotate="4"/>
        <Cell name="square" x="0" y="0" w="40" h="20"/>)");
    List(R"(<SpriteInfoXml name="ui"/>)");
    ASSERT_TRUE(Load());

    SSpriteInfo* plain = Find("ui", "plain");
    // With no aw or ah the frame size drops its fraction, 10.5 × 6.5 becoming 10 × 6, whereas an
    // explicit aw="0" ah="0" takes the cell's exact size, as "exact" shows.
    EXPECT_FLOAT_EQ(plain->frameWidth, 10.0f) << "the untrimmed frame defaults to whole pixels";
    EXPECT_FLOAT_EQ(plain->frameHeight, 6.0f);
    SSpriteInfo* exact = Find("ui", "exact");
    EXPECT_FLOAT_EQ(exact->frameWidth, 10.5f);
    EXPECT_FLOAT_EQ(exact->frameHeight, 6.5f);

    // A trimmed rectangle sits at its offset inside a frame centred on the origin.
    SSpriteInfo* trimmed = Find("ui", "trimmed");
    // The frame is 40 × 30, so its centre lies 20 and 15 in. The left edge is 2 - 20 = -18, the
    // top 4 - 15 = -11, and the right edge 2 + 20 - 20 = 2.
    EXPECT_FLOAT_EQ(trimmed->vertices[0].x, 2.0f - 20.0f);
    EXPECT_FLOAT_EQ(trimmed->vertices[0].y, 4.0f - 15.0f);
    EXPECT_FLOAT_EQ(trimmed->vertices[2].x, 22.0f - 20.0f);
    EXPECT_EQ(trimmed->anchorOffset, CVec2(2.0f, 4.0f));

    // flipx mirrors top to bottom, flipy left to right; both drop the anchor offset.
    SSpriteInfo* upside = Find("ui", "upside");
    // The cell covers rows 0 to 16 of 64, so mirrored its top corner reads 16 / 64 = 0.25 and its
    // bottom corner 0. The vertices are mirrored too: the first one moves below the centre.
    EXPECT_FLOAT_EQ(upside->corners[CORNER_TOP_LEFT * 2 + 1], 0.25f);
    EXPECT_FLOAT_EQ(upside->corners[CORNER_BOTTOM_LEFT * 2 + 1], 0.0f);
    EXPECT_GT(upside->vertices[0].y, 0.0f);
    EXPECT_EQ(upside->anchorOffset, CVec2());
    SSpriteInfo* mirror = Find("ui", "mirror");
    // Columns 0 to 32 of 64 swap ends: the left corner reads 0.5 and the right one 0.
    EXPECT_FLOAT_EQ(mirror->corners[CORNER_TOP_LEFT * 2], 0.5f);
    EXPECT_FLOAT_EQ(mirror->corners[CORNER_TOP_RIGHT * 2], 0.0f);
    EXPECT_GT(mirror->vertices[0].x, 0.0f);

    // A quarter turn swaps the frame's sides and turns its picture; four turns restore it.
    SSpriteInfo* turned = Find("ui", "turned");
    // The 40 × 20 cell becomes 20 × 40, and the vertices are centred on the swapped sides, which
    // puts the first at -20 / 2 and -40 / 2.
    EXPECT_FLOAT_EQ(turned->frameWidth, 20.0f);
    EXPECT_FLOAT_EQ(turned->frameHeight, 40.0f);
    EXPECT_EQ(turned->vertices[0], CVec2(-10.0f, -20.0f));
    EXPECT_EQ(turned->texCoords[0], Find("ui", "square")->texCoords[1])
        << "top-left shows what was top-right";
    SSpriteInfo* round = Find("ui", "round");
    SSpriteInfo* square = Find("ui", "square");
    // Exact equality is intended: four quarter turns only reorder values and must leave no
    // rounding behind.
    EXPECT_EQ(round->frameWidth, square->frameWidth);
    // The corners are a plain array of eight floats, copied into vectors so that the contents are
    // compared and not the addresses.
    EXPECT_EQ(std::vector<float>(round->corners, round->corners + 8),
              std::vector<float>(square->corners, square->corners + 8));
    EXPECT_EQ(round->vertices, square->vertices);
    EXPECT_EQ(round->texCoords, square->texCoords);
}

// A cell's opaque rows become the area it draws opaque, one texel in from them and from its sides,
// around its centre; mirrors and turns move the area with the picture.
TEST_F(TextureManagerTest, OpaqueRowsAreReadOneTexelInAndFollowFlipsAndTurns)
{
    // The attribute gives the first opaque row and the row after the last, counted from the cell's
    // top. A valid pair must hold exactly two numbers, in rising order and within the cell's
    // height of 20.
    Sheet("Low", "ui", R"(
        <Cell name="band" x="0" y="0" w="40" h="20" opaque="4 12"/>
        <Cell name="whole" x="0" y="20" w="40" h="20" opaque="0 20"/>
        <Cell name="upside" x="0" y="0" w="40" h="20" opaque="4 12" flipx="1"/>
        <Cell name="mirror" x="0" y="0" w="40" h="20" opaque="4 12" flipy="1"/>
        <Cell name="turned" x="0" y="0" w="40" h="20" opaque="4 12" rotate="1"/>
        <Cell name="thin" x="0" y="0" w="40" h="20" opaque="4 6"/>
        <Cell name="none" x="0" y="0" w="40" h="20"/>
        <Cell name="backwards" x="0" y="0" w="40" h="20" opaque="12 4"/>
        <Cell name="tall" x="0" y="0" w="40" h="20" opaque="0 21"/>
        <Cell name="above" x="0" y="0" w="40" h="20" opaque="-1 5"/>
        <Cell name="half" x="0" y="0" w="40" h="20" opaque="4"/>
        <Cell name="more" x="0" y="0" w="40" h="20" opaque="4 12 16"/>)");
    List(R"(<SpriteInfoXml name="ui"/>)");
    ASSERT_TRUE(Load());
    // For "band" the centre is (20, 10): the columns run from 1 - 20 = -19 to 39 - 20 = 19, the
    // rows from 4 + 1 - 10 = -5 to 12 - 1 - 10 = 1. Flipping top to bottom negates and swaps the
    // rows to -1 and 5, and a quarter turn moves the range -5 to 1 onto the x axis.
    const struct
    {
        const char* cell;
        // Two default vectors mean that the cell has no opaque area. "thin" ends there because
        // rows 4 to 6, less a texel at either end, run from 5 to 5.
        CVec2 min, max;
    } areas[] = {
        {"band", {-19.0f, -5.0f}, {19.0f, 1.0f}},
        {"whole", {-19.0f, -9.0f}, {19.0f, 9.0f}},
        {"upside", {-19.0f, -1.0f}, {19.0f, 5.0f}},
        {"mirror", {-19.0f, -5.0f}, {19.0f, 1.0f}},
        {"turned", {-5.0f, -19.0f}, {1.0f, 19.0f}},
        {"thin", {}, {}},
        {"none", {}, {}},
        {"backwards", {}, {}},
        {"tall", {}, {}},
        {"above", {}, {}},
        {"half", {}, {}},
        {"more", {}, {}},
    };
    for (const auto& area : areas)
    {
        SCOPED_TRACE(area.cell);
        const SSpriteInfo* info = Find("ui", area.cell);
        // Cells with unusable opaque rows must still load; only their area is dropped.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->opaqueMin, area.min);
        EXPECT_EQ(info->opaqueMax, area.max);
    }
    // In turn: an end before the start, an end past row 20, a negative start, one number and three
    // numbers.
    for (const char* bad : {"backwards", "tall", "above", "half", "more"})
        EXPECT_TRUE(log.Contains(std::string("Cell '") + bad + "' names opaque rows")) << bad;
    EXPECT_FALSE(log.Contains("Cell 'thin' names")) << "rows too few to keep a texel in are not a fault";
}

TEST_F(TextureManagerTest, AnimationsCutCellBlocksAndShareTheirLength)
{
    // The first block has 10 frames in 3 rows, which rounds up to 4 columns of 40 / 4 = 10 pixels,
    // with rows of 30 / 3 = 10. The second block's nFrames of 12 is a running total, so after 10
    // frames it adds only two.
    Sheet("High", "ui", R"(
        <Cell name="big" x="0" y="0" w="64" h="32"/>
        <Animation name="walk" loop="1">
          <CellBlock name="walk" x="0" y="0" w="40" h="30" nFrames="10" nRows="3"/>
          <CellBlock name="more" x="0" y="30" w="20" h="10" nFrames="12" nRows="1" nColumns="4" length="0.25"/>
        </Animation>
        <Animation name="pulse" length="2.0">
          <Cell name="p1" x="0" y="0" w="8" h="8" length="5"/>
          <Cell name="p2" x="8" y="0" w="8" h="8"/>
          <Cell name="p3" x="16" y="0" w="8" h="8"/>
          <Cell name="p4" x="24" y="0" w="8" h="8"/>
        </Animation>)");
    List(R"(<SpriteInfoXml name="ui"/>)");
    ASSERT_TRUE(Load());

    // An ordinary cell of a High sheet is halved, 64 to 32, in contrast to the block frames
    // checked further down.
    EXPECT_FLOAT_EQ(Find("ui", "big")->frameWidth, 32.0f);
    SAnimationInfo* walk = manager.GetAnimationInfoPtr("ui", "walk");
    ASSERT_TRUE(walk);
    EXPECT_TRUE(walk->loop);
    // 3 rows of 4 columns give frames 1 to 10; the second block continues the numbering up to
    // its own count of 12.
    ASSERT_EQ(walk->frames.size(), 12u);
    // Each block frame is also registered as a sprite of its own, named after its block, with the
    // running frame number and not a number that restarts per block.
    EXPECT_EQ(walk->frames[0].sprite, Find("ui", "walk_frame_1"));
    EXPECT_EQ(walk->frames[9].sprite, Find("ui", "walk_frame_10"));
    EXPECT_EQ(walk->frames[10].sprite, Find("ui", "more_frame_11"));
    // A length on the block is given to the frames cut from it.
    EXPECT_FLOAT_EQ(walk->frames[11].length, 0.25f);
    // Block frames are not scaled by the size class: 40 / 4 columns = 10 sheet pixels.
    EXPECT_FLOAT_EQ(walk->frames[0].sprite->frameWidth, 10.0f);
    // Index 4 is the fifth frame, the first of the second row: its picture starts at sheet row 10,
    // and its top vertex is half of the height of 10 above the centre.
    EXPECT_FLOAT_EQ(walk->frames[4].sprite->vertices[0].y, -5.0f);
    EXPECT_FLOAT_EQ(walk->frames[4].sprite->corners[CORNER_TOP_LEFT * 2 + 1], 10.0f / 64.0f);

    SAnimationInfo* pulse = manager.GetAnimationInfoPtr("ui", "pulse");
    ASSERT_EQ(pulse->frames.size(), 4u);
    // The animation's length is shared out evenly, 2.0 / 4 = 0.5, and overrides the length of 5
    // that the first cell names.
    for (const SAnimationFrame& frame : pulse->frames)
        EXPECT_FLOAT_EQ(frame.length, 0.5f);
}

TEST_F(TextureManagerTest, CellsOutsideTheTextureOrWithoutSizeAreLeftOut)
{
    // Each bad cell is refused on its own; the cells around it load.
    const char* const badCells[] = {
        R"(x="0" y="0" w="0" h="8")",        R"(x="0" y="0" w="8" h="-8")",
        R"(x="-1" y="0" w="8" h="8")",       R"(x="60" y="0" w="8" h="8")",
        R"(x="0" y="0" w="8" h="65")",       R"(x="1e30" y="0" w="8" h="8")",
        R"(x="-0.5" y="0" w="8" h="8")",     R"(x="0" y="0" w="3e38" h="8")",
        R"(x="0" y="0" w="8" h="8" tw="4")", R"(x="0" y="0" w="8" h="8" th="-5")",
    };
    for (const char* cell : badCells)
    {
        SCOPED_TRACE(cell);
        // A capture for each pass, so that a message left by one bad cell cannot satisfy the check
        // for the next.
        LogCapture captured;
        // Loads accumulate in a manager, so a new one is needed for each cell: otherwise "good"
        // and "after" from an earlier pass would hide a failure to load them now.
        CTextureManager fresh(&loader, files.io.get());
        // The same bad rectangle is tried as a plain sprite and as an animation frame. "good"
        // fills the whole 64 × 64 texture, which shows that touching the edge is allowed, while
        // x="60" with w="8" ends at 68 and is not.
        Sheet(
            "Low", "ui",
            std::string(R"(<Cell name="good" x="0" y="0" w="64" h="64"/><Cell name="bad" )") + cell +
                R"(/><Animation name="a"><Cell name="badFrame" )" + cell +
                R"(/><Cell name="frame" x="8" y="8" w="8" h="8"/></Animation><Cell name="after" x="4" y="4" w="8" h="8"/>)");
        List(R"(<SpriteInfoXml name="ui"/>)");
        ASSERT_TRUE(fresh.LoadTextureXMLFile("Assets/Textures/SpriteInfo.xml", false));
        EXPECT_NE(fresh.GetSpriteInfoPtr("ui", "good"), nullptr);
        EXPECT_NE(fresh.GetSpriteInfoPtr("ui", "after"), nullptr);
        EXPECT_FALSE(fresh.SpriteExists("ui", "bad"));
        EXPECT_FALSE(fresh.SpriteExists("ui", "badFrame"));
        ASSERT_NE(fresh.GetAnimationInfoPtr("ui", "a"), nullptr);
        // Only "frame" is left: the refused frame is dropped from the animation and leaves no
        // empty entry behind.
        EXPECT_EQ(fresh.GetAnimationInfoPtr("ui", "a")->frames.size(), 1u);
        EXPECT_TRUE(captured.Contains("Cell 'bad' ("));
        EXPECT_TRUE(captured.Contains("texture; left out"));
    }

    // Blocks whose cells end up outside: frames stop at the first one that does not fit.
    Sheet("Low", "ui", R"(
        <Animation name="left"><CellBlock name="left" x="0" y="0" w="40" h="10" nFrames="4" nRows="1" padx="-50"/></Animation>
        <Animation name="wide"><CellBlock name="wide" x="40" y="0" w="40" h="10" nFrames="4" nRows="1"/></Animation>
        <Animation name="thin"><CellBlock name="thin" x="0" y="0" w="4" h="10" nFrames="4" nRows="1" padx="8"/></Animation>)");
    List(R"(<SpriteInfoXml name="ui"/>)");
    ASSERT_TRUE(Load());
    // Cell width is the block's width less the three gaps, divided by 4. "left" gives (40 + 150) /
    // 4 = 47.5, and its second frame starts at 47.5 - 50 = -2.5. "wide" gives 10, so frames end at
    // 50 and 60 but the third at 70, past 64. "thin" gives (4 - 24) / 4 = -5, so not even the
    // first frame fits.
    const struct
    {
        const char* animation;
        size_t frames;
    } blocks[] = {{"left", 1}, {"wide", 2}, {"thin", 0}};
    for (const auto& block : blocks)
    {
        // The animation itself exists even when no frame of it could be cut, so users must expect
        // an empty frame list.
        ASSERT_NE(manager.GetAnimationInfoPtr("ui", block.animation), nullptr) << block.animation;
        EXPECT_EQ(manager.GetAnimationInfoPtr("ui", block.animation)->frames.size(), block.frames)
            << block.animation;
    }
    EXPECT_TRUE(log.Contains("Cell 'left_frame_2' (-2.5, 0, 47.5 x 10)"));
    EXPECT_TRUE(log.Contains("Cell 'thin_frame_1'"));
}

TEST_F(TextureManagerTest, RequiredEntriesLocationsAndFormats)
{
    Sheet("Low", "a", R"(<Cell name="x" x="0" y="0" w="8" h="8"/>)");
    Sheet("Low", "late", R"(<Cell name="x" x="0" y="0" w="8" h="8"/>)");
    // These files lie under another base directory but still inside a size folder: "location"
    // replaces the base, and the Low part is added to it as usual.
    sheets.Image("Elsewhere/Low/moved.jpg", 16, 16, Red);
    sheets.Xml("Elsewhere/Low/moved.xml",
               R"(<SpriteInformation><FrameInformation name="moved" type="jpg" texw="16"
        texh="16"><Cell name="x" x="0" y="0" w="8" h="8"/></FrameInformation></SpriteInformation>)");
    // Neither Texture entry names a location; they are placed here because the base moved by the
    // entry before them stays in force.
    sheets.Image("Elsewhere/Low/tex1.png", 8, 8, Red);
    sheets.Image("Elsewhere/Low/tex2.png", 8, 8, Red);

    // An optional missing entry is skipped; "location" moves the base path for what follows.
    List(R"(<SpriteInfoXml name="a" target_format="RGB_565"/>
            <SpriteInfoXml name="optional" required="no"/>
            <SpriteInfoXml name="moved" location="Assets/Textures/Elsewhere/"/>
            <Textures premultiply_alpha="y"><Texture name="tex1" type="png" premultiply_alpha="n"/></Textures>
            <Textures><Texture name="tex2" type="png" premultiply_alpha="y" target_format="RGBA_9999"/></Textures>)");
    ASSERT_TRUE(Load(true));
    // A format named in the list wins over the low memory choice, which for a png would be
    // RGBA_4444.
    EXPECT_EQ(manager.GetTexture("a")->m_targetFormat, PIXEL_FORMAT_RGB_565);
    EXPECT_EQ(manager.GetTexture("moved")->m_targetFormat, PIXEL_FORMAT_RGB_565) << "low memory jpg";
    // Low memory changes only the format the texture is converted to; the format the file is read
    // as stays.
    EXPECT_EQ(manager.GetTexture("moved")->m_sourceFormat, PIXEL_FORMAT_RGB_888);
    EXPECT_EQ(manager.GetTexture("moved")->m_path, "Assets/Textures/Elsewhere/Low/moved.jpg");
    EXPECT_TRUE(manager.GetTexture("tex1")->m_premultiply) << "the enclosing Textures element decides";
    // The enclosing element says nothing, which counts as no, and the texture's own "y" does not
    // change that.
    EXPECT_FALSE(manager.GetTexture("tex2")->m_premultiply);
    // An unknown format name is only reported; the texture is still created, as the line before
    // relies on.
    EXPECT_TRUE(log.Contains("Unhandled target format: 'RGBA_9999'."));

    // A required missing entry ends the document: nothing after it is read.
    List(R"(<SpriteInfoXml name="lowmem"/><SpriteInfoXml name="late"/>
            <Textures><Texture name="tex3" type="png"/></Textures>)");
    // Written under the ordinary base again: the moved base lasted only for the document that set
    // it.
    sheets.Xml("Low/lowmem.xml",
               R"(<SpriteInformation><FrameInformation name="lowmem" type="png" texw="8" texh="8"/>
        </SpriteInformation>)");
    sheets.Image("Low/lowmem.png", 8, 8, Red);
    ASSERT_TRUE(Load(true));
    EXPECT_EQ(manager.GetTexture("lowmem")->m_targetFormat, PIXEL_FORMAT_RGBA_4444) << "low memory png";
    EXPECT_TRUE(manager.TextureExists("late"));

    List(R"(<SpriteInfoXml name="missing"/><SpriteInfoXml name="never"/>)");
    // The sheet does exist, so its absence from the manager shows that reading stopped at the
    // missing entry before it.
    Sheet("Low", "never", "");
    // Stopping at a missing required entry still counts as a successful load; only the log tells
    // of it.
    EXPECT_TRUE(Load());
    EXPECT_TRUE(log.Contains("No XML file exists for texture 'missing'."));
    EXPECT_FALSE(manager.TextureExists("never"));
}

TEST_F(TextureManagerTest, MalformedDocumentsKeepWhatWasReadAndSelfInclusionStops)
{
    // A width that is not a number ends the sheet at that cell, unlike a cell outside the texture,
    // which is skipped alone. What was read before it stays.
    Sheet("Low", "ui",
          R"(<Cell name="good" x="0" y="0" w="8" h="8"/><Cell name="bad" x="0" y="0" w="eight" h="8"/>
                          <Cell name="after" x="0" y="0" w="8" h="8"/>)");
    List(R"(<SpriteInfoXml name="ui"/>)");
    EXPECT_TRUE(Load()) << "a fault in a nested document ends only that document";
    EXPECT_TRUE(manager.SpriteExists("ui", "good"));
    EXPECT_FALSE(manager.SpriteExists("ui", "after"));
    EXPECT_TRUE(log.Contains("Attribute 'w' of element 'Cell'"));

    sheets.Xml("SpriteInfo.xml", "<SpriteInformation><SpriteInfoXml name='x'");
    // In the top document, broken XML, a wrong root element and an absent file each make the load
    // fail.
    EXPECT_FALSE(Load());
    sheets.Xml("SpriteInfo.xml", "<Other/>");
    EXPECT_FALSE(Load());
    EXPECT_FALSE(manager.LoadTextureXMLFile("Assets/Textures/None.xml", false));
    EXPECT_TRUE(log.Contains("TextureManager: Couldn't load texture XML file (Assets/Textures/None.xml)"));

    sheets.Xml("loop.xml",
               R"(<SpriteInformation><SubXMLFile name="Assets/Textures/loop.xml"/></SpriteInformation>)");
    List(R"(<SubXMLFile name="Assets/Textures/loop.xml"/>)");
    // Entering loop.xml for the first time is fine; the include inside it is refused, which ends
    // the recursion without failing the load.
    EXPECT_TRUE(Load());
    EXPECT_TRUE(log.Contains("Sprite information 'Assets/Textures/loop.xml' includes itself"));
}

TEST_F(TextureManagerTest, ReferencesQueueLoadsAndUnloadsForTheRenderThread)
{
    // A sheet without cells still registers its texture, and that is all reference counting needs.
    Sheet("Low", "ui", "");
    List(R"(<SpriteInfoXml name="ui"/>)");
    ASSERT_TRUE(Load());

    // NeverUsed is kept apart from a count of zero: removing a reference that was never added must
    // not turn one into the other or queue an unload.
    EXPECT_EQ(manager.GetTextureReferenceCount("ui"), CReferenceCounted::NeverUsed);
    EXPECT_EQ(manager.RemoveTextureReference("ui"), CReferenceCounted::NeverUsed);
    EXPECT_TRUE(TextureCommands().empty());
    EXPECT_TRUE(manager.RequestLoadIfReferenced("ui")) << "a texture never counted is loaded";
    EXPECT_EQ(manager.AddTextureReference("ui"), 1);
    EXPECT_EQ(manager.AddTextureReference("ui"), 2);
    // The request and the first reference both ask for a load, yet one command stands: a texture
    // has at most one in a frame, and the second reference adds none.
    EXPECT_EQ(TextureCommands(), std::vector<std::string>{"load:ui"});
    EXPECT_EQ(manager.RemoveTextureReference("ui"), 1);
    EXPECT_EQ(manager.RemoveTextureReference("ui"), 0);
    EXPECT_EQ(TextureCommands(), std::vector<std::string>{"unload:ui"})
        << "the later command of a frame wins";
    EXPECT_EQ(manager.RemoveTextureReference("ui"), 0);
    // The count is now a true zero, so the request is refused, whereas the same call succeeded
    // while the count was NeverUsed.
    EXPECT_FALSE(manager.RequestLoadIfReferenced("ui"));
    // An unknown texture name answers -1 for adding and removing alike.
    EXPECT_EQ(manager.AddTextureReference("nothing"), -1);
    EXPECT_EQ(manager.RemoveTextureReference("nothing"), -1);
}

TEST_F(TextureManagerTest, UnloadWaitsForALoadStillUnderWay)
{
    Sheet("Low", "ui", "");
    List(R"(<SpriteInfoXml name="ui"/>)");
    ASSERT_TRUE(Load());
    CTexture* texture = manager.GetTexture("ui");

    // A synchronous load decodes before it returns, but the texture is only LOADED until Process()
    // hands it over and makes it READY.
    manager.LoadTexture("ui", TEXTURE_LOAD_SYNC);
    EXPECT_TRUE(manager.IsTextureLoaded("ui"));
    EXPECT_EQ(texture->m_loadState, TEXTURE_STATE_LOADED);
    // False asks the caller to try again later. IsTextureLoaded is already true at this point, so
    // it does not tell whether an unload will be accepted.
    EXPECT_FALSE(manager.UnloadTexture("ui")) << "decoded but not handed over";
    manager.Process();
    EXPECT_EQ(texture->m_loadState, TEXTURE_STATE_READY);
    // Loading a READY texture again decodes nothing new; listeners are merely told that it is
    // there.
    manager.LoadTexture("ui", TEXTURE_LOAD_SYNC);
    EXPECT_EQ(events.Count(TEXTURE_EVENT_ALREADY_LOADED), 1u);

    EXPECT_TRUE(manager.UnloadTexture("ui"));
    EXPECT_FALSE(manager.IsTextureLoaded("ui"));
    EXPECT_EQ(events.Count(TEXTURE_EVENT_UNLOADED), 1u);
    EXPECT_TRUE(manager.UnloadTexture("ui")) << "not loaded";
    // True means that there is nothing left to wait for, which holds for an unknown name as well.
    EXPECT_TRUE(manager.UnloadTexture("nothing"));
    manager.LoadTexture("nothing", TEXTURE_LOAD_ASYNC);
    EXPECT_TRUE(log.Contains("Texture nothing could not be loaded. Add to XML first"));
}

TEST_F(TextureManagerTest, CompoundsAreReadOnceUnderFileNamePlusDirectory)
{
    files.folder.Write("assets/Assets/JSON/Bosses/boss_health_bar.json",
                       R"({"stageOptions": {"Version": 1}})");
    SCompoundSprite* bar = manager.LoadCompound("Assets/JSON/Bosses/", "boss_health_bar.json", false);
    ASSERT_TRUE(bar);
    // The key is the file name followed directly by the directory, with no separator, and
    // GetCompoundPtr must be given it in that form.
    EXPECT_EQ(bar->name, "boss_health_bar.jsonAssets/JSON/Bosses/");
    // This text is not JSON, so a second read would fail; getting the same pointer back shows that
    // the stored compound is used.
    files.folder.Write("assets/Assets/JSON/Bosses/boss_health_bar.json", "not read again");
    EXPECT_EQ(manager.LoadCompound("Assets/JSON/Bosses/", "boss_health_bar.json", false), bar);
    EXPECT_EQ(manager.GetCompoundPtr("boss_health_bar.jsonAssets/JSON/Bosses/", true), bar);

    EXPECT_EQ(manager.LoadCompound("Assets/JSON/", "absent.json", false), nullptr);
    // The last argument decides about an absent file: false gives null, true gives an empty
    // compound.
    SCompoundSprite* kept = manager.LoadCompound("Assets/JSON/", "absent.json", true);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->objects.empty());
    EXPECT_EQ(manager.GetCompoundPtr("nothing", true), nullptr);
    EXPECT_TRUE(log.Contains("No SCompoundSprite found by the name ('nothing')."));
    EXPECT_EQ(manager.LoadCompound("Assets/JSON/", "", true), nullptr);

    // A stage that holds itself as an actor is refused where it recurses.
    files.folder.Write("assets/Assets/JSON/self.json", R"({"stageOptions": {"Version": 1},
        "actors": [{"type": 2, "uid": 0, "sprite": "self.json", "Position": [0, 0], "Scale": [1, 1],
                    "Alignment": [0, 0], "Alpha": 1}], "timelines": [{"spriteuid": 0, "stage": []}]})");
    SCompoundSprite* self = manager.LoadCompound("Assets/JSON/", "self.json", false);
    ASSERT_TRUE(self);
    // The outer stage loads and the refused actor keeps its place in the list, so a user must ask
    // IsValid() before relying on an entry.
    ASSERT_EQ(self->objects.size(), 1u);
    EXPECT_FALSE(self->objects[0]->IsValid());
    EXPECT_TRUE(log.Contains("Compound 'Assets/JSON/self.json' includes itself"));
}
