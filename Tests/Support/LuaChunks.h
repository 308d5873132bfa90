#pragma once

#include "Scripting/ScriptingSystem.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

// Runs Lua text in the scripting system's state as the engine calls scripts; the stack is left
// empty.
namespace LuaChunks
{
// The error message, or "" when the chunk ran.
inline std::string Run(ScriptingSystem& system, const std::string& chunk)
{
    lua_State* state = system.GetState();
    EXPECT_EQ(luaL_loadstring(state, chunk.c_str()), LUA_OK) << chunk;
    std::string message = system.CallFunction(0) ? "" : lua_tostring(state, -1);
    lua_settop(state, 0);
    return message;
}

// The expression's value as tostring gives it ("" for none), or "error: " and the message.
inline std::string Eval(ScriptingSystem& system, const std::string& expression)
{
    lua_State* state = system.GetState();
    EXPECT_EQ(luaL_loadstring(state, ("return " + expression).c_str()), LUA_OK) << expression;
    std::string text;
    if (!system.CallFunction(0))
        text = "error: " + std::string(lua_tostring(state, -1));
    else if (lua_gettop(state) > 1) // above the traceback handler
        text = luaL_tolstring(state, 2, nullptr);
    lua_settop(state, 0);
    return text;
}
} // namespace LuaChunks
