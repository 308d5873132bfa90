#include "Game/Screens/Scripting/ScriptedScreen.h"

#include "BaseApplication/Input.h"
#include "Graphics/Objects/BaseButton.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"

#include <lua.hpp>

#include <algorithm>

namespace
{
const char* ErrorText(lua_State* state)
{
    const char* text = lua_tostring(state, -1);
    return text ? text : "(error object is not a string)";
}
} // namespace

ScriptedScreen::ScriptedScreen(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    SetFlags(GetFlags() | FLAG_HOLD_INPUT);
    m_bProcessLayers = true;
}

ScriptedScreen::~ScriptedScreen()
{
    // No script function may reach the scene once the popup is gone.
    if (System() && &System()->GetActiveScene() == &m_Scene)
        System()->SetActiveScene(nullptr);
}

void ScriptedScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    const auto* packet = dynamic_cast<const ScriptedScreenData*>(data);
    if (!packet)
        SKY_LOG("ScriptedScreen needs a ScriptedScreenData packet; the popup stays empty");
    if (!System())
        SKY_LOG("No scripting system; the popup stays empty");
    auto* root = new CBasePositionableObject();
    AddObject(root, nullptr, true, 1);
    m_Scene.root = root;
    m_Scene.buttonDelegate = this;
    m_Scene.assetBag = GetAssetBag().get();
    m_Scene.popup = this;
    if (!packet || !System())
        return;
    System()->SetActiveScene(&m_Scene);
    m_Refs = System()->RunScript(packet->scriptPath);
    if (PushCallback(m_Refs.on_init))
        CallScript(0, "virtual void ScriptedScreen::Init(IScreenData *)", false);
}

void ScriptedScreen::Uninit()
{
    CPopupScreenBase::Uninit();
    // The layers went with everything the script made: no handle may reach them from here on,
    // on_cleanup included, and no object can be made.
    if (System())
        System()->ForgetAllObjects();
    m_Scene.root = nullptr;
    m_Scene.buttons.clear();
    m_Scene.assetBag = nullptr;
    m_Scene.buttonDelegate = nullptr;
    if (PushCallback(m_Refs.on_cleanup))
        CallScript(0, "virtual void ScriptedScreen::Uninit()", true);
    lua_State* state = System() ? System()->GetState() : nullptr;
    for (const ActiveUiScene::SButtonCallback& callback : m_Scene.callbacks)
        if (state)
            luaL_unref(state, LUA_REGISTRYINDEX, callback.reference);
    m_Scene.callbacks.clear();
    m_Refs.Release(state, LUA_REGISTRYINDEX);
    if (state)
        lua_gc(state, LUA_GCCOLLECT, 0);
}

void ScriptedScreen::BackButtonPressed()
{
    if (GetPopupState() == POPUP_STATIC && PushCallback(m_Refs.on_back_button))
        CallScript(0, "virtual void ScriptedScreen::BackButtonPressed()", false);
}

void ScriptedScreen::ChildScreenClosed(const std::string& name, bool hidden)
{
    ShowAllButtons();
}

void ScriptedScreen::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    if (!PushCallback(m_Refs.on_update))
        return;
    lua_pushnumber(System()->GetState(), time.deltaSeconds);
    CallScript(1, "virtual void ScriptedScreen::Process(const GameTime &)", true);
}

void ScriptedScreen::ProcessInput(const GameTime& time)
{
    CPopupScreenBase::ProcessInput(time);
    if (GetPopupState() != POPUP_STATIC)
        return;
    m_InputButtons.assign(m_Scene.buttons.begin(), m_Scene.buttons.end());
    for (CBaseButton* button : m_InputButtons)
    {
        // A press before this one may have destroyed it, or closed the popup.
        if (GetPopupState() != POPUP_STATIC ||
            std::find(m_Scene.buttons.begin(), m_Scene.buttons.end(), button) == m_Scene.buttons.end())
            continue;
        button->ProcessInput();
    }
}

void ScriptedScreen::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    auto found = std::find_if(m_Scene.callbacks.begin(), m_Scene.callbacks.end(),
                              [button](const ActiveUiScene::SButtonCallback& entry) { return entry.button == button; });
    if (found == m_Scene.callbacks.end())
        return;
    lua_State* state = System()->GetState();
    lua_rawgeti(state, LUA_REGISTRYINDEX, found->reference);
    if (lua_isfunction(state, -1))
        CallScript(0, "virtual void ScriptedScreen::ButtonPressed(CBaseButton *, SButtonCB &)", true);
    else
    {
        SKY_LOG("callback reference is not a function");
        lua_settop(state, 0);
    }
    if (m_pInput)
        m_pInput->Reset();
}

bool ScriptedScreen::PushCallback(int32_t reference)
{
    if (!System() || !System()->GetState() || reference == LUA_NOREF || reference == LUA_REFNIL)
        return false;
    lua_State* state = System()->GetState();
    lua_rawgeti(state, LUA_REGISTRYINDEX, reference);
    if (lua_isfunction(state, -1))
        return true;
    lua_pop(state, 1);
    return false;
}

void ScriptedScreen::CallScript(int nargs, const char* operation, bool logged)
{
    lua_State* state = System()->GetState();
    if (!System()->CallFunction(nargs))
    {
        if (logged)
            SKY_LOG("failed to execute script");
        _WMAssert(false, ErrorText(state), __FILE__, operation, __LINE__);
    }
    lua_settop(state, 0);
}
