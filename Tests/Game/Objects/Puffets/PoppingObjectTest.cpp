/*
 * Checks how a single popping object scales: it moves between nothing and full size, keeps its
 * scale while a delay runs and gives its transition back when it is destroyed. Frames advances the
 * transitions before the object, which takes its scale from them.
 */
#include "Game/Objects/PoppingObject.h"

#include "BaseApplication/BasePointers.h"
#include "BaseApplication/GameTime.h"

#include <gtest/gtest.h>

namespace
{
struct PoppingObjectTest : ::testing::Test
{
    PoppingObjectTest() { pointers.m_pTransitions = &transitions; }

    void Frames(CPoppingObject& object, float seconds, int count)
    {
        GameTime time;
        time.deltaSeconds = seconds;
        for (int i = 0; i < count; ++i)
        {
            transitions.Process(seconds);
            object.Process(time);
            peak = std::max(peak, object.GetScale().x);
        }
    }

    CTransitions transitions;
    IBasePointers pointers;
    // The largest scale seen over all Frames calls of a test, which catches an overshoot that is
    // gone again by the end.
    float peak = 0.0f;
};
} // namespace

TEST_F(PoppingObjectTest, PopsInToExactlyFullSizeAfterItsDuration)
{
    CPoppingObject object(&pointers, CPoppingObject::HIDDEN, TRANSITION_BACK_OUT, TRANSITION_QUAD_OUT, 0.2f);
    EXPECT_EQ(object.GetScale().x, 0.0f);
    object.PopIn();
    Frames(object, 0.05f, 4);
    Frames(object, 0.0f, 1); // transitions report their end on the update after it
    EXPECT_EQ(object.GetState(), CPoppingObject::SHOWN);
    EXPECT_EQ(object.GetScale().x, 1.0f);
    EXPECT_GT(peak, 1.0f) << "back_out overshoots";

    object.PopIn();
    EXPECT_EQ(object.GetState(), CPoppingObject::SHOWN);
    object.PopOut();
    Frames(object, 0.05f, 5);
    EXPECT_EQ(object.GetState(), CPoppingObject::HIDDEN);
    EXPECT_EQ(object.GetScale().x, 0.0f);
}

TEST_F(PoppingObjectTest, ADelayKeepsTheScaleAndDeletingFreesTheTransition)
{
    // Declared outside the block so that the id outlives the object and can still be asked about.
    TRANS_ID id;
    {
        CPoppingObject object(&pointers, CPoppingObject::HIDDEN, TRANSITION_LINEAR, TRANSITION_LINEAR, 0.2f);
        id = object.GetTransitionID();
        object.Delay = 0.3f;
        object.PopIn();
        // These frames only use up the 0.3 s delay; the next 0.4 s hold the whole 0.2 s pop.
        Frames(object, 0.1f, 3);
        EXPECT_EQ(object.GetScale().x, 0.0f);
        Frames(object, 0.1f, 4);
        EXPECT_EQ(object.GetState(), CPoppingObject::SHOWN);
        EXPECT_TRUE(transitions.IsValid(id));
    }
    EXPECT_FALSE(transitions.IsRunning(id));
    EXPECT_EQ(transitions.GetValue(id), 0.0f);
}

// Halfway through a linear pop the scale is 0.5 only if the jump resets the start: otherwise the
// hidden object would shrink from 0 and the shown one grow from 1.
TEST_F(PoppingObjectTest, AJumpToAStateIsWhereTheNextPopStarts)
{
    CPoppingObject object(&pointers, CPoppingObject::HIDDEN, TRANSITION_LINEAR, TRANSITION_LINEAR, 0.2f);
    object.SetState(CPoppingObject::POPPING_OUT);
    Frames(object, 0.1f, 1);
    EXPECT_FLOAT_EQ(object.GetScale().x, 0.5f) << "shrinks from full size";

    Frames(object, 0.1f, 2);
    object.PopIn();
    Frames(object, 0.1f, 3);
    ASSERT_EQ(object.GetState(), CPoppingObject::SHOWN);
    object.SetState(CPoppingObject::POPPING_IN);
    Frames(object, 0.1f, 1);
    EXPECT_FLOAT_EQ(object.GetScale().x, 0.5f) << "grows from nothing";
}
