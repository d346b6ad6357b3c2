#include <gtest/gtest.h>

#include "Collision/obb/SpillStack.h"

TEST(SpillStack, StaysLastInFirstOutAcrossTheSpill) {
    CSpillStack<int, 3> stack;
    int n = -1;
    EXPECT_FALSE(stack.Pop(n));
    EXPECT_EQ(n, -1);
    for (int i = 0; i < 3; ++i) stack.Push(i);
    EXPECT_FALSE(stack.HasSpilled());
    for (int i = 3; i < 8; ++i) stack.Push(i);
    EXPECT_TRUE(stack.HasSpilled());
    EXPECT_EQ(stack.Size(), 8u);
    // Pop into the inline part, then push again: the new entries must still come out first.
    for (int expect = 7; expect >= 2; --expect) {
        ASSERT_TRUE(stack.Pop(n));
        EXPECT_EQ(n, expect);
    }
    stack.Push(20);
    stack.Push(21);
    for (int expect : {21, 20, 1, 0}) {
        ASSERT_TRUE(stack.Pop(n));
        EXPECT_EQ(n, expect);
    }
    EXPECT_FALSE(stack.Pop(n));
}
