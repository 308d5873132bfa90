#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Screens/Scripting/GameScriptLibraries.h"
#include "Scripting/ScriptingSystem.h"

#include <string>
#include <vector>

// What a scripted popup runs.
class ScriptedScreenData : public IScreenData
{
public:
    explicit ScriptedScreenData(std::string path = {}) : scriptPath(std::move(path)) {}
    std::string scriptPath;
};

// A popup whose content and behaviour come from a Lua script: the script builds into the
// popup's scene with the script libraries and gets called at the popup's moments (on_init,
// on_update(dt), on_back_button, on_cleanup) and on presses of its buttons. A failing callback
// is reported and the popup goes on. Screens beneath get no input while it stands.
class ScriptedScreen : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "ScriptedScreen";

    explicit ScriptedScreen(CGameSystemPointers* pointers);
    ~ScriptedScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    const ScriptRefs& GetScriptRefs() const { return m_Refs; }
    const GameActiveUiScene& GetScene() const { return m_Scene; }

private:
    // Calls the registered function, when there is one, with the numbers; a failure is reported for
    // the operation (logged first when logged is set) and the popup goes on.
    ScriptingSystem::ECallbackResult CallScript(int32_t reference, const char* operation, bool logged,
                                                std::initializer_list<double> arguments = {});
    ScriptingSystem* System() const { return m_pScriptingSystem; }

    ScriptRefs m_Refs;
    GameActiveUiScene m_Scene;
    // The scene's buttons as this frame's input pass found them (a callback may destroy some).
    std::vector<CBaseButton*> m_InputButtons;
};
