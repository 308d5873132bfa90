/*
 * Runs Lua string-library expressions through the scripting system and checks what comes back. One
 * test evaluates each expression twice, in the scripting system's state and in a stock Lua state,
 * and compares the two as text, so the expected values come from the standard library and aren't
 * written out here. The other feeds in matches whose work explodes and requires them to end with
 * an error. Both go through one describing chunk, which catches errors inside Lua, so a failing
 * match becomes ordinary text to compare.
 */
#include "Scripting/ScriptingSystem.h"

#include "BaseApplication/BasePointers.h"
#include "Support/LuaChunks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace
{
// The expression's results as "type:value" items, or "error: " and its message, computed inside
// Lua so that both states describe them alike.
std::string DescribingChunk(const std::string& expression)
{
    // pcall puts its success flag in results[1], so the values start at index 2. table.pack's n
    // counts nil results as well, which the # operator could not do reliably. The type prefix
    // keeps the number 3 apart from the string '3', which matters for position captures. For
    // example, string.find("hello world", "o w") is described as "number:5,number:7".
    return "(function() local results = table.pack(pcall(function() return " + expression +
           " end)) if not results[1] then return 'error: ' .. tostring(results[2]) end "
           "local items = {} for i = 2, results.n do items[#items + 1] = type(results[i]) .. ':' .. "
           "tostring(results[i]) end return table.concat(items, ',') end)()";
}

// A new state is opened for each expression, so nothing one expression leaves behind can affect
// the next expected value.
std::string DescribeWithStandardLibrary(const std::string& expression)
{
    // Only stock Lua is used here, so the reference shares no setup with the scripting system
    // under test.
    lua_State* standard = luaL_newstate();
    luaL_openlibs(standard);
    const std::string chunk = "return " + DescribingChunk(expression);
    // The text from lua_tostring belongs to the state, so it is copied into a std::string before
    // lua_close. The chunk can travel as a C string because a "\0" in an expression is still a
    // backslash and a digit here; Lua's parser turns it into a zero byte.
    std::string described =
        luaL_dostring(standard, chunk.c_str()) == LUA_OK ? lua_tostring(standard, -1) : "chunk failed";
    lua_close(standard);
    return described;
}

// One scripting system serves all the expressions of a test, so state carried from one to the next
// would show up as a difference.
class ScriptPatternsTest : public testing::Test
{
protected:
    std::string Describe(const std::string& expression)
    {
        return LuaChunks::Eval(system, DescribingChunk(expression));
    }

    // Declared before system, which is constructed from it.
    IBasePointers pointers;
    ScriptingSystem system{pointers};
};
} // namespace

TEST_F(ScriptPatternsTest, OrdinaryPatternsGiveTheStandardLibrarysResultsAndErrors)
{
    // Raw literals leave the backslashes to Lua, and the ~ delimiter is needed because )" occurs
    // inside many patterns. Several entries sit on a boundary: an empty pattern from position 6 of
    // "hello" gives 6 and 5, while from position 10 it gives nil. 199 optional items match but 300
    // are too complex, and 33 captures are one more than the default limit of 32.
    const char* expressions[] = {
        // find: plain and pattern searches, start positions, anchors and captures
        R"~(string.find("hello world", "o w"))~",
        R"~(string.find("hello", "l", -2))~",
        R"~(string.find("hello", "l", -10))~",
        R"~(string.find("hello", "", 10))~",
        R"~(string.find("hello", "", 6))~",
        R"~(string.find("a+b", "+", 1, true))~",
        R"~(string.find("a\0b", "\0", 1, true))~",
        R"~(string.find("", ""))~",
        R"~(string.find("hello", "h(.)(l+)"))~",
        R"~(string.find("hello", "()ll()"))~",
        R"~(string.find("hello", "^e"))~",
        R"~(string.find("he$llo", "e$l"))~",
        R"~(string.find(string.rep("a", 1000), string.rep("a", 999) .. "b"))~",
        R"~(string.find(123, 2))~",
        R"~(("hello"):find("l"))~",
        // match: classes, sets, repetitions, balances, frontiers and back references
        R"~(string.match("key = value", "(%w+)%s*=%s*(%w+)"))~",
        R"~(string.match("  trim  ", "^%s*(.-)%s*$"))~",
        R"~(string.match("abc", "((a)(b))"))~",
        R"~(string.match("f(a(b)c)d", "%b()"))~",
        R"~(string.match("f(a(b c)d", "%b()"))~",
        R"~(string.match("THE (quick) fox", "%f[%a]%a+", 5))~",
        R"~(string.match("if x then y end", "%f[%w]then%f[%W]"))~",
        R"~(string.match("abc", ".-()%f[%z]"))~",
        R"~(string.match("xyzxyy", "(xy)(.)%1%2"))~",
        R"~(string.match("a-z", "[a%-z]+"))~",
        R"~(string.match("]]x", "[]]+"))~",
        R"~(string.match("a]c", "[^]]+"))~",
        R"~(string.match("abc", "[a-]+"))~",
        R"~(string.match("\255\1", "[\1-\255]+"))~",
        R"~(string.match("HeLLo", "%U+"))~",
        R"~(string.match("ab\0cd", "b%zc"))~",
        R"~(string.match("hello", "he?l"))~",
        R"~(string.match("hllo", "he?l"))~",
        R"~(string.match("aaa", "^(a*)(a)$"))~",
        R"~(string.match("hello", ".-l"))~",
        R"~(string.match("", "^$"))~",
        R"~(string.match("abc", "a()", 2))~",
        R"~(string.match(string.rep("a", 199), string.rep("a?", 199)))~",
        // gmatch: captures, empty matches, and '^' as an ordinary character
        R"~((function() local o = {} for k, v in string.gmatch("a=1, b=2", "(%w+)=(%w+)") do o[#o + 1] = k .. v end return table.concat(o, "|") end)())~",
        R"~((function() local o = {} for w in ("ab cd"):gmatch("%a*") do o[#o + 1] = "[" .. w .. "]" end return table.concat(o) end)())~",
        R"~((function() local o = {} for p in string.gmatch("abc", "()") do o[#o + 1] = p end return table.concat(o, "|") end)())~",
        R"~((function() local o = {} for w in string.gmatch("^a^b", "^%a") do o[#o + 1] = w end return table.concat(o, "|") end)())~",
        R"~((function() local o = {} for w in ("a,b,,c"):gmatch("([^,]*)") do o[#o + 1] = "<" .. w .. ">" end return table.concat(o) end)())~",
        // gsub: replacement strings, tables and functions, limits and empty matches
        R"~(string.gsub("hello world", "(%w+) (%w+)", "%2 %1"))~",
        R"~(string.gsub("hello world", "o", "0", 1))~",
        R"~(string.gsub("hello", "", "-"))~",
        R"~(string.gsub("abc", "b*", "-"))~",
        R"~(string.gsub("100%", "%%", "%%%%"))~",
        R"~(string.gsub("$name is $x", "%$(%w+)", {name = "bob"}))~",
        R"~(string.gsub("abc", "%w", function(c) if c == "b" then return false end return c:upper() end))~",
        R"~(string.gsub("abc", "(%w)()", function(c, p) return c .. p end))~",
        R"~(string.gsub("hello", "^l", "L"))~",
        R"~(string.gsub("aaa", "a", "b", -1))~",
        R"~(string.gsub(123, 2, 5))~",
        // the errors, message for message
        R"~(string.match("abc", "%"))~",
        R"~(string.match("abc", "[a%"))~",
        R"~(string.match("abc", "(a"))~",
        R"~(string.match("abc", "a)"))~",
        R"~(string.match("abc", "(a)%2"))~",
        R"~(string.match("abc", "%ba"))~",
        R"~(string.find("abc", "%f"))~",
        R"~(string.match(string.rep("a", 40), string.rep("(a)", 33)))~",
        R"~(string.match(string.rep("a", 300), string.rep("a?", 300)))~",
        R"~(string.gsub("abc", "(b)", "%2"))~",
        R"~(string.gsub("abc", "b", "%x"))~",
        R"~(string.gsub("abc", "b", {b = {}}))~",
        R"~(string.gsub("abc", "b", true))~",
        R"~(string.find(nil, "a"))~",
        R"~(string.find("abc", "b", 1.5))~",
        R"~(string.gmatch("abc", "%")())~",
    };
    // Stops at once if there is no state, since every comparison below needs one.
    ASSERT_NE(system.GetState(), nullptr);
    for (const char* expression : expressions)
        EXPECT_EQ(Describe(expression), DescribeWithStandardLibrary(expression)) << expression;
}

TEST_F(ScriptPatternsTest, WorkWithoutBoundFailsWithinTheCallsBudget)
{
    // The first four backtrack or rescan heavily on input that can't match. The last two are cheap
    // per step but repeat about 100000 times 100000 steps, 10^10 in all. The gsub copies empty
    // captures, so its output hardly grows and only counting the work can stop it.
    const char* expressions[] = {
        R"~(string.find(string.rep("a", 5000), string.rep("a*", 20) .. "b"))~",
        R"~(("x"):rep(100000):match(".-.-.-.-.-y"))~",
        R"~(string.gmatch(string.rep("a", 5000), string.rep("a-", 20) .. "b")())~",
        R"~(string.gsub(string.rep("(", 5000), "%b()%b()%b()x", ""))~",
        // linear work repeated: a plain search and an empty capture copied into every match
        R"~((function() local s = string.rep("x", 100000) for i = 1, 100000 do s:find("y", 1, true) end end)())~",
        R"~(string.gsub(string.rep("a", 100000), "(a-)", string.rep("%1", 100000)))~",
    };
    // Each expression is tried three ways: alone, caught by an inner pcall and followed by a small
    // find, and then with that find in a fresh call. Were the budget counted per match, the second
    // would be described as "boolean:false,number:2,number:2" and not as an error.
    for (const char* expression : expressions)
    {
        SCOPED_TRACE(expression);
        // The .* leaves room for a script position in front of the message. The describing chunk
        // still builds its text after the error, so a spent budget refuses further matching, not
        // all Lua code.
        EXPECT_THAT(Describe(expression), testing::MatchesRegex("error: .*pattern match ran too long"));
        // The budget is the call's: a script that catches the error cannot match on in the same call,
        // and the next call from the engine matches again.
        EXPECT_THAT(
            Describe(std::string("pcall(function() return ") + expression + " end), string.find('abc', 'b')"),
            testing::MatchesRegex("error: .*pattern match ran too long"));
        EXPECT_EQ(Describe("string.find('abc', 'b')"), "number:2,number:2");
    }
}
