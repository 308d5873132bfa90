/*
 * Runs effect and text-effect tasks through their whole life: read from JSON by the factory, fired
 * from a tower, stepped by the task manager and ended. The fixture supplies sheets, a compound, a
 * font and a tower manager, and registers a recording task so that launched sub-tasks can be
 * found. An effect may attach itself to a tower; it then holds a reference to it, and the tests
 * follow that count through either side going first. Further cases cover skins, upgrades, clones
 * and definitions that name no usable picture.
 */
#include "Game/Objects/Weapons/WeaponTasks/Effects/EffectTask.h"
#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Weapons/WeaponTasks/Effects/TextEffectTask.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/StageData.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "RecordingTask.h"
#include "Support/LogCapture.h"
#include "Support/SheetFixture.h"
#include "Support/TestFont.h"
#include "WeaponWorld.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float Frame60 = 1.0f / 60.0f;
// Must equal the StageLength written into Ring.json below, since the expected end times are worked
// out from it.
constexpr float RingLength = 0.3f;

// A weapon world with pictures: an "InGame" sheet with a ring frame, the compound "Ring.json"
// (one actor, RingLength long) among the weapon sprites, a font, and a tower manager. Sub-tasks
// of the effects are recording tasks ("TowerBoost").
class EffectWorld : public WeaponWorld
{
protected:
    EffectWorld()
    {
        // The two frames, "ring" and "ring_b", are of equal size, so a swapped picture is
        // recognised by its frame and not by its measurements.
        sheets.Image("Low/InGame.png", 64, 64, CRGBA(255, 255, 255, 255));
        sheets.Sheet(
            "Low", "InGame", "png", 64, 64,
            R"(<Cell name="ring" x="0" y="0" w="20" h="20"/><Cell name="ring_b" x="20" y="0" w="20" h="20"/>)");
        sheets.Xml("SpriteInfo.xml",
                   R"(<SpriteInformation><SpriteInfoXml name="InGame"/></SpriteInformation>)");
        textures.LoadTextureXMLFile("Assets/Textures/SpriteInfo.xml", false);
        // The compound has no timelines, so its actor never moves; what counts is the stage length
        // that its clock runs through.
        files.folder.Write(TestFileIO::AssetFolder() + "Assets/JSON/WeaponSprites/Ring.json",
                           R"({"stageOptions": {"Version": 1, "StageLength": 0.3, "SpriteInfo": )"
                           R"([{"SpriteInfo": "ring", "Texture": "InGame"}]}, "actors": [{"uid": 0, )"
                           R"("sprite": "ring", "Position": [0, 0], "Scale": [1, 1], "Alignment": [0, 0], )"
                           R"("Alpha": 1}], "timelines": [], "events": []})");
        // The font's files have to be written before the font manager is told to use them.
        STestFont::Write(files, "boxes");
        SLocalisedFontInfo boxes;
        boxes.name = boxes.file = "boxes";
        fonts.SetLocalisedFonts({boxes});
        // The registry is filled before the tower manager and the factory are given it, so that
        // both find the texture, font and tower managers in place.
        registry->m_pTextureManager = &textures;
        registry->m_pFontManager = &fonts;
        registry->m_pTowerManager = &towers;
        towers.SetSystemPointers(registry.get());
        factory.AssignServices(registry.get(), &textures, files.io.get());
    }
    ~EffectWorld() override
    {
        // Tasks go first, because an effect may hold a reference to a tower and use this class's
        // pictures and fonts. Those members are destroyed before the base class's, so waiting for
        // the base to clear the tasks would be too late.
        tasks.Clear();
        towers.Clear();
        // The tower manager belongs to this class and is gone before the base's registry, which
        // must not keep its address.
        registry->m_pTowerManager = nullptr;
    }

    // The first task of a weapon whose task list is the one given, fired from the tower at
    // position in direction, in the task manager.
    template <typename Task> Task& Launch(const std::string& taskList, CVec2 position, CVec2 direction)
    {
        CWeapon& weapon = AddWeapon("", taskList);
        std::vector<std::unique_ptr<CWeaponTask>> made = factory.CreateWeaponTasks(weapon);
        EXPECT_FALSE(made.empty());
        // The task passes from the unique_ptr to the task manager. Any further tasks of the list
        // are freed when this function returns.
        CWeaponTask* task = made.front().release();
        task->SetWeapon(&weapon);
        task->SetTower(&tower);
        tasks.Add(task);
        // Firing comes last, once the task knows its weapon and tower and is in the manager.
        task->FireAt(nullptr, position, direction);
        // Throws if the list's first task is not of the kind asked for. The reference is good for
        // as long as the manager keeps the task.
        return dynamic_cast<Task&>(*task);
    }

    // The extra keys are pasted straight after the SpriteFile value, so a string that is not empty
    // must begin with a comma.
    CEffectTask& LaunchRing(const std::string& keys, CVec2 position = {50.0f, 60.0f},
                            CVec2 direction = {1.0f, 0.0f})
    {
        return Launch<CEffectTask>(R"([{"Type": "Effect", "SpriteFile": "Ring.json")" + keys +
                                       R"(, "Tasks": [{"Type": "TowerBoost"}]}])",
                                   position, direction);
    }

    // The recording sub-tasks launched so far, live or waiting.
    std::vector<CRecordingTask*> SubTasks() const
    {
        std::vector<CRecordingTask*> found;
        // Both lists are searched, since a sub-task launched in the middle of a step may still be
        // pending. The cast passes over the effects themselves.
        for (const std::vector<CWeaponTask*>* list : {&tasks.GetObjects(), &tasks.GetPending()})
            for (CWeaponTask* task : *list)
                if (auto* recording = dynamic_cast<CRecordingTask*>(task))
                    found.push_back(recording);
        return found;
    }

    static float AnimationTime(const CEffectTask& effect)
    {
        // Needs an effect with a compound display; one showing a plain frame has no animation to
        // ask.
        return effect.GetCompoundDisplay()->GetAnimation()->GetTime();
    }

    // While this object lives, "TowerBoost" in a task list creates a recording task, which is how
    // the sub-tasks can be observed.
    CScopedWeaponTaskKind<CRecordingTask> recording{TaskType::TowerBoost};
    ScopedQuality quality{QUALITY_LOW};
    TestFileIO files;
    SheetWriter sheets{files};
    CTextureLoader loader{files.io.get()};
    CTextureManager textures{&loader, files.io.get()};
    CFontManager fonts{&textures, files.io.get()};
    CTowerManager towers;
};
} // namespace

TEST_F(EffectWorld, AnExplosionStopsJustShortOfItsEndThenFiresItsSubTasksAndEnds)
{
    CEffectTask& effect = LaunchRing("");
    ASSERT_NE(effect.GetCompoundDisplay(), nullptr);
    int frames = 0;
    // The limit of 100 frames ends the test if the effect never does. Until the effect ends, no
    // sub-task may have been launched.
    while (!effect.IsTerminated() && frames < 100)
    {
        EXPECT_TRUE(SubTasks().empty());
        Step(Frame60);
        ++frames;
    }
    ASSERT_TRUE(effect.IsTerminated());
    EXPECT_FLOAT_EQ(AnimationTime(effect), RingLength - 0.005f);
    // 0.295 s at 60 frames a second is 17.7 frames, so the eighteenth ends it. Eighteen frames
    // make 0.3 s, yet the clock above reads 0.295: it is held at the stopping point.
    EXPECT_EQ(frames, static_cast<int>(std::ceil((RingLength - 0.005f) / Frame60)));
    const std::vector<CRecordingTask*> fired = SubTasks();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0]->GetXY(), CVec2(50.0f, 60.0f));
    EXPECT_EQ(fired[0]->GetTower(), &tower);
    // Two more steps give a second launch the chance to show itself.
    Step(Frame60);
    Step(Frame60);
    EXPECT_EQ(SubTasks().size(), 1u) << "the sub-tasks fire once";
}

// A projectile skin reaches the compound pictures of a weapon's tasks too, and clearing it puts
// the task's own compound back.
TEST_F(EffectWorld, AProjectileSkinSwapsATasksCompoundUntilCleared)
{
    // Differs from Ring.json in its frame only, so the file name is what tells the two compounds
    // apart.
    files.folder.Write(TestFileIO::AssetFolder() + "Assets/JSON/WeaponSprites/RingB.json",
                       R"({"stageOptions": {"Version": 1, "StageLength": 0.3, "SpriteInfo": )"
                       R"([{"SpriteInfo": "ring_b", "Texture": "InGame"}]}, "actors": [{"uid": 0, )"
                       R"("sprite": "ring_b", "Position": [0, 0], "Scale": [1, 1], "Alignment": [0, 0], )"
                       R"("Alpha": 1}], "timelines": [], "events": []})");
    CWeapon& weapon = AddWeapon("", R"([{"Type": "Effect", "SpriteFile": "Ring.json"}])");
    // Builds the tasks anew on each call, so it shows what the factory makes under the skin set at
    // that moment. The tasks are never fired and are freed on return, which is why the name is
    // returned as a copy.
    const auto compoundOf = [&]
    {
        std::vector<std::unique_ptr<CWeaponTask>> made = factory.CreateWeaponTasks(weapon);
        const auto* effect = made.empty() ? nullptr : dynamic_cast<const CEffectTask*>(made.front().get());
        const CCompoundSprite* display = effect ? effect->GetCompoundDisplay() : nullptr;
        const std::string name = display && display->GetCompound() ? display->GetCompound()->name : "none";
        // The compound's name has its folder after the file name, so cutting at "Assets/" leaves
        // the file. A name without that part is returned whole.
        return name.substr(0, name.find("Assets/"));
    };
    EXPECT_EQ(compoundOf(), "Ring.json");
    SProjectileSkinInfo skin;
    // The entry is keyed by the file to be replaced and gives the new file and its folder.
    skin.ProjectileMap["Ring.json"] = {"", "RingB.json", "Assets/JSON/WeaponSprites/"};
    factory.SetProjectileSkin(skin);
    EXPECT_EQ(compoundOf(), "RingB.json");
    factory.ClearProjectileSkin();
    EXPECT_EQ(compoundOf(), "Ring.json");
}

TEST_F(EffectWorld, LoopsPlayFromTheStartTimeAndDurationsEndLoopingEffects)
{
    struct Case
    {
        const char* keys;
        // For three plays this comes to 0.195 + 0.4 = 0.595 s. The endless effect has no last
        // play, so its Duration alone ends it.
        float endsAt;
        int restarts;
    } cases[] = {
        // The first play stops 0.005 short; the next two play from 0.1 to the full 0.3.
        {R"(, "LoopCount": 3, "AnimationStartTime": 0.1)", (0.295f - 0.1f) + 2 * 0.2f, 2},
        {R"(, "LoopForever": true, "Duration": 2.5)", 2.5f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        CEffectTask& effect = LaunchRing(c.keys);
        float elapsed = 0.0f;
        float previous = AnimationTime(effect);
        int restarts = 0;
        while (!effect.IsTerminated() && elapsed < 5.0f)
        {
            Step(0.01f);
            elapsed += 0.01f;
            const float now = AnimationTime(effect);
            // A clock that runs backwards marks a new play. The endless effect wraps as well, but
            // its restarts are not counted, hence the 0 in its row.
            if (now < previous && !effect.LoopForever)
            {
                ++restarts;
                EXPECT_FLOAT_EQ(now, 0.1f);
            }
            previous = now;
        }
        // Each of the three plays may overrun by up to one step of 0.01 s, which gives 0.03 s and
        // a little for rounding.
        EXPECT_NEAR(elapsed, c.endsAt, 0.031f) << "within a step of each play's end";
        EXPECT_EQ(restarts, c.restarts);
    }
}

TEST_F(EffectWorld, UseDirectionTurnsTheDisplayToTheFireDirection)
{
    struct Case
    {
        CVec2 direction;
        // Angles are counted from (0, -1) towards (1, 0): a quarter turn is 90 and (0, 1) is 180.
        // The starting direction itself comes out as 360, not 0.
        float degrees;
    } cases[] = {{{0.0f, 1.0f}, 180.0f}, {{1.0f, 0.0f}, 90.0f}, {{0.0f, -1.0f}, 360.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        CEffectTask& effect = LaunchRing(R"(, "UseDirection": true)", {10.0f, 10.0f}, c.direction);
        EXPECT_NEAR(effect.GetDisplay()->GetAngle(), c.degrees, 1e-3f);
    }
}

TEST_F(EffectWorld, AnEffectOnATowerTurnsWithItAndEndsWhenTheTowerIsRemoved)
{
    CBaseTower* aura = PlaceTower(towers, {200.0f, 120.0f});
    // The tower may already be referenced, so the test checks for one more than before and not for
    // a fixed count.
    const int32_t held = aura->GetReferenceCount();
    // Fired 3 and 2 points away from the tower's centre, near enough to attach but far enough to
    // tell the two positions apart.
    CEffectTask& effect = LaunchRing(R"(, "AppliedToTower": true, "LoopForever": true)", {203.0f, 118.0f});
    ASSERT_EQ(effect.GetAttachedTower(), aura);
    EXPECT_EQ(effect.GetDisplay()->GetParent(), aura);
    EXPECT_EQ(aura->GetReferenceCount(), held + 1);
    aura->SetAngle(30.0f);
    Step(Frame60);
    EXPECT_FLOAT_EQ(effect.GetShownAngle(), 30.0f);
    // The matrix must be brought up to date before it is compared. Cells 0, 1, 4 and 5 hold the
    // turn and scale, 12 and 13 the position, so the display lies exactly over the tower and not
    // at the firing point.
    effect.GetDisplay()->UpdateMatrix(true);
    for (int cell : {0, 1, 4, 5, 12, 13})
        EXPECT_NEAR(effect.GetDisplay()->GetMatrix().m[cell], aura->GetMatrix().m[cell], 1e-4f) << cell;
    EXPECT_FALSE(effect.IsTerminated());

    aura->SetDying();
    GameTime time;
    // Processing the towers removes the dying one, and that alone ends the endless effect; the
    // task manager is not stepped in between.
    towers.Process(time);
    EXPECT_TRUE(effect.IsTerminated());
    EXPECT_EQ(effect.GetDisplay()->GetParent(), nullptr);
    ASSERT_EQ(SubTasks().size(), 1u);
    // The sub-tasks start from the point where the effect was fired, not from the tower's centre
    // at (200, 120).
    EXPECT_EQ(SubTasks()[0]->GetXY(), CVec2(203.0f, 118.0f));
    // The effect let go of the tower, so the manager could delete it.
    EXPECT_EQ(std::count(towers.GetAllTowers().begin(), towers.GetAllTowers().end(), aura), 0);
}

TEST_F(EffectWorld, AnEffectOnATowerKeepsTheTowerUntilTheEffectIsGone)
{
    CBaseTower* aura = PlaceTower(towers, {200.0f, 120.0f});
    CEffectTask& effect = LaunchRing(R"(, "AppliedToTower": true, "LoopForever": true)", {200.0f, 120.0f});
    ASSERT_EQ(effect.GetAttachedTower(), aura);
    // The towers go first (a reset): the effect's reference keeps its tower alive.
    towers.Clear();
    // The manager's own hold is gone, so the one reference left is the effect's, and the display
    // can still have the tower as its parent.
    EXPECT_EQ(aura->GetReferenceCount(), 1);
    EXPECT_EQ(effect.GetDisplay()->GetParent(), aura);
    // This destroys the effect, so the reference to it must not be used below this line.
    tasks.Clear();
    // Dropping to 0 does not delete the tower at once, as it can still be read here. The effect's
    // display has also left its list of children.
    EXPECT_EQ(aura->GetReferenceCount(), 0);
    EXPECT_TRUE(aura->GetChildren().empty());
    towers.Clear();
}

TEST_F(EffectWorld, AnEffectAwayFromEveryTowerIsNotAttached)
{
    PlaceTower(towers, {400.0f, 300.0f});
    // The effect asks for a tower but the nearest is hundreds of points away, so it carries its
    // display itself.
    CEffectTask& effect = LaunchRing(R"(, "AppliedToTower": true)", {20.0f, 20.0f});
    EXPECT_EQ(effect.GetAttachedTower(), nullptr);
    EXPECT_EQ(effect.GetDisplay()->GetParent(), &effect);
}

TEST_F(EffectWorld, EffectDefinitionsReadTheirPictureSoundAndPlace)
{
    struct Case
    {
        const char* task;
        bool made;
        bool compound;
        // A compound file sets both flags and a plain frame just the display. A picture that
        // cannot be found still gives a task, with no display; a definition naming neither kind
        // gives no task at all.
        bool display;
        // -1 stands for no sound. The rows show that file names are matched with their case,
        // "Explosion.json" giving 1 and "explosion.json" giving -1, and that a cue's name works as
        // well.
        int32_t sound;
        const char* logged;
    } cases[] = {
        {R"({"Type": "Effect", "SpriteFile": "Ring.json", "Audio": "Explosion.json"})", true, true, true, 1,
         ""},
        {R"({"Type": "Effect", "Graphic": "ring", "Audio": "ANGRY_SQUIRREL"})", true, false, true, 14, ""},
        {R"({"Type": "Effect", "Graphic": "ring", "Audio": "explosion.json"})", true, false, true, -1, ""},
        {R"({"Type": "Effect", "SpriteFile": "Assets/JSON/WeaponSprites/Ring.json"})", true, true, true, -1,
         ""},
        {R"({"Type": "Effect", "SpriteFile": "Missing.json"})", true, false, false, -1,
         "\"SpriteFile\" Assets/JSON/WeaponSprites/Missing.json was not found"},
        {R"({"Type": "Effect", "SpriteFile": "../Ring.json"})", true, false, false, -1,
         "leaves the asset folders"},
        {R"({"Type": "Effect", "Graphic": "rung"})", true, false, false, -1,
         "\"Graphic\" rung is not a frame"},
        {R"({"Type": "Effect", "Scale": 2})", false, false, false, -1, "names neither"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.task);
        LogCapture log;
        // Each definition is wrapped in a complete weapon and gets a name of its own from the
        // counter, so no case can meet the weapon of another.
        SWeaponInfo* info =
            factory.GetInfo(ParseJsonObject(std::string(R"({"Type": "ZedezoBank", "TargetRange": 1, )"
                                                        R"("CooldownTime": 1, "FireDelayTime": 0, )"
                                                        R"("Tasks": [)") +
                                            c.task + "]}"),
                            "effect" + std::to_string(++definitions));
        ASSERT_NE(info, nullptr);
        // The node exists even when its task could not be made; the cast then yields null, which
        // is what the last row expects.
        const auto* effect = dynamic_cast<const CEffectTask*>(info->Tasks->Children.at(0)->Task.get());
        ASSERT_EQ(effect != nullptr, c.made);
        // An empty text means that no message is asked for, not that the log must be empty.
        EXPECT_TRUE(!*c.logged || log.Contains(c.logged)) << c.logged;
        if (!effect)
            continue;
        EXPECT_EQ(effect->GetDisplay() != nullptr, c.display);
        EXPECT_EQ(effect->GetCompoundDisplay() != nullptr, c.compound);
        EXPECT_EQ(effect->SoundCue, c.sound);
    }
}

TEST_F(EffectWorld, AFixedPositionPlacesTheEffectAndTheCloneKeepsIt)
{
    // Fired at (300, 300), but the definition's Position takes precedence over the firing point.
    CEffectTask& effect = LaunchRing(R"(, "Position": [12, 34], "Scale": 2)", {300.0f, 300.0f});
    EXPECT_EQ(effect.GetXY(), CVec2(12.0f, 34.0f));
    EXPECT_EQ(effect.GetDisplay()->GetScale(), CVec2(2.0f, 2.0f));
    EXPECT_TRUE(effect.GetDisplay()->IsVisible());
    std::unique_ptr<CWeaponTask> copy = effect.Clone();
    auto& clone = dynamic_cast<CEffectTask&>(*copy);
    EXPECT_TRUE(clone.HasFixedPosition);
    EXPECT_EQ(clone.FixedPosition, CVec2(12.0f, 34.0f));
    ASSERT_NE(clone.GetCompoundDisplay(), nullptr);
    // The copy has a display of its own, so the two effects can be moved and destroyed separately.
    // It stays hidden, as the clone has not been fired.
    EXPECT_NE(clone.GetDisplay(), effect.GetDisplay());
    EXPECT_FALSE(clone.GetDisplay()->IsVisible());
}

TEST_F(EffectWorld, AnUpgradeChangesAPictureOnlyForADisplayOfTheSameKind)
{
    struct Case
    {
        const char* task;
        const char* upgrade;
        // An unknown frame or a picture of the other kind leaves the old frame, so "rung" and
        // "Ring.json" both end with "ring".
        const char* frameAfter; // of a plain display; "" for a compound one
    } cases[] = {
        {R"({"Type": "Effect", "Graphic": "ring"})", R"({"Graphic": "ring_b"})", "ring_b"},
        {R"({"Type": "Effect", "Graphic": "ring"})", R"({"Graphic": "rung"})", "ring"},
        {R"({"Type": "Effect", "Graphic": "ring"})", R"({"SpriteFile": "Ring.json"})", "ring"},
        {R"({"Type": "Effect", "SpriteFile": "Ring.json"})", R"({"Graphic": "ring_b"})", ""},
        {R"({"Type": "Effect", "SpriteFile": "Ring.json"})", R"({"SpriteFile": "Ring.json"})", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.task) + " + " + c.upgrade);
        SWeaponTaskNode node;
        factory.ReadTask(ParseJsonObject(c.task), node, false, eTaskReadMode::New);
        auto* effect = dynamic_cast<CEffectTask*>(node.Task.get());
        ASSERT_NE(effect, nullptr);
        CSprite* display = effect->GetDisplay();
        // The same node is read a second time in adjusting mode, which alters the task already
        // there and does not make a new one.
        factory.ReadTask(ParseJsonObject(c.upgrade), node, true, eTaskReadMode::Adjust);
        EXPECT_EQ(effect->GetDisplay(), display) << "the display is kept, only its picture changes";
        // A frame name in the row stands for a plain display, so exactly those rows must have no
        // compound.
        EXPECT_EQ(effect->GetCompoundDisplay() == nullptr, *c.frameAfter != 0);
        if (*c.frameAfter)
        {
            EXPECT_EQ(display->GetSpriteInfo(), textures.GetSpriteInfoPtr("InGame", c.frameAfter));
        }
    }
}

namespace
{
class TextEffectWorld : public EffectWorld
{
protected:
    // As with LaunchRing, the extra keys must begin with a comma. The "%time%" marker in the text
    // is filled in from the display value.
    CTextEffectTask& LaunchText(const std::string& keys)
    {
        return Launch<CTextEffectTask>(R"([{"Type": "TextEffect", "Font": "boxes", "Text": "+%time%")" +
                                           keys + "}]",
                                       {40.0f, 40.0f}, {0.0f, -1.0f});
    }

    static float Alpha(const CTextEffectTask& text)
    {
        // The colour is stored in bytes, so the result comes in steps of 1/255 and comparisons
        // need that much room.
        return text.GetTextObject()->GetTopColour().a / 255.0f;
    }
};
} // namespace

TEST_F(TextEffectWorld, TheTimeMarkerShowsTheValueSetBeforeTheText)
{
    CTextEffectTask& text = LaunchText("");
    ASSERT_NE(text.GetTextObject(), nullptr);
    text.SetDisplayValue(3.7f);
    // Setting the value does not rewrite a text already shown; the marker was filled with 0 at the
    // start and is read again by SetText alone.
    EXPECT_EQ(text.GetTextObject()->GetText(), "+0");
    text.SetText("+%time% cash");
    // The value is cut to a whole number, not rounded: 3.7 shows as 3.
    EXPECT_EQ(text.GetTextObject()->GetText(), "+3 cash");
    text.SetDisplayValue(8.2f);
    EXPECT_EQ(text.GetTextObject()->GetText(), "+3 cash");
    text.SetIcon("InGame", "ring");
    ASSERT_NE(text.GetIcon(), nullptr);
    EXPECT_GT(text.GetTextObject()->GetScaledW(), 0.0f);
    EXPECT_FLOAT_EQ(text.GetIcon()->GetX(), -0.8f * text.GetTextObject()->GetScaledW()) << "left of the text";
    std::unique_ptr<CWeaponTask> copy = text.Clone();
    auto& clone = dynamic_cast<CTextEffectTask&>(*copy);
    EXPECT_EQ(clone.GetTextObject()->GetText(), "+3 cash");
    // The clone copies the shown text and the value separately, so it has "+3 cash" beside the
    // later value 8.2, cut to 8.
    EXPECT_EQ(clone.GetDisplayValue(), 8.0f);
    ASSERT_NE(clone.GetIcon(), nullptr);
    EXPECT_EQ(clone.GetIcon()->GetSpriteInfo(), text.GetIcon()->GetSpriteInfo());
    EXPECT_EQ(clone.GetIcon()->GetX(), text.GetIcon()->GetX());
    EXPECT_EQ(clone.m_DrawLayers, 8u);
}

TEST_F(TextEffectWorld, AFadeWaitsForItsDelayThenFadesOverItsTime)
{
    struct Case
    {
        const char* keys;
        // Step 30 ends the delay, so by step 60 there have been 30 or 31 fading steps: 1 - 31/60 =
        // 0.4833 up to 0.5. The eased row is the fourth power of these, with 0.5 giving 0.0625.
        float lowAtOneSecond;
        float highAtOneSecond;
    } cases[] = {
        // The step that ends the delay fades too, so 1.0 s lands within one step of 0.5 s of fade.
        {R"(, "Fade": true, "FadeDelay": 0.5, "FadeTime": 1.0)", 0.4833f, 0.5f},
        {R"(, "Fade": true, "FadeDelay": 0.5, "FadeTime": 1.0, "EaseFade": true)", 0.0545f, 0.0625f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        CTextEffectTask& text = LaunchText(c.keys);
        // The delay of 0.5 s is 30 steps, so 29 steps stay inside it.
        for (int step = 1; step <= 29; ++step)
            Step(Frame60);
        EXPECT_EQ(Alpha(text), 1.0f) << "opaque through the delay";
        for (int step = 30; step <= 60; ++step)
            Step(Frame60);
        EXPECT_GE(Alpha(text), c.lowAtOneSecond - 1.0f / 255.0f);
        EXPECT_LE(Alpha(text), c.highAtOneSecond + 1.0f / 255.0f);
        // By step 92 more than 60 steps have faded, which is past the full second, and the alpha
        // must rest at 0.
        for (int step = 61; step <= 92; ++step)
            Step(Frame60);
        EXPECT_EQ(Alpha(text), 0.0f);
    }
}

TEST_F(TextEffectWorld, TextDefinitionsReadColourFontAndFade)
{
    LogCapture log;
    CTextEffectTask& orange = LaunchText(R"(, "Colour": [1, 0.5, 0], "Fade": false, "FadeDelay": 9)");
    // Colour parts from 0 to 1 are scaled to bytes and cut, so 0.5 becomes 127. The alpha not
    // given is full.
    EXPECT_EQ(orange.GetTextObject()->GetTopColour(), CRGBA(255, 127, 0, 255));
    Step(Frame60);
    EXPECT_EQ(Alpha(orange), 1.0f) << "without \"Fade\" no fade key is read";

    CTextEffectTask& missing = Launch<CTextEffectTask>(
        R"([{"Type": "TextEffect", "Font": "nofont", "Text": "x"}])", {0.0f, 0.0f}, {1.0f, 0.0f});
    // Without its font the task has no text object, yet it still stores the text and lets it be
    // changed.
    EXPECT_EQ(missing.GetTextObject(), nullptr);
    EXPECT_EQ(missing.GetText(), "x");
    missing.SetText("y");
    EXPECT_EQ(missing.GetText(), "y");
}
