/*
 * Turns what a script passes into values the engine can use, and engine objects into results a
 * script can hold. A handle is a userdata with an id, not a pointer, and each use looks the id up
 * again in the scripting system, so a handle that outlives its object is caught instead of
 * followed. A failed check leaves through a Lua error and does not return to its caller.
 * FinishMadeObject uses the scene's root without a check of its own, so a caller has to go through
 * CheckSceneRoot before it makes an object.
 */
#include "Scripting/ScriptArguments.h"

#include "Graphics/Objects/BaseButton.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Scripting/ScriptingSystem.h"

#include <lua.hpp>

#include <string>

namespace ScriptArguments
{
namespace
{
// The id of the live object a handle names.
struct SHandle
{
    uint64_t id;
};

CBasePositionableObject* HandleObject(lua_State* state, int position)
{
    // Only a full userdata has both an address and a length (a light one has no length, a string
    // or a table no address), so two reads tell a handle from every other value.
    const auto* handle = static_cast<const SHandle*>(lua_touserdata(state, position));
    if (!handle || lua_rawlen(state, position) != sizeof(SHandle))
    {
        // A full userdata of another size passes this check and ends as "invalid handle" below, as
        // does an id with no live object.
        luaL_checktype(state, position, LUA_TUSERDATA); // raises the standard type error
        handle = nullptr;
    }
    CBasePositionableObject* object = handle ? ScriptingSystem::FromState(state).FindObject(handle->id) : nullptr;
    if (!object)
        RaiseArgumentError(state, position, "invalid handle");
    return object;
}

// Element i of the table at the position, a number (the error names argument -1).
float CheckElement(lua_State* state, int position, int element)
{
    lua_geti(state, position, element);
    const auto value = static_cast<float>(luaL_checknumber(state, -1));
    lua_pop(state, 1);
    return value;
}

// lua_rawlen ignores metamethods, so {1, 2, 3} fails a check for 2 by its real length of 3.
void CheckTableOfLength(lua_State* state, int position, size_t length, const char* message)
{
    if (!lua_istable(state, position) || lua_rawlen(state, position) != length)
        RaiseArgumentError(state, position, message);
}
} // namespace

void RaiseArgumentError(lua_State* state, int position, const char* message)
{
    luaL_argerror(state, position, message);
    std::abort(); // luaL_argerror does not return
}

IBasePointers& CheckContext(lua_State* state)
{
    if (!ScriptContext)
        luaL_error(state, "scene is not set");
    return *ScriptContext;
}

ActiveUiScene& CheckSceneRoot(lua_State* state)
{
    ActiveUiScene& scene = ScriptingSystem::FromState(state).GetActiveScene();
    if (!scene.root)
        luaL_error(state, "scene not set");
    return scene;
}

CBasePositionableObject* CheckObject(lua_State* state, int position)
{
    return HandleObject(state, position);
}

bool CheckBoolean(lua_State* state, int position)
{
    luaL_checktype(state, position, LUA_TBOOLEAN);
    return lua_toboolean(state, position) != 0;
}

float CheckFloat(lua_State* state, int position)
{
    return static_cast<float>(luaL_checknumber(state, position));
}

CVec2 CheckVec2(lua_State* state, int position)
{
    // The pushes below would shift a negative position: -1 would then name the element just read,
    // not the table.
    if (position < 0)
        position = lua_absindex(state, position);
    CheckTableOfLength(state, position, 2, "vec2 must be a table with 2 elements");
    // Makers and setters read a vector on every call: both elements at once, checked after.
    lua_geti(state, position, 1);
    lua_geti(state, position, 2);
    int xIsNumber = 0, yIsNumber = 0;
    const CVec2 xy(static_cast<float>(lua_tonumberx(state, -2, &xIsNumber)),
                   static_cast<float>(lua_tonumberx(state, -1, &yIsNumber)));
    // With {"a", 2} the stack holds "a" under 2; dropping the 2 leaves "a" as value -1, which
    // luaL_checknumber then reports. When only y is wrong, it is on top already.
    if (!xIsNumber)
        lua_pop(state, 1); // the standard error names the element on top
    if (!xIsNumber || !yIsNumber)
        luaL_checknumber(state, -1);
    lua_pop(state, 2);
    return xy;
}

void CheckVec4(lua_State* state, int position, float values[4])
{
    position = lua_absindex(state, position);
    CheckTableOfLength(state, position, 4, "vec4 must be a table with 4 elements");
    for (int i = 0; i < 4; ++i)
        values[i] = CheckElement(state, position, i + 1);
}

int32_t CheckCallback(lua_State* state, int position)
{
    if (lua_isnoneornil(state, position))
        return LUA_NOREF;
    if (!lua_isfunction(state, position))
        RaiseArgumentError(state, position, "not nil or function");
    // luaL_ref pops the value it stores, so it gets a copy and the argument stays in place. The
    // reference keeps the function alive until it is released with luaL_unref.
    lua_pushvalue(state, position);
    return luaL_ref(state, LUA_REGISTRYINDEX);
}

void PushVec2(lua_State* state, const CVec2& value)
{
    lua_createtable(state, 2, 0);
    lua_pushnumber(state, value.x);
    lua_rawseti(state, -2, 1);
    lua_pushnumber(state, value.y);
    lua_rawseti(state, -2, 2);
}

void PushHandle(lua_State* state, CBasePositionableObject* object, const CBaseButton* button)
{
    // The userdata comes first: if its allocation raises an error, the object has not been
    // registered yet.
    auto* handle = static_cast<SHandle*>(lua_newuserdata(state, sizeof(SHandle)));
    handle->id = ScriptingSystem::FromState(state).RegisterObject(object, button);
}

int FinishMadeObject(lua_State* state, CBasePositionableObject* object, int firstChild,
                     const CBaseButton* button)
{
    ScriptingSystem::FromState(state).GetActiveScene().root->AddChild(object);
    PushHandle(state, object, button);
    // The new handle is on top and is not a child. With firstChild 3 and five arguments the top is
    // 6, so positions 3 to 5 are read.
    const int last = lua_gettop(state) - 1;
    for (int position = firstChild; position <= last; ++position)
    {
        // Each element of a table must be a live handle or an error is raised; a direct argument
        // that is neither a table nor a full userdata, such as nil, is passed over.
        if (lua_istable(state, position))
        {
            const auto count = static_cast<lua_Integer>(lua_rawlen(state, position));
            for (lua_Integer i = 1; i <= count; ++i)
            {
                lua_rawgeti(state, position, i);
                object->AddChild(HandleObject(state, -1));
                lua_pop(state, 1);
            }
        }
        else if (lua_type(state, position) == LUA_TUSERDATA)
            object->AddChild(HandleObject(state, position));
    }
    return 1;
}

void RegisterSceneButton(ActiveUiScene& scene, CBaseButton* button, int32_t callback)
{
    button->AddDelegate({.touchMask = 1, .eventMask = BUTTON_EVENT_TAPPED, .delegate = scene.buttonDelegate});
    scene.buttons.push_back(button);
    // Without a callback the button is still in the scene's list, but no callback record points to
    // it.
    if (callback != LUA_NOREF)
        scene.callbacks.push_back({callback, button});
}
} // namespace ScriptArguments
