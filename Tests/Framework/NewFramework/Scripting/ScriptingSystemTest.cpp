/*
 * Exercises the Lua scripting system against real files in a temporary folder, sometimes with a
 * packed archive in front of it. Scripts reach it in two ways: as chunks whose error text comes
 * back to the test, and as files run for a module table whose callbacks are held as registry
 * references. The tests cover module lookup, what scripts can't reach, which callbacks are taken,
 * and the limits on instructions and memory. The Lua state lasts for a whole test, so globals set
 * by one chunk are read by later ones, and references are released into the state that issued
 * them.
 */
#include "Scripting/ScriptingSystem.h"

#include "BaseApplication/BasePointers.h"
#include "Support/LogCapture.h"
#include "Support/LuaChunks.h"
#include "Support/TestFileIO.h"
#include "Utilities/Compression/ZipArchive.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <string>

namespace
{
// A scripting system over a temporary asset folder whose scripts the test writes, and an archive
// mounted in front of it when a test packs one.
class ScriptingSystemTest : public testing::Test
{
protected:
    // The body runs after all members are built, system included, so the file access is put in
    // place after system was given pointers but before a test loads a script.
    ScriptingSystemTest() { pointers.m_pFileIO = t.io.get(); }

    // The path starts with "Assets/", in the same form that RunScript takes. Writing to a path
    // again replaces the script.
    void WriteScript(const std::string& path, const std::string& text)
    {
        t.folder.Write(t.AssetFolder() + path, text);
    }

    // Packs the files (paths under "Assets/") into the mounted archive.
    void MountArchive(const std::vector<std::pair<std::string, std::string>>& files)
    {
        for (const auto& [path, text] : files)
            t.folder.Write("pack/" + path, text);
        // The archive lies in the same asset location as the loose files, so both hold scripts
        // under the same "Assets/" names.
        const std::string archive = t.io->GetFullPath(eFileLocation::Asset, "Assets/ZLT5.jet");
        // zip doesn't create missing directories, and a test may mount an archive before any loose
        // script has created this one.
        std::filesystem::create_directories(std::filesystem::path(archive).parent_path());
        // zip runs inside the pack folder so that the entry names begin with "Assets/" and equal
        // the paths scripts are looked up by. A failed ASSERT leaves only this helper; the calling
        // test goes on.
        ASSERT_EQ(RunProgram({"zip", "-q", "-r", "-P", ArchivePassword(), archive, "Assets"}, t.folder / "pack"), 0);
        ASSERT_TRUE(t.io->OpenArchive(archive, 0, FILE_READ));
        // Opening the archive isn't the whole of mounting it: the policy entry adds it to the
        // places where asset paths are looked up.
        t.io->AssetPolicy.AddPath(CFilePolicy::ENTRY_ARCHIVE, archive);
    }

    lua_State* L() { return system.GetState(); }

    // The tests read an empty string as success and anything else as the error message.
    std::string Run(const std::string& chunk) { return LuaChunks::Run(system, chunk); }
    // The name is evaluated as an expression, so an unset global comes back as "nil" and a number
    // as its text, such as "1".
    std::string Global(const char* name) { return LuaChunks::Eval(system, name); }

    // Members are built in this order and destroyed in reverse. The system therefore goes first,
    // while the file access, the pointers and the log are still there, and the log already listens
    // while the system is built.
    TestFileIO t;
    IBasePointers pointers;
    LogCapture log;
    ScriptingSystem system{pointers};
};

// Used both for scripts that yield nothing and after a Release, which must put each slot back to
// NoReference.
void ExpectNoRefs(const ScriptRefs& refs)
{
    EXPECT_EQ(refs.on_back_button, ScriptRefs::NoReference);
    EXPECT_EQ(refs.on_cleanup, ScriptRefs::NoReference);
    EXPECT_EQ(refs.on_init, ScriptRefs::NoReference);
    EXPECT_EQ(refs.on_update, ScriptRefs::NoReference);
}

// A compiled chunk, as string.dump would give it.
std::string CompiledChunk()
{
    lua_State* other = luaL_newstate();
    // Compiles without running and leaves the function on top of the stack, where lua_dump expects
    // it.
    luaL_loadstring(other, "x = 1");
    std::string bytes;
    // The writer may be called many times with consecutive pieces, so it appends. Returning 0
    // tells Lua to go on; the final 0 keeps the debug information in the output.
    lua_dump(
        other,
        [](lua_State*, const void* data, size_t size, void* out) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
            return 0;
        },
        &bytes, 0);
    lua_close(other);
    return bytes;
}
} // namespace

TEST_F(ScriptingSystemTest, RequireLooksInTheScriptsDirectoryAndRefusesNativeModules)
{
    ASSERT_NE(L(), nullptr);
    // The order matters: a plain file is tried before a folder's init.lua.
    EXPECT_EQ(system.GetSearchTemplates(), (std::vector<std::string>{"Assets/Scripts/?.lua", "Assets/Scripts/?/init.lua"}));
    // Nothing provides this module, so the message lists each place tried in turn. The dot becomes
    // a slash, which makes 'a.b' appear as 'a/b.lua'. The positions found below prove the order:
    // preloaded modules, the Scripts directory, then the refusal of native modules.
    const std::string missing = Run("require('a.b')");
    const size_t ours = missing.find("no 'a/b.lua' in Scripts directory");
    const size_t native = missing.find("loading c dynamic modules is currently disabled");
    ASSERT_NE(ours, std::string::npos) << missing;
    ASSERT_NE(native, std::string::npos) << missing;
    EXPECT_LT(missing.find("no field package.preload['a.b']"), ours);
    EXPECT_LT(ours, native);

    // A module from a folder's init, kept loaded; the archive's copy before the loose one.
    WriteScript("Assets/Scripts/menus/shop/init.lua", "loads = (loads or 0) + 1 return {name = 'shop'}");
    WriteScript("Assets/Scripts/ui/widgets.lua", "return {from = 'folder'}");
    // widgets exists loose and packed with different contents, so its 'from' field tells which
    // copy was loaded. bad.lua exists only in the archive, so its error also shows that archived
    // scripts report their asset path.
    MountArchive({{"Assets/Scripts/ui/widgets.lua", "return {from = 'archive'}"},
                  {"Assets/Scripts/bad.lua", "return {"}});
    EXPECT_EQ(Run("shop = require('menus.shop').name require('menus.shop') "
                  "widgets = require('ui.widgets').from"),
              "");
    EXPECT_EQ(Global("shop"), "shop");
    // menus.shop was required twice but ran once; the second require returned the loaded module.
    EXPECT_EQ(Global("loads"), "1");
    EXPECT_EQ(Global("widgets"), "archive");

    const std::string bad = Run("require('bad')");
    EXPECT_NE(bad.find("failed to load file 'Assets/Scripts/bad.lua': '"), std::string::npos) << bad;
    EXPECT_NE(bad.find("'Assets/Scripts/bad.lua:1:"), std::string::npos) << bad;

    // Nothing outside the Scripts directory: no path of the standard searchers, no traversal out.
    t.folder.Write("evil.lua", "return {}");
    // evil.lua really exists at the root of the temporary folder. Only a failure is asked for
    // here, whatever its message.
    EXPECT_NE(Run("require('..evil')"), "");
    EXPECT_NE(Run("require('/etc/passwd')"), "");
}

TEST_F(ScriptingSystemTest, ScriptsSeeNoFilesProcessesDebuggerOrCompiledChunks)
{
    for (const char* hidden : {"io", "os", "debug", "package", "dofile", "loadfile"})
        EXPECT_EQ(Global(hidden), "nil") << hidden;
    // Method calls on a string find their functions through the string metatable, so the method
    // form is checked as well as the library table.
    EXPECT_EQ(Run("assert(string.dump == nil and ('x').dump == nil)"), "");
    // Standard require would hand back a library already registered as loaded even when its global
    // is gone, so hiding the globals alone would not pass this.
    EXPECT_EQ(Run("for _, name in ipairs({'io', 'os', 'debug', 'package'}) do "
                  "  assert(not pcall(require, name), name) end"),
              "");
    EXPECT_EQ(Run("assert(load('return 1 + 1')() == 2) assert(math and table and string and coroutine and utf8)"), "");

    const std::string compiled = CompiledChunk();
    // Pushed with its length, because compiled code contains zero bytes that would cut a C string
    // short.
    lua_pushlstring(L(), compiled.data(), compiled.size());
    lua_setglobal(L(), "compiled");
    // Mode 'b' asks for binary chunks explicitly. load reports failure by returning nil and a
    // message, so the message is kept in a global for the next line to read.
    EXPECT_EQ(Run("local f, message = load(compiled, 'c', 'b') assert(f == nil, 'loaded') loadError = message"), "");
    EXPECT_NE(Global("loadError").find("attempt to load a binary chunk"), std::string::npos);
    WriteScript("Assets/Scripts/compiled.lua", compiled);
    // The same bytes are tried as a script file and then through require, since each route loads
    // code separately from load.
    ExpectNoRefs(system.RunScript("Assets/Scripts/compiled.lua"));
    EXPECT_TRUE(log.Contains("Failed to load Assets/Scripts/compiled.lua script"));
    EXPECT_NE(Run("require('compiled')").find("attempt to load a binary chunk"), std::string::npos);

    // print converts and checks, and writes nothing.
    log.Clear();
    EXPECT_EQ(Run("print(1, nil, true)"), "");
    EXPECT_TRUE(log.Lines().empty());
    // print relies on the global tostring, so a replacement returning a table must raise print's
    // own error. The real function is put back before the assert because the state lives on after
    // this chunk.
    EXPECT_EQ(Run("local standard = tostring tostring = function() return {} end "
                  "local ok, message = pcall(print, 1) tostring = standard "
                  "assert(message:find(\"'tostring' must return a string to 'print'\"))"),
              "");
}

TEST_F(ScriptingSystemTest, RunScriptTakesTheModulesCallbacks)
{
    // The flags say which callbacks must be taken. A null logLine means that the log isn't
    // checked, not that it must be empty.
    struct SCase
    {
        const char* script;
        bool back, cleanup, init, update;
        const char* logLine;
    };
    // Callbacks that aren't functions are skipped without spoiling the others: with on_init = {}
    // and on_update = 5, on_cleanup is still taken. A function supplied through __index counts, so
    // the lookup honours metatables, and an __index that raises an error leaves all four slots
    // empty without escaping.
    const SCase cases[] = {
        {"return {on_back_button = print, on_cleanup = function() end, on_init = function() end, "
         "on_update = function() end}",
         true, true, true, true, nullptr},
        {"return {on_init = {}, on_update = 5, on_cleanup = function() end}", false, true, false, false, nullptr},
        {"return setmetatable({}, {__index = {on_update = function() end}})", false, false, false, true, nullptr},
        {"return 'module'", false, false, false, false, "script 'Assets/Scripts/m.lua' doesn't return a module table to use"},
        {"local x = 1", false, false, false, false, "script 'Assets/Scripts/m.lua' doesn't return a module table to use"},
        {"return {", false, false, false, false, "Failed to load Assets/Scripts/m.lua script"},
        {"error('broken')", false, false, false, false, "Failed to execute Assets/Scripts/m.lua script"},
        {"error({})", false, false, false, false, "(error object is not a string)"},
        {"while true do end", false, false, false, false, "script ran too long"},
        {"return setmetatable({}, {__index = function() error('no') end})", false, false, false, false, nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.script);
        // Cleared for each case, so that a line logged by an earlier script can't satisfy this
        // one.
        log.Clear();
        WriteScript("Assets/Scripts/m.lua", c.script);
        ScriptRefs refs = system.RunScript("Assets/Scripts/m.lua");
        EXPECT_EQ(refs.on_back_button != ScriptRefs::NoReference, c.back);
        EXPECT_EQ(refs.on_cleanup != ScriptRefs::NoReference, c.cleanup);
        EXPECT_EQ(refs.on_init != ScriptRefs::NoReference, c.init);
        EXPECT_EQ(refs.on_update != ScriptRefs::NoReference, c.update);
        if (c.logLine)
        {
            EXPECT_TRUE(log.Contains(c.logLine));
        }
        // Success and failure must both leave the Lua stack empty; a value left behind by each run
        // would pile up in the long-lived state.
        EXPECT_EQ(lua_gettop(L()), 0);
        // Called for failed scripts too, so Release has to accept slots that hold no reference.
        refs.Release(L(), LUA_REGISTRYINDEX);
        ExpectNoRefs(refs);
    }
    ExpectNoRefs(system.RunScript("Assets/Scripts/none.lua"));
}

TEST_F(ScriptingSystemTest, EachRunExecutesTheFileAgain)
{
    WriteScript("Assets/Scripts/count.lua", "runs = (runs or 0) + 1 return {on_update = function() end}");
    ScriptRefs first = system.RunScript("Assets/Scripts/count.lua");
    ScriptRefs second = system.RunScript("Assets/Scripts/count.lua");
    // Unlike require, which keeps a module loaded, RunScript executes the file every time.
    EXPECT_EQ(Global("runs"), "2");
    // Both references are held at this point, so they must differ. Once released, a registry slot
    // may be handed out again.
    EXPECT_NE(first.on_update, second.on_update);
    first.Release(L(), LUA_REGISTRYINDEX);
    second.Release(L(), LUA_REGISTRYINDEX);
}

TEST_F(ScriptingSystemTest, CallsFailWithATracebackAndNeverRunAway)
{
    // The argument picks the outcome: above 1 raises an error, below 0 loops for ever, and
    // anything between is stored in updated.
    WriteScript("Assets/Scripts/m.lua", "local M = {} function M.on_update(dt) if dt > 1 then error('too slow') end "
                                        "if dt < 0 then while true do end end updated = dt end return M");
    ScriptRefs refs = system.RunScript("Assets/Scripts/m.lua");
    // The good value at the end shows that the state still works after an error and after a
    // stopped loop.
    for (double delta : {0.5, 2.0, -1.0, 0.25})
    {
        SCOPED_TRACE(delta);
        // The function is pushed first and its argument after it; CallFunction is then told how
        // many arguments lie above the function.
        lua_rawgeti(L(), LUA_REGISTRYINDEX, refs.on_update);
        lua_pushnumber(L(), delta);
        const bool ran = system.CallFunction(1);
        EXPECT_EQ(ran, delta >= 0 && delta <= 1);
        if (!ran)
        {
            // A failed call leaves its message, traceback included, on top of the stack.
            const std::string message = lua_tostring(L(), -1);
            EXPECT_NE(message.find("stack traceback:"), std::string::npos) << message;
            EXPECT_NE(message.find(delta > 1 ? "too slow" : "script ran too long"), std::string::npos) << message;
        }
        // Removes the message so that the next round starts from an empty stack.
        lua_settop(L(), 0);
    }
    EXPECT_EQ(Global("updated"), "0.25");
    refs.Release(L(), LUA_REGISTRYINDEX);

    // A huge allocation fails inside the script; the state lives on and gives its memory back.
    const std::string huge = Run("local s = string.rep('x', 100 * 1024 * 1024)");
    EXPECT_NE(huge.find("not enough memory"), std::string::npos) << huge;
    // A full collection first, so that the byte count below measures live memory and not garbage
    // awaiting collection.
    EXPECT_EQ(Run("collectgarbage()"), "");
    // The bound is 1 MiB (1048576 bytes), far below the 100 MiB string the script asked for.
    EXPECT_LT(system.GetAllocatedBytes(), 1u << 20);

    // Finalisers run with the limit switched off, so scripts may not set them; other metatables
    // still work, and a "__gc" added later marks nothing.
    const std::string finaliser = Run("setmetatable({}, {__gc = function() while true do end end})");
    EXPECT_NE(finaliser.find("scripts may not set finalisers (__gc)"), std::string::npos) << finaliser;
    EXPECT_EQ(Run("local mt = {__index = function() return 7 end} local t = setmetatable({}, mt) "
                  "assert(t.x == 7 and getmetatable(t) == mt) mt.__gc = function() while true do end end "
                  "t = nil collectgarbage()"),
              "");
}

// The instruction limit is the call's, whatever runs the instructions: coroutines pay from the
// same count, collections pay for what they go through, and a script that catches the limit
// (pcall, xpcall, a resume) still ends.
TEST_F(ScriptingSystemTest, TheInstructionLimitHoldsAcrossCoroutinesAndCatches)
{
    // The first case adds up: 40 coroutines of 1000000 iterations make 40 million, so a count kept
    // for each coroutine would never trip. The catching loops would run for ever if the limit's
    // error could be swallowed, and the collector loops execute few instructions of their own.
    const struct
    {
        const char* name;
        const char* script;
    } cases[] = {
        {"coroutines running under the limit each",
         "for i = 1, 40 do coroutine.wrap(function() for j = 1, 1000000 do end end)() end"},
        {"many short coroutines", "for i = 1, 100000000 do coroutine.wrap(function() end)() end"},
        {"pcall in a loop", "while true do pcall(function() while true do end end) end"},
        {"xpcall in a loop", "while true do xpcall(function() while true do end end, function(e) return e end) end"},
        {"a resume in a loop",
         "while true do coroutine.resume(coroutine.create(function() while true do end end)) end"},
        {"collecting in a loop", "while true do collectgarbage() end"},
        {"stepping the collector in a loop", "while true do collectgarbage('step') end"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases share one state, so each also starts from a state that has just been stopped
        // by the limit.
        const std::string message = Run(c.script);
        EXPECT_NE(message.find("script ran too long"), std::string::npos) << message;
    }
    // Traced: co(1) yields 1 + 1 = 2 and co(5) returns 5 * 2 = 10. pcall puts true before the
    // three results, making 4. inner yields 7 from within pcall and, when resumed, returns 8.
    EXPECT_EQ(Run("local co = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end) "
                  "assert(co(1) == 2 and co(5) == 10) "
                  "local ok, e = pcall(error, 'plain') assert(not ok and e == 'plain') "
                  "assert(select('#', pcall(function() return 1, 2, 3 end)) == 4) "
                  "local inner = coroutine.wrap(function() pcall(coroutine.yield, 7) return 8 end) "
                  "assert(inner() == 7 and inner() == 8) "
                  "assert(collectgarbage() == 0 and collectgarbage('count') > 0)"),
              "")
        << "ordinary coroutines and catches work as before, a yield inside pcall included";

    // A pause of 0 with a huge step multiplier would make every allocation a whole collection, in
    // every later call: the settings stay within bounds, and each answer is the setting before.
    EXPECT_EQ(Run("collectgarbage('setpause', 0) collectgarbage('setstepmul', 1e9) "
                  "for i = 1, 1e5 do local t = {} end "
                  "assert(collectgarbage('setpause', 200) == 100) assert(collectgarbage('setstepmul', 200) == 400) "
                  "assert(collectgarbage('setpause') == 200) assert(collectgarbage('setpause', 200) == 100)"),
              "");
}

TEST_F(ScriptingSystemTest, WithoutAStateEveryEntryPointAnswersSafely)
{
    LogCapture failures;
    // With 0 as the second argument the Lua state can't be created, yet the object itself is built
    // and must stay usable.
    ScriptingSystem refused(pointers, 0);
    EXPECT_EQ(refused.GetState(), nullptr);
    EXPECT_TRUE(failures.Contains("Failed to create lua state"));
    // The script is valid and present, so the empty references below come from the missing state
    // and not from a missing file.
    WriteScript("Assets/Scripts/m.lua", "return {on_update = function() end}");
    ExpectNoRefs(refused.RunScript("Assets/Scripts/m.lua"));
    EXPECT_FALSE(refused.CallFunction(0));
    ScriptRefs refs;
    // An invented reference: Release must clear the slot even when there is no state to give it
    // back to.
    refs.on_init = 3;
    refs.Release(refused.GetState(), LUA_REGISTRYINDEX);
    ExpectNoRefs(refs);
}
