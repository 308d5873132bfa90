/*
 * Runs real sheets through the headless application, from files on disk through decoding on the
 * loader thread and the hand-over on the render thread to pixels read back from the frame. Adding
 * the first reference to a texture starts its load, and the test then runs frames until the
 * recorder has seen the expected events or a deadline passes. Dropping the last reference unloads
 * the texture again, which also takes frames to happen.
 */
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Render/RenderSystem.h"
#include "Platform/Core.h"
#include "Support/Colours.h"
#include "Support/HeadlessApp.h"
#include "Support/LogCapture.h"
#include "Support/SheetFixture.h"

#include <chrono>
#include <gtest/gtest.h>

namespace
{
const CRGBA Yellow(250, 210, 30, 255);
// Transparent black is what a pixel holds where no sprite has drawn.
const CRGBA Clear(0, 0, 0, 0);

// The headless application over an asset root made at test time, reading the Low sheets.
class TextureUploadTest : public HeadlessAppTest
{
protected:
    // The asset root has to be set before the base class brings the application up, while the
    // listener can be added only afterwards, through the application's loader.
    void SetUp() override
    {
        app.SetAssetRoot(files.folder / "assets");
        HeadlessAppTest::SetUp();
        app.m_pTextureLoader->AddListener(&events);
    }
    // The recorder stays registered while the base class tears down, so events sent during that
    // time still reach it.
    void TearDown() override
    {
        HeadlessAppTest::TearDown();
        app.m_pTextureLoader->RemoveListener(&events);
    }

    // Each channel may be off by 4, because JPEG is lossy and a decoded colour seldom matches
    // exactly.
    void ExpectColour(uint32_t x, uint32_t y, CRGBA expected)
    {
        const CRGBA actual = frame.At(x, y);
        EXPECT_NEAR(actual.r, expected.r, 4) << "at " << x << "," << y;
        EXPECT_NEAR(actual.g, expected.g, 4) << "at " << x << "," << y;
        EXPECT_NEAR(actual.b, expected.b, 4) << "at " << x << "," << y;
        EXPECT_NEAR(actual.a, expected.a, 4) << "at " << x << "," << y;
    }

    // Set while the fixture is constructed, hence before SetUp starts the application, so the Low
    // folder is the one that is read.
    ScopedQuality quality{QUALITY_LOW};
    TestFileIO files;
    SheetWriter sheets{files};
    TextureEventRecorder events;
    LogCapture log;
};
} // namespace

TEST_F(TextureUploadTest, PngJpegAndJpngSheetsDecodeOnTheLoaderThreadAndDrawTheirPixels)
{
    sheets.SplitImage("Low/flags.png", 64, 32, SoftRed, SoftGreen);
    sheets.Sheet("Low", "flags", "png", 64, 32, R"(<Cell name="flag" x="0" y="0" w="64" h="32"/>)");
    sheets.Image("Low/sea.jpg", 32, 32, SoftBlue);
    sheets.Sheet("Low", "sea", "jpg", 32, 32, R"(<Cell name="water" x="0" y="0" w="32" h="32"/>)");
    // 30 × 30 pads to 32 × 32; the right half is transparent.
    sheets.SplitImage("Low/glass.jpng", 30, 30, Yellow, CRGBA(Yellow.r, Yellow.g, Yellow.b, 0));
    sheets.Sheet("Low", "glass", "jpng", 32, 32, R"(<Cell name="pane" x="0" y="0" w="30" h="30"/>)");
    sheets.Xml("SpriteInfo.xml",
               R"(<SpriteInformation><SpriteInfoXml name="flags"/><SpriteInfoXml name="sea"/>
        <SpriteInfoXml name="glass"/></SpriteInformation>)");
    app.LoadSpriteInfo();

    CTextureManager& textures = *app.m_pTextureManager;
    CBasePositionableObject scene;
    CSprite flag(textures.GetSpriteInfoPtr("flags", "flag"), false, 40, 20);
    CSprite water(textures.GetSpriteInfoPtr("sea", "water"), false, 120, 20);
    CSprite pane(textures.GetSpriteInfoPtr("glass", "pane"), false, 40, 80);
    for (CSprite* sprite : {&flag, &water, &pane})
    {
        ASSERT_TRUE(sprite->GetSpriteInfo());
        sprite->SetParent(&scene);
    }
    // The count going to 1 is what requests the load; looking sprites up by name above did not
    // need the pixels.
    for (const char* sheet : {"flags", "sea", "glass"})
        EXPECT_EQ(textures.AddTextureReference(sheet), 1);

    // The wait is bounded, so a load that never finishes fails the count below instead of hanging
    // the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The loader says its queue is empty after its last decode, which may be after the render
    // thread has handed that texture over: on a busy machine, frames later.
    while ((events.Count(TEXTURE_EVENT_LOADED) < 3 || events.Count(TEXTURE_EVENT_QUEUE_EMPTY) == 0) &&
           std::chrono::steady_clock::now() < deadline)
        RunFrame(&scene);
    // A few more frames, so that the picture examined was drawn after the last upload.
    for (int i = 0; i < 3; ++i)
        RunFrame(&scene);

    ASSERT_EQ(events.Count(TEXTURE_EVENT_LOADED), 3u) << "uploads";
    for (const TextureEventRecorder::SEvent& event : events.Events())
    {
        if (event.event == TEXTURE_EVENT_LOADED)
        {
            EXPECT_EQ(event.thread, THREAD_RENDER) << "handed over on the render thread";
        }
        else if (event.event == TEXTURE_EVENT_QUEUE_EMPTY)
        {
            EXPECT_EQ(event.thread, THREAD_TEX_LOADER) << "decoded on the loader thread";
        }
    }
    EXPECT_GE(events.Count(TEXTURE_EVENT_QUEUE_EMPTY), 1u);
    EXPECT_EQ(events.Count(TEXTURE_EVENT_FAILED), 0u);
    EXPECT_TRUE(textures.IsTextureLoaded("glass"));

    // Sprites are centred on their positions: the 64 wide flag at x = 40 spans 8 to 72, so 20 and
    // 60 fall in its two halves. The 30 wide pane spans 25 to 55, with 50 in its transparent half,
    // and (80, 100) lies outside all three sprites.
    ExpectColour(20, 20, SoftRed);
    ExpectColour(60, 20, SoftGreen);
    ExpectColour(120, 20, SoftBlue);
    ExpectColour(30, 80, Yellow);
    ExpectColour(50, 80, Clear);
    ExpectColour(80, 100, Clear);
    KeepImageOnFailure("TextureUpload");

    // The last reference unloads the texture (its screen no longer shows the sprite).
    scene.RemoveChild(&flag);
    EXPECT_EQ(textures.RemoveTextureReference("flags"), 0);
    // The unload is only queued by the call above; the render thread carries it out as frames run.
    for (int i = 0; i < 3; ++i)
        RunFrame(&scene);
    EXPECT_EQ(events.Count(TEXTURE_EVENT_UNLOADED), 1u);
    EXPECT_FALSE(textures.IsTextureLoaded("flags"));
    ExpectColour(20, 20, Clear);
    EXPECT_FALSE(log.Contains("BAD TIMES"));
}

TEST_F(TextureUploadTest, PvrTexturesAreRefusedCleanlyWithoutPvrtc)
{
    // A 8 × 8 PVRTC 4-bit texture: 2 × 2 blocks of 8 bytes.
    const uint32_t header[13] = {52, 8, 8, 0, 25, 32, 4, 0, 0, 0, 0, 0x21525650u, 1};
    // The header is copied as it lies in memory, 13 × 4 = 52 bytes, and the 32 bytes added next
    // are the four blocks.
    std::string bytes(reinterpret_cast<const char*>(header), sizeof(header));
    bytes += std::string(32, '\x55');
    files.folder.Write("assets/Assets/Textures/Low/chip.pvr", bytes);
    // Registered directly and not through a sheet document, so where the file is stored has to be
    // filled in by hand before the reference starts the load.
    CTexture* texture = app.m_pTextureManager->GetOrCreateTexture("chip", sheets.Path("Low/chip.pvr"),
                                                                  TEXTURE_TYPE_PVR, TEXTURE_SIZE_LOW, false);
    texture->m_storageLocation = static_cast<int32_t>(eFileLocation::External);
    app.m_pTextureManager->AddTextureReference("chip");
    CBasePositionableObject scene;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The loaded event arrives for a refused texture too: it says that the hand-over took place,
    // not that pixels were uploaded. Only the log shows the refusal.
    while (events.Count(TEXTURE_EVENT_LOADED) < 1 && std::chrono::steady_clock::now() < deadline)
        RunFrame(&scene);
    RunFrame(&scene);
    EXPECT_EQ(events.Count(TEXTURE_EVENT_LOADED), 1u);
    EXPECT_TRUE(log.Contains("PVRTC textures are not supported by this GL; 'chip' is not uploaded"));
    app.m_pTextureManager->RemoveTextureReference("chip");
    for (int i = 0; i < 2; ++i)
        RunFrame(&scene);
    EXPECT_FALSE(log.Contains("BAD TIMES"));
}
