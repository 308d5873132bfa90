/*
 * Runs short Lua chunks against the engine's script libraries and checks both the results in Lua
 * and the C++ objects behind them. Run gives back the error message, or an empty string when the
 * chunk succeeds; Eval gives the value of an expression as text. Lua globals set by one Run are
 * still there for the next within a test, so later lines use objects made by earlier ones. The
 * scene, its root and the services come from ScriptFixture, and some tests take one of them away
 * to reach the error paths.
 */
#include "Tests/Framework/NewFramework/Scripting/ScriptFixture.h"

#include "Graphics/Objects/BaseButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Networking/WMAPI/SpecialEvents.h"
#include "Support/AnalyticsRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ScriptLibrariesTest = ScriptFixture;

namespace
{
// Counts the C functions in a global library by walking its table; other values in it are not
// counted. The global must be a table, since lua_next cannot walk anything else.
size_t FunctionCount(lua_State* state, const char* library)
{
    lua_getglobal(state, library);
    size_t count = 0;
    lua_pushnil(state);
    while (lua_next(state, -2) != 0)
    {
        count += lua_iscfunction(state, -1) ? 1 : 0;
        // Drops the value and leaves the key, which lua_next needs to find the following entry.
        lua_pop(state, 1);
    }
    // The last lua_next has already popped the key, so only the library table is left to remove.
    lua_pop(state, 1);
    return count;
}

// Tells whether the global and the entry in Lua's table of loaded modules are the very same table,
// not merely equal copies.
bool GlobalIsLoadedModule(lua_State* state, const char* library)
{
    lua_getglobal(state, library);
    luaL_getsubtable(state, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_getfield(state, -1, library);
    // From the top the stack holds the loaded entry, the table of loaded modules and the global.
    // The table check matters because a library missing from both places would compare nil with
    // nil and pass.
    const bool same = lua_istable(state, -1) && lua_rawequal(state, -1, -3);
    lua_pop(state, 3);
    return same;
}
} // namespace

TEST_F(ScriptLibrariesTest, TheEngineLibrariesAreGlobalsAndLoadedModules)
{
    // The numbers are exact, so adding or removing a library function means changing its count
    // here.
    const std::pair<const char*, size_t> libraries[] = {
        {"analytics", 1}, {"animation", 3},   {"assets", 2},       {"loc", 2}, {"special_events", 1},
        {"time", 1},      {"transitions", 9}, {"ui", 29},          {"window", 2},
    };
    for (const auto& [name, count] : libraries)
    {
        EXPECT_EQ(FunctionCount(L(), name), count) << name;
        EXPECT_TRUE(GlobalIsLoadedModule(L(), name)) << name;
    }
    EXPECT_EQ(Eval("require('ui') == ui"), "true");
}

TEST_F(ScriptLibrariesTest, MakersNeedAContextAndAScene)
{
    // Two conditions with similar messages are told apart here: "scene not set" for no active
    // scene, and "scene is not set" for no ScriptContext.
    system.SetActiveScene(nullptr);
    for (const char* maker : {"ui.make_empty({0, 0})", "ui.make_sprite({0, 0}, 'newshared', 'newshared_button')",
                              "ui.make_text({0, 0}, 'oetztype_24', 'x')", "ui.make_quad_button('q', {0, 0}, {4, 4})",
                              "ui.make_button('b', {0, 0}, 'newshared', 'newshared_button')"})
        EXPECT_MESSAGE(Run(maker), "scene not set");
    // The refused makers left nothing behind under the root.
    EXPECT_TRUE(root->GetChildren().empty());

    // The scene comes back first, so that the missing context is the only cause of the errors
    // below.
    system.SetActiveScene(&scene);
    IBasePointers* context = ScriptContext;
    ScriptContext = nullptr;
    EXPECT_MESSAGE(Run("ui.make_empty({0, 0})"), "scene is not set");
    EXPECT_MESSAGE(Run("loc.get_text('x')"), "scene is not set");
    EXPECT_MESSAGE(Run("transitions.create()"), "scene is not set");
    // ScriptContext is global and must be put back. The checks above are EXPECTs, which do not
    // leave the test on failure, so this line is reached.
    ScriptContext = context;
}

TEST_F(ScriptLibrariesTest, MadeObjectsHangUnderTheRootWithTheirChildren)
{
    // Children may be given singly, like a, or in a table, like {b, c}. The trailing 5 and 'x' are
    // passed over without an error.
    ASSERT_EQ(Run("a = ui.make_empty({1, 2}) b = ui.make_empty({0, 0}) c = ui.make_empty({0, 0}) "
                  "s = ui.make_sprite({10, 20}, 'newshared', 'newshared_button', a, {b, c}, 5, 'x')"),
              "");
    // Only the sprite is directly under the root: a, b and c now belong to it.
    ASSERT_EQ(std::distance(root->GetChildren().begin(), root->GetChildren().end()), 1);
    const CBasePositionableObject& sprite = root->GetChildren().front();
    EXPECT_EQ(sprite.GetXY(), CVec2(10, 20));
    std::vector<CVec2> children;
    for (const CBasePositionableObject& child : sprite.GetChildren())
        children.push_back(child.GetXY());
    EXPECT_EQ(children, (std::vector<CVec2>{{1, 2}, {0, 0}, {0, 0}}));
    // The position adds up through the parents: (1 + 10) + (2 + 20) = 33.
    EXPECT_EQ(Eval("ui.get_xy_concat(a)[1] + ui.get_xy_concat(a)[2]"), "33.0");

    // add_child moves a child from its parent.
    EXPECT_EQ(Run("ui.add_child(b, a) assert(ui.get_xy_concat(a)[1] == 11)"), "");
    EXPECT_EQ(Eval("#ui.get_wh(s)"), "2");
    // Inside a table of children a number is an error, unlike the loose 5 above.
    EXPECT_MESSAGE(Run("ui.make_empty({0, 0}, {b, 7})"), "bad argument #-1");
}

TEST_F(ScriptLibrariesTest, ArgumentsAreCheckedWithTheirMessages)
{
    ASSERT_EQ(Run("t = ui.make_text({0, 0}, 'oetztype_24', 'hello') e = ui.make_empty({0, 0}) "
                  "b = ui.make_quad_button('q', {0, 0}, {10, 10}, nil)"),
              "");
    // The handles are valid but of the wrong class for the call: t is a text, e a plain object.
    // The -1 in "bad argument #-1" is a stack index, as a table element has no argument position
    // of its own.
    const std::pair<const char*, const char*> cases[] = {
        {"ui.make_empty({1, 2, 3})", "vec2 must be a table with 2 elements"},
        {"ui.make_empty({1})", "vec2 must be a table with 2 elements"},
        {"ui.make_empty({1, 'x'})", "bad argument #-1"},
        {"ui.make_quad_button('q', {0, 0}, {1, 1}, 5)", "not nil or function"},
        {"ui.get_button_enabled(t)", "not a CBaseButton"},
        {"ui.set_text(e, 'x')", "not a CTextObject"},
        {"ui.set_texture(t, 'newshared', 'newshared_button')", "not a CSprite"},
        {"ui.set_visible(e, nil)", "boolean expected, got nil"},
        {"ui.set_xy({}, 1, 2)", "userdata expected, got table"},
        {"ui.set_secondary_colour_multiply_r(t, {1, 1, 1})", "not a CSprite"},
        {"ui.set_text_style(t, 5)", "table expected, got number"},
        {"ui.set_text_style(t, {colour = {1, 2, 3}})", "vec4 must be a table with 4 elements"},
        {"ui.set_alignment(e, 9, 0)", "unknown alignment"},
    };
    for (const auto& [call, message] : cases)
        EXPECT_MESSAGE(Run(call), message);
    EXPECT_EQ(Run("ui.set_button_enabled(b, false) assert(not ui.get_button_enabled(b))"), "");
    // A C function such as print is accepted as a callback just like a Lua function.
    EXPECT_EQ(Run("ui.make_button_with_compoundsprite('c', {0, 0}, ui.make_compound({0, 0}, 'x', 'y'), print)"), "");
    EXPECT_EQ(Run("print(1, nil, true)"), "");
}

TEST_F(ScriptLibrariesTest, TextStylesAndWrapping)
{
    ASSERT_EQ(Run("t = ui.make_text({0, 0}, 'oetztype_24', 'hello')"), "");
    // The text is the only object made so far, so it is the root's first child.
    const auto* text = dynamic_cast<const CTextObject*>(&root->GetChildren().front());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Run("ui.set_text_style(t, {colour = {10, 20, 30, 40}, outline_colour = {1, 2, 3, 255}})"), "");
    EXPECT_TRUE(text->HasOutline());
    EXPECT_EQ(text->GetOutlineColour(), CRGBA(1, 2, 3, 255));
    EXPECT_EQ(Run("ui.set_text_style(t, {colour = {255, 128.9, 0, 255}})"), "");
    // A style without outline_colour takes away the outline set by the style before it.
    EXPECT_FALSE(text->HasOutline());
    // Fractions of a colour channel are cut off, not rounded: 128.9 becomes 128.
    EXPECT_EQ(text->GetTopColour(), CRGBA(255, 128, 0, 255));
    // The style table itself is empty and the colour comes through __index, so the fields must be
    // read with metamethods, not raw.
    EXPECT_EQ(Run("ui.set_text_style(t, setmetatable({}, {__index = {second_colour = {0, 0, 255, 255}}}))"), "");
    EXPECT_EQ(text->GetBottomColour(), CRGBA(0, 0, 255, 255));
    EXPECT_EQ(Run("ui.set_text(t, 'a longer text') ui.set_wrap(t, 200) ui.refresh_vertices(t)"), "");
    EXPECT_EQ(text->GetText(), "a longer text");
}

TEST_F(ScriptLibrariesTest, HandlesOfDeletedObjectsAreRefused)
{
    // p owns kid and the button b, while cb is a second button outside p. Only b has a function to
    // call; cb gets nil.
    ASSERT_EQ(Run("p = ui.make_empty({0, 0}) kid = ui.make_empty({0, 0}, nil) ui.add_child(p, kid) "
                  "pressed = 0 b = ui.make_quad_button('q', {0, 0}, {40, 40}, function() pressed = pressed + 1 end) "
                  "ui.add_child(p, b) c = ui.make_compound({0, 0}, 'x', 'y') "
                  "cb = ui.make_button_with_compoundsprite('c', {0, 0}, c, nil)"),
              "");
    EXPECT_EQ(scene.buttons.size(), 2u);
    // Two buttons but one callback, because a nil callback stores no reference.
    EXPECT_EQ(scene.callbacks.size(), 1u);
    // Making the button from the compound sprite used up the handle c.
    EXPECT_MESSAGE(Run("ui.set_xy(c, 1, 1)"), "invalid handle");

    const size_t live = system.GetLiveObjectCount();
    EXPECT_EQ(Run("ui.destroy(p)"), "");
    // Destroying p takes its children along: p, kid and b make three.
    EXPECT_EQ(system.GetLiveObjectCount(), live - 3);
    for (const char* stale : {"ui.set_xy(p, 1, 1)", "ui.get_xy(kid)", "ui.set_button_enabled(b, true)", "ui.destroy(b)"})
        EXPECT_MESSAGE(Run(stale), "invalid handle");
    // The destroyed button left the scene's input and its callback's reference is gone.
    EXPECT_EQ(scene.buttons.size(), 1u);
    // What is left in the scene's input is cb, which never had a callback.
    EXPECT_TRUE(scene.callbacks.empty());
    // New objects take the registry's freed places; the handles of the deleted ones stay refused.
    EXPECT_EQ(Run("n1, n2, n3 = ui.make_empty({0, 0}), ui.make_empty({0, 0}), ui.make_empty({0, 0}) "
                  "for _, n in ipairs({n1, n2, n3}) do ui.set_xy(n, 1, 1) end"),
              "");
    // Three objects died and three were made, so the count is back where it was, yet the old
    // handles must not reach the new objects.
    EXPECT_EQ(system.GetLiveObjectCount(), live);
    for (const char* stale : {"ui.set_xy(p, 1, 1)", "ui.get_xy(kid)", "ui.destroy(b)"})
        EXPECT_MESSAGE(Run(stale), "invalid handle");

    // destroy_children spares the object it is called on, so e still answers.
    EXPECT_EQ(Run("e = ui.make_empty({0, 0}, ui.make_empty({0, 0})) ui.destroy_children(e) ui.get_xy(e)"), "");
    system.ForgetAllObjects();
    EXPECT_MESSAGE(Run("ui.get_xy(e)"), "invalid handle");
}

TEST_F(ScriptLibrariesTest, WindowMeasuresTheLayout)
{
    CScreenInfo& screen = *CScreenInfo::GetInstance();
    screen.width = 480;
    screen.height = 300;
    screen.fullWidth = 520;
    screen.fullHeight = 320;
    // The size is the layout's 480x300, not the full 520x320.
    EXPECT_EQ(Eval("window.get_size()[1] .. ',' .. window.get_size()[2]"), "480.0,300.0");
    // The layout is centred in the full screen, so its top left is half the difference: (480 -
    // 520) / 2 = -20 and (300 - 320) / 2 = -10.
    EXPECT_EQ(Eval("window.get_top_left()[1] .. ',' .. window.get_top_left()[2]"), "-20.0,-10.0");
}

TEST_F(ScriptLibrariesTest, AnalyticsEventsTakeFlatParameters)
{
    AnalyticsRecorder analytics;
    EXPECT_EQ(Run("analytics.send_event('Claim', {count = 3.5, whole = 3.0, ok = true, no = false, name = 'x'})"), "");
    ASSERT_EQ(analytics.queuedEvents.size(), 1u);
    EXPECT_EQ(analytics.queuedEvents[0].name, "Claim");
    // Values are sent as text. Numbers go through an integer: 3.0 gives "3", and 3.5, which has no
    // exact integer, gives "0". Booleans become "1" and "0".
    EXPECT_EQ(analytics.queuedEvents[0].parameters,
              (std::map<std::string, std::string>{{"count", "0"}, {"whole", "3"}, {"ok", "1"}, {"no", "0"}, {"name", "x"}}));
    // The numbers in these messages are Lua's type codes: 3 is a number, 5 is a table.
    EXPECT_MESSAGE(Run("analytics.send_event('Claim', {[1] = 'a'})"), "unknown analytic table key type '3'");
    EXPECT_MESSAGE(Run("analytics.send_event('Claim', {t = {}})"), "unknown analytic table value type '5'");
    EXPECT_MESSAGE(Run("analytics.send_event('Claim')"), "table expected");
    // The refused calls queued nothing, not even the event's name.
    EXPECT_EQ(analytics.queuedEvents.size(), 1u);
}

TEST_F(ScriptLibrariesTest, ActiveEventsCarryTheirMetadata)
{
    // Must run before the CSpecialEvents below exists, as the library finds the events once that
    // object has been made.
    EXPECT_MESSAGE(Run("special_events.find_active_event('zlt5_collectible', 0)"), "special events not set");
    CSpecialEvents events;
    using namespace json_spirit;
    // The event runs from 1000 to 5000, so a search at 2000 finds it and one at 6000 does not.
    events.LoadSpecialEventList(mArray{mObject{
        {"type", "zlt5_collectible"},
        {"id", "eggs"},
        {"start", 1000},
        {"end", 5000},
        {"rewards", mArray()},
        {"metadata", mObject{{"big", int64_t(4294967301)}, {"low", -7}, {"list", mArray{1, mValue(), "x"}},
                             {"ratio", 0.5}, {"on", true}, {"gone", mValue()}}}}});
    ASSERT_EQ(Run("e = special_events.find_active_event('zlt5_collectible', 2000)"), "");
    EXPECT_EQ(Eval("e.id .. ' ' .. e.end_time"), "eggs 5000");
    // Whole numbers keep their low 32 bits: 4294967301 is 2^32 + 5, which leaves 5.
    EXPECT_EQ(Eval("e.metadata.big"), "5");
    EXPECT_EQ(Eval("e.metadata.low"), "-7");
    // A null in a list keeps its place as nil, so "x" stays at index 3 and the length is 3.
    EXPECT_EQ(Eval("#e.metadata.list .. tostring(e.metadata.list[2]) .. e.metadata.list[3]"), "3nilx");
    EXPECT_EQ(Eval("e.metadata.ratio"), "0.5");
    EXPECT_EQ(Eval("e.metadata.on and e.metadata.gone == nil"), "true");
    EXPECT_EQ(Eval("special_events.find_active_event('zlt5_collectible', 6000)"), "nil");
    // A type without an event gives nil, the same answer as an event that is over, and no error.
    EXPECT_EQ(Eval("special_events.find_active_event('zlt5_boss', 2000)"), "nil");
    EXPECT_EQ(Eval("math.type(time.server_now())"), "integer");
}

TEST_F(ScriptLibrariesTest, TransitionsAndTexts)
{
    // A negative handle is an error, while handles that merely belong to no transition are
    // ignored, even one as large as 1e12.
    EXPECT_MESSAGE(Run("transitions.pause(-1)"), "invalid transition handle");
    EXPECT_EQ(Run("transitions.pause(12345) transitions.resume(1e12) transitions.delete(99)"), "");
    ASSERT_EQ(Run("id = transitions.create()"), "");
    EXPECT_EQ(Eval("transitions.get_value(id)"), "0.0");
    EXPECT_EQ(Run("transitions.add(id, 0, 10, 1, 0)"), "");
    // Time moves only through this call: half of the one second from 0 to 10 gives 5.
    transitions.Process(0.5f);
    EXPECT_EQ(Eval("transitions.get_value(id)"), "5.0");
    EXPECT_EQ(Eval("transitions.is_ended(id)"), "false");
    EXPECT_EQ(Run("transitions.pause(id) assert(transitions.is_paused(id)) transitions.delete(id)"), "");

    // Seconds are cut towards zero: 59.9 gives 59, and -0.5 gives 0, where rounding down would
    // give -1.
    const std::pair<const char*, int32_t> durations[] = {{"59.9", 59}, {"60", 60}, {"7200", 7200}, {"-0.5", 0}};
    for (const auto& [seconds, whole] : durations)
        EXPECT_EQ(Eval(std::string("loc.get_duration_display(") + seconds + ")"), loc.FormatDurationLargestUnit(whole, false));
    // Both the known and the unknown id are compared with what loc itself answers, so the test
    // does not depend on the wording of the texts.
    for (const char* id : {"LOC_DURATIONFORMAT_Seconds", "NO_SUCH_TEXT"})
        EXPECT_EQ(Eval(std::string("loc.get_text('") + id + "')"), loc.GetText(std::string(id)));
    EXPECT_MESSAGE(Run("animation.play_once(ui.make_compound({0, 0}, 'x', 'y'))"), "CCompoundSprite doesn't have an animation");
    EXPECT_MESSAGE(Run("animation.is_paused(ui.make_empty({0, 0}))"), "not a CCompoundSprite");
    // The fixture sets only a root and a button delegate on its scene. That is enough for the
    // makers but not for use_texture, which answers as if no scene were active.
    EXPECT_MESSAGE(Run("assets.use_texture('newshared')"), "scene not set");
}
