#pragma once

#include "Scripting/ActiveUiScene.h"
#include "Scripting/ScriptAllocator.h"
#include "Utilities/PointerIndex.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct lua_State;
class CBaseButton;
class CBasePositionableObject;
class IBasePointers;

// The registry references of a script module's four callbacks; NoReference where the module has
// no such function.
struct ScriptRefs
{
    static constexpr int32_t NoReference = -2; // LUA_NOREF

    // Frees every reference held from the table at the index (the registry) and forgets them.
    void Release(lua_State* state, int tableIndex);

    int32_t on_back_button = NoReference;
    int32_t on_cleanup = NoReference;
    int32_t on_init = NoReference;
    int32_t on_update = NoReference;
};

// The services every script function reaches: those given to the last scripting system made,
// while it lives.
extern IBasePointers* ScriptContext;

// The one Lua state of the process, sandboxed: scripts see the standard libraries without
// io, os, debug and package, load source text only, require modules from the archive's Scripts
// directory alone, may hold at most MemoryLimit bytes and, per call from the engine, run at most
// InstructionLimit instructions and PatternStepLimit steps of pattern matching and be handed at
// most CallAllocationLimit bytes. It holds
// the scene the script functions build into and the objects scripts may name. Main thread only.
class ScriptingSystem
{
public:
    static constexpr uint64_t MemoryLimit = 64ull << 20;
    static constexpr int InstructionLimit = 10'000'000;
    // The instructions counted between two looks at the limit, by every thread of the state.
    static constexpr int InstructionHookInterval = 1000;
    static constexpr int64_t PatternStepLimit = 10'000'000;
    static constexpr uint64_t CallAllocationLimit = 16ull << 20;
    // What a full collection of the state costs, in instructions for each block it holds (a state of
    // small tables near MemoryLimit collects in about the time of 6 instructions a block), paid from
    // the call's count by a script's collectgarbage and by growth refused at MemoryLimit (Lua collects
    // everything before it tries once more, so each refusal pays half a collection): a script that
    // catches the memory error and goes on keeps Lua's behaviour, one that retries or collects in a
    // loop runs out of instructions.
    static constexpr int64_t CollectionInstructionsPerBlock = 6;

    // A limit of 0 leaves the state uncreated, as when the system is out of memory.
    explicit ScriptingSystem(IBasePointers& pointers, uint64_t memoryLimit = MemoryLimit);
    ~ScriptingSystem();
    ScriptingSystem(const ScriptingSystem&) = delete;
    ScriptingSystem& operator=(const ScriptingSystem&) = delete;

    // The system that owns the state.
    static ScriptingSystem& FromState(lua_State* state);

    // Null when the state could not be created.
    lua_State* GetState() const { return m_pState; }
    uint64_t GetAllocatedBytes() const { return m_allocator.GetAllocatedBytes(); }
    uint64_t GetHeldBlocks() const { return m_allocator.GetHeldBlocks(); }
    // Whether the current call (or the last one) was handed all the bytes it may have.
    bool HasSpentCallAllocation() const { return m_allocator.IsCallBudgetSpent(); }
    // Takes instructions from the current call's count, shared by the main thread and every
    // coroutine; false once the call has run all it may.
    bool ChargeInstructions(int64_t count) { return (m_instructionsLeft -= count) > 0; }
    bool HasRunAllInstructions() const { return m_instructionsLeft <= 0; }
    const std::vector<std::string>& GetSearchTemplates() const { return m_searchTemplates; }

    // Null selects the built-in empty scene.
    void SetActiveScene(ActiveUiScene* scene);
    ActiveUiScene& GetActiveScene() const { return *m_pActiveScene; }

    // Calls the function below the top nargs values with them, keeping every result above the
    // traceback handler; on failure false with the message and its stack traceback on top (the
    // message alone once the call has been handed all its bytes). The caller clears the stack.
    bool CallFunction(int32_t nargs);
    enum class ECallbackResult
    {
        NoFunction, // the reference names no function: nothing ran
        Ran,
        Failed, // the message and its stack traceback are on top; the caller clears the stack
    };
    // Calls the function the registry reference names with the numbers, dropping its results:
    // what a screen calls every frame, so it pushes nothing it does not need.
    ECallbackResult CallReference(int32_t reference, std::initializer_list<double> arguments = {});
    // Runs the script file as a module (afresh on every call) and takes its callbacks.
    ScriptRefs RunScript(const std::string& path);
    // Where a module name (dots for folders) is looked for in the archive, in order.
    std::vector<std::string> ModuleCandidates(const std::string& name) const;

    // The objects scripts may name: an id per live object a script made, its slot in the registry
    // and the slot's generation. Forgetting the object moves the generation on, so an id is never
    // reused and a handle to a deleted object stays refused.
    // A button the scene takes input from comes with its button part, which leaves the scene's
    // lists when the object is forgotten.
    uint64_t RegisterObject(CBasePositionableObject* object, const CBaseButton* button = nullptr);
    // Null for an id that names no live object.
    CBasePositionableObject* FindObject(uint64_t id) const;
    // The object and everything below it leave the registry and the scene's button lists (their
    // callback references are freed): called before they are deleted.
    void ForgetObjectTree(const CBasePositionableObject* object);
    // The object alone, its children left as they are; nothing for an object no script made.
    void ForgetObject(const CBasePositionableObject* object);
    // Every object leaves the registry (the scene that held them is torn down).
    void ForgetAllObjects();
    size_t GetLiveObjectCount() const { return m_slotOf.Size(); }

private:
    void OpenSandboxedLibraries();
    // A protected call under the traceback handler and the instruction limit.
    int CallWithTraceback(int nargs, int nresults);
    // Around every protected call the engine makes: the limits of the outermost call.
    void OpenCallLimits();
    void CloseCallLimits(int status);
    // Logs the call that ran out of its bytes and puts the reason in place of a memory error.
    void ReportCallAllocationSpent(int status);

    IBasePointers* m_pBasePointers;
    lua_State* m_pState = nullptr;
    std::vector<std::string> m_searchTemplates;
    CScriptAllocator m_allocator;
    ActiveUiScene* m_pActiveScene;
    int m_callDepth = 0;
    int64_t m_patternStepsLeft = PatternStepLimit; // the current call's, shared by every match in it
    int64_t m_instructionsLeft = InstructionLimit; // the current call's, shared by every thread
    struct SObjectSlot
    {
        CBasePositionableObject* object = nullptr; // null while free
        const CBaseButton* button = nullptr;       // its part in the scene's button lists
        uint32_t generation = 0;
    };
    // Frees the slot for another object, unless its generation has run out.
    void FreeSlot(uint32_t slot);

    std::vector<SObjectSlot> m_slots;
    std::vector<uint32_t> m_freeSlots;
    CPointerIndex m_slotOf; // object -> its slot
};
