/*
 * Checks how a group staggers the pops of its members, how its own state follows theirs and how it
 * wraps an object that is already in the scene. A typical test builds a group, adds members, asks
 * for a pop and plays frames; delays can be read right after the request, states and scales after
 * the frames. The helpers hang the group and its members side by side under one root, which steps
 * and destroys them, and all of them animate on the fixture's one set of transitions.
 */
#include "Game/Objects/ExplodedPoppingObject.h"

#include "BaseApplication/BasePointers.h"
#include "BaseApplication/GameTime.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// A scene root holding the group and its members, stepped as the game steps its tree.
struct ExplodedPoppingObjectTest : ::testing::Test
{
    // The transitions have to be in place before a test makes its first object, so that the
    // objects animate on the ones Frames advances.
    ExplodedPoppingObjectTest() { registry.m_pTransitions = &transitions; }
    // The body runs before any fixture member is destroyed, so the transitions and the registry
    // still exist while the objects go.
    ~ExplodedPoppingObjectTest() override { root.DestroyChildren(); }

    // Both directions are linear, so the scale changes in proportion to time. The spread is the
    // range in seconds over which the starts are staggered; 0.5 is how long a single pop takes.
    CExplodedPoppingObject* Group(int32_t orderMode, int32_t state, float spread = 1.0f)
    {
        auto* group = new CExplodedPoppingObject(&registry, orderMode, state, TRANSITION_LINEAR,
                                                 TRANSITION_LINEAR, spread, 0.5f);
        group->SetParent(&root);
        return group;
    }

    // The scene parent is the root, not the group; AddChild puts the member in the list that
    // GetMembers returns. The root destroys it, so callers must not delete the result.
    CPoppingObject* Member(CExplodedPoppingObject& group, float x = 0.0f, float y = 0.0f)
    {
        auto* child =
            new CPoppingObject(&registry, CPoppingObject::HIDDEN, TRANSITION_LINEAR, TRANSITION_LINEAR, 0.5f);
        child->SetXY(x, y);
        child->SetParent(&root);
        group.AddChild(child);
        return child;
    }

    void Frames(float seconds, int count)
    {
        GameTime time;
        time.deltaSeconds = seconds;
        for (int i = 0; i < count; ++i)
        {
            // The transitions advance first, so the objects read values that already include this
            // frame.
            transitions.Process(seconds);
            root.ProcessRecursive(time);
        }
    }

    static std::vector<int32_t> States(const CExplodedPoppingObject& group)
    {
        std::vector<int32_t> states;
        for (const CPoppingObject* child : group.GetMembers())
            states.push_back(child->GetState());
        return states;
    }

    CTransitions transitions;
    IBasePointers services;
    CGameSystemPointers registry{services, {}};
    CBasePositionableObject root;
};
} // namespace

// A delay is the base plus the spread times the distance from the centre over the screen diagonal,
// held to 1. With base 0.25 and spread 0.8 the centre waits 0.25 s, the member two diagonals away
// 1.05 s and the one a quarter away 0.45 s. Popping out uses one minus that factor: 1.05, 0.25 and
// 0.85 s.
TEST_F(ExplodedPoppingObjectTest, ByDistanceTheNearestStartsFirstAndTheFactorStopsAtADiagonal)
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float diagonal =
        CVec2(static_cast<float>(screen.width), static_cast<float>(screen.height)).Length();
    CExplodedPoppingObject* group =
        Group(CExplodedPoppingObject::ORDER_DISTANCE, CPoppingObject::HIDDEN, 0.8f);
    group->SetCentre(100.0f, 50.0f);
    CPoppingObject* centre = Member(*group, 100.0f, 50.0f);
    CPoppingObject* far = Member(*group, 100.0f + diagonal * 2.0f, 50.0f);
    CPoppingObject* between = Member(*group, 100.0f, 50.0f + diagonal / 4.0f);

    group->PopInChildren(0.25f);
    EXPECT_FLOAT_EQ(centre->Delay, 0.25f);
    EXPECT_FLOAT_EQ(far->Delay, 0.25f + 0.8f);
    EXPECT_FLOAT_EQ(between->Delay, 0.25f + 0.2f);

    // Three seconds outlast the longest wait plus its pop, 1.05 + 0.5 s.
    Frames(0.1f, 30);
    group->PopOutChildren(0.25f);
    EXPECT_FLOAT_EQ(centre->Delay, 0.25f + 0.8f) << "the outer ones leave first";
    EXPECT_FLOAT_EQ(far->Delay, 0.25f);
    EXPECT_FLOAT_EQ(between->Delay, 0.25f + 0.6f);
}

// Each delay is the place in the list times the spread over the number of members, so the last of
// three starts at 2/3 s, not at the full second.
TEST_F(ExplodedPoppingObjectTest, InListOrderTheStartsStepEvenlyThroughTheSpread)
{
    CExplodedPoppingObject* group = Group(CExplodedPoppingObject::ORDER_LIST, CPoppingObject::HIDDEN);
    for (int i = 0; i < 3; ++i)
        Member(*group);
    group->PopIn();
    const std::vector<CPoppingObject*>& members = group->GetMembers();
    EXPECT_FLOAT_EQ(members[0]->Delay, 0.0f);
    EXPECT_FLOAT_EQ(members[1]->Delay, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(members[2]->Delay, 2.0f / 3.0f);

    // The second starts a third of a second in and grows from nothing through its half second.
    Frames(0.1f, 3);
    EXPECT_EQ(members[1]->GetScale().x, 0.0f);
    Frames(0.1f, 4);
    EXPECT_GT(members[1]->GetScale().x, 0.0f);
    EXPECT_LT(members[1]->GetScale().x, 1.0f);
}

TEST_F(ExplodedPoppingObjectTest, APoppingStateFirstShowsWhereThePopStarts)
{
    struct Case
    {
        int32_t asked;
        float scaleBefore;
        int32_t groupState;
        int32_t childState;
    };
    const Case cases[] = {
        {CPoppingObject::POPPING_IN, 0.0f, CPoppingObject::POPPING_IN, CPoppingObject::POPPING_IN},
        {CPoppingObject::POPPING_OUT, 1.0f, CPoppingObject::POPPING_OUT, CPoppingObject::POPPING_OUT},
        {CPoppingObject::SHOWN, 1.0f, CPoppingObject::SHOWN, CPoppingObject::SHOWN},
        {CPoppingObject::HIDDEN, 0.0f, CPoppingObject::HIDDEN, CPoppingObject::HIDDEN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.asked);
        // Opposite to where the pop starts, so the first step shows.
        const int32_t from = c.scaleBefore > 0.5f ? CPoppingObject::HIDDEN : CPoppingObject::SHOWN;
        // The second member waits five seconds: its scale is the one its pop starts from.
        CExplodedPoppingObject* group = Group(CExplodedPoppingObject::ORDER_LIST, from, 10.0f);
        for (int i = 0; i < 2; ++i)
            Member(*group);
        group->SetState(c.asked);
        EXPECT_EQ(group->GetState(), c.groupState);
        EXPECT_EQ(States(*group), std::vector<int32_t>(2, c.childState));
        EXPECT_EQ(group->GetScale().x, 1.0f) << "the group itself never scales";
        // A hundredth of a second is far short of the second member's wait, so its own pop cannot
        // have changed the scale yet.
        Frames(0.01f, 1);
        EXPECT_EQ(group->GetMembers()[1]->GetScale().x, c.scaleBefore);
        // Keeps this case's objects from being stepped along with the next case's; the group
        // pointer is dead from here on.
        root.DestroyChildren();
    }
}

TEST_F(ExplodedPoppingObjectTest, TheGroupFollowsTheFirstMemberStillPopping)
{
    CExplodedPoppingObject* group = Group(CExplodedPoppingObject::ORDER_LIST, CPoppingObject::HIDDEN);
    CPoppingObject* first = Member(*group);
    CPoppingObject* second = Member(*group);
    group->PopIn();
    EXPECT_EQ(group->GetState(), CPoppingObject::POPPING_IN);

    Frames(0.1f, 6); // the first is shown, the second (half a second later) still grows
    EXPECT_EQ(first->GetState(), CPoppingObject::SHOWN);
    EXPECT_EQ(second->GetState(), CPoppingObject::POPPING_IN);
    EXPECT_EQ(group->GetState(), CPoppingObject::POPPING_IN);

    Frames(0.1f, 8); // the group follows on the step after its last member settles
    EXPECT_EQ(second->GetState(), CPoppingObject::SHOWN);
    EXPECT_EQ(group->GetState(), CPoppingObject::SHOWN);

    // A member that went its own way decides the end when it is the last.
    group->PopOut();
    second->SetState(CPoppingObject::SHOWN);
    // Twelve frames cover the first member's whole pop. The second settled at once and the first
    // only later, yet the group ends as the second: the place in the list counts, not the time of
    // settling.
    Frames(0.1f, 12);
    EXPECT_EQ(first->GetState(), CPoppingObject::HIDDEN);
    EXPECT_EQ(group->GetState(), CPoppingObject::SHOWN);
}

TEST_F(ExplodedPoppingObjectTest, WithoutMembersThePopEndsOnTheNextStep)
{
    CExplodedPoppingObject* group = Group(CExplodedPoppingObject::ORDER_DISTANCE, CPoppingObject::POPPING_IN);
    EXPECT_EQ(group->GetState(), CPoppingObject::POPPING_IN);
    // A frame of zero seconds is enough, as there is no member to wait for.
    Frames(0.0f, 1);
    EXPECT_EQ(group->GetState(), CPoppingObject::SHOWN);
    group->PopOut();
    Frames(0.0f, 1);
    EXPECT_EQ(group->GetState(), CPoppingObject::HIDDEN);
}

TEST_F(ExplodedPoppingObjectTest, WrapPutsAPoppingObjectInTheObjectsPlace)
{
    CExplodedPoppingObject* group = Group(CExplodedPoppingObject::ORDER_LIST, CPoppingObject::SHOWN);
    auto* panel = new CBasePositionableObject;
    panel->SetXY(10.0f, 20.0f);
    panel->SetParent(&root);
    auto* before = new CBasePositionableObject;
    before->SetParent(panel);
    auto* button = new CBasePositionableObject;
    button->SetXY(30.0f, 40.0f);
    button->SetParent(panel);
    auto* after = new CBasePositionableObject;
    after->SetParent(panel);

    EXPECT_EQ(group->Wrap(nullptr), nullptr);
    // The new popping object takes over the button's position and its slot among the panel's
    // children, and the button hangs under it at the origin. The absolute position therefore stays
    // 10 + 30 and 20 + 40.
    CPoppingObject* popping = group->Wrap(button);
    ASSERT_NE(popping, nullptr);
    EXPECT_EQ(popping->GetParent(), panel);
    EXPECT_EQ(button->GetParent(), popping);
    EXPECT_EQ(popping->GetXY(), CVec2(30.0f, 40.0f));
    EXPECT_EQ(button->GetXY(), CVec2(0.0f, 0.0f));
    EXPECT_EQ(button->GetAbsolutePosition().x, 40.0f) << "the button stays where it was";
    EXPECT_EQ(button->GetAbsolutePosition().y, 60.0f);
    EXPECT_EQ(group->GetMembers(), std::vector<CPoppingObject*>{popping});
    EXPECT_EQ(popping->GetState(), CPoppingObject::SHOWN);
    EXPECT_EQ(popping->GetScale().x, 1.0f);

    std::vector<const CBasePositionableObject*> order;
    for (const CBasePositionableObject& child : panel->GetChildren())
        order.push_back(&child);
    EXPECT_EQ(order, (std::vector<const CBasePositionableObject*>{before, popping, after}));
}

// The group shuffles its own list and then gives out delays by place, i/8 s for eight members. A
// uniform shuffle of eight returns the original order once in 40320 times.
TEST_F(ExplodedPoppingObjectTest, RandomOrderShufflesTheMembersAndPopsEveryOne)
{
    CExplodedPoppingObject* group = Group(CExplodedPoppingObject::ORDER_RANDOM, CPoppingObject::HIDDEN);
    std::vector<CPoppingObject*> added;
    for (int i = 0; i < 8; ++i)
        added.push_back(Member(*group));
    group->PopIn();

    std::vector<CPoppingObject*> shuffled = group->GetMembers();
    EXPECT_NE(shuffled, added);
    for (size_t i = 0; i < shuffled.size(); ++i)
    {
        EXPECT_FLOAT_EQ(shuffled[i]->Delay, static_cast<float>(i) / 8.0f);
        EXPECT_EQ(shuffled[i]->GetState(), CPoppingObject::POPPING_IN);
    }
    // Sorting both lists by address takes the order out, so equality shows that no member was lost
    // or doubled.
    std::sort(shuffled.begin(), shuffled.end());
    std::sort(added.begin(), added.end());
    EXPECT_EQ(shuffled, added);
}
