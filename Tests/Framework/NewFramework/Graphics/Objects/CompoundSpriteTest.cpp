/*
 * Writes small stage files, loads them as compound sprites and steps their animation to check
 * where actors end up and which events are sent. A stage holds actors, keyframe timelines for them
 * and timed events; the animation system moves its time by the step, applies the timelines to the
 * actors and reports through the event manager. Other tests cover layout, nested compounds and
 * tinting. The last part deletes a sprite from inside its own events, which the code that steps it
 * has to survive.
 */
#include "Graphics/Objects/CompoundSprite.h"
#include "Events/EventManager.h"
#include "Events/Observer.h"
#include "Graphics/Management/StageData.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationEvents.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Support/LogCapture.h"
#include "Support/RenderRecording.h"
#include "Support/SheetFixture.h"

#include <gtest/gtest.h>

namespace
{
// Counts the animation events and keeps the texts of the timed ones.
struct AnimationEvents : CObserver<CAnimationEndedEvent>,
                         CObserver<CAnimationLoopedEvent>,
                         CObserver<CAnimationTimedEvent>
{
    // The three bases are one template with different arguments, so each call must name its base;
    // a plain Subscribe would be ambiguous.
    explicit AnimationEvents(CEventManager* manager)
    {
        CObserver<CAnimationEndedEvent>::Subscribe(manager);
        CObserver<CAnimationLoopedEvent>::Subscribe(manager);
        CObserver<CAnimationTimedEvent>::Subscribe(manager);
    }
    void HandleEvent(CAnimationEndedEvent*) override { ++ended; }
    void HandleEvent(CAnimationLoopedEvent*) override { ++looped; }
    void HandleEvent(CAnimationTimedEvent* event) override { timed.push_back(event->m_text); }

    int ended = 0;
    int looped = 0;
    std::vector<std::string> timed;
};

// Builds the JSON of one actor that shows the 20 × 10 box at the origin. The extra text is pasted
// before the closing brace, so it must start with a comma.
std::string Actor(int uid, const std::string& extra = "")
{
    return R"({"uid": )" + std::to_string(uid) +
           R"(, "sprite": "box", "Position": [0, 0], "Scale": [1, 1], "Alignment": [0, 0], "Alpha": 1)" +
           extra + "}";
}

// Builds the JSON of one keyframe. The position is passed as ready JSON text such as "[10, 0]",
// and the extra text must start with a comma here too.
std::string Key(float time, const std::string& position, const std::string& extra = "")
{
    return R"({"Time": )" + std::to_string(time) + R"(, "Position": )" + position +
           R"(, "Scale": [1, 1], "Alignment": [0, 0])" + extra + "}";
}

class CompoundSpriteTest : public RenderRecording
{
protected:
    CompoundSpriteTest()
    {
        sheets.Image("Low/ui.png", 64, 64, CRGBA(255, 255, 255, 255));
        sheets.Sheet("Low", "ui", "png", 64, 64, R"(<Cell name="box" x="0" y="0" w="20" h="10"/>)");
        sheets.Xml("SpriteInfo.xml", R"(<SpriteInformation><SpriteInfoXml name="ui"/></SpriteInformation>)");
        // The image, the sheet and this list have to be written before the call, because it reads
        // them.
        manager.LoadTextureXMLFile("Assets/Textures/SpriteInfo.xml", false);
    }

    // A version-1 stage of the given length, actors, timelines and events.
    SCompoundSprite* Stage(const std::string& name, float length, const std::vector<std::string>& actors,
                           const std::vector<std::string>& timelines, const std::string& events = "[]")
    {
        std::string json = R"({"stageOptions": {"Version": 1, "StageLength": )" + std::to_string(length) +
                           R"(, "SpriteInfo": [{"SpriteInfo": "box", "Texture": "ui"}]}, "actors": [)";
        // A comma goes before every entry except the first, as JSON allows none after the last
        // one.
        for (size_t i = 0; i < actors.size(); ++i)
            json += (i ? "," : "") + actors[i];
        json += R"(], "timelines": [)";
        for (size_t i = 0; i < timelines.size(); ++i)
            json += (i ? "," : "") + timelines[i];
        json += R"(], "events": )" + events + "}";
        // The file is written below "assets/", but the manager loads it by the path without that
        // prefix.
        files.folder.Write("assets/Assets/JSON/" + name, json);
        return manager.LoadCompound("Assets/JSON/", name, false);
    }

    // One actor moving from x 0 at time 0 to x 10 at time 1, in a stage of the given length.
    SCompoundSprite* Slide(float length, const std::string& events = "[]")
    {
        return Stage("slide.json", length, {Actor(0)},
                     {R"({"spriteuid": 0, "stage": [)" + Key(0, "[0, 0]") + "," + Key(1, "[10, 0]") + "]}"},
                     events);
    }

    static GameTime Step(float seconds)
    {
        GameTime time;
        time.deltaSeconds = seconds;
        return time;
    }

    // The members are built in this order and destroyed in reverse. The writer and the loader need
    // the files, the texture manager needs the loader, and the observer needs the event manager to
    // exist first.
    ScopedQuality quality{QUALITY_LOW};
    TestFileIO files;
    SheetWriter sheets{files};
    CTextureLoader loader{files.io.get()};
    CTextureManager manager{&loader, files.io.get()};
    CEventManager eventManager;
    AnimationEvents events{&eventManager};
    LogCapture log;
};
} // namespace

TEST_F(CompoundSpriteTest, TimeWrapsIntoTheStageAndKeyframesInterpolate)
{
    CCompoundSprite sprite(CVec2(0, 0), Slide(20), nullptr);
    CAnimationSystem& animation = *sprite.GetAnimation();
    CSprite& actor = *sprite.GetActor(0);

    // In a stage of length 20, 25 wraps to 5 and -1 to 19, but 20 itself stays at the end and does
    // not become 0.
    const struct
    {
        float set, time;
    } wraps[] = {{25, 5}, {20, 20}, {-1, 19}};
    for (const auto& w : wraps)
    {
        animation.SetTime(w.set, false);
        EXPECT_FLOAT_EQ(animation.GetTime(), w.time) << w.set;
    }

    // The actor moves 10 units per second up to the last keyframe at 1 and then stays, so 1.5
    // still gives 10. The times jump back and forth because a seek must not depend on the one
    // before it.
    const struct
    {
        float time, x;
    } keys[] = {{0.25f, 2.5f}, {1.0f, 10.0f}, {0.5f, 5.0f}, {1.5f, 10.0f}, {0.0f, 0.0f}};
    for (const auto& k : keys)
    {
        animation.SetTime(k.time, false);
        EXPECT_FLOAT_EQ(actor.GetX(), k.x) << "at " << k.time;
    }
    EXPECT_FALSE(actor.IsBaked()) << "moving actors are not baked";
}

TEST_F(CompoundSpriteTest, ColourVisibilityAndFlagsOfTimelines)
{
    SCompoundSprite* stage =
        Stage("looks.json", 2, {Actor(0), Actor(1), Actor(2), Actor(3)},
              {R"({"spriteuid": 0, "stage": [)" + Key(0, "[0, 0]", R"(, "Colour": 4278190080)") + "," +
                   Key(1, "[0, 0]", R"(, "Colour": 4294967295)") + "]}",
               R"({"spriteuid": 1, "stage": [)" + Key(0, "[3, 3]", R"(, "Shown": false)") + "," +
                   Key(1, "[9, 9]") + "]}",
               R"({"spriteuid": 2, "stage": [)" + Key(0, "[4, 4]") + "," +
                   Key(1, "[4, 4]", R"(, "Shown": false)") + "]}",
               R"({"spriteuid": 3, "stage": [)" + Key(0, "[5, 5]") + "]}"});
    CCompoundSprite sprite(CVec2(0, 0), stage, nullptr);
    sprite.GetAnimation()->SetTime(0.5f, false);

    // The two colours are 0xFF000000 and 0xFFFFFFFF, opaque black and opaque white; halfway
    // between them each channel is 127.5, cut to 127, and alpha stays 255.
    EXPECT_EQ(sprite.GetActor(0)->GetColour(0), CRGBA(127, 127, 127, 255));
    // An invisible earlier keyframe hides the actor and leaves it where it was.
    EXPECT_FALSE(sprite.GetActor(1)->IsVisible());
    EXPECT_EQ(sprite.GetActor(1)->GetXY(), CVec2(0, 0));
    // A visibility-only timeline changes nothing else.
    EXPECT_TRUE(sprite.GetActor(2)->IsVisible());
    // A keyframe counts from exactly its own time, so at 1 the hidden keyframe takes over. The
    // actor still has the position from its own record, not the (4, 4) of the keyframes.
    sprite.GetAnimation()->SetTime(1.0f, false);
    EXPECT_FALSE(sprite.GetActor(2)->IsVisible());
    EXPECT_EQ(sprite.GetActor(2)->GetXY(), CVec2(0, 0));
    // A timeline of one keyframe never moves: its actor is baked.
    EXPECT_TRUE(sprite.GetActor(3)->IsBaked());
    EXPECT_EQ(sprite.GetAnimation()->GetTimelineChangeFlags(3), 0u);
}

TEST_F(CompoundSpriteTest, PlayingForwardToTargetsAndBackwards)
{
    CCompoundSprite sprite(CVec2(0, 0), Slide(6), &eventManager);
    CAnimationSystem& animation = *sprite.GetAnimation();

    animation.Play(true);
    // Ten steps of one second are more than the stage of 6 needs. The animation stops just short
    // of the end, and the steps after that do not send the ended event again.
    for (int i = 0; i < 10; ++i)
        sprite.Process(Step(1.0f));
    EXPECT_EQ(animation.GetState(), ANIMATION_PAUSED);
    EXPECT_FLOAT_EQ(animation.GetTime(), 6.0f - CAnimationSystem::Epsilon);
    EXPECT_EQ(events.ended, 1);

    animation.SetTime(2.0f, false);
    // A play to a target stops on the target itself, with no gap as at the end of the stage, and
    // this too sends the ended event.
    animation.PlayTo(5.0f);
    for (float expected : {3.0f, 4.0f, 5.0f})
    {
        sprite.Process(Step(1.0f));
        EXPECT_FLOAT_EQ(animation.GetTime(), expected);
    }
    EXPECT_EQ(events.ended, 2);

    animation.SetTime(3.0f, false);
    animation.PlayReverse(false, -1.0f);
    // Playing backwards starts a little before the current time: 3 - 0.005 = 2.995. Three steps of
    // 1 would lead to -0.005, so the last one stops at 0.005, just short of the start.
    EXPECT_FLOAT_EQ(animation.GetTime(), 2.995f);
    for (float expected : {1.995f, 0.995f, 0.005f})
    {
        sprite.Process(Step(1.0f));
        EXPECT_NEAR(animation.GetTime(), expected, 1e-5f);
    }
    EXPECT_EQ(events.ended, 3);
    EXPECT_EQ(animation.GetState(), ANIMATION_PAUSED);
    // The speed is back at 1 after the backward run, so the next play goes forward.
    EXPECT_FLOAT_EQ(animation.GetSpeed(), 1.0f);
}

TEST_F(CompoundSpriteTest, LoopingReportsEveryStepAndTimedEventsFireOnTheirStep)
{
    CCompoundSprite sprite(CVec2(0, 0), Slide(4, R"([{"Time": 1, "Key": "TimedEvent", "String": "one"},
                                        {"Time": 2, "Key": "TimedEvent", "String": "two"},
                                        {"Time": 2, "Key": "TimedEvent", "String": "duplicate"},
                                        {"Time": 3, "Key": "Sound", "String": "silent"}])"),
                           &eventManager);
    CAnimationSystem& animation = *sprite.GetAnimation();
    // Looping goes on from the time set here, so the first step covers 1 to 2 and does not start
    // at 0.
    animation.SetTime(1.0f, false);
    animation.PlayLooping(false);
    sprite.Process(Step(1.0f)); // (1, 2]: the event at the start is not sent, the one at the end is
    EXPECT_EQ(events.timed, std::vector<std::string>{"two"});
    sprite.Process(Step(1.0f)); // (2, 3]: only a key other than "TimedEvent"
    sprite.Process(Step(1.5f)); // wraps to 0.5: the frame that wraps sends nothing
    sprite.Process(Step(0.5f)); // (0.5, 1]
    // Of the two events at time 2 only the first is kept, so "duplicate" is not sent, neither here
    // nor in the first step.
    EXPECT_EQ(events.timed, (std::vector<std::string>{"two", "one"}));
    // Four steps give four looped events although the time wrapped only once, from 4.5 to 0.5.
    EXPECT_EQ(events.looped, 4);
    EXPECT_FLOAT_EQ(animation.GetTime(), 1.0f);

    animation.Pause();
    // While paused, a step moves neither the time nor the count of looped events.
    sprite.Process(Step(1.0f));
    EXPECT_FLOAT_EQ(animation.GetTime(), 1.0f);
    EXPECT_EQ(events.looped, 4);
}

TEST_F(CompoundSpriteTest, ALongerTimelineOfTheSameIdReplacesAShorterOne)
{
    tKeyframeVector two(2), three(3), one(1);
    CAnimationSystem animation(nullptr);
    // Two keyframes give way to three, and the single one is then refused with a message, so the
    // timeline with the most keyframes stays.
    animation.Add(0, &two);
    animation.Add(0, &three);
    animation.Add(0, &one);
    EXPECT_TRUE(log.Contains("Timeline with id '0' already exists.  Sizes: old[3] / new[1]."));
    // The flags are set after Add and still show up below, so the animation reads the caller's
    // vectors in place. They must outlive it, hence their place before it.
    two[0].changeFlags = 1;
    three[0].changeFlags = 2;
    EXPECT_EQ(animation.GetTimelineChangeFlags(0), 2u);
    // An unknown id gives all bits set, which differs from the 0 of a timeline that changes
    // nothing.
    EXPECT_EQ(animation.GetTimelineChangeFlags(5), 0xFFFFFFFFu);
    EXPECT_TRUE(log.Contains("No timeline found for id '5'"));
}

TEST_F(CompoundSpriteTest, AlignmentLaysTheContainerOutAtTheFirstDraw)
{
    SCompoundSprite* stage = Stage("wide.json", 1,
                                   {R"({"uid": 0, "sprite": "box", "Position": [-20, 0], "Scale": [1, 1],
                                        "Alignment": [0, 0], "Alpha": 1})",
                                    R"({"uid": 1, "sprite": "box", "Position": [30, 5], "Scale": [1, 1],
                                        "Alignment": [0, 0], "Alpha": 1, "Shown": false})"},
                                   {R"({"spriteuid": 0})", R"({"spriteuid": 1})"});
    CCompoundSprite sprite(CVec2(100, 100), stage, nullptr);
    // Box 20 × 10: actors span x -30 to 40, y -5 to 10.
    EXPECT_EQ(std::vector<float>(sprite.GetBounds(), sprite.GetBounds() + 4),
              (std::vector<float>{-30, -5, 40, 10}));
    EXPECT_FLOAT_EQ(sprite.GetW(), 70.0f);
    EXPECT_FLOAT_EQ(sprite.GetMinX(), 70.0f);

    sprite.SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_BOTTOM);
    sprite.Draw(true);
    const CBasePositionableObject& container = *sprite.GetActor(0)->GetParent();
    // The container holding the actors is shifted, not the sprite: 30 brings the left edge from
    // -30 to 0, and -10 brings the bottom edge from 10 to 0.
    EXPECT_FLOAT_EQ(container.GetX(), 30.0f);
    EXPECT_FLOAT_EQ(container.GetY(), -10.0f);

    sprite.CalculateBounds(true);
    EXPECT_FLOAT_EQ(sprite.GetBounds()[2], -10.0f) << "only the visible actor";
    sprite.GetActor(0)->SetVisible(false);
    sprite.CalculateBounds(true);
    // With no visible actor the bounds keep their starting values, where min is greater than max.
    // Code that uses them must not take this for a real box.
    EXPECT_EQ(std::vector<float>(sprite.GetBounds(), sprite.GetBounds() + 4),
              (std::vector<float>{100000, 100000, -100000, -100000}));
}

TEST_F(CompoundSpriteTest, NestedCompoundsPlayAlongAndTheColourTintsActors)
{
    // Written before the outer stage, whose actor of type 2 names this file as its sprite.
    Stage("inner.json", 2, {Actor(0)},
          {R"({"spriteuid": 0, "stage": [)" + Key(0, "[0, 0]") + "," + Key(2, "[20, 0]") + "]}"});
    SCompoundSprite* outer =
        Stage("outer.json", 2, {Actor(0), R"({"type": 2, "uid": 1, "sprite": "inner.json", "Position": [5, 5],
                                                  "Scale": [1, 1], "Alignment": [0, 0], "Alpha": 1})"},
              {R"({"spriteuid": 0})", R"({"spriteuid": 1})"});
    CCompoundSprite sprite(CVec2(0, 0), outer, nullptr);
    ASSERT_EQ(sprite.GetNestedCompounds().size(), 1u);
    CCompoundSprite& inner = *sprite.GetNestedCompounds()[0];
    EXPECT_EQ(sprite.GetActorByUID(1), &inner);
    EXPECT_EQ(inner.GetSpriteKind(), SPRITE_KIND_COMPOUND);

    sprite.PlayLooping(0.0f);
    sprite.ProcessRecursive(Step(0.5f));
    // The inner actor moves 10 units per second, so half a second gives 5; stepping it twice in
    // one pass would give 10.
    EXPECT_FLOAT_EQ(inner.GetActor(0)->GetX(), 5.0f) << "nested compounds advance once per pass";
    sprite.GetAnimation()->Pause();
    // Pausing the outer animation reaches the nested one as well; otherwise its actors would go on
    // moving.
    EXPECT_EQ(inner.GetAnimation()->GetState(), ANIMATION_PAUSED);

    sprite.SetColour(CRGBA(255, 0, 0, 255), AllCorners);
    // The tint reaches the actors as a multiplier per channel, so pure red leaves them no green.
    EXPECT_FLOAT_EQ(sprite.GetActor(0)->GetCombinedColourMultiply()[1], 0.0f);
    sprite.SetAlpha(0.5f, AllCorners);
    // Setting the alpha keeps the red: 0.5 × 255 is cut to 127, and the nested actor below is
    // multiplied by 127 / 255.
    EXPECT_EQ(sprite.GetColour(AllCorners), CRGBA(255, 0, 0, 127));
    EXPECT_NEAR(inner.GetActor(0)->GetCombinedColourMultiply()[3], 127.0f / 255.0f, 1e-6f);
    EXPECT_EQ(sprite.GetTextureName(), "ui");
}

TEST_F(CompoundSpriteTest, DestroyingTheChildrenLeavesASafeEmptySprite)
{
    CCompoundSprite sprite(CVec2(0, 0), Slide(2), &eventManager);
    // Made with new and handed to the sprite: DestroyChildren is expected to delete it, so the
    // test does not.
    CBasePositionableObject* extra = new CBasePositionableObject;
    sprite.AddChildToFront(extra);
    sprite.DestroyChildren();
    EXPECT_EQ(sprite.GetActor(0), nullptr);
    // The timeline still belongs to an actor that no longer exists. Stepping and drawing must cope
    // with that, and the looped event is still sent.
    sprite.GetAnimation()->PlayLooping(false);
    sprite.ProcessRecursive(Step(0.5f));
    sprite.Draw(true);
    EXPECT_EQ(events.looped, 1);
}

namespace
{
// Deletes the compound sprite it watches from inside the chosen kind of event, and counts the
// events that still come from the sprite after that (a use after free, which ASan reports too).
struct DeletingObserver : CObserver<CAnimationEndedEvent>,
                          CObserver<CAnimationLoopedEvent>,
                          CObserver<CAnimationTimedEvent>
{
    enum Kind
    {
        Ended,
        Looped,
        Timed
    };

    DeletingObserver(CEventManager* manager, Kind kind) : deleteOn(kind)
    {
        CObserver<CAnimationEndedEvent>::Subscribe(manager);
        CObserver<CAnimationLoopedEvent>::Subscribe(manager);
        CObserver<CAnimationTimedEvent>::Subscribe(manager);
    }
    void HandleEvent(CAnimationEndedEvent* event) override { Heard(Ended, event->m_sprite); }
    void HandleEvent(CAnimationLoopedEvent* event) override { Heard(Looped, event->m_sprite); }
    void HandleEvent(CAnimationTimedEvent* event) override { Heard(Timed, event->m_sprite); }

    // The flag is checked first: once the sprite is gone its pointer is only compared, not
    // followed, and any further event just raises the count.
    void Heard(Kind kind, CCompoundSprite* sprite)
    {
        if (deleted)
            ++heardAfterDeletion;
        else if (kind == deleteOn && sprite == watched)
        {
            // This runs inside the sprite's own step, so when the handler returns, nothing further
            // up the call chain may touch the sprite again.
            delete watched;
            deleted = true;
        }
    }

    Kind deleteOn;
    CCompoundSprite* watched = nullptr;
    bool deleted = false;
    int heardAfterDeletion = 0;
};
} // namespace

TEST_F(CompoundSpriteTest, AnObserverMayDeleteTheSpriteInsideEachEvent)
{
    // Events at 1 and 2: a step over both sends the second only if the sprite survived the first.
    const std::string timed = R"([{"Time": 1, "Key": "TimedEvent", "String": "a"},
                                  {"Time": 2, "Key": "TimedEvent", "String": "b"}])";
    // The lambdas capture nothing, so they convert to the plain function pointers stored in the
    // table.
    const struct
    {
        const char* name;
        DeletingObserver::Kind kind;
        void (*play)(CAnimationSystem&);
        bool recursive; // processed as a child of a node, not on its own
    } cases[] = {
        {"ended playing once", DeletingObserver::Ended, [](CAnimationSystem& a) { a.PlayOnce(false); }, false},
        {"ended playing backwards", DeletingObserver::Ended,
         [](CAnimationSystem& a)
         {
             a.SetTime(3.0f, false);
             a.PlayReverse(false, -1.0f);
         },
         false},
        {"looped", DeletingObserver::Looped, [](CAnimationSystem& a) { a.PlayLooping(false); }, false},
        {"timed", DeletingObserver::Timed, [](CAnimationSystem& a) { a.PlayLooping(false); }, false},
        {"ended, as a child", DeletingObserver::Ended, [](CAnimationSystem& a) { a.PlayOnce(false); }, true},
        {"timed, as a child", DeletingObserver::Timed, [](CAnimationSystem& a) { a.PlayOnce(false); }, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // This local hides the fixture's texture manager of the same name; Slide is a member of
        // the fixture and still uses that one. It is declared before the observer, which
        // subscribes to it.
        CEventManager manager;
        DeletingObserver observer(&manager, c.kind);
        CBasePositionableObject parent;
        auto* sprite = new CCompoundSprite(CVec2(0, 0), Slide(4, timed), &manager);
        sprite->SetParent(&parent);
        CBasePositionableObject sibling;
        // The sibling joins the parent after the sprite, so a recursive pass has to go on to it
        // after the sprite has vanished from the list of children.
        sibling.SetParent(&parent);
        observer.watched = sprite;
        c.play(*sprite->GetAnimation());

        // A step of 2.5 passes both timed events at once. Playing once from 0 passes the end at 4
        // in the second step, and backwards from 2.995 the start is also reached in the second.
        // The limit of 8 turns a missing event into a failure, not an endless loop.
        for (int frame = 0; frame < 8 && !observer.deleted; ++frame)
            if (c.recursive)
                parent.ProcessRecursive(Step(2.5f));
            else
                sprite->Process(Step(2.5f));
        EXPECT_TRUE(observer.deleted) << "the event never came";
        EXPECT_EQ(observer.heardAfterDeletion, 0);
        EXPECT_EQ(parent.GetChildren().size(), 1u) << "the sibling stays";
    }
}

TEST_F(CompoundSpriteTest, BindingTheTextureNeedsAFrameOnTheSpriteOrAnActor)
{
    CCompoundSprite compound(CVec2(0, 0), Slide(4), nullptr);
    // An actor with a frame can bind its texture, and so can the compound that holds it. A
    // compound without a stage and a sprite without a frame have nothing to bind and return false.
    EXPECT_TRUE(compound.GetActor(0)->BindTexture());
    EXPECT_TRUE(compound.BindTexture());
    EXPECT_FALSE(CCompoundSprite(CVec2(0, 0), nullptr, nullptr).BindTexture());
    EXPECT_FALSE(CSprite(nullptr, false, 0, 0).BindTexture());
}
