/*
 * Drives CTransitionHelper, which plays groups of cells, each writing a changing value to a quad,
 * sprite, label, node or plain float. A frame has two steps in fixed order: the CTransitions
 * registry advances the running values, then the helper's Process writes them to the targets and
 * reports ended groups through the event manager. Start already applies the starting values,
 * before any frame has run. The tests step time by hand and compare the targets, the recorded
 * group ids and the log with values worked out from the cell's range, delay and duration.
 */
#include "Graphics/TransitionHelper.h"

#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Events/Observer.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/LogCapture.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Subscribes on construction and notes the ids of ended groups in order of arrival. The hook runs
// inside the event, so it sees the targets exactly as they are when the end is reported, and may
// even delete the helper that sent it.
struct EndedEvents : CObserver<CTransitionHelperEvent_TransitionEnded>
{
    explicit EndedEvents(CEventManager* manager) { Subscribe(manager); }
    void HandleEvent(CTransitionHelperEvent_TransitionEnded* event) override
    {
        groups.push_back(event->groupId);
        if (onEnded)
            onEnded();
    }
    std::vector<int32_t> groups;
    std::function<void()> onEnded;
};

// The registry, event manager and observer are shared with the extra helpers some tests create, so
// the observer also hears those that are given the event manager.
class TransitionHelperTest : public testing::Test
{
protected:
    // One frame: the registry advances, then the helper writes the values.
    void Frame(float dt)
    {
        elapsed += dt;
        registry.Process(dt);
        GameTime time;
        time.deltaSeconds = dt;
        helper.Process(time);
    }

    // The helper keeps working with the registry and the event manager, so both are declared
    // before it and destroyed after it.
    CTransitions registry;
    CEventManager events;
    EndedEvents ended{&events};
    CTransitionHelper helper{&registry, "test", &events};
    SSpriteInfo frame = MakeSpriteInfo(64, 64, 0, 0, 16, 16, 1.0f, 1.0f, 0, 0, 0, 0);
    float elapsed = 0.0f;
    // Starts outside the 0 to 1 range the cells write, so a value that was never written cannot
    // pass for a start value.
    float value = -1.0f;
};
} // namespace

TEST_F(TransitionHelperTest, TimeScaleStretchesDelayAndDurationAndTheEndIsReportedWithTheFinalValue)
{
    CSprite sprite(&frame, false, 0, 0);
    // A duration of 1 s and a delay of 0.5 s, both doubled by the time scale of 2 in Start: the
    // fade waits until 1 s, is halfway at 2 s and is opaque at 3 s.
    helper.AddFadeInCell(3, &sprite, false, TRANSITION_LINEAR, true, 1.0f, 0.5f);
    helper.Start(3, 2.0f);
    EXPECT_EQ(sprite.GetAlpha(AllCorners), 0.0f);

    float alphaWhenEnded = -1.0f;
    float endedAt = 0.0f;
    // Samples the alpha from within the event, which shows that the final value is written before
    // the end is reported.
    ended.onEnded = [&]
    {
        alphaWhenEnded = sprite.GetAlpha(AllCorners);
        endedAt = elapsed;
    };
    float firstOpaque = 0.0f;
    while (elapsed < 5.0f)
    {
        // Steps of 0.25 add up exactly in a float, so elapsed can be compared with == below.
        Frame(0.25f);
        const float alpha = sprite.GetAlpha(AllCorners);
        if (elapsed <= 1.0f)
        {
            EXPECT_EQ(alpha, 0.0f) << "still delayed at " << elapsed;
        }
        if (elapsed == 2.0f)
        {
            // The tolerance is one step of an 8-bit alpha.
            EXPECT_NEAR(alpha, 0.5f, 1.0f / 255.0f);
        }
        if (alpha == 1.0f && firstOpaque == 0.0f)
            firstOpaque = elapsed;
    }
    EXPECT_EQ(firstOpaque, 3.0f);
    EXPECT_EQ(ended.groups, (std::vector<int32_t>{3}));
    EXPECT_EQ(alphaWhenEnded, 1.0f);
    // The end may be reported one frame after the last value was reached: 3.0 + 0.25.
    EXPECT_LE(endedAt, 3.25f);
    EXPECT_FALSE(helper.GetGroup(3)->running);
}

TEST_F(TransitionHelperTest, RepeatLimitCountsRunsAndEndedGroupsCanBeRemoved)
{
    // Limits 0 and 1 both give a single run, and -1 repeats until the loop stops at ten. With
    // removeWhenEnded the group goes after its first run, even when it would repeat for ever.
    const struct
    {
        int32_t repeatLimit;
        bool removeWhenEnded;
        size_t events;
        bool groupRemains;
    } cases[] = {
        {3, false, 3, true},   {0, false, 1, true},  {1, false, 1, true},
        {-1, false, 10, true}, {-1, true, 1, false},
    };
    for (const auto& c : cases)
    {
        CTransitionHelper repeating(&registry, "repeating", &events);
        // The observer outlives each case, so ids from the case before must be dropped.
        ended.groups.clear();
        repeating.AddCell(5, TRANSITION_CELL_FLOAT, &value, "", {}, {}, false, 0.0f, 1.0f, 0.4f, 0.0f, false,
                          TRANSITION_LINEAR, true);
        // The group exists only once AddCell has made it, and its settings have to be in place
        // before Start.
        repeating.GetGroup(5)->repeatLimit = c.repeatLimit;
        repeating.GetGroup(5)->removeWhenEnded = c.removeWhenEnded;
        repeating.Start(5, 1.0f);
        // Each run takes 0.4 s to its end and one more frame to finish.
        for (int i = 0; i < 200 && ended.groups.size() < 10; ++i)
        {
            // At five steps a run, ten runs need about 50 of the 200 steps. The limited cases use
            // up all the steps, so a surplus run would show in the count.
            registry.Process(0.1f);
            repeating.Process(GameTime());
        }
        EXPECT_EQ(ended.groups.size(), c.events) << "limit " << c.repeatLimit;
        EXPECT_EQ(repeating.GetGroup(5) != nullptr, c.groupRemains) << "limit " << c.repeatLimit;
    }
}

TEST_F(TransitionHelperTest, StartingARunningGroupKeepsItsActiveCells)
{
    CBasePositionableObject node;
    helper.AddCell(1, TRANSITION_CELL_ANGLE, &node, "", {}, {}, false, 0.0f, 90.0f, 1.0f, 0.0f, false,
                   TRANSITION_LINEAR, true);
    helper.AddShowCell(1, &node, 2.0f);
    helper.Start(1, 1.0f);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(node.GetAngle(), 45.0f);
    // Kept to tell a cell that goes on running from one that was started afresh under a new
    // transition.
    const TRANS_ID running = helper.GetGroup(1)->cells[0].transition;

    helper.Start(1, 1.0f);
    EXPECT_EQ(helper.GetGroup(1)->cells[0].transition, running);
    // Still two, the angle cell and the show cell: a second Start must not count them again.
    EXPECT_EQ(helper.GetGroup(1)->activeCells, 2);
    Frame(0.25f);
    // 0.75 s of 90 degrees a second gives 67.5; a restart would have dropped the angle to 22.5.
    EXPECT_FLOAT_EQ(node.GetAngle(), 67.5f);
}

TEST_F(TransitionHelperTest, GroupsAreFoundByIdAndMinusOneIsNoGroup)
{
    // Adding to NoGroup returns 0, the same as a first cell's index, yet creates no group; the
    // return value alone does not tell the two apart.
    EXPECT_EQ(helper.AddCell(CTransitionHelper::NoGroup, TRANSITION_CELL_FLOAT, &value, "", {}, {}, false, 0,
                             1, 1, 0, false, TRANSITION_LINEAR, true),
              0);
    EXPECT_TRUE(helper.GetGroups().empty());
    // The second argument decides whether an absent group is created. Without it the answer is -1;
    // with it the new group's index, here 0.
    EXPECT_EQ(helper.FindGroup(7, false), -1);
    EXPECT_EQ(helper.FindGroup(7, true), 0);
    // For a real group the result is the cell's index within it: 0, then 1.
    EXPECT_EQ(helper.AddCell(7, TRANSITION_CELL_NONE, {}, "", {}, {}, false, 0, 1, 1, 0, false,
                             TRANSITION_LINEAR, true),
              0);
    EXPECT_EQ(helper.AddCell(7, TRANSITION_CELL_NONE, {}, "", {}, {}, false, 0, 1, 1, 0, false,
                             TRANSITION_LINEAR, true),
              1);
    helper.Start(7, 1.0f);
    helper.RemoveGroup(7);
    // Removing an id that has no group must do nothing.
    helper.RemoveGroup(-1);
    EXPECT_TRUE(helper.GetGroups().empty());
    registry.Process(0.1f); // the removed group's transitions are gone from the registry
    // Walks the whole table from id 1, so a transition left behind by either cell would be found.
    for (TRANS_ID id = 1; id < registry.GetTableSize(); ++id)
        EXPECT_FALSE(registry.IsRunning(id)) << id;
}

TEST_F(TransitionHelperTest, CellsWriteTheirPropertyFromStartToEnd)
{
    CColouredQuad quad(0, 0, 10, 10);
    CSprite sprite(&frame, false, 0, 0); // 16 × 16
    CBasePositionableObject node;
    CCompoundSprite compound(CVec2(), nullptr, nullptr);
    // Each case pairs a cell type and target with a function that reads the property back, and the
    // values expected at 0 s, 0.5 s and after the end. Size, colour, position and scale cells
    // blend between the two vectors; the others leave them empty and follow the plain 0 to 1
    // range. Hide and play animation do not blend: visibility changes only at the end.
    const struct
    {
        eTransitionCellContent type;
        STransitionTarget target;
        TransitionVector from, to;
        std::function<std::vector<float>()> read;
        std::vector<float> atStart, halfway, atEnd;
    } cases[] = {
        {TRANSITION_CELL_QUAD_SIZE,
         &quad,
         {10, 20, 0, 0},
         {30, 40, 0, 0},
         [&] {
             return std::vector<float>{quad.GetW(), quad.GetH()};
         },
         {10, 20},
         {20, 30},
         {30, 40}},
        {TRANSITION_CELL_QUAD_COLOUR,
         &quad,
         {1, 0, 0, 1},
         {0, 0, 1, 1},
         [&] {
             return std::vector<float>{float(quad.GetColour(0).r), float(quad.GetColour(0).b)};
         },
         {255, 0},
         {127, 127},
         {0, 255}},
        {TRANSITION_CELL_QUAD_ALPHA,
         &quad,
         {},
         {},
         [&] { return std::vector<float>{float(quad.GetColour(0).a)}; },
         {0},
         {127},
         {255}},
        {TRANSITION_CELL_POSITION,
         &node,
         {0, 0, 0, 0},
         {100, -50, 0, 0},
         [&] {
             return std::vector<float>{node.GetX(), node.GetY()};
         },
         {0, 0},
         {50, -25},
         {100, -50}},
        {TRANSITION_CELL_SCALE,
         &node,
         {1, 1, 0, 0},
         {3, 0, 0, 0},
         [&] {
             return std::vector<float>{node.GetScale().x, node.GetScale().y};
         },
         {1, 1},
         {2, 0.5f},
         {3, 0}},
        {TRANSITION_CELL_SPRITE_SIZE,
         &sprite,
         {16, 16, 0, 0},
         {48, 8, 0, 0},
         [&] {
             // Sizes are given in pixels, not as a factor: from 16 to 48 the sprite is 32 wide
             // halfway, and from 16 to 8 it is 12 high.
             return std::vector<float>{sprite.GetScaledW(), sprite.GetScaledH()};
         },
         {16, 16},
         {32, 12},
         {48, 8}},
        {TRANSITION_CELL_FLOAT, &value, {}, {}, [&] { return std::vector<float>{value}; }, {0}, {0.5f}, {1}},
        {TRANSITION_CELL_HIDE,
         &node,
         {},
         {},
         [&] { return std::vector<float>{float(node.IsVisible())}; },
         {1},
         {1},
         {0}},
        {TRANSITION_CELL_PLAY_ANIMATION,
         &compound,
         {},
         {},
         [&] { return std::vector<float>{float(compound.IsVisible())}; },
         {0},
         {0},
         {1}},
    };
    for (const auto& c : cases)
    {
        // The objects are shared by all cases, so the visibility that the hide and animation cases
        // depend on is set anew each time.
        node.SetVisible(true);
        compound.SetVisible(false);
        // Runs without an event manager, so no end is reported.
        CTransitionHelper cells(&registry, "cells", nullptr);
        cells.AddCell(2, c.type, c.target, "", c.from, c.to, false, 0.0f, 1.0f, 1.0f, 0.0f, false,
                      TRANSITION_LINEAR, true);
        cells.Start(2, 1.0f);
        EXPECT_EQ(c.read(), c.atStart) << "type " << c.type << " at the start";
        registry.Process(0.5f);
        cells.Process(GameTime());
        const std::vector<float> halfway = c.read();
        for (size_t i = 0; i < halfway.size(); ++i)
            EXPECT_NEAR(halfway[i], c.halfway[i], 1.0f) << "type " << c.type << " halfway, value " << i;
        // The first of these steps reaches the full second; the others leave time for the group to
        // finish, and show that the final value stays.
        for (int i = 0; i < 3; ++i)
        {
            registry.Process(0.5f);
            cells.Process(GameTime());
        }
        EXPECT_EQ(c.read(), c.atEnd) << "type " << c.type << " at the end";
    }
}

TEST_F(TransitionHelperTest, TextCellsTypeCountAndFormat)
{
    // The accented word has five characters in six bytes. At 0.5 the typewriter shows 2.5
    // characters cut to two, which take three bytes; at 0.2 it shows one. Numbers are cut as well:
    // 5.5 becomes 5, and 65.9 seconds become 01:05. The full variant shows the whole text until it
    // starts typing, the plain one starts empty.
    const struct
    {
        eTransitionCellContent type;
        const char* text;
        float end; // the value runs from 0 to end over end seconds
        float at;  // seconds into the run
        const char* atStart;
        const char* shown;
        const char* atEnd;
        // False by default, so only the invalid text has to set it.
        bool refused = false;
    } cases[] = {
        {TRANSITION_CELL_TEXT_TYPEWRITER, "h\xC3\xA9llo", 1.0f, 0.5f, "", "h\xC3\xA9", "h\xC3\xA9llo"},
        {TRANSITION_CELL_TEXT_TYPEWRITER_FULL, "h\xC3\xA9llo", 1.0f, 0.2f, "h\xC3\xA9llo", "h",
         "h\xC3\xA9llo"},
        {TRANSITION_CELL_TEXT_NUMBER, "%d pts", 10.0f, 5.5f, "", "5 pts", "10 pts"},
        {TRANSITION_CELL_TEXT_MINUTES_SECONDS, "%s:%s", 120.0f, 65.9f, "", "01:05", "02:00"},
        // Not UTF-8: handed on whole, never cut inside a character; the label reports it.
        {TRANSITION_CELL_TEXT_TYPEWRITER, "ab\xC3", 1.0f, 0.5f, "", "-", "-", true},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        CTextObject label;
        CTransitionHelper cells(&registry, "text", nullptr);
        // The end is passed both as final value and as duration, so the value always equals the
        // seconds run.
        cells.AddCell(5, c.type, &label, c.text, {}, {}, false, 0.0f, c.end, c.end, 0.0f, false,
                      TRANSITION_LINEAR, true);
        cells.Start(5, 1.0f);
        EXPECT_EQ(label.GetText(), c.atStart) << c.text;
        registry.Process(c.at);
        cells.Process(GameTime());
        EXPECT_EQ(label.GetText(), c.shown) << c.text;
        // Goes past the end whatever the first step was: the number case has run 15.5 s by now and
        // must still stop at 10.
        registry.Process(c.end);
        cells.Process(GameTime());
        EXPECT_EQ(label.GetText(), c.atEnd) << c.text;
        // Checked for every case, so a valid text that is cut in the middle of a character would
        // fail here too.
        EXPECT_EQ(log.Contains("Invalid string error"), c.refused) << c.text;
    }
}

TEST_F(TransitionHelperTest, TextCellsFadeAndColourTheirLabel)
{
    CTextObject label;
    helper.AddCell(6, TRANSITION_CELL_TEXT_ALPHA, &label, "", {}, {}, false, 1.0f, 0.0f, 1.0f, 0.0f, false,
                   TRANSITION_LINEAR, true);
    helper.AddCell(7, TRANSITION_CELL_TEXT_COLOUR, &label, "", {1, 0, 0, 1}, {0, 0, 1, 1}, false, 0.0f, 1.0f,
                   1.0f, 0.0f, false, TRANSITION_LINEAR, true);
    helper.Start(6, 1.0f);
    EXPECT_EQ(label.GetTopColour().a, 255);
    Frame(0.5f);
    // 0.5 × 255 = 127.5, cut to 127 rather than rounded up.
    EXPECT_EQ(label.GetTopColour().a, 127);
    Frame(0.5f);
    EXPECT_EQ(label.GetTopColour().a, 0);

    helper.Start(7, 1.0f);
    // Group 6 left the label at alpha 0, so the 255 here shows that a colour cell sets alpha along
    // with the colour.
    EXPECT_EQ(label.GetTopColour(), CRGBA(255, 0, 0, 255));
    Frame(1.0f);
    EXPECT_EQ(label.GetTopColour(), CRGBA(0, 0, 255, 255));
}

TEST_F(TransitionHelperTest, UnknownContentTypesAreLoggedAndStillRun)
{
    LogCapture log;
    CBasePositionableObject node;
    // The cast gives a value that the helper has no case for.
    helper.AddCell(4, static_cast<eTransitionCellContent>(30), &node, "", {}, {}, false, 0, 1, 0.2f, 0, false,
                   TRANSITION_LINEAR, true);
    helper.Start(4, 1.0f);
    EXPECT_TRUE(log.Contains("Unhandled transition cell content type: 30."));
    for (int i = 0; i < 5; ++i)
        Frame(0.1f);
    // A different message from the one at the start: the type is reported when the cell starts and
    // again when its value is to be written.
    EXPECT_TRUE(log.Contains("Unhandled content type: 30."));
    // The cell writes nothing it knows of, yet its time runs out and the group ends like any
    // other.
    EXPECT_EQ(ended.groups, (std::vector<int32_t>{4}));
}

TEST_F(TransitionHelperTest, TreeAlphaReachesSpritesAndTextsBelowPlainNodes)
{
    CBasePositionableObject root;
    CBasePositionableObject holder;
    CSprite top(&frame, false, 0, 0);
    CSprite deep(&frame, false, 0, 0);
    CTextObject label;
    root.AddChild(&top);
    // The holder has no alpha of its own, so the walk has to pass through it to reach the sprite
    // and the label below.
    root.AddChild(&holder);
    holder.AddChild(&deep);
    holder.AddChild(&label);
    SetTreeAlpha(&root, 0.4f);
    EXPECT_NEAR(top.GetAlpha(AllCorners), 0.4f, 1.0f / 255.0f);
    EXPECT_NEAR(deep.GetAlpha(AllCorners), 0.4f, 1.0f / 255.0f);
    // 0.4 × 255 = 102.
    EXPECT_EQ(label.GetTopColour().a, 102);
    // A null root is accepted; the call only has to return.
    SetTreeAlpha(nullptr, 0.4f);
}

TEST_F(TransitionHelperTest, TheEndedEventMayDeleteTheHelper)
{
    CSprite sprite(&frame, false, 0, 0);
    // A raw pointer, because the observer deletes the helper while its Process is still on the
    // stack.
    auto* own = new CTransitionHelper(&registry, "own", &events);
    // Two groups end on the same step: the second must not be reported by a deleted helper.
    own->AddFadeInCell(1, &sprite, false, TRANSITION_LINEAR, true, 0.5f, 0.0f);
    own->AddFadeInCell(2, &sprite, false, TRANSITION_LINEAR, true, 0.5f, 0.0f);
    own->Start(1, 1.0f);
    own->Start(2, 1.0f);
    int reports = 0;
    // Clearing the pointer ends the frame loop below, so Process is not called on the deleted
    // helper.
    ended.onEnded = [&]
    {
        ++reports;
        delete own;
        own = nullptr;
    };
    GameTime time;
    time.deltaSeconds = 0.25f;
    for (int frame = 0; frame < 8 && own; ++frame)
    {
        registry.Process(0.25f);
        own->Process(time);
    }
    EXPECT_EQ(own, nullptr);
    // One report for two groups: after sending the event the helper must notice that it is gone
    // and leave the second group alone.
    EXPECT_EQ(reports, 1);
}
