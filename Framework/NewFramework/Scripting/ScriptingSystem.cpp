#include "Scripting/ScriptingSystem.h"

#include "BaseApplication/BasePointers.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Objects/BaseButton.h"
#include "IO/File/BaseFileIO.h"
#include "Scripting/ScriptLibraries.h"
#include "Scripting/ScriptPatterns.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <string_view>

IBasePointers* ScriptContext = nullptr;

namespace
{
ActiveUiScene EmptyScene;

constexpr const char* CallbackNames[] = {"on_back_button", "on_cleanup", "on_init", "on_update"};

// The standard globals scripts do not get: files, processes, the debugger, native code and
// compiled chunks.
constexpr const char* HiddenLibraries[] = {LUA_IOLIBNAME, LUA_OSLIBNAME, LUA_DBLIBNAME, LUA_LOADLIBNAME};
constexpr const char* HiddenGlobals[] = {"dofile", "loadfile"};

// The message of an error value: its text, or a placeholder for a value that has none.
const char* ErrorText(lua_State* state, int index)
{
    const char* text = lua_tostring(state, index);
    return text ? text : "(error object is not a string)";
}

// The error a call raises once it has been handed all the bytes it may have, made with the state so
// that raising it allocates nothing.
const char AllocationLimitKey = 0;
constexpr const char* AllocationLimitMessage = "script allocated too much in one call";

int TracebackHandler(lua_State* state)
{
    // The traceback would need memory the call may no longer have.
    if (ScriptingSystem::FromState(state).HasSpentCallAllocation())
        return 1;
    luaL_traceback(state, state, ErrorText(state, 1), 1);
    return 1;
}

void RaiseAllocationLimit(lua_State* state)
{
    // The message was made with the state: raising it allocates nothing.
    lua_rawgetp(state, LUA_REGISTRYINDEX, &AllocationLimitKey);
    lua_error(state);
}

constexpr const char* InstructionLimitMessage = "script ran too long";

// Each thread counts its own instructions between hooks (a coroutine starts with the hook of the
// thread that made it), and all of them pay from the call's one count. A coroutine also ends at
// its next hook once the call has been handed all its bytes.
void InstructionLimitHook(lua_State* state, lua_Debug*)
{
    ScriptingSystem& system = ScriptingSystem::FromState(state);
    if (system.HasSpentCallAllocation())
        RaiseAllocationLimit(state);
    if (!system.ChargeInstructions(ScriptingSystem::InstructionHookInterval))
        luaL_error(state, InstructionLimitMessage);
}

void AllocationLimitHook(lua_State* state, lua_Debug*)
{
    RaiseAllocationLimit(state);
}

// The standard function a wrapper holds (upvalue 1), called with the wrapper's arguments; all its
// results are the wrapper's.
int CallWrappedFunction(lua_State* state)
{
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

// coroutine.create and coroutine.wrap as the standard ones, paying in advance for the
// instructions the new thread may run before its first hook: otherwise many short coroutines
// would run uncounted.
int MakeCountedCoroutine(lua_State* state)
{
    if (!ScriptingSystem::FromState(state).ChargeInstructions(ScriptingSystem::InstructionHookInterval))
        return luaL_error(state, InstructionLimitMessage);
    return CallWrappedFunction(state);
}

// After a protected call or a resume: once the engine's call has run all its instructions or
// been handed all its bytes, the error goes on rather than being caught, so that a script
// catching its limit in a loop still ends.
int PassOnSpentLimit(lua_State* state, int, lua_KContext)
{
    ScriptingSystem& system = ScriptingSystem::FromState(state);
    if (system.HasSpentCallAllocation())
        RaiseAllocationLimit(state);
    if (system.HasRunAllInstructions())
        return luaL_error(state, InstructionLimitMessage);
    return lua_gettop(state);
}

// pcall, xpcall and coroutine.resume as the standard ones (upvalue 1), passing on a spent limit.
int CatchUnlessLimitSpent(lua_State* state)
{
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_callk(state, lua_gettop(state) - 1, LUA_MULTRET, 0, PassOnSpentLimit);
    return PassOnSpentLimit(state, LUA_OK, 0);
}

void WrapField(lua_State* state, const char* name, lua_CFunction wrapper)
{
    lua_getfield(state, -1, name);
    lua_pushcclosure(state, wrapper, 1);
    lua_setfield(state, -2, name);
}

// The limits hold for every thread and through every way a script can catch an error.
void ExtendLimitsToCoroutinesAndCatches(lua_State* state)
{
    lua_getglobal(state, LUA_COLIBNAME);
    WrapField(state, "create", MakeCountedCoroutine);
    WrapField(state, "wrap", MakeCountedCoroutine);
    WrapField(state, "resume", CatchUnlessLimitSpent);
    lua_pop(state, 1);
    lua_pushglobaltable(state);
    WrapField(state, "pcall", CatchUnlessLimitSpent);
    WrapField(state, "xpcall", CatchUnlessLimitSpent);
    lua_pop(state, 1);
}

// The allocator refused the call's growth: the script ends at its next instruction, so that a
// script catching the refusal cannot go on.
void EndCallAtNextInstruction(void* system)
{
    lua_sethook(static_cast<ScriptingSystem*>(system)->GetState(), AllocationLimitHook, LUA_MASKCOUNT, 1);
}

// The state is full: Lua collects everything it holds before it tries the growth again (and
// refuses it a second time when that frees too little), so each refusal pays half a collection.
void PayForEmergencyCollection(void* system, uint64_t heldBlocks)
{
    static_cast<ScriptingSystem*>(system)->ChargeInstructions(
        static_cast<int64_t>(heldBlocks) * ScriptingSystem::CollectionInstructionsPerBlock / 2);
}

// load as the standard one, refusing compiled chunks whatever mode the script asks for.
int LoadSourceOnly(lua_State* state)
{
    lua_settop(state, std::max(lua_gettop(state), 3));
    lua_pushliteral(state, "t");
    lua_replace(state, 3);
    return CallWrappedFunction(state);
}

// setmetatable as the standard one, refusing a metatable with a finaliser: Lua runs finalisers with
// hooks off, so a "__gc" function would escape the instruction limit, and one collected outside a
// call would raise its error where nothing catches it. A "__gc" added to a metatable after it is set
// marks nothing, so checking here is enough.
int SetMetatableWithoutFinaliser(lua_State* state)
{
    if (lua_istable(state, 2))
    {
        lua_pushliteral(state, "__gc");
        const bool finaliser = lua_rawget(state, 2) != LUA_TNIL;
        lua_pop(state, 1);
        if (finaliser)
            return luaL_error(state, "scripts may not set finalisers (__gc)");
    }
    return CallWrappedFunction(state);
}

// The collector's settings a script may choose: a pause under 100 or a step multiplier far above
// Lua's default of 200 makes every allocation run a whole collection, in every later call too.
constexpr lua_Integer LeastCollectorPause = 100;
constexpr lua_Integer MostCollectorStepMultiplier = 400;

// Argument 2 (Lua's default 0 when absent) brought within the bounds.
void ClampCollectorSetting(lua_State* state, lua_Integer least, lua_Integer most)
{
    const lua_Integer setting = std::clamp(luaL_optinteger(state, 2, 0), least, most);
    lua_settop(state, 2);
    lua_pushinteger(state, setting);
    lua_replace(state, 2);
}

// collectgarbage as the standard one, except that a collection, or a step (which may finish one),
// first pays from the call's instruction count for the blocks the state holds, and the pause and
// the step multiplier stay where collecting keeps pace with the script: otherwise a script could
// hold the frame far longer than its instructions allow.
int SandboxedCollectGarbage(lua_State* state)
{
    const std::string_view option = luaL_optstring(state, 1, "collect");
    if (option == "collect" || option == "step")
    {
        ScriptingSystem& system = ScriptingSystem::FromState(state);
        if (!system.ChargeInstructions(static_cast<int64_t>(system.GetHeldBlocks()) *
                                       ScriptingSystem::CollectionInstructionsPerBlock))
            return luaL_error(state, InstructionLimitMessage);
    }
    else if (option == "setpause")
        ClampCollectorSetting(state, LeastCollectorPause, LUA_MAXINTEGER);
    else if (option == "setstepmul")
        ClampCollectorSetting(state, LUA_MININTEGER, MostCollectorStepMultiplier);
    return CallWrappedFunction(state);
}

// Pushes the compiled module, or the message that it is not there; false with the error on top
// when the module is there but will not open or compile. Raises nothing itself, so that no C++
// object is skipped by the error's jump.
bool PushArchiveModule(lua_State* state, const char* moduleName)
{
    const std::string name = StringHelper::ReplaceAll(moduleName, ".", "/");
    CBaseFileIO* files = ScriptContext ? ScriptContext->m_pFileIO : nullptr;
    for (const std::string& path : ScriptingSystem::FromState(state).ModuleCandidates(name))
    {
        if (!files || !files->FileExists(path, files->AssetPolicy))
            continue;
        lua_settop(state, 0);
        lua_pushstring(state, path.c_str());
        std::unique_ptr<IFile> file(files->OpenFile(path, files->AssetPolicy, FILE_READ));
        std::string text;
        if (!file || !file->ReadString(text))
        {
            lua_pushfstring(state, "failed to open file '%s'", path.c_str());
            return false;
        }
        const std::string chunkName = "@" + path;
        if (luaL_loadbufferx(state, text.data(), text.size(), chunkName.c_str(), "t") != LUA_OK)
        {
            lua_pushfstring(state, "failed to load file '%s': '%s'", path.c_str(), ErrorText(state, -1));
            return false;
        }
        return true;
    }
    lua_pushfstring(state, "\n\tno '%s.lua' in Scripts directory", name.c_str());
    return true;
}

int SearchScriptsDirectory(lua_State* state)
{
    if (!PushArchiveModule(state, luaL_checkstring(state, 1)))
        return lua_error(state);
    return 1;
}

int RefuseNativeModules(lua_State* state)
{
    lua_pushliteral(state, "\n\tloading c dynamic modules is currently disabled");
    return 1;
}

// Puts the function on top of the stack at the position of package.searchers, moving the
// entries from there on up by one.
void InsertPackageSearcher(lua_State* state, lua_CFunction searcher, lua_Integer position)
{
    lua_getglobal(state, LUA_LOADLIBNAME);
    if (!lua_istable(state, -1))
        luaL_error(state, "package table does not exist.");
    lua_getfield(state, -1, "searchers");
    if (lua_isnil(state, -1))
        luaL_error(state, "package.searchers table does not exist.");
    for (lua_Integer i = static_cast<lua_Integer>(lua_rawlen(state, -1)); i >= position; --i)
    {
        lua_rawgeti(state, -1, i);
        lua_rawseti(state, -2, i + 1);
    }
    lua_pushcfunction(state, searcher);
    lua_rawseti(state, -2, position);
    lua_pop(state, 2);
}

// Argument 1: the pattern functions' budget of steps.
int OpenSandbox(lua_State* state)
{
    auto* patternStepsLeft = static_cast<int64_t*>(lua_touserdata(state, 1));
    luaL_openlibs(state);
    lua_pushstring(state, AllocationLimitMessage);
    lua_rawsetp(state, LUA_REGISTRYINDEX, &AllocationLimitKey);
    RegisterEngineScriptLibraries(state);
    InsertPackageSearcher(state, SearchScriptsDirectory, 2);
    InsertPackageSearcher(state, RefuseNativeModules, 3);

    // require keeps its own reference to the package table; scripts get none.
    lua_getglobal(state, LUA_LOADLIBNAME);
    lua_pushliteral(state, "");
    lua_setfield(state, -2, "path");
    lua_pushliteral(state, "");
    lua_setfield(state, -2, "cpath");
    lua_pushnil(state);
    lua_setfield(state, -2, "loadlib");
    lua_pop(state, 1);

    luaL_getsubtable(state, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    for (const char* name : HiddenLibraries)
    {
        lua_pushnil(state);
        lua_setglobal(state, name);
        lua_pushnil(state);
        lua_setfield(state, -2, name);
    }
    lua_pop(state, 1);
    for (const char* name : HiddenGlobals)
    {
        lua_pushnil(state);
        lua_setglobal(state, name);
    }
    lua_getglobal(state, LUA_STRLIBNAME);
    lua_pushnil(state);
    lua_setfield(state, -2, "dump");
    ReplacePatternFunctions(state, patternStepsLeft);
    lua_pop(state, 1);

    lua_getglobal(state, "load");
    lua_pushcclosure(state, LoadSourceOnly, 1);
    lua_setglobal(state, "load");
    lua_getglobal(state, "setmetatable");
    lua_pushcclosure(state, SetMetatableWithoutFinaliser, 1);
    lua_setglobal(state, "setmetatable");
    lua_getglobal(state, "collectgarbage");
    lua_pushcclosure(state, SandboxedCollectGarbage, 1);
    lua_setglobal(state, "collectgarbage");
    ExtendLimitsToCoroutinesAndCatches(state);
    return 0;
}

// Reads the whole file; false when it would not open or read (the file layer logs why it would
// not open).
bool ReadScript(const std::string& path, std::string& text)
{
    CBaseFileIO* files = ScriptContext ? ScriptContext->m_pFileIO : nullptr;
    if (!files)
        return false;
    std::unique_ptr<IFile> file(files->OpenFile(path, files->AssetPolicy, FILE_READ));
    if (!file)
        return false;
    if (!file->ReadString(text))
    {
        SKY_LOG("Failed to read script from file");
        return false;
    }
    return true;
}
} // namespace

void ScriptRefs::Release(lua_State* state, int tableIndex)
{
    for (int32_t* reference : {&on_back_button, &on_cleanup, &on_init, &on_update})
    {
        if (state && *reference != NoReference)
            luaL_unref(state, tableIndex, *reference);
        *reference = NoReference;
    }
}

ScriptingSystem::ScriptingSystem(IBasePointers& pointers, uint64_t memoryLimit)
    : m_pBasePointers(&pointers), m_allocator(memoryLimit), m_pActiveScene(&EmptyScene)
{
    ScriptContext = m_pBasePointers;
    m_searchTemplates = {"Assets/Scripts/?.lua", "Assets/Scripts/?/init.lua"};
    m_pState = lua_newstate(CScriptAllocator::Reallocate, &m_allocator);
    if (!m_pState)
    {
        SKY_LOG("Failed to create lua state");
        return;
    }
    *static_cast<ScriptingSystem**>(lua_getextraspace(m_pState)) = this;
    m_allocator.SetCallBudgetHandlers({.onSpent = EndCallAtNextInstruction,
                                       .onRefusedAtLimit = PayForEmergencyCollection,
                                       .context = this});
    lua_pushcfunction(m_pState, OpenSandbox);
    lua_pushlightuserdata(m_pState, &m_patternStepsLeft);
    if (lua_pcall(m_pState, 1, 0, 0) != LUA_OK)
    {
        SKY_LOG("Failed to create lua state");
        SKY_LOG("%s", ErrorText(m_pState, -1));
        lua_close(m_pState);
        m_pState = nullptr;
    }
}

ScriptingSystem::~ScriptingSystem()
{
    if (m_pState)
        lua_close(m_pState);
    // The services may go with the system; no script function may reach them afterwards.
    if (ScriptContext == m_pBasePointers)
        ScriptContext = nullptr;
}

ScriptingSystem& ScriptingSystem::FromState(lua_State* state)
{
    return **static_cast<ScriptingSystem**>(lua_getextraspace(state));
}

void ScriptingSystem::SetActiveScene(ActiveUiScene* scene)
{
    m_pActiveScene = scene ? scene : &EmptyScene;
}

// A call the engine makes from inside a script function runs under the outer call's limits: only
// the outermost call opens and closes them. Both stay inline, since a screen calls a script every
// frame.
inline void ScriptingSystem::OpenCallLimits()
{
    if (m_callDepth++ != 0)
        return;
    m_instructionsLeft = InstructionLimit;
    lua_sethook(m_pState, InstructionLimitHook, LUA_MASKCOUNT, InstructionHookInterval);
    m_patternStepsLeft = PatternStepLimit;
    m_allocator.OpenCallBudget(CallAllocationLimit);
}

inline void ScriptingSystem::CloseCallLimits(int status)
{
    if (--m_callDepth != 0)
        return;
    lua_sethook(m_pState, nullptr, 0, 0);
    m_allocator.CloseCallBudget();
    if (m_allocator.IsCallBudgetSpent()) [[unlikely]]
        ReportCallAllocationSpent(status);
}

int ScriptingSystem::CallWithTraceback(int nargs, int nresults)
{
    const int handler = lua_gettop(m_pState) - nargs;
    lua_pushcfunction(m_pState, TracebackHandler);
    lua_insert(m_pState, handler);
    OpenCallLimits();
    const int status = lua_pcall(m_pState, nargs, nresults, handler);
    CloseCallLimits(status);
    return status;
}

void ScriptingSystem::ReportCallAllocationSpent(int status)
{
    SKY_LOG("Script call stopped: %s", AllocationLimitMessage);
    // The refused growth itself fails as memory running out; the script is told why.
    if (status == LUA_ERRMEM)
    {
        lua_pop(m_pState, 1);
        lua_pushstring(m_pState, AllocationLimitMessage);
    }
}

bool ScriptingSystem::CallFunction(int32_t nargs)
{
    return m_pState && CallWithTraceback(nargs, LUA_MULTRET) == LUA_OK;
}

ScriptingSystem::ECallbackResult ScriptingSystem::CallReference(int32_t reference,
                                                                std::initializer_list<double> arguments)
{
    if (!m_pState || reference == LUA_NOREF || reference == LUA_REFNIL)
        return ECallbackResult::NoFunction;
    // The handler goes first, so that nothing needs moving below the function.
    lua_pushcfunction(m_pState, TracebackHandler);
    if (lua_rawgeti(m_pState, LUA_REGISTRYINDEX, reference) != LUA_TFUNCTION)
    {
        lua_pop(m_pState, 2);
        return ECallbackResult::NoFunction;
    }
    for (double argument : arguments)
        lua_pushnumber(m_pState, argument);
    // The handler lies below the function and its arguments.
    const auto nargs = static_cast<int>(arguments.size());
    OpenCallLimits();
    const int status = lua_pcall(m_pState, nargs, 0, -(nargs + 2));
    CloseCallLimits(status);
    if (status != LUA_OK)
        return ECallbackResult::Failed;
    lua_pop(m_pState, 1);
    return ECallbackResult::Ran;
}

ScriptRefs ScriptingSystem::RunScript(const std::string& path)
{
    ScriptRefs refs;
    std::string text;
    if (!m_pState || !ReadScript(path, text))
        return refs;
    if (luaL_loadbufferx(m_pState, text.data(), text.size(), path.c_str(), "t") != LUA_OK)
    {
        SKY_LOG("Failed to load %s script", path);
        SKY_LOG("%s", ErrorText(m_pState, -1));
        lua_settop(m_pState, 0);
        return refs;
    }
    if (CallWithTraceback(0, LUA_MULTRET) != LUA_OK)
    {
        SKY_LOG("Failed to execute %s script", path);
        SKY_LOG("%s", ErrorText(m_pState, -1));
        lua_settop(m_pState, 0);
        return refs;
    }
    if (lua_istable(m_pState, -1))
    {
        int32_t* fields[] = {&refs.on_back_button, &refs.on_cleanup, &refs.on_init, &refs.on_update};
        for (size_t i = 0; i < std::size(CallbackNames); ++i)
        {
            // The module's metatable may supply a callback; a failing __index leaves it out.
            lua_pushcfunction(m_pState, [](lua_State* state) {
                lua_gettable(state, 1);
                return 1;
            });
            lua_pushvalue(m_pState, -2);
            lua_pushstring(m_pState, CallbackNames[i]);
            if (CallWithTraceback(2, 1) != LUA_OK)
            {
                SKY_LOG("%s", ErrorText(m_pState, -1));
                lua_pop(m_pState, 2);
                continue;
            }
            if (lua_isfunction(m_pState, -1))
                *fields[i] = luaL_ref(m_pState, LUA_REGISTRYINDEX);
            else
                lua_pop(m_pState, 1);
            lua_pop(m_pState, 1); // the handler
        }
    }
    else
        SKY_LOG("script '%s' doesn't return a module table to use", path);
    lua_settop(m_pState, 0);
    return refs;
}

std::vector<std::string> ScriptingSystem::ModuleCandidates(const std::string& name) const
{
    std::vector<std::string> paths;
    for (const std::string& pattern : m_searchTemplates)
        paths.push_back(StringHelper::ReplaceAll(pattern, "?", name));
    return paths;
}

uint64_t ScriptingSystem::RegisterObject(CBasePositionableObject* object, const CBaseButton* button)
{
    uint32_t slot;
    if (m_freeSlots.empty())
    {
        slot = static_cast<uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    else
    {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    }
    m_slots[slot].object = object;
    m_slots[slot].button = button;
    m_slotOf.Set(object, slot);
    return static_cast<uint64_t>(m_slots[slot].generation) << 32 | slot;
}

CBasePositionableObject* ScriptingSystem::FindObject(uint64_t id) const
{
    const auto slot = static_cast<uint32_t>(id);
    if (slot >= m_slots.size() || m_slots[slot].generation != static_cast<uint32_t>(id >> 32))
        return nullptr;
    return m_slots[slot].object;
}

void ScriptingSystem::FreeSlot(uint32_t slot)
{
    SObjectSlot& freed = m_slots[slot];
    freed.object = nullptr;
    freed.button = nullptr;
    if (freed.generation == UINT32_MAX)
        return; // retired: no handle may ever name another object through it
    ++freed.generation;
    m_freeSlots.push_back(slot);
}

void ScriptingSystem::ForgetObject(const CBasePositionableObject* object)
{
    uint32_t slot = 0;
    if (!m_slotOf.Erase(object, &slot))
        return;
    const CBaseButton* button = m_slots[slot].button;
    FreeSlot(slot);
    if (!button)
        return;
    ActiveUiScene& scene = *m_pActiveScene;
    std::erase(scene.buttons, button);
    std::erase_if(scene.callbacks, [&](const ActiveUiScene::SButtonCallback& callback) {
        if (callback.button != button)
            return false;
        if (m_pState)
            luaL_unref(m_pState, LUA_REGISTRYINDEX, callback.reference);
        return true;
    });
}

void ScriptingSystem::ForgetObjectTree(const CBasePositionableObject* object)
{
    for (const CBasePositionableObject& child : object->GetChildren())
        ForgetObjectTree(&child);
    ForgetObject(object);
}

void ScriptingSystem::ForgetAllObjects()
{
    for (uint32_t slot = 0; slot < m_slots.size(); ++slot)
        if (m_slots[slot].object)
            FreeSlot(slot);
    m_slotOf.Clear();
}
