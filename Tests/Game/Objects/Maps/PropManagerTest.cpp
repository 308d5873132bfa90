/*
 * Checks how a map's props load, animate and draw, by writing small stage files and sprite sheets
 * to a test folder, loading them, and then sending round and tower events or stepping time. Events
 * reach the manager through the event manager held in its registry, so the pointers are set before
 * a load and the load comes before the events. Results are read back as animation times, actor
 * positions and visibility, log lines and recorded scissor commands. The last tests swap the
 * written files for props stored under a real asset root and check the same behaviour on them.
 */
#include "Game/Objects/Maps/PropManager.h"

#include "Events/EventManager.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/Maps/MapEffects.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/StageData.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Support/LogCapture.h"
#include "Support/ProfileFixtures.h"
#include "Support/RenderRecording.h"
#include "Support/SheetFixture.h"
#include "TestPaths.h"
#include "Utilities/JsonSpirit.h"

#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

namespace
{
// Type 1 names a sprite cell; the crucible test passes type 2 to name another stage file as a
// nested compound. The sprite name is pasted in unescaped, so it must not hold quotes or
// backslashes.
std::string PropActor(int uid, const std::string& sprite, int type = 1)
{
    return R"({"type": )" + std::to_string(type) + R"(, "uid": )" + std::to_string(uid) + R"(, "sprite": ")" +
           sprite + R"(", "Position": [0, 0], "Scale": [1, 1], "Alignment": [0, 0], "Alpha": 1})";
}

// The value is raw JSON pasted without quotes, so a list stays an array. The type code is given
// apart from it, which lets a test declare a type that the manager does not expect for that
// option.
std::string Option(const std::string& name, int type, const std::string& value)
{
    return R"({"VariableName": ")" + name + R"(", "ValueType": )" + std::to_string(type) + R"(, "Value": )" +
           value + "}";
}

// The result holds bare pointers to the caller's objects, so these must be built before the
// registry that takes them and must outlive it.
IBasePointers PropServices(TestFileIO& files, CTextureManager& textures, CEventManager& events)
{
    IBasePointers services;
    services.m_pFileIO = files.io.get();
    services.m_pTextureManager = &textures;
    services.m_pEventManager = &events;
    return services;
}

constexpr int FloatList = STAGE_OPTION_FLOAT_LIST;
constexpr int UnsignedList = STAGE_OPTION_UNSIGNED_LIST;

// A map's props as the map loads them: a background (uid 0), a marker sprite (uid 1) whose x
// shows the time of the props animation (x = t over 30 s), and nested compounds by name.
class PropManagerTest : public RenderRecording
{
protected:
    PropManagerTest()
    {
        // The cell sheet, the image it cuts and the list naming the sheet are all written before
        // the texture manager reads that list; the load below would otherwise find nothing.
        sheets.Image("Low/meadow.png", 64, 64, CRGBA(255, 255, 255, 255));
        sheets.Sheet("Low", "meadow", "png", 64, 64, R"(<Cell name="box" x="0" y="0" w="20" h="10"/>)");
        sheets.Xml("SpriteInfo.xml",
                   R"(<SpriteInformation><SpriteInfoXml name="meadow"/></SpriteInformation>)");
        textures.LoadTextureXMLFile("Assets/Textures/SpriteInfo.xml", false);
        props.SetGameSystemPointers(&registry);
        // The profile is built from the registry's address and the registry points back to the
        // profile, so this half of the cycle can be closed only once both exist.
        registry.m_pGameProfile = &game;
    }

    // The texture manager keeps each definition it has read, so every variant has its own map.
    void WriteStage(const std::string& map, const std::string& file, const std::vector<std::string>& actors,
                    const std::vector<std::string>& options, const std::string& timelines = "[]")
    {
        // A stage lasts 30 seconds and knows one sprite, "box", cut from the meadow sheet. Actors
        // and options are joined with commas from the second on, so empty lists still give valid
        // JSON.
        std::string json = R"({"stageOptions": {"Version": 1, "StageLength": 30,)"
                           R"( "SpriteInfo": [{"SpriteInfo": "box", "Texture": "meadow"}]}, "actors": [)";
        for (size_t i = 0; i < actors.size(); ++i)
            json += (i ? "," : "") + actors[i];
        json += R"(], "timelines": )" + timelines + R"(, "customvariables": [)";
        for (size_t i = 0; i < options.size(); ++i)
            json += (i ? "," : "") + options[i];
        json += "]}";
        files.folder.Write("assets/Assets/JSON/LevelDefinitions/" + map + "/" + file, json);
    }

    // The props of "Meadow" with the options given, loaded at the map offset.
    bool LoadProps(const std::vector<std::string>& options, const CVec2& offset = CVec2(0, 0))
    {
        // Actor 1 moves in a straight line from x = 0 at time 0 to x = 30 at time 30. The file
        // stays in the folder, so a second manager in the same test can load "Meadow" without
        // writing it again.
        WriteStage("Meadow", "Meadow.props", {PropActor(0, "box"), PropActor(1, "box")}, options,
                   R"([{"spriteuid": 1, "stage": [)"
                   R"({"Time": 0, "Position": [0, 0], "Scale": [1, 1], "Alignment": [0, 0]},)"
                   R"({"Time": 30, "Position": [30, 0], "Scale": [1, 1], "Alignment": [0, 0]}]}])");
        return props.Load("Meadow", offset);
    }

    // Needs a successful load first: after a failed one there are no props to ask, and this would
    // dereference null.
    float PropsTime() const { return props.GetProps()->GetAnimation()->GetTime(); }
    float MarkerX() const { return props.GetProps()->GetActorByUID(1)->GetX(); }

    // Passes the whole time in a single Process call, so a long step also tests that an animation
    // stops at its end instead of overshooting.
    void Step(float seconds)
    {
        GameTime time;
        time.deltaSeconds = seconds;
        props.Process(time);
    }

    // Members are built from top to bottom and destroyed in reverse. Each one uses those above it:
    // the loader needs the files, the registry needs the textures and events, and the props go
    // first at the end, while everything they point to still exists.
    ScopedQuality quality{QUALITY_LOW};
    TestFileIO files;
    SheetWriter sheets{files};
    CTextureLoader loader{files.io.get()};
    CTextureManager textures{&loader, files.io.get()};
    CEventManager events;
    CGameSystemPointers registry{PropServices(files, textures, events), {}};
    CGameProfile game{&registry, 0};
    LogCapture log;
    CPropManager props;
};

// Read as pairs of start and end time, this gives three steps: 0 to 10, 10 to 20 and 20 to 30.
const std::string RoundSteps = Option("AnimationRoundSteps", FloatList, "[0, 10, 10, 20, 20, 30]");
} // namespace

TEST_F(PropManagerTest, RoundsPlayTheirStepOfThePropsAnimation)
{
    ASSERT_TRUE(LoadProps({RoundSteps}));
    ASSERT_EQ(props.GetRoundSteps(), (tRoundAnimationTimeVec{{0, 10}, {10, 20}, {20, 30}}));

    // Round 4 is step 4 mod 3 = 1: the props jump to 10 and play to 20, then stop there.
    events.SendEvent(new CRoundEndedEvent(4));
    EXPECT_TRUE(props.IsBetweenRounds());
    EXPECT_FLOAT_EQ(PropsTime(), 10.0f);
    Step(4.0f);
    EXPECT_NEAR(PropsTime(), 14.0f, 1e-4);
    // 14 + 8 would be 22, but the step ends at 20 and the animation must stop there.
    Step(8.0f);
    EXPECT_NEAR(PropsTime(), 20.0f, 1e-4);
    // The marker proves that the pose itself followed the time, not just the animation's clock.
    EXPECT_NEAR(MarkerX(), 20.0f, 1e-3);

    // Without start steps a round start only ends the time between rounds.
    events.SendEvent(new CRoundStartedEvent(5, 0.0f));
    EXPECT_FALSE(props.IsBetweenRounds());
    EXPECT_NEAR(PropsTime(), 20.0f, 1e-4);

    // A round set directly shows the end of its step at once: 5 mod 3 = 2, the pose at 30.
    events.SendEvent(new CRoundSetEvent(5));
    EXPECT_FLOAT_EQ(PropsTime(), 30.0f);
    // Another second must not move the props on from the pose they were set to.
    Step(1.0f);
    EXPECT_NEAR(MarkerX(), 30.0f, 1e-3);
}

TEST_F(PropManagerTest, AMapThatAnimatesBetweenRoundsHoldsItsPropsWhileARoundRuns)
{
    ASSERT_TRUE(LoadProps({RoundSteps}));
    props.SetMapEffects(MAP_EFFECT_ANIMATES_BETWEEN_ROUNDS);
    // The animation is set playing on purpose: if it stood still anyway, the test could not tell
    // that the manager holds it back.
    props.GetProps()->GetAnimation()->PlayLooping(false);
    // Before the first round has ended the props stand still too.
    Step(2.0f);
    EXPECT_LT(PropsTime(), 0.01f);
    events.SendEvent(new CRoundEndedEvent(0));
    // Round 0 plays step 0, from 0 to 10, so two seconds between rounds bring the time to 2. The
    // same two seconds after the round has started must add nothing.
    Step(2.0f);
    EXPECT_NEAR(PropsTime(), 2.0f, 1e-4);
    events.SendEvent(new CRoundStartedEvent(1, 0.0f));
    Step(2.0f);
    EXPECT_NEAR(PropsTime(), 2.0f, 1e-4);
}

TEST_F(PropManagerTest, ScissorWindowsFollowTheMaskAndTheAnimatedKeys)
{
    // Without "ScissorArea" the animated pass draws nothing at all.
    ASSERT_TRUE(LoadProps({Option("Layers", UnsignedList, "[1, 16]")}));
    // The mask also holds the ground bit, and the background lies on that layer, yet nothing may
    // be recorded: asking for the scissored pass without keys drops the whole call.
    props.Draw(CPropManager::LayerGround | CPropManager::LayerScissored);
    EXPECT_TRUE(Recorded().empty());
    Reset();

    // The plain passes clip to the 480-wide design area at the props' left edge.
    CPropManager shifted;
    // Loads the stage file that LoadProps wrote above, now 44 to the right, so the clip window
    // must run from 44 to 524 over the full screen height.
    shifted.SetGameSystemPointers(&registry);
    ASSERT_TRUE(shifted.Load("Meadow", CVec2(44, 0)));
    shifted.Draw(CPropManager::LayerGround);
    ASSERT_EQ(Scissors().size(), 1u);
    EXPECT_FLOAT_EQ(Scissors()[0].x, 44.0f);
    EXPECT_FLOAT_EQ(Scissors()[0].w, 480.0f);
    EXPECT_FLOAT_EQ(Scissors()[0].h, static_cast<float>(CScreenInfo::GetInstance()->height));
    Reset();

    CPropManager keyed;
    keyed.SetGameSystemPointers(&registry);
    WriteStage("Keyed", "Keyed.props", {PropActor(0, "box"), PropActor(1, "box")},
               {Option("Layers", UnsignedList, "[1, 16]"),
                Option("ScissorArea", FloatList, "[0, -100, 100, 10, -240, 240]")});
    ASSERT_TRUE(keyed.Load("Keyed", CVec2(0, 0)));
    // The keys are triples of time, left offset and width offset, both offsets counted from 240.
    // At time 0 that gives x = 240 - 100 = 140 and width 240 + 100 = 340. Halfway to the second
    // key the offsets are -170 and 170, and at time 10 they reach -240 and 240, which is the full
    // 480.
    const struct
    {
        float time, x, width;
    } cases[] = {
        {0.0f, 140.0f, 340.0f}, // at the first key
        {5.0f, 70.0f, 410.0f},  // halfway: 240 - 170, 240 + 170
        {12.0f, 0.0f, 480.0f},  // past the last key, clamped to the screen
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        Reset();
        // The time is set directly, without Process, so each case samples the keys at exactly its
        // own time.
        keyed.GetProps()->GetAnimation()->SetTime(c.time, false);
        keyed.Draw(CPropManager::LayerScissored);
        ASSERT_EQ(Scissors().size(), 1u);
        EXPECT_NEAR(Scissors()[0].x, c.x, 1e-3);
        EXPECT_NEAR(Scissors()[0].w, c.width, 1e-3);
        // The pop must be the last command, or the clip would stay in force for whatever is drawn
        // next.
        EXPECT_EQ(Recorded().back().type, RC_POP_SCISSOR);
    }
    // Only the actor of layer 16 draws in that pass; layer 2 holds none.
    EXPECT_EQ(Batches().size(), 1u);
    Reset();
    keyed.Draw(2);
    EXPECT_TRUE(Batches().empty());
}

TEST_F(PropManagerTest, OptionsOfTheWrongTypeOrShapeAreReportedAndLeftOut)
{
    // The first two options have the wrong list type. The last two have the right type but the
    // wrong length: three values do not make whole pairs, and two do not make a triple.
    ASSERT_TRUE(LoadProps({Option("Layers", FloatList, "[1, 4]"),
                           Option("AnimationRoundSteps", UnsignedList, "[0, 10]"),
                           Option("AnimationStartRoundSteps", FloatList, "[0, 5, 7]"),
                           Option("ScissorArea", FloatList, "[0, 10]")}));
    EXPECT_TRUE(log.Contains("Prop's layer variable is not uint array"));
    EXPECT_TRUE(log.Contains("Prop's animation round time steps variable is not f32 array"));
    // With its layer list refused, the background falls back to the ground layer and so is still
    // drawn.
    EXPECT_EQ(props.GetPropLayers(props.GetProps()->GetActorByUID(0)), CPropManager::LayerGround);
    EXPECT_TRUE(props.GetRoundSteps().empty());
    // Only the incomplete tail is lost: 0 and 5 form a pair and are kept, while the lone 7 is
    // dropped.
    EXPECT_EQ(props.GetStartRoundSteps(), (tRoundAnimationTimeVec{{0, 5}}));
    EXPECT_TRUE(props.GetScissorKeys().empty());

    CPropManager other;
    other.SetGameSystemPointers(&registry);
    // The layer list reads as uid 0 on layer 8, then uid 9 on layer 2, then a lone 0 with no
    // partner.
    WriteStage("Odd", "Odd.props", {PropActor(0, "box")},
               {Option("ScissorArea", UnsignedList, "[0, 1, 2]"),
                Option("Layers", UnsignedList, "[0, 8, 9, 2, 0]")});
    ASSERT_TRUE(other.Load("Odd", CVec2(0, 0)));
    EXPECT_TRUE(log.Contains("Prop's scissor animation variable is not f32 array"));
    // The pair naming no actor is skipped; the odd last value is dropped.
    EXPECT_EQ(other.GetPropLayers(other.GetProps()->GetActorByUID(0)), 8u);
}

TEST_F(PropManagerTest, MissingPointersOrPropsLoadNothing)
{
    CPropManager unattached;
    EXPECT_FALSE(unattached.Load("Meadow", CVec2(0, 0)));
    EXPECT_TRUE(log.Contains("No game system pointers"));
    EXPECT_FALSE(props.Load("Nowhere", CVec2(0, 0)));
    EXPECT_TRUE(log.Contains("Prop file doesn't exist"));
    EXPECT_EQ(props.GetProps(), nullptr);
    // Everything else does nothing without props.
    props.Draw(CPropManager::LayerGround);
    Step(1.0f);
    events.SendEvent(new CRoundEndedEvent(1));
    props.HideProp("anything.json");
    EXPECT_TRUE(Recorded().empty());
}

TEST_F(PropManagerTest, PlinthIconsFollowTheTowerTypes)
{
    const struct
    {
        uint64_t type;
        // A float because the frame is used as a time on the icons' animation: frame 5 is shown by
        // setting the time to 5.
        float frame;
    } cases[] = {{TowerType::ZodaZuzeve, 5},  {TowerType::TackTower, 16},
                 {TowerType::ZedezoAce, 0},   {TowerType::Puffetchipper, 2},
                 {TowerType::HeliPilot, 9},   {TowerType::ZedezoVillage, 17},
                 {TowerType::BananaFarm, 17}, {0, 17}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(GetTowerIconFrame(c.type), c.frame);
    }
}

TEST_F(PropManagerTest, ACrucibleTowerLeavingItsPlinthClearsThatSidesIcons)
{
    // Nested stages are found by file name in the map's own folder, so they are written before the
    // stage that refers to them. The names place "left" and "right" differently, and each must be
    // matched exactly.
    for (const char* nested : {"the_crucible_plinth_icons_left.json", "the_crucible_left_plinth_glow.json",
                               "the_crucible_right_plinth_icons.json"})
        WriteStage("Crucible", nested, {PropActor(0, "box")}, {});
    WriteStage("Crucible", "Crucible.props",
               {PropActor(0, "box"), PropActor(1, "the_crucible_plinth_icons_left.json", 2),
                PropActor(2, "the_crucible_left_plinth_glow.json", 2),
                PropActor(3, "the_crucible_right_plinth_icons.json", 2)},
               {});
    ASSERT_TRUE(props.Load("Crucible", CVec2(0, 0)));
    CCompoundSprite* icons = props.FindProp("the_crucible_plinth_icons_left.json");
    CCompoundSprite* glow = props.FindProp("the_crucible_left_plinth_glow.json");
    ASSERT_TRUE(icons && glow);
    // Nested props loop from the start once loaded.
    EXPECT_EQ(icons->GetAnimation()->GetState(), ANIMATION_LOOPING);
    props.SetPropFrameForTowerType("the_crucible_plinth_icons_left.json", TowerType::ZodaZuzeve);
    EXPECT_FLOAT_EQ(icons->GetAnimation()->GetTime(), 5.0f);

    CBaseTower tower(0);
    tower.SetXY(100, 160);
    // The removal is sent twice for the same tower with only the game type changed in between, so
    // that type alone decides whether the icons are cleared.
    tower.m_OnCruciblePlinth = true;
    // Only in the crucible game.
    events.SendEvent(new CTowerRemovedEvent(&tower));
    EXPECT_FLOAT_EQ(icons->GetAnimation()->GetTime(), 5.0f);
    game.m_GameType = 7;
    events.SendEvent(new CTowerRemovedEvent(&tower));
    EXPECT_FLOAT_EQ(icons->GetAnimation()->GetTime(), CPropManager::NoIconFrame);
    EXPECT_FALSE(glow->IsVisible());

    props.ShowProp("the_crucible_left_plinth_glow.json");
    EXPECT_TRUE(glow->IsVisible());
    // Setting the time also stops playback: the glow must be left paused at exactly 3.
    props.SetPropAnimationsTime(3.0f);
    EXPECT_EQ(glow->GetAnimation()->GetState(), ANIMATION_PAUSED);
    EXPECT_FLOAT_EQ(glow->GetAnimation()->GetTime(), 3.0f);
}

namespace
{
// The props of a map as skymap wrote them under an asset root, for the game to load.
struct GeneratedProps
{
    // The asset root must be set before a test loads textures or props, since both are read
    // through this file object. Unlike the fixture above, this one attaches no game profile.
    explicit GeneratedProps(const std::string& root)
    {
        files.io->SetAssetRoot(root);
        props.SetGameSystemPointers(&registry);
    }

    ScopedQuality quality{QUALITY_LOW};
    TestFileIO files;
    CTextureLoader loader{files.io.get()};
    CTextureManager textures{&loader, files.io.get()};
    CEventManager events;
    CGameSystemPointers registry{PropServices(files, textures, events), {}};
    CPropManager props;
};
} // namespace

// The test pack's map, as skymap wrote its props: the background alone, with the four options.
TEST(PropManagerPackTest, TheTestMapCarriesItsBackgroundAndTheFourOptions)
{
    GeneratedProps pack(TestPackFolder());
    CPropManager& props = pack.props;
    ASSERT_TRUE(props.Load("TestMap", CVec2(40, 0)));

    const CCompoundSprite& sprite = *props.GetProps();
    ASSERT_EQ(sprite.GetActorCount(), 1u);
    EXPECT_EQ(props.GetPropLayers(sprite.GetActorByUID(0)), CPropManager::LayerGround);
    // The load offset shifts the sprite's centre: half of the 480-wide design area is 240, and 240
    // + 40 = 280.
    EXPECT_EQ(sprite.GetXY(), CVec2(280, 160));
    EXPECT_EQ(props.GetRoundSteps(), (tRoundAnimationTimeVec{{0, 10}, {10, 20}, {20, 30}}));
    EXPECT_EQ(props.GetStartRoundSteps(), (tRoundAnimationTimeVec{{0, 5}}));
    ASSERT_EQ(props.GetScissorKeys().size(), 2u);
    EXPECT_EQ(props.GetScissorKeys()[1].width, 240.0f);
    EXPECT_EQ(sprite.GetAnimation()->GetLength(), 30.0f);
}

// lantern_harbour as skymap wrote it: its lanterns' glows are dark while a round runs and come on
// over the second after it ends.
TEST(PropManagerPackTest, TheHarboursLanternsLightBetweenRounds)
{
    const std::string folder = std::string(SKYRALLY_ASSET_ROOT) + "/Assets/JSON/LevelDefinitions/lantern_harbour/";
    std::ifstream in(folder + "lantern_harbour.props");
    std::ostringstream text;
    text << in.rdbuf();
    json_spirit::mValue stage;
    // A missing file leaves the text empty, which does not parse, so the test stops here instead
    // of failing later in a less clear way.
    ASSERT_TRUE(json_spirit::read(text.str(), stage));
    // The glows are picked by sprite name and remembered by uid, so the test does not depend on
    // how the uids were handed out.
    std::vector<int32_t> glows;
    for (const json_spirit::mValue& actor : stage.get_obj().at("actors").get_array())
        if (actor.get_obj().at("sprite").get_str().find("_glow_") != std::string::npos)
            glows.push_back(actor.get_obj().at("uid").get_int());
    // Must stop the test when it fails, because the comparisons below expect lists of exactly
    // eight alphas.
    ASSERT_EQ(glows.size(), 8u);

    GeneratedProps harbour(SKYRALLY_ASSET_ROOT);
    harbour.textures.LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
    CPropManager& props = harbour.props;
    CEventManager& events = harbour.events;
    ASSERT_TRUE(props.Load("lantern_harbour", CVec2(0, 0)));
    props.SetMapEffects(MAP_EFFECT_ANIMATES_BETWEEN_ROUNDS);
    // Reads the alphas anew on each call, in the order of the collected uids. An uid with no actor
    // in the loaded props would be a null dereference here.
    const auto lit = [&props, &glows]
    {
        std::vector<float> alphas;
        for (int32_t uid : glows)
            alphas.push_back(props.GetProps()->GetActorByUID(uid)->GetAlpha(0));
        return alphas;
    };
    GameTime second;
    second.deltaSeconds = 1.0f;

    // The round's end jumps to the start of its step, where the glows are still dark; the second
    // that follows brings them to full alpha.
    events.SendEvent(new CRoundEndedEvent(0));
    EXPECT_EQ(lit(), std::vector<float>(8, 0.0f));
    props.Process(second);
    EXPECT_EQ(lit(), std::vector<float>(8, 1.0f));
    events.SendEvent(new CRoundStartedEvent(1, 0.0f));
    // Holding the lit pose would not be enough: the glows must be dark again one second into the
    // round.
    props.Process(second);
    EXPECT_EQ(lit(), std::vector<float>(8, 0.0f));
}

// the_crucible as skymap wrote it: each plinth holds its empty frame and hides its glow until a
// tower lands; then its icons show that tower's frame and stay on it while the glow pulses.
TEST(PropManagerPackTest, TheCruciblesPlinthsShowNoIconUntilATowerLands)
{
    GeneratedProps crucible(SKYRALLY_ASSET_ROOT);
    crucible.textures.LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
    CPropManager& props = crucible.props;
    ASSERT_TRUE(props.Load("the_crucible", CVec2(0, 0)));
    const char* const icons[] = {"the_crucible_plinth_icons_left.json", "the_crucible_icons_glow_left.json",
                                 "the_crucible_right_plinth_icons.json", "the_crucible_icons_glow_right.json"};
    const char* const glows[] = {"the_crucible_left_plinth_glow.json", "the_crucible_plinth_glow_right.json"};
    GameTime seconds;
    seconds.deltaSeconds = 3.0f;
    // Time passes before any tower has landed, to show that the icons stay on their empty frame
    // and do not start to play.
    props.Process(seconds);
    for (const char* name : icons)
    {
        SCOPED_TRACE(name);
        CCompoundSprite* prop = props.FindProp(name);
        ASSERT_TRUE(prop);
        EXPECT_EQ(prop->GetAnimation()->GetState(), ANIMATION_PAUSED);
        EXPECT_FLOAT_EQ(prop->GetAnimation()->GetTime(), CPropManager::NoIconFrame);
        for (uint32_t i = 0; i < prop->GetActorCount(); ++i)
        {
            EXPECT_FALSE(prop->GetActor(i)->IsVisible()) << i;
            // The sprite must still be resolved, or the icons could be invisible merely because
            // their texture was not found.
            EXPECT_TRUE(prop->GetActor(i)->GetSpriteInfo()) << i;
        }
    }
    for (const char* name : glows)
    {
        ASSERT_TRUE(props.FindProp(name)) << name;
        EXPECT_FALSE(props.FindProp(name)->IsVisible()) << name;
    }

    props.SetPropFrameForTowerType(icons[0], TowerType::ZodaZuzeve);
    props.ShowProp(glows[0]);
    // After three more seconds the icons must still be at frame 5, not 8, while the glow keeps
    // looping.
    props.Process(seconds);
    CCompoundSprite* left = props.FindProp(icons[0]);
    EXPECT_FLOAT_EQ(left->GetAnimation()->GetTime(), GetTowerIconFrame(TowerType::ZodaZuzeve));
    // The actors' order matches the frames: at frame 5 the actor with index 5 is visible and the
    // others are hidden.
    for (uint32_t i = 0; i < left->GetActorCount(); ++i)
        EXPECT_EQ(left->GetActor(i)->IsVisible(), i == 5) << i;
    EXPECT_TRUE(props.FindProp(glows[0])->IsVisible());
    EXPECT_EQ(props.FindProp(glows[0])->GetAnimation()->GetState(), ANIMATION_LOOPING);
    // Showing the left glow must leave the right plinth as it was.
    EXPECT_FALSE(props.FindProp(glows[1])->IsVisible());
}
