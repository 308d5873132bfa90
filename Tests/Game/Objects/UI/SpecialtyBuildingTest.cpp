/*
 * Drives the specialty plot against a real profile, specialty factory and texture manager working
 * over a test folder. The fixture writes the definitions, layouts and textures first, then fills
 * one refresh record with pointers to its own members. A test changes the profile and refreshes
 * the plot, then looks at the layout it took. Texture loads are read back from the process-wide
 * render queue, and textures due for release from a table the plot fills. Visibility is settled
 * frame by frame from a texture's load state, which the tests set by hand.
 */
#include "Game/Objects/UI/SpecialtyBuilding.h"

#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Render/RenderCommands.h"
#include "Graphics/Render/RenderQueue.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
constexpr const char* LayoutFolder = "Assets/JSON/UILayout/";

// A stage of one actor drawn from the texture, one second long.
std::string SpecialtyStage(const std::string& texture)
{
    // The actor and both keyframes share these fields, so between Time 0 and Time 1 nothing but
    // the position changes.
    const std::string key = R"("Scale": [1, 1], "Alignment": [0, 0], "Alpha": 1)";
    return R"({"stageOptions": {"Version": 1, "StageLength": 1.0, "SpriteInfo": [{"SpriteInfo": "picture", "Texture": ")" +
           texture + R"("}]}, "actors": [{"type": 1, "uid": 1, "sprite": "picture", "Position": [0, 0], )" + key +
           R"(}], "timelines": [{"spriteuid": 1, "stage": [{"Time": 0, "Position": [0, 0], "Angle": 0, )" + key +
           R"(}, {"Time": 1, "Position": [0, 10], "Angle": 0, )" + key + R"(}]}], "events": []})";
}

// The specialty plot over specialties A and B (pictures "BuildA" and "BuildB") and the bare land,
// their layouts and the for-sale sign written where the village reads them.
class SpecialtyBuildingTest : public testing::Test
{
protected:
    SpecialtyBuildingTest()
    {
        // The definition file and its picture have different names for A and B, which lets the
        // tests tell the two apart: the profile lists "A.json", while loads and the unload table
        // speak of "BuildA".
        for (const auto& [file, building] : std::map<std::string, std::string>{
                 {"A.json", "BuildA"}, {"B.json", "BuildB"}, {"SpecialtyLand.json", "SpecialtyLand"}})
        {
            p.t.folder.Write(TestFileIO::AssetFolder() + CSpecialtyFactory::SpecialtyFolder + file,
                             R"({"FileName": ")" + file + R"(", "Name": "n", "Icon": "i", "Building": ")" +
                                 building + R"(", "Prices": [1], "Effects": {}})");
            p.t.folder.Write(TestFileIO::AssetFolder() + CSpecialtyBuilding::BuildingFolder + building + ".json",
                             SpecialtyStage(building));
        }
        p.t.folder.Write(TestFileIO::AssetFolder() + LayoutFolder + CSpecialtyBuilding::ForSaleSign,
                         SpecialtyStage("for_sale"));
        // Each picture's texture with its one sprite, registered as the sheets would.
        for (const char* texture : {"BuildA", "BuildB", "SpecialtyLand", "for_sale"})
        {
            // The content is a plain word, not image data: no test here decodes it.
            p.t.folder.Write(TestFileIO::AssetFolder() + "Assets/Textures/" + texture + ".png", "picture");
            pictures[texture] = textures.AddTexture("Assets/Textures/", texture, TEXTURE_TYPE_PNG, false);
            auto sprite = std::make_unique<SSpriteInfo>(MakeSpriteInfo(64, 64, 0, 0, 64, 64, 1, 1, 0, 0, 0, 0));
            sprite->texture = pictures[texture];
            // The manager takes ownership of the sprite. The names must match those in
            // SpecialtyStage: the sheet is the texture's name and the frame is "picture".
            textures.AddSpriteInfoStruct(texture, "picture", std::move(sprite));
        }
        // The queue is a singleton, so commands left by an earlier test or by the setup above
        // would otherwise be counted as the plot's loads.
        CRenderQueue::GetInstance()->Reset();
        // These are pointers to members, so a later change to the profile or the unload table
        // reaches the next Refresh without filling the record again.
        refresh.profile = &p.Profile();
        refresh.specialties = &specialties;
        refresh.textures = &textures;
        refresh.texturesToUnload = &unload;
        refresh.layoutFolder = LayoutFolder;
        p.registry.m_pSpecialtyFactory = &specialties;
        p.registry.DistributeSystemPointers();
    }
    ~SpecialtyBuildingTest() override
    {
        // The factory is declared after the registry and so is destroyed before it; clearing the
        // pointer keeps the registry from holding a dead one.
        p.registry.m_pSpecialtyFactory = nullptr;
        CRenderQueue::GetInstance()->Reset();
    }

    // The texture loads asked for since the last look.
    std::vector<std::string> TakeLoads()
    {
        std::vector<std::string> names;
        for (const SRenderCommand& command : CRenderQueue::GetInstance()->GetRecordingTextureCommands())
            if (command.type == TC_LOAD_TEXTURE)
                names.push_back(*static_cast<const std::string*>(command.payload));
        // Emptying the queue makes the next call report new loads only. The names are copies, so
        // they do not depend on the commands' payloads any more.
        CRenderQueue::GetInstance()->Reset();
        return names;
    }
    // The land comes with the buildings because without it the plot shows the sign, whatever is
    // listed as active. An empty list leaves the land bare.
    void Own(const std::vector<std::string>& buildings)
    {
        p.Profile().AddSpecialty(CSpecialtyBuilding::LandFile);
        p.Profile().ClearActiveSpecialties();
        for (const std::string& building : buildings)
        {
            p.Profile().AddSpecialty(building);
            p.Profile().ActiveSpecialties.push_back(building);
        }
    }
    // Replaces the active list but not what the profile owns, so a test calls Own for the
    // buildings first.
    void Show(const std::vector<std::string>& active)
    {
        p.Profile().ActiveSpecialties = active;
        plot.Refresh(refresh);
    }

    // The order of these members matters: the loader and manager are built on the registry's file
    // access, and the plot on the manager. Destruction runs the other way.
    ProfileRegistry p;
    CSpecialtyFactory specialties;
    CTextureLoader loader{p.t.io.get()};
    CTextureManager textures{&loader, p.t.io.get()};
    std::map<std::string, CTexture*> pictures;
    std::map<std::string, CTexture*> unload;
    CSpecialtyBuilding::SRefresh refresh;
    CSpecialtyBuilding plot{nullptr, "SpecialtiesScreen", nullptr, "", nullptr, &textures};
};
} // namespace

TEST_F(SpecialtyBuildingTest, WithoutThePlotTheSignShowsEvenWithBuildingsListed)
{
    p.Profile().ActiveSpecialties = {"A.json"};
    plot.Refresh(refresh);
    EXPECT_EQ(plot.GetSpecialtyFile(), "");
    EXPECT_EQ(plot.GetSpecialtyInfo(), nullptr);
    // This compares pointers, so it relies on the manager returning the same compound for the same
    // folder and name.
    EXPECT_EQ(plot.GetCompound(), textures.LoadCompound(LayoutFolder, CSpecialtyBuilding::ForSaleSign, false));
    EXPECT_TRUE(TakeLoads().empty());
}

TEST_F(SpecialtyBuildingTest, BareLandQueuesNoTexture)
{
    Own({});
    plot.Refresh(refresh);
    EXPECT_EQ(plot.GetSpecialtyFile(), CSpecialtyBuilding::LandFile);
    ASSERT_NE(plot.GetSpecialtyInfo(), nullptr);
    EXPECT_EQ(plot.GetCompound(),
              textures.LoadCompound(CSpecialtyBuilding::BuildingFolder, "SpecialtyLand.json", false));
    EXPECT_TRUE(TakeLoads().empty());
}

// A, then B, then A again before A's texture was released: B queues A for release, and showing A
// again takes it off the table (and queues B instead).
TEST_F(SpecialtyBuildingTest, SwitchingBackTakesABuildingOffTheUnloadTable)
{
    Own({"A.json", "B.json"});
    CTexture* a = pictures["BuildA"];
    CTexture* b = pictures["BuildB"];
    // Drops whatever was queued before the first Show, so the next look holds that Show's loads
    // alone.
    TakeLoads();
    Show({"A.json"});
    EXPECT_EQ(TakeLoads(), std::vector<std::string>{"BuildA"});
    EXPECT_TRUE(unload.empty());
    Show({"B.json"});
    EXPECT_EQ(TakeLoads(), std::vector<std::string>{"BuildB"});
    EXPECT_EQ(unload, (std::map<std::string, CTexture*>{{"BuildA", a}}));
    Show({"A.json"});
    // The whole table is compared, which proves both that A has gone and that B has come in.
    EXPECT_EQ(unload, (std::map<std::string, CTexture*>{{"BuildB", b}}));
    EXPECT_EQ(plot.GetSpecialtyFile(), "A.json");
}

// Hidden from the change of picture until its texture is ready, then shown; shown again later
// only while it stays ready.
TEST_F(SpecialtyBuildingTest, TheBuildingShowsOnlyWhileItsTextureIsReady)
{
    Own({"A.json"});
    CTexture* a = pictures["BuildA"];
    plot.Refresh(refresh);
    EXPECT_FALSE(plot.IsVisible());
    GameTime time;
    time.deltaSeconds = 0.05f;
    // Visibility changes in processing, so each new load state needs a frame before it can be
    // checked.
    plot.ProcessRecursive(time);
    EXPECT_FALSE(plot.IsVisible()) << "queued";
    a->m_loadState = TEXTURE_STATE_LOADED;
    plot.ProcessRecursive(time);
    EXPECT_FALSE(plot.IsVisible()) << "decoded, not yet uploaded";
    a->m_loadState = TEXTURE_STATE_READY;
    plot.ProcessRecursive(time);
    EXPECT_TRUE(plot.IsVisible());
}

TEST_F(SpecialtyBuildingTest, TheLevelPicksTheAnimationsFrame)
{
    // The two rows fit 0.1 s of animation for each level above the first: level 3 gives (3 - 1) *
    // 0.1 = 0.2 s.
    for (const auto& [level, seconds] : std::vector<std::pair<int32_t, float>>{{1, 0.0f}, {3, 0.2f}})
    {
        SCOPED_TRACE(level);
        Own({"A.json"});
        // Written after Own, so that it replaces whatever level adding the specialty stored.
        p.Profile().Specialties["A.json"] = level;
        plot.Refresh(refresh);
        ASSERT_NE(plot.GetAnimation(), nullptr);
        EXPECT_NEAR(plot.GetAnimation()->GetTime(), seconds, 1e-5f);
    }
}
