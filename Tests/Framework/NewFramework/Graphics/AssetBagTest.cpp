/*
 * Checks how an asset bag takes references to textures and fonts, reports when they have finished
 * loading, and gives them back when emptied or destroyed. The fixture wires real texture and font
 * managers to files in a test folder and records render commands, so a reference shows up as a
 * load or unload command. No render thread runs here: an asset stays in the loading state until a
 * test calls Load for its texture. The last test follows the same waiting state up through a tree
 * of screens.
 */
#include "Graphics/AssetBag.h"

#include "BaseApplication/ScreenManager.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Support/LogCapture.h"
#include "Support/RenderRecording.h"
#include "Support/SheetFixture.h"
#include "Support/TestFont.h"

#include <gtest/gtest.h>

namespace
{
using Commands = std::vector<std::pair<int32_t, std::string>>;

class AssetBagTest : public RenderRecording
{
protected:
    void SetUp() override
    {
        RenderRecording::SetUp();
        SheetWriter(t).Image("Low/ui.png", 8, 8, CRGBA(255, 0, 0, 255));
        // Registers the texture without loading it, so the first use in a test is what produces
        // the load command.
        ASSERT_NE(textures.AddTexture("Assets/Textures/", "ui", TEXTURE_TYPE_PNG, false), nullptr);
        STestFont::Write(t, "boxes");
        SLocalisedFontInfo info;
        info.name = "label";
        info.file = "boxes";
        fonts.SetLocalisedFonts({info});
        services.m_pTextureManager = &textures;
        services.m_pTextureLoader = &loader;
        services.m_pFontManager = &fonts;
        // Drops what setup recorded, so tests compare commands from their own steps.
        Reset();
    }

    // What the render thread does with a load command: decode, then hand over to the listeners.
    void Load(const std::string& texture)
    {
        textures.LoadTexture(texture, TEXTURE_LOAD_SYNC);
        loader.Process();
    }

    // Order matters: the quality is set before the managers are built, and the members after it
    // take pointers to earlier ones. Destruction runs backwards, so a manager goes before what it
    // points to.
    ScopedQuality quality{QUALITY_LOW};
    TestFileIO t;
    CTextureLoader loader{t.io.get()};
    CTextureManager textures{&loader, t.io.get()};
    CFontManager fonts{&textures, t.io.get()};
    IBasePointers services;
};
} // namespace

TEST_F(AssetBagTest, TwoScreensShareATextureUntilBothLetGo)
{
    CAssetBag first(services, "first");
    EXPECT_TRUE(first.IsReady());
    first.StartUsing(CAssetBag::Texture, "ui");
    // Repeating a use in the same bag adds no reference: the count stays at 1 with one load
    // command.
    first.StartUsing(CAssetBag::Texture, "ui");
    EXPECT_EQ(textures.GetTextureReferenceCount("ui"), 1);
    EXPECT_EQ(TextureCommands(), (Commands{{TC_LOAD_TEXTURE, "ui"}}));
    EXPECT_FALSE(first.IsReady());

    Load("ui");
    EXPECT_TRUE(first.IsReady());
    EXPECT_EQ(first.GetState(CAssetBag::Texture, "ui"), CAssetBag::Loaded);

    auto second = std::make_unique<CAssetBag>(services, "second");
    // Joins after the load event has passed, so the bag must take the state from the texture
    // itself to be ready at once.
    second->StartUsing(CAssetBag::Texture, "ui");
    EXPECT_EQ(second->GetState(CAssetBag::Texture, "ui"), CAssetBag::Loaded);
    EXPECT_TRUE(second->IsReady());

    Reset();
    // Takes the count from 2 to 1, which must not unload the texture under the second screen.
    first.StopUsingAll();
    EXPECT_EQ(textures.GetTextureReferenceCount("ui"), 1);
    EXPECT_TRUE(TextureCommands().empty());
    // Destroying a bag releases what it still holds; the count falls to 0 and the unload follows.
    second.reset();
    EXPECT_EQ(textures.GetTextureReferenceCount("ui"), 0);
    EXPECT_EQ(TextureCommands(), (Commands{{TC_UNLOAD_TEXTURE, "ui"}}));
}

TEST_F(AssetBagTest, AFontFollowsItsAtlas)
{
    CAssetBag bag(services, "screen");
    bag.StartUsing(CAssetBag::Font, "label");
    // The font's atlas is this same texture, so the two uses together request one load.
    bag.StartUsing(CAssetBag::Texture, "boxes");
    EXPECT_EQ(bag.GetState(CAssetBag::Font, "label"), CAssetBag::Loading);
    EXPECT_EQ(TextureCommands(), (Commands{{TC_LOAD_TEXTURE, "boxes"}}));

    // News of another texture changes nothing.
    Load("ui");
    EXPECT_FALSE(bag.IsReady());
    // This event comes without a texture, so the bag must cope with null.
    bag.TextureEvent(TEXTURE_EVENT_QUEUE_EMPTY, nullptr);
    Load("boxes");
    EXPECT_EQ(bag.GetState(CAssetBag::Font, "label"), CAssetBag::Loaded);
    EXPECT_EQ(bag.GetState(CAssetBag::Texture, "boxes"), CAssetBag::Loaded);
    // -1 means that the bag doesn't hold the asset, even though the texture itself has just been
    // loaded.
    EXPECT_EQ(bag.GetState(CAssetBag::Texture, "ui"), -1);
    EXPECT_TRUE(bag.IsReady());

    bag.TextureEvent(TEXTURE_EVENT_UNLOADED, textures.GetTexture("boxes"));
    EXPECT_EQ(bag.GetState(CAssetBag::Font, "label"), CAssetBag::NotLoaded);
    // An unloaded asset isn't being waited for; readiness asks whether something is still loading.
    EXPECT_TRUE(bag.IsReady());

    bag.StopUsingAll();
    EXPECT_EQ(fonts.GetFont("label")->GetUseCount(), 0);
}

TEST_F(AssetBagTest, AFailedAtlasDoesNotHoldTheScreenBack)
{
    // Replaces the atlas after setup. The image is decoded at load time, so the failure appears in
    // Load and not when the font is registered.
    t.folder.Write(TestFileIO::AssetFolder() + "Assets/Fonts/Low/boxes.png", "not a png");
    CAssetBag bag(services, "screen");
    bag.StartUsing(CAssetBag::Font, "label");
    EXPECT_FALSE(bag.IsReady());
    Load("boxes");
    EXPECT_EQ(bag.GetState(CAssetBag::Font, "label"), CAssetBag::Failed);
    EXPECT_TRUE(bag.IsReady());
}

TEST_F(AssetBagTest, UnknownAssetsAreLoggedAndLeftOut)
{
    LogCapture log;
    CAssetBag bag(services, "screen");
    bag.StartUsing(CAssetBag::Font, "nope");
    bag.StartUsing(CAssetBag::Texture, "nothing");
    EXPECT_TRUE(log.Contains("Font not found? nope"));
    EXPECT_TRUE(log.Contains("Texture not found? \"nothing\""));
    EXPECT_EQ(bag.GetState(CAssetBag::Font, "nope"), -1);
    EXPECT_EQ(bag.GetState(CAssetBag::Texture, "nothing"), -1);
    EXPECT_TRUE(bag.IsReady());

    // Without the texture and font services nothing can be used.
    CAssetBag bare(IBasePointers(), "bare");
    // Built from services with null managers: the use is dropped and the bag has nothing to wait
    // for.
    bare.StartUsing(CAssetBag::Texture, "ui");
    EXPECT_TRUE(bare.IsReady());
}

// The screen tree waits while any screen in it waits for an asset, the screen being loaded, running
// or killed: a killed screen waits for its loads before it goes.
TEST_F(AssetBagTest, AScreenTreeWaitsWhileAnyOfItsScreensWaits)
{
    CScreenManager manager(services);
    auto* popup = new CBaseScreen("popup");
    auto* child = new CBaseScreen("child");
    manager.AddChildScreen(popup, nullptr, 0, 0.0f);
    popup->AddChildScreen(child, nullptr, 0, 0.0f);
    manager.ProcessFrame(GameTime());
    ASSERT_EQ(child->GetState(), CBaseScreen::STATE_RUNNING);
    EXPECT_FALSE(manager.IsLoadingAssetsInTree());

    child->StartUsingAsset(CAssetBag::Texture, "ui");
    EXPECT_TRUE(manager.IsLoadingAssetsInTree());
    // The kill doesn't remove the child while its texture is loading; it goes to STATE_WAITING and
    // still holds up the tree.
    manager.KillScreen(child);
    manager.ProcessFrame(GameTime());
    EXPECT_EQ(child->GetState(), CBaseScreen::STATE_WAITING);
    EXPECT_TRUE(manager.IsLoadingAssetsInTree());

    Load("ui");
    EXPECT_FALSE(manager.IsLoadingAssetsInTree());
    manager.ProcessFrame(GameTime());
    // Looked up by name, since the killed screen is gone by now and `child` must not be
    // dereferenced.
    EXPECT_EQ(manager.FindChildScreen("child"), nullptr);
}
