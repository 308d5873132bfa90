/*
 * Fills the Lua state with tables of C functions taken from the constant library lists.
 * Registration runs each list through luaL_requiref, which calls one shared open function with the
 * library's name; that function finds the entry again by name and builds its table. The names must
 * therefore differ across both lists, since the service list is searched first.
 */
#include "Scripting/ScriptLibraries.h"

#include <string_view>

namespace
{
// The standard print's conversions and checks; the line goes nowhere, as scripts have no
// console.
int Print(lua_State* state)
{
    // tostring stays at count + 1, so a copy can be pushed for each argument. The calls still run
    // a script's __tostring.
    const int count = lua_gettop(state);
    lua_getglobal(state, "tostring");
    for (int i = 1; i <= count; ++i)
    {
        lua_pushvalue(state, count + 1);
        lua_pushvalue(state, i);
        lua_call(state, 1, 1);
        if (!lua_isstring(state, -1))
            return luaL_error(state, "'tostring' must return a string to 'print'");
        lua_pop(state, 1);
    }
    return 0;
}
} // namespace

int OpenScriptLibrary(lua_State* state, std::span<const luaL_Reg> functions)
{
    luaL_checkversion(state);
    lua_createtable(state, 0, static_cast<int>(functions.size()));
    for (const luaL_Reg& function : functions)
    {
        lua_pushcfunction(state, function.func);
        lua_setfield(state, -2, function.name);
    }
    return 1;
}

int ExtendScriptLibrary(lua_State* state, const char* name, std::span<const luaL_Reg> functions)
{
    lua_getglobal(state, name);
    if (!lua_istable(state, -1))
    {
        // The value that is not a table has to go, so that the new table is what the caller finds
        // on top.
        lua_pop(state, 1);
        return OpenScriptLibrary(state, functions);
    }
    for (const luaL_Reg& function : functions)
    {
        lua_pushcfunction(state, function.func);
        lua_setfield(state, -2, function.name);
    }
    return 1;
}

void RequireScriptLibraries(lua_State* state, std::span<const SScriptLibrary> libraries, lua_CFunction open)
{
    for (const SScriptLibrary& library : libraries)
    {
        // luaL_requiref leaves the module on the stack, hence the pop.
        luaL_requiref(state, library.name, open, 1);
        lua_pop(state, 1);
    }
}

const SScriptLibrary* FindScriptLibrary(std::span<const SScriptLibrary> libraries, const char* name)
{
    for (const SScriptLibrary& library : libraries)
        if (std::string_view(library.name) == name)
            return &library;
    return nullptr;
}

void RegisterEngineScriptLibraries(lua_State* state)
{
    const auto open = [](lua_State* s) {
        const char* name = luaL_checkstring(s, 1);
        const SScriptLibrary* library = FindScriptLibrary(ServiceScriptLibraries, name);
        // The name comes from one of the two lists, so the second search finds it when the first
        // does not.
        return OpenScriptLibrary(s, (library ? library : FindScriptLibrary(UiScriptLibraries, name))->functions);
    };
    RequireScriptLibraries(state, ServiceScriptLibraries, open);
    RequireScriptLibraries(state, UiScriptLibraries, open);
    lua_pushcfunction(state, Print);
    lua_setglobal(state, "print");
}
