#pragma once

#include "Math/Vec2.h"

#include <cstdint>

struct lua_State;
class ActiveUiScene;
class CBaseButton;
class CBasePositionableObject;
class IBasePointers;

// What every script library function shares: the services and the scene it reaches, the reading
// of its arguments and the handles by which scripts name scene objects. Each check raises the
// Lua error of the convention.
namespace ScriptArguments
{
// The script context; "scene is not set" without one.
IBasePointers& CheckContext(lua_State* state);
// The active scene to make objects in; "scene not set" when it has no root.
ActiveUiScene& CheckSceneRoot(lua_State* state);

// A handle to a live scene object ("invalid handle" once it is deleted).
CBasePositionableObject* CheckObject(lua_State* state, int position);
// A handle to an object of the class; "not a <className>" otherwise.
template <typename T> T* CheckObjectOf(lua_State* state, int position, const char* className);
bool CheckBoolean(lua_State* state, int position);
float CheckFloat(lua_State* state, int position);
CVec2 CheckVec2(lua_State* state, int position);
// Four numbers, as colour channels.
void CheckVec4(lua_State* state, int position, float values[4]);
// Nil (no reference) or a function, referenced in the registry.
int32_t CheckCallback(lua_State* state, int position);

void PushVec2(lua_State* state, const CVec2& value);
// A new handle to the object, which the registry of live objects now holds (with its button part
// when the scene registered it as a button).
void PushHandle(lua_State* state, CBasePositionableObject* object, const CBaseButton* button = nullptr);
// The object becomes the last child of the scene's root and the result, and the handles from the
// position on (alone or in tables) become its children.
int FinishMadeObject(lua_State* state, CBasePositionableObject* object, int firstChild,
                     const CBaseButton* button = nullptr);
// The button hears presses through the scene's delegate and takes input from the scene; a
// callback reference is recorded for it. FinishMadeObject then takes the button, so that forgetting
// its object takes it out of the scene's lists again.
void RegisterSceneButton(ActiveUiScene& scene, CBaseButton* button, int32_t callback);

[[noreturn]] void RaiseArgumentError(lua_State* state, int position, const char* message);
} // namespace ScriptArguments

template <typename T>
T* ScriptArguments::CheckObjectOf(lua_State* state, int position, const char* className)
{
    T* object = dynamic_cast<T*>(CheckObject(state, position));
    if (!object)
        RaiseArgumentError(state, position, className);
    return object;
}
