#pragma once

#include "Game/Simulation/PlayerScript.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CBaseScreen;
union SDL_Event;
class CInput;
class CScreenManager;

// Where a scripted touch lands on the control of that name: the shown, enabled button of that name among
// the input's listeners, else the first screen of the tree that names such a control. Nothing, with
// the reason, when none has it (yet) or two enabled buttons share the name. With an index from
// 0, the button at that place among the enabled ones of the name in reading order (rows from the
// top of the screen, each from the left).
std::optional<CVec2> FindScriptTouchTarget(const std::string& name, const CInput& input,
                                           const CBaseScreen& root, std::string& error, int32_t index = -1);

// Plays a script's input steps as the platform's events, one frame's worth at a time: Advance,
// after a frame, plans the next frame's event. Without a window, Deliver, at the start of that
// frame where the platform's events arrive, hands it to the screens' input through the same path
// as the window's events: touches are a finger's, with pressure, and escape is also the back
// button, as the window's pump makes it. In a window the event goes into SDL's queue at once, as
// the mouse (the left button) and the keyboard would put it there, and the window's pump delivers
// it at the start of the next frame.
// So the screens see a touch begin, move and end in separate frames as they would from a finger,
// and the input ages its state itself at the frame's end. Main thread only.
class CScriptedInput
{
public:
    enum class eProgress
    {
        Running,
        Done,
        Failed,
    };

    // Called once a frame while the step runs; Done once its last event has been through one
    // frame's screens. A control not found within the step's max frames, or a touch step that
    // does not fit the touch held (none to drag on, one still down), fails with the reason.
    eProgress Advance(const SScriptStep& step, CScreenManager& screens, std::string& error);
    void Deliver(CScreenManager& screens);
    bool IsTouchHeld() const { return m_Held.has_value(); }

private:
    struct SEvent
    {
        enum class eKind
        {
            Press,
            Move,
            Release,
            KeyDown,
            KeyUp,
            Rest,  // a frame in which the touch or key stays as it is
            Hover, // the mouse pointer moves with no button down
            Text,  // typed text, as the window's text input gives it
        };
        eKind Kind = eKind::Press;
        CVec2 At{};
        float Pressure = 1.0f;
        int32_t KeyCode = 0;
        std::string Text{};
    };

    // False while the step's control is not there yet; a step that cannot run fails.
    bool Plan(const SScriptStep& step, CScreenManager& screens, std::string& error, bool& failed);
    // The text in pieces of the window's text events, each return its key going down and up.
    void PlanTyping(const std::string& text);
    void PlanTouchPath(CVec2 from, CVec2 to, uint32_t moves, float pressure, bool press, bool release);
    void DeliverTouch(CInput& input, const SEvent& event);
    // The touch a drag leaves down, from the moment its event is planned.
    void NoteHeldTouch(const SEvent& event);
    // The event as the window's mouse and keyboard make it, into SDL's queue.
    void PushToWindow(const SEvent& event);
    static SDL_Event WindowEventOf(const SEvent& event);

    std::vector<SEvent> m_Plan;
    size_t m_Next = 0;
    bool m_Planned = false;
    uint32_t m_FramesWaited = 0;
    std::optional<SEvent> m_Pending;
    // The touch left down by a drag: where it rests, with its pressure.
    std::optional<SEvent> m_Held;
    // Where the last hover left the mouse pointer.
    std::optional<CVec2> m_Pointer;
};
