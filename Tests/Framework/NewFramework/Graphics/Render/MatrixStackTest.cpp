/*
 * Checks that each pop brings back the matrix that was current at the matching push, and that
 * popping an empty stack changes nothing.
 */
#include "Graphics/Render/MatrixStack.h"

#include <gtest/gtest.h>

TEST(MatrixStack, PushAndPopRestoreInReverseOrder)
{
    CMatrixStack stack;
    stack.Pop(); // empty: nothing happens
    EXPECT_EQ(stack.GetCurrent(), CMatrix());

    stack.Push();
    stack.GetCurrent().Translate2D({5.0f, 0.0f});
    // A copy, since GetCurrent's reference would follow later changes.
    const CMatrix moved = stack.GetCurrent();
    stack.Push();
    stack.GetCurrent().Scale2D({2.0f, 2.0f});
    EXPECT_NE(stack.GetCurrent(), moved);

    stack.Pop();
    EXPECT_EQ(stack.GetCurrent(), moved);
    stack.Pop();
    EXPECT_EQ(stack.GetCurrent(), CMatrix());
    stack.Pop();
    EXPECT_EQ(stack.GetCurrent(), CMatrix());
}
