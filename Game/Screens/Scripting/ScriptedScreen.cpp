/*
 * Runs a popup out of a Lua script. Init fills the scene the script libraries build into, makes it
 * the active one and runs the script, which yields the references of its callbacks. From then on
 * the popup's own moments and its buttons' presses go through CallScript, where a failure is
 * reported and the Lua stack emptied. Uninit cuts the scene off from the destroyed objects before
 * the last callback, then gives the Lua references back.
 */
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
    // Null for an error value that is neither a string nor a number, such as a table.
    const char* text = lua_tostring(state, -1);
    return text ? text : "(error object is not a string)";
}
} // namespace

ScriptedScreen::ScriptedScreen(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    SetFlags(GetFlags() | FLAG_HOLD_INPUT);
    m_bProcessLayers = true;
}

// The address is compared so that a scene which another popup has made active since stays active.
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
    // The scene is complete before it becomes active, because the script may already build objects
    // while RunScript executes it.
    System()->SetActiveScene(&m_Scene);
    m_Refs = System()->RunScript(packet->scriptPath);
    CallScript(m_Refs.on_init, "virtual void ScriptedScreen::Init(IScreenData *)", false);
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
    // Runs before the references are released below, since on_cleanup is itself one of them.
    CallScript(m_Refs.on_cleanup, "virtual void ScriptedScreen::Uninit()", true);
    lua_State* state = System() ? System()->GetState() : nullptr;
    for (const ActiveUiScene::SButtonCallback& callback : m_Scene.callbacks)
        if (state)
            luaL_unref(state, LUA_REGISTRYINDEX, callback.reference);
    m_Scene.callbacks.clear();
    m_Refs.Release(state, LUA_REGISTRYINDEX);
    // A full collection after the references are gone, so closures that only they kept alive are
    // freed now.
    if (state)
        lua_gc(state, LUA_GCCOLLECT, 0);
}

void ScriptedScreen::BackButtonPressed()
{
    if (GetPopupState() == POPUP_STATIC)
        CallScript(m_Refs.on_back_button, "virtual void ScriptedScreen::BackButtonPressed()", false);
}

void ScriptedScreen::ChildScreenClosed(const std::string& name, bool hidden)
{
    ShowAllButtons();
}

void ScriptedScreen::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    CallScript(m_Refs.on_update, "virtual void ScriptedScreen::Process(const GameTime &)", true,
               {time.deltaSeconds});
}

void ScriptedScreen::ProcessInput(const GameTime& time)
{
    CPopupScreenBase::ProcessInput(time);
    if (GetPopupState() != POPUP_STATIC)
        return;
    // A copy is walked because a callback may change m_Scene.buttons, which would invalidate its
    // iterators. Each pointer is looked up in the live list before it is used.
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
    // The reference is read before the script runs. The callback may change m_Scene.callbacks, so
    // the iterator must not be used after this call.
    if (CallScript(found->reference, "virtual void ScriptedScreen::ButtonPressed(CBaseButton *, SButtonCB &)",
                   true) == ScriptingSystem::ECallbackResult::NoFunction)
        SKY_LOG("callback reference is not a function");
    if (m_pInput)
        m_pInput->Reset();
}

ScriptingSystem::ECallbackResult ScriptedScreen::CallScript(int32_t reference, const char* operation,
                                                            bool logged,
                                                            std::initializer_list<double> arguments)
{
    if (!System())
        return ScriptingSystem::ECallbackResult::NoFunction;
    const ScriptingSystem::ECallbackResult result = System()->CallReference(reference, arguments);
    if (result != ScriptingSystem::ECallbackResult::Failed)
        return result;
    lua_State* state = System()->GetState();
    if (logged)
        SKY_LOG("failed to execute script");
    // The message belongs to the Lua value on top of the stack, so it is reported before the stack
    // is cleared.
    _WMAssert(false, ErrorText(state), __FILE__, operation, __LINE__);
    lua_settop(state, 0);
    return result;
}
