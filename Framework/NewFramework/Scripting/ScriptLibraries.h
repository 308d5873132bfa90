#pragma once

#include "Utilities/JsonSpirit.h"

#include <lua.hpp>

#include <span>

// Makes the engine's script libraries globals and entries of package.loaded and puts the
// engine's print in place of the standard one.
void RegisterEngineScriptLibraries(lua_State* state);

// The open functions of a library: a new table of the functions.
int OpenScriptLibrary(lua_State* state, std::span<const luaL_Reg> functions);
// The global table of the name when there is one, with the functions added (so that the global
// and package.loaded keep one table), else a new table of them.
int ExtendScriptLibrary(lua_State* state, const char* name, std::span<const luaL_Reg> functions);

// A JSON value as Lua sees it: objects and arrays (from 1) as tables, integers as their low 32
// bits read as signed, null as nil.
void PushJsonValue(lua_State* state, const json_spirit::mValue& value);
void PushJsonObject(lua_State* state, const json_spirit::mObject& object);

// A library's name and its functions, in registration order.
struct SScriptLibrary
{
    const char* name;
    std::span<const luaL_Reg> functions;
};
// analytics, animation, assets, loc, special_events, time and transitions.
extern const SScriptLibrary ServiceScriptLibraries[7];
// ui and window.
extern const SScriptLibrary UiScriptLibraries[2];

// Requires each library with the open function (which gets the library's name) and makes it a
// global.
void RequireScriptLibraries(lua_State* state, std::span<const SScriptLibrary> libraries, lua_CFunction open);
// The library of the name among them.
const SScriptLibrary* FindScriptLibrary(std::span<const SScriptLibrary> libraries, const char* name);
