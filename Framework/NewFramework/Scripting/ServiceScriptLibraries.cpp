/*
 * Binds engine services to Lua: analytics, animations of compound sprites, shaders and textures,
 * localised text, special events, server time and transitions. A binding reads its arguments from
 * the Lua stack, calls the service and returns the number of results it pushed. The luaL_Reg
 * tables map the names used in Lua to these functions, and ServiceScriptLibraries groups the
 * tables under library names. The two JSON functions at the end call each other to turn event
 * metadata into nested Lua tables.
 */
#include "Scripting/ScriptLibraries.h"

#include "Analytics/JZAnalytics.h"
#include "BaseApplication/BasePointers.h"
#include "Graphics/AssetBag.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Render/RenderSystem.h"
#include "Loc/Loc.h"
#include "Math/Transitions/Transitions.h"
#include "Networking/WMAPI/SpecialEvents.h"
#include "Networking/WMAPI/WMManager.h"
#include "Scripting/ScriptArguments.h"
#include "Scripting/ScriptingSystem.h"

#include <limits>
#include <string>

using namespace ScriptArguments;

namespace
{
// A service of the script context; "scene is not set" without it.
template <typename T> T& CheckService(lua_State* state, T* IBasePointers::*service)
{
    // The pointer to member picks the service, so one body with one error message serves
    // differently typed fields of the context.
    T* found = CheckContext(state).*service;
    // luaL_error does not return, so the dereference below is reached only with a pointer that is
    // not null.
    if (!found)
        luaL_error(state, "scene is not set");
    return *found;
}

CLoc& CheckLoc(lua_State* state)
{
    return CheckService(state, &IBasePointers::m_pLoc);
}

CTransitions& CheckTransitions(lua_State* state)
{
    return CheckService(state, &IBasePointers::m_pTransitions);
}

// analytics

// Raises the error for the first entry that cannot be a parameter, before anything is built.
void CheckAnalyticsParameters(lua_State* state)
{
    // lua_next takes the previous key from the stack, and nil starts the walk. Each round leaves
    // the key at -2 and the value at -1.
    lua_pushnil(state);
    while (lua_next(state, 2) != 0)
    {
        // The type is tested without converting the key. lua_tostring on a number key would change
        // it in place and confuse lua_next, so refusing other key types here is what lets the
        // second walk in SendAnalyticsEvent read keys with lua_tostring.
        if (lua_type(state, -2) != LUA_TSTRING)
            luaL_error(state, "unknown analytic table key type '%d'", lua_type(state, -2));
        const int type = lua_type(state, -1);
        if (type != LUA_TBOOLEAN && type != LUA_TNUMBER && type != LUA_TSTRING)
            luaL_error(state, "unknown analytic table value type '%d'", type);
        // Pops the value alone; the key must stay for the next lua_next.
        lua_pop(state, 1);
    }
}

std::string AnalyticsValue(lua_State* state, int index)
{
    switch (lua_type(state, index))
    {
    case LUA_TBOOLEAN:
        // Booleans travel as the texts "1" and "0".
        return lua_toboolean(state, index) ? "1" : "0";
    case LUA_TNUMBER:
    {
        int exact = 0;
        // exact stays 0 when the number has no integer form, and then "0" is the text: 3.0 gives
        // "3", 2.5 gives "0".
        const lua_Integer value = lua_tointegerx(state, index, &exact);
        return std::to_string(exact ? value : 0);
    }
    default:
        // Only strings get here, since CheckAnalyticsParameters has refused the remaining types.
        // For those lua_tostring would return null, from which no std::string can be built.
        return lua_tostring(state, index);
    }
}

int SendAnalyticsEvent(lua_State* state)
{
    luaL_checkstring(state, 1);
    luaL_checktype(state, 2, LUA_TTABLE);
    // Must run before the event exists: a Lua error may leave by a long jump, which would skip the
    // destructors of the event and its strings. The inner block below also ends the event's life
    // before the function returns.
    CheckAnalyticsParameters(state);
    {
        SAnalyticsEvent event(lua_tostring(state, 1));
        lua_pushnil(state);
        while (lua_next(state, 2) != 0)
        {
            // The value is converted at -1 while its key is still below it at -2, and the pop then
            // leaves the key for the next round.
            event.AddParameter(lua_tostring(state, -2), AnalyticsValue(state, -1));
            lua_pop(state, 1);
        }
        JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Global, 2);
    }
    return 0;
}

// animation

CAnimationSystem* CheckAnimation(lua_State* state)
{
    // A compound sprite may have no animation. Testing it here lets the three bindings below use
    // the result directly.
    CAnimationSystem* animation = CheckObjectOf<CCompoundSprite>(state, 1, "not a CCompoundSprite")->GetAnimation();
    if (!animation)
        RaiseArgumentError(state, 1, "CCompoundSprite doesn't have an animation");
    return animation;
}

int IsAnimationPaused(lua_State* state)
{
    lua_pushboolean(state, CheckAnimation(state)->GetState() == ANIMATION_PAUSED);
    return 1;
}

int PlayAnimationOnce(lua_State* state)
{
    CheckAnimation(state)->PlayOnce(false);
    return 0;
}

int PlayAnimationLooping(lua_State* state)
{
    CheckAnimation(state)->PlayLooping(false);
    return 0;
}

// assets

int AddShader(lua_State* state)
{
    RenderSystem::AddShader(luaL_checkstring(state, 1));
    return 0;
}

int UseTexture(lua_State* state)
{
    // Called for its check alone; the bag itself comes from the active scene and has its own test
    // below.
    CheckContext(state);
    const char* name = luaL_checkstring(state, 1);
    CAssetBag* bag = ScriptingSystem::FromState(state).GetActiveScene().assetBag;
    if (!bag)
        return luaL_error(state, "scene not set");
    bag->StartUsing(CAssetBag::Texture, name);
    return 0;
}

// loc

int GetDurationDisplay(lua_State* state)
{
    CLoc& loc = CheckLoc(state);
    const lua_Number seconds = luaL_checknumber(state, 1);
    // Truncated toward zero, within what the formatter takes.
    const lua_Number limited = seconds >= std::numeric_limits<int32_t>::max()   ? std::numeric_limits<int32_t>::max()
                               : seconds <= std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                                                : seconds;
    // Converting a floating-point value beyond int32_t is undefined in C++, hence the limits
    // above: 1e12 becomes 2147483647, while 90.9 passes unchanged and the cast cuts it to 90. Lua
    // copies the text, so the temporary string may go afterwards.
    lua_pushstring(state, loc.FormatDurationLargestUnit(static_cast<int32_t>(limited), false).c_str());
    return 1;
}

int GetText(lua_State* state)
{
    CLoc& loc = CheckLoc(state);
    lua_pushstring(state, loc.GetText(std::string(luaL_checkstring(state, 1))).c_str());
    return 1;
}

// special_events

int FindActiveEvent(lua_State* state)
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    if (!events)
        return luaL_error(state, "special events not set");
    const char* type = luaL_checkstring(state, 1);
    const lua_Integer time = luaL_checkinteger(state, 2);
    // A negative time is answered without a search, because the cast to unsigned would turn -1
    // into 18446744073709551615, a moment far in the future.
    const CSpecialEvents::SpecialEvent* event = time < 0 ? nullptr : events->FindActiveEvent(type, static_cast<uint64_t>(time));
    if (!event)
    {
        // No matching event is a normal answer, nil, and not an error.
        lua_pushnil(state);
        return 1;
    }
    lua_createtable(state, 0, 3);
    lua_pushstring(state, event->id.c_str());
    lua_setfield(state, -2, "id");
    lua_pushinteger(state, static_cast<lua_Integer>(event->end));
    lua_setfield(state, -2, "end_time");
    // Leaves exactly one new table on top, so -2 in the next line is the event table again.
    PushJsonObject(state, event->metadata);
    lua_setfield(state, -2, "metadata");
    return 1;
}

// time

int ServerNow(lua_State* state)
{
    WMManager* manager = WMManager::GetInstance();
    if (!manager)
        return luaL_error(state, "WMManager not set");
    lua_pushinteger(state, static_cast<lua_Integer>(manager->GetServerTime()));
    return 1;
}

// transitions

TRANS_ID CheckTransitionId(lua_State* state)
{
    // The id is compared at Lua's full integer width before it is narrowed. A plain cast could
    // wrap a large number onto the id of a transition that exists.
    const lua_Integer id = luaL_checkinteger(state, 1);
    if (id == InvalidTransition)
        RaiseArgumentError(state, 1, "invalid transition handle");
    // Ids beyond the registry's range name no transition, as any other unknown id.
    return id < std::numeric_limits<TRANS_ID>::min() || id > std::numeric_limits<TRANS_ID>::max()
               ? std::numeric_limits<TRANS_ID>::max()
               : static_cast<TRANS_ID>(id);
}

int AddTransitionStep(lua_State* state)
{
    CTransitions& transitions = CheckTransitions(state);
    const TRANS_ID id = CheckTransitionId(state);
    const float start = CheckFloat(state, 2);
    const float end = CheckFloat(state, 3);
    const float duration = CheckFloat(state, 4);
    const auto type = static_cast<TRANSITION_TYPE>(static_cast<int32_t>(luaL_checkinteger(state, 5)));
    transitions.AddStep(id, 1, type, start, end, duration);
    return 0;
}

int CreateTransition(lua_State* state)
{
    // The id returned here is the handle that the other transition functions expect as argument 1.
    lua_pushinteger(state, CheckTransitions(state).CreateTransition(0, true));
    return 1;
}

// A transition operation that answers nothing.
template <void (CTransitions::*Operation)(TRANS_ID)> int ChangeTransition(lua_State* state)
{
    // The service is fetched before the handle is read, so a missing scene is reported ahead of a
    // bad handle. As the operation is a template argument, each instance is a plain function that
    // a luaL_Reg entry can hold.
    CTransitions& transitions = CheckTransitions(state);
    (transitions.*Operation)(CheckTransitionId(state));
    return 0;
}

// A transition question with a yes or no answer.
template <bool (CTransitions::*Question)(TRANS_ID) const> int AskTransition(lua_State* state)
{
    CTransitions& transitions = CheckTransitions(state);
    lua_pushboolean(state, (transitions.*Question)(CheckTransitionId(state)));
    return 1;
}

int GetTransitionValue(lua_State* state)
{
    CTransitions& transitions = CheckTransitions(state);
    lua_pushnumber(state, transitions.GetValue(CheckTransitionId(state)));
    return 1;
}

// These tables have no closing null entry, so their length has to come from the array type.
// luaL_setfuncs, which stops at such an entry, could not walk them as they are.
constexpr luaL_Reg AnalyticsFunctions[] = {{"send_event", SendAnalyticsEvent}};
constexpr luaL_Reg AnimationFunctions[] = {
    {"is_paused", IsAnimationPaused},
    {"play_once", PlayAnimationOnce},
    {"play_looping", PlayAnimationLooping},
};
constexpr luaL_Reg AssetFunctions[] = {{"add_shader", AddShader}, {"use_texture", UseTexture}};
constexpr luaL_Reg LocFunctions[] = {{"get_duration_display", GetDurationDisplay}, {"get_text", GetText}};
constexpr luaL_Reg SpecialEventFunctions[] = {{"find_active_event", FindActiveEvent}};
constexpr luaL_Reg TimeFunctions[] = {{"server_now", ServerNow}};
constexpr luaL_Reg TransitionFunctions[] = {
    {"add", AddTransitionStep},
    {"create", CreateTransition},
    {"delete", ChangeTransition<&CTransitions::DeleteTransition>},
    {"get_value", GetTransitionValue},
    {"is_ended", AskTransition<&CTransitions::IsEnded>},
    {"is_paused", AskTransition<&CTransitions::IsPaused>},
    {"pause", ChangeTransition<&CTransitions::PauseTransition>},
    {"reset", ChangeTransition<&CTransitions::ResetTransition>},
    {"resume", ChangeTransition<&CTransitions::ResumeTransition>},
};
} // namespace

void PushJsonObject(lua_State* state, const json_spirit::mObject& object)
{
    // The size only reserves room. A member that is JSON null is later set to nil, which leaves
    // its key absent from the table.
    lua_createtable(state, 0, static_cast<int>(object.size()));
    for (const auto& [name, member] : object)
    {
        PushJsonValue(state, member);
        lua_setfield(state, -2, name.c_str());
    }
}

void PushJsonValue(lua_State* state, const json_spirit::mValue& value)
{
    // Every open object or array keeps its table on the Lua stack while its members are pushed, so
    // depth uses up slots. Reserving at each level turns excessive nesting into a Lua error
    // instead of a stack overrun.
    luaL_checkstack(state, 3, "JSON too deep");
    switch (value.type())
    {
    case json_spirit::obj_type:
        PushJsonObject(state, value.get_obj());
        break;
    case json_spirit::array_type:
    {
        const json_spirit::mArray& array = value.get_array();
        lua_createtable(state, static_cast<int>(array.size()), 0);
        for (size_t i = 0; i < array.size(); ++i)
        {
            PushJsonValue(state, array[i]);
            // Lua arrays start at 1, so element i goes to i + 1. A null element leaves a hole: [5,
            // null, 7] fills indexes 1 and 3, and the length operator is then unreliable.
            lua_rawseti(state, -2, static_cast<lua_Integer>(i + 1));
        }
        break;
    }
    case json_spirit::str_type:
        // Pushed with its length, so zero bytes inside the text survive. Member names go through
        // c_str() and end at the first zero byte.
        lua_pushlstring(state, value.get_str().data(), value.get_str().size());
        break;
    case json_spirit::bool_type:
        lua_pushboolean(state, value.get_bool());
        break;
    case json_spirit::int_type:
    {
        const uint64_t bits = value.is_uint64() ? value.get_uint64() : static_cast<uint64_t>(value.get_int64());
        // Keeps the low 32 bits and reads them as signed: 4294967295 becomes -1 and 5000000000
        // becomes 705032704. Smaller values such as 7 or -7 come through unchanged.
        lua_pushinteger(state, static_cast<int32_t>(static_cast<uint32_t>(bits)));
        break;
    }
    case json_spirit::real_type:
        lua_pushnumber(state, value.get_real());
        break;
    case json_spirit::null_type:
        // Something must be pushed even for null, because the caller's lua_setfield or lua_rawseti
        // pops one value.
        lua_pushnil(state);
        break;
    }
}

// The function tables are local to this source file, and this array is what carries them out of
// it.
const SScriptLibrary ServiceScriptLibraries[] = {
    {"analytics", AnalyticsFunctions},     {"animation", AnimationFunctions},
    {"assets", AssetFunctions},            {"loc", LocFunctions},
    {"special_events", SpecialEventFunctions}, {"time", TimeFunctions},
    {"transitions", TransitionFunctions},
};
