#include "Game/Screens/Scripting/ScriptedScreen.h"

#include "IO/File/BaseFileIO.h"
#include "Support/LuaChunks.h"
#include "Support/TempFolder.h"
#include "Tests/Game/Screens/Popups/PopupFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace
{
// Scripted popups over the parent, their scripts in a folder in front of the shipped assets.
class ScriptedScreenTest : public PopupTest
{
protected:
    ScriptedScreenTest()
    {
        services.app.m_pFileIO->AssetPolicy.AddPath(CFilePolicy::ENTRY_DIRECTORY, scripts.Path() + "/");
        parent->m_pScriptingSystem = &system;
    }
    // The popups go while the scripting system they call still lives.
    ~ScriptedScreenTest() override
    {
        parent->DestroyScreenTree();
        parent = new PopupParent();
    }

    void WriteScript(const std::string& text) { scripts.Write("Assets/Scripts/test.lua", text); }

    ScriptedScreen* OpenScript()
    {
        ScriptedScreenData data("Assets/Scripts/test.lua");
        return Open(new ScriptedScreen(nullptr), &data);
    }

    std::string Global(const char* name) { return LuaChunks::Eval(system, name); }

    // The centre of the scene's button of that name on the screen.
    CVec2 ButtonCentre(const ScriptedScreen& popup, const std::string& name)
    {
        for (const CBaseButton* button : popup.GetScene().buttons)
            if (button->GetName() == name)
                if (std::optional<CVec2> centre = button->GetScreenCentre())
                    return *centre;
        ADD_FAILURE() << "no button " << name;
        return {};
    }

    // Takes the popup away as the screen tree does once it stopped: Uninit, then delete.
    void TakeAway(ScriptedScreen* popup)
    {
        parent->RemoveChildScreen(popup);
        popup->DestroyScreenTree();
    }

    // The functions the registry holds: the references taken of script functions.
    int RegistryFunctions()
    {
        lua_State* state = system.GetState();
        int count = 0;
        lua_pushnil(state);
        while (lua_next(state, LUA_REGISTRYINDEX) != 0)
        {
            count += lua_isfunction(state, -1) ? 1 : 0;
            lua_pop(state, 1);
        }
        return count;
    }

    TempFolder scripts;
    ScriptingSystem system{services.app};
};
} // namespace

TEST_F(ScriptedScreenTest, AModuleWithOnlyOnUpdateGetsTheFrameDelta)
{
    WriteScript("calls = {} local M = {} function M.on_update(dt) calls[#calls + 1] = dt end return M");
    ScriptedScreen* popup = OpenScript();
    EXPECT_EQ(popup->GetScriptRefs().on_init, ScriptRefs::NoReference);
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    lua_State* state = system.GetState();
    EXPECT_EQ(lua_gettop(state), 0); // every frame's call left the stack as it found it
    lua_getglobal(state, "calls");
    const auto frames = static_cast<int>(lua_rawlen(state, -1));
    lua_rawgeti(state, -1, 1);
    EXPECT_FLOAT_EQ(static_cast<float>(lua_tonumber(state, -1)), Step);
    lua_settop(state, 0);
    EXPECT_GT(frames, 1);

    popup->BackButtonPressed();
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    popup->ClosePopup();
    EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_CLOSED) || IsDead(*popup));
    EXPECT_FALSE(log.Contains("failed to execute script"));
}

TEST_F(ScriptedScreenTest, CallbacksRunAtThePopupsMoments)
{
    WriteScript("events = '' local M = {} "
                "function M.on_init() events = events .. 'init ' "
                "  ui.make_quad_button('go', {0, 0}, {60, 40}, function() events = events .. 'go ' end) "
                "  ui.make_quad_button('quiet', {0, 80}, {60, 40}, nil) "
                "  ui.make_quad_button('broken', {0, -80}, {60, 40}, function() error('button broke') end) end "
                "function M.on_back_button() events = events .. 'back ' end "
                "function M.on_update(dt) if looping then looping = false while true do end end end "
                "function M.on_cleanup() events = events .. 'cleanup ' "
                "  cleanupMade = pcall(ui.make_empty, {0, 0}) end "
                "return M");
    ScriptedScreen* popup = OpenScript();
    EXPECT_EQ(Global("events"), "init ");
    ASSERT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_OPENING);
    popup->BackButtonPressed();
    EXPECT_EQ(Global("events"), "init ");
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    popup->BackButtonPressed();
    EXPECT_EQ(Global("events"), "init back ");

    // A press of a button without a callback leaves the touch to others; a press with one
    // consumes it. The buttons take their place in the first input pass while static.
    Frame();
    const CVec2 quiet = ButtonCentre(*popup, "quiet");
    input.TouchBegan(0, 7, 0, quiet.x, quiet.y, 1.0f);
    Frame();
    input.TouchEnded(0, 7, 0, quiet.x, quiet.y);
    Frame();
    EXPECT_EQ(Global("events"), "init back ");
    const CVec2 go = ButtonCentre(*popup, "go");
    Tap(go);
    Frame();
    EXPECT_EQ(Global("events"), "init back go ");

    // A failing button and an endless update are reported; the popup goes on.
    Tap(ButtonCentre(*popup, "broken"));
    Frame();
    EXPECT_TRUE(log.Contains("failed to execute script"));
    EXPECT_TRUE(log.Contains("button broke"));
    EXPECT_TRUE(log.Contains("virtual void ScriptedScreen::ButtonPressed(CBaseButton *, SButtonCB &)"));
    EXPECT_FALSE(input.TouchHasFlags(0, ~0u));
    log.Clear();
    lua_pushboolean(system.GetState(), 1);
    lua_setglobal(system.GetState(), "looping");
    Frame();
    EXPECT_TRUE(log.Contains("script ran too long"));
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    EXPECT_EQ(lua_gettop(system.GetState()), 0);
    Tap(go);
    Frame();
    EXPECT_EQ(Global("events"), "init back go go ");

    // Closing: cleanup runs with no scene to build in, and every reference is let go.
    const int referencesOpen = RegistryFunctions();
    popup->ClosePopup();
    for (int i = 0; i < 320 && !IsDead(*popup); ++i)
        Frame();
    ASSERT_TRUE(IsDead(*popup));
    TakeAway(popup);
    EXPECT_EQ(Global("events"), "init back go go cleanup ");
    EXPECT_EQ(Global("cleanupMade"), "false");
    EXPECT_EQ(RegistryFunctions(), referencesOpen - 6); // four callbacks and two buttons'
    EXPECT_EQ(system.GetLiveObjectCount(), 0u);
}

TEST_F(ScriptedScreenTest, EachOpeningReadsTheScriptAgain)
{
    WriteScript("opened = (opened or 0) + 1 return {on_init = function() version = 1 end}");
    ScriptedScreen* first = OpenScript();
    EXPECT_EQ(Global("version"), "1");
    TakeAway(first);
    WriteScript("opened = (opened or 0) + 1 return {on_init = function() version = 2 end}");
    OpenScript();
    EXPECT_EQ(Global("version"), "2");
    EXPECT_EQ(Global("opened"), "2");
}

TEST_F(ScriptedScreenTest, ABrokenScriptOrPacketLeavesAnEmptyPopup)
{
    WriteScript("return {");
    ScriptedScreen* broken = OpenScript();
    EXPECT_TRUE(log.Contains("Failed to load Assets/Scripts/test.lua script"));
    ASSERT_TRUE(RunUntil(*broken, CPopupScreenBase::POPUP_STATIC));
    broken->BackButtonPressed();
    EXPECT_EQ(broken->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    TakeAway(broken);

    IScreenData other;
    auto* refused = Open(new ScriptedScreen(nullptr), &other);
    EXPECT_TRUE(log.Contains("ScriptedScreen needs a ScriptedScreenData packet"));
    EXPECT_TRUE(RunUntil(*refused, CPopupScreenBase::POPUP_STATIC));
}
