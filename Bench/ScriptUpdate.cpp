// The scripted popup's costs against their plain references, each pair timed side by side in one
// run: a frame's on_update through ScriptedScreen::Process of an open popup against a direct
// protected call of the same function (and, as base_us, the Process of a popup whose script has no
// on_update), and 200 ui.make_sprite (then ui.destroy) against making 200 CSprite of the same sheet
// and sprite names directly and deleting them. Counters: the time of each side per call in
// microseconds, their ratio, and the heap allocations of a Process whose on_update allocates
// nothing in Lua; update_ratio leaves the popup's own frame (base_us) out of the Process, which
// gives what calling on_update through the popup costs against calling it directly. The floors
// beside them show what Lua itself makes the script side pay: hooked_ratio is the direct call with
// the count hook every script call runs under (Lua then checks the hook before each instruction),
// and plain_ratio is the 200 ui.make_sprite run by a direct protected call, without the call's
// limits, against making the CSprite directly.
#include "BaseApplication/GameTime.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Screens/Scripting/ScriptedScreen.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "IO/File/BaseFileIO.h"
#include "Scripting/ScriptingSystem.h"

#include "Support/AllocationCounter.h"
#include "Support/BenchGameScreen.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
constexpr int CallsPerSide = 1000;
constexpr int Sprites = 200;

// The game with a scripted popup over its screen manager, running the script.
struct SScriptedPopupBench
{
    explicit SScriptedPopupBench(const char* script, const char* baseScript = nullptr)
    {
        const std::filesystem::path home = BenchHome("skyrally_bench_script_update");
        game = StartBenchGame(home);
        const std::filesystem::path folder = home / "scripts";
        std::filesystem::create_directories(folder / "Assets/Scripts");
        std::ofstream(folder / "Assets/Scripts/bench.lua") << script;
        std::ofstream(folder / "Assets/Scripts/base.lua") << (baseScript ? baseScript : "return {}");
        game->m_pFileIO->AssetPolicy.AddPath(CFilePolicy::ENTRY_DIRECTORY, folder.string() + "/");
        base = Open("Assets/Scripts/base.lua");
        popup = Open("Assets/Scripts/bench.lua");
        state = game->GetSystemPointers()->m_pScriptingSystem->GetState();
        time.deltaSeconds = 1.0f / 60.0f;
        // Both popups as the player sees them while on_update runs: started and done opening.
        for (int frame = 0; frame < 600 && !(IsOpen(base) && IsOpen(popup)); ++frame)
        {
            game->m_pTransitions->Process(time.deltaSeconds);
            base->Process(time);
            popup->Process(time);
        }
        if (!IsOpen(base) || !IsOpen(popup))
            std::abort();
    }

    static bool IsOpen(const ScriptedScreen* opened)
    {
        return opened->GetPopupState() == CPopupScreenBase::POPUP_STATIC;
    }

    ScriptedScreen* Open(const char* path)
    {
        const ScriptedScreenData data(path);
        auto* opened = new ScriptedScreen(game->GetSystemPointers());
        game->m_pScreenManager->AddChildScreen(opened, &data, CBaseScreen::ADD_NO_AUTO_START, 5.0f);
        opened->Start();
        return opened;
    }

    std::unique_ptr<CSkyrallyGame> game;
    ScriptedScreen* base = nullptr; // the same popup without on_update
    ScriptedScreen* popup = nullptr;
    lua_State* state = nullptr;
    GameTime time;
};

template <typename Call> double SecondsFor(int count, Call&& call)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ReportPair(benchmark::State& state, double script, double reference, int calls)
{
    const double runs = double(state.iterations()) * calls;
    state.counters["script_us"] = script / runs * 1e6;
    state.counters["reference_us"] = reference / runs * 1e6;
    state.counters["ratio"] = reference > 0.0 ? script / reference : 0.0;
}

void BM_OnUpdateThroughProcess(benchmark::State& state)
{
    SScriptedPopupBench bench("local M, t = {}, 0 function M.on_update(dt) t = t + dt end return M");
    const int32_t update = bench.popup->GetScriptRefs().on_update;
    const auto callDirectly = [&] {
        lua_rawgeti(bench.state, LUA_REGISTRYINDEX, update);
        lua_pushnumber(bench.state, bench.time.deltaSeconds);
        lua_pcall(bench.state, 1, 0, 0);
    };
    double script = 0.0, reference = 0.0, base = 0.0, hooked = 0.0;
    long allocations = 0;
    for (auto _ : state)
    {
        base += SecondsFor(CallsPerSide, [&] { bench.base->Process(bench.time); });
        const long before = AllocationCount();
        script += SecondsFor(CallsPerSide, [&] { bench.popup->Process(bench.time); });
        allocations += AllocationCount() - before;
        reference += SecondsFor(CallsPerSide, callDirectly);
        lua_sethook(
            bench.state, [](lua_State*, lua_Debug*) {}, LUA_MASKCOUNT, ScriptingSystem::InstructionHookInterval);
        hooked += SecondsFor(CallsPerSide, callDirectly);
        lua_sethook(bench.state, nullptr, 0, 0);
    }
    ReportPair(state, script, reference, CallsPerSide);
    state.counters["base_us"] = base / (double(state.iterations()) * CallsPerSide) * 1e6;
    state.counters["update_ratio"] = reference > 0.0 ? (script - base) / reference : 0.0;
    state.counters["hooked_ratio"] = reference > 0.0 ? hooked / reference : 0.0;
    state.counters["allocs_per_process"] = double(allocations) / (double(state.iterations()) * CallsPerSide);
}
BENCHMARK(BM_OnUpdateThroughProcess)->Unit(benchmark::kMillisecond);

void BM_MakeSprites(benchmark::State& state)
{
    SScriptedPopupBench bench("local M = {} function M.on_init() end return M");
    bench.popup->Process(bench.time);
    const char* chunk = "local made = {} "
                        "for i = 1, 200 do made[i] = ui.make_sprite({i, 0}, 'newshared', 'newshared_button') end "
                        "for i = 1, 200 do ui.destroy(made[i]) end";
    luaL_loadstring(bench.state, chunk);
    const int made = luaL_ref(bench.state, LUA_REGISTRYINDEX);
    ScriptingSystem& system = *bench.game->GetSystemPointers()->m_pScriptingSystem;
    CBasePositionableObject* root = bench.popup->GetScene().root;
    CTextureManager& textures = *bench.game->m_pTextureManager;
    CSprite* sprites[Sprites];
    double script = 0.0, reference = 0.0, plain = 0.0;
    for (auto _ : state)
    {
        script += SecondsFor(1, [&] {
            lua_rawgeti(bench.state, LUA_REGISTRYINDEX, made);
            if (!system.CallFunction(0))
                state.SkipWithError(lua_tostring(bench.state, -1));
            lua_settop(bench.state, 0);
        });
        plain += SecondsFor(1, [&] {
            lua_rawgeti(bench.state, LUA_REGISTRYINDEX, made);
            lua_pcall(bench.state, 0, 0, 0);
        });
        reference += SecondsFor(1, [&] {
            for (int i = 0; i < Sprites; ++i)
            {
                sprites[i] = new CSprite(textures.GetSpriteInfoPtr("newshared", "newshared_button"), false, float(i),
                                         0.0f);
                root->AddChild(sprites[i]);
            }
            for (CSprite* sprite : sprites)
            {
                sprite->DestroyChildren();
                delete sprite;
            }
        });
    }
    luaL_unref(bench.state, LUA_REGISTRYINDEX, made);
    ReportPair(state, script, reference, 1);
    state.counters["plain_ratio"] = reference > 0.0 ? plain / reference : 0.0;
}
BENCHMARK(BM_MakeSprites)->Unit(benchmark::kMillisecond);
} // namespace
