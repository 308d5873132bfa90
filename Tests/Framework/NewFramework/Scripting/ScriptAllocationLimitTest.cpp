#include "Scripting/ScriptingSystem.h"

#include "BaseApplication/BasePointers.h"
#include "Support/LogCapture.h"
#include "Support/LuaChunks.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr const char* AllocationLimitMessage = "script allocated too much in one call";

class ScriptAllocationLimitTest : public testing::Test
{
protected:
    std::string Run(const std::string& chunk) { return LuaChunks::Run(system, chunk); }

    LogCapture log;
    IBasePointers pointers;
    ScriptingSystem system{pointers};
};
} // namespace

TEST_F(ScriptAllocationLimitTest, RunawayAllocationEndsTheCallAndTheNextCallWorks)
{
    // Each loop makes memory the garbage collector could take back, so only the bytes handed out
    // in the call can stop it: the instruction limit is far away.
    const char* runaways[] = {
        "while true do local s = string.rep('x', 3e6) end",
        "local s = '' while true do s = s .. 'x' end",
        "local s = 'x' while true do s = s .. s end",
        "while true do local t = {} for i = 1, 1e5 do t[i] = i end end",
        "local t = {} while true do t[#t + 1] = {} end",
        "while true do local s = table.concat({string.rep('y', 1e5), string.rep('z', 1e5)}) end",
    };
    ASSERT_NE(system.GetState(), nullptr);
    for (const char* runaway : runaways)
    {
        SCOPED_TRACE(runaway);
        log.Clear();
        const std::string message = Run(runaway);
        EXPECT_NE(message.find(AllocationLimitMessage), std::string::npos) << message;
        EXPECT_TRUE(log.Contains(AllocationLimitMessage));
        EXPECT_TRUE(system.HasSpentCallAllocation());

        // A script that catches the failure cannot go on making memory in the same call.
        const std::string caught =
            Run(std::string("pcall(function() ") + runaway + " end) caught = string.rep('c', 10)");
        EXPECT_NE(caught.find(AllocationLimitMessage), std::string::npos) << caught;
        EXPECT_EQ(LuaChunks::Eval(system, "caught"), "nil");

        // The next call starts with a full budget, and the state gives the memory back.
        EXPECT_EQ(Run("after = string.rep('a', 1e6) .. 'b' collectgarbage()"), "");
        EXPECT_FALSE(system.HasSpentCallAllocation());
        EXPECT_EQ(LuaChunks::Eval(system, "#after"), "1000001");
        EXPECT_LT(system.GetAllocatedBytes(), 4u << 20);
    }
}

TEST_F(ScriptAllocationLimitTest, OrdinaryWorkStaysWithinTheBudget)
{
    // Work that makes and drops memory across many calls, each within its own budget, and one call
    // near the budget.
    const std::string chunk = "local parts = {} for i = 1, 1000 do parts[i] = tostring(i) .. string.rep('-', 100) end "
                              "total = (total or 0) + #table.concat(parts)";
    for (int call = 0; call < 50; ++call)
        ASSERT_EQ(Run(chunk), "");
    EXPECT_EQ(LuaChunks::Eval(system, "total"), std::to_string(50 * (1000 * 100 + 2893)));
    EXPECT_EQ(Run("local s = string.rep('x', 4 * 1024 * 1024) assert(#s == 4194304)"), "");
    EXPECT_FALSE(system.HasSpentCallAllocation());
    EXPECT_FALSE(log.Contains(AllocationLimitMessage));
}

// Once earlier calls have filled the state near its limit, every refused growth makes Lua collect
// everything before it tries again: a script retrying in a loop pays for those collections and
// ends, while one that catches the refusal and goes on keeps working.
TEST_F(ScriptAllocationLimitTest, CatchingTheFullStatesRefusalInALoopEnds)
{
    // string.rep pays for its buffer and for the string it makes.
    for (int call = 0; call < 8; ++call)
        ASSERT_EQ(Run("kept = kept or {} kept[#kept + 1] = string.rep('k', 7 * 1024 * 1024)"), "");
    ASSERT_GT(system.GetAllocatedBytes(), ScriptingSystem::MemoryLimit - (8u << 20));
    const struct
    {
        const char* name;
        const char* script;
        const char* message; // "" when the call runs to its end
    } cases[] = {
        {"a retry loop", "while true do pcall(string.rep, 'x', 16e6) end", "script ran too long"},
        {"a retry loop in a coroutine",
         "coroutine.wrap(function() while true do pcall(string.rep, 'x', 16e6) end end)()",
         "script ran too long"},
        {"a script that recovers",
         "local ok, e = pcall(string.rep, 'x', 16e6) assert(not ok and e:find('not enough memory')) "
         "recovered = #string.rep('r', 1000)",
         ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string message = Run(c.script);
        if (*c.message)
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        else
            EXPECT_EQ(message, "");
        EXPECT_FALSE(system.HasSpentCallAllocation());
    }
    EXPECT_EQ(LuaChunks::Eval(system, "recovered"), "1000");
    EXPECT_EQ(Run("kept = nil collectgarbage()"), "");
    EXPECT_LT(system.GetAllocatedBytes(), 4u << 20);
}
