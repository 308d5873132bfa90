/*
 * Turns platform touch, key, controller and scroll events into state that screens can read for a
 * frame, and passes the events on to registered listeners. The event methods write into touch
 * slots or key flags and notify at once, except that touch moves are only stored and are reported
 * by the ageing step. EndFrame has to run after the frame's readers, because it turns began and
 * pressed into plain down and held, clears ended and released states and zeroes the scroll.
 */
#include "BaseApplication/Input.h"

#include "Platform/Core.h"
#include "Platform/GameController.h"

#include <algorithm>

namespace
{
constexpr int32_t LastCharacter = 255;

// Characters share one entry for both cases.
int32_t KeyIndex(int32_t character)
{
    // For example 'q' (113) gives 113 - 97 + 65 = 81, the entry of 'Q'. Codes from 256 up pass
    // through unchanged, so controller buttons can use the same lookup.
    return character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character;
}

bool IsCharacter(int32_t code)
{
    return code >= 0 && code <= LastCharacter;
}

bool IsControllerButton(int32_t code)
{
    return code >= CInput::FirstControllerButton && code < CInput::KeyCount;
}

bool IsValidSlot(int32_t slot)
{
    return slot >= 0 && slot < CInput::TouchSlotCount;
}
} // namespace

CInput::CInput() : m_gameController(CreatePlatformGameController())
{
    Reset();
}

CInput::~CInput() = default;

template <typename Call> void CInput::NotifyListeners(Call call)
{
    // The depth counts nested notifications, since a listener may cause another event from inside
    // its callback. Nulled entries are erased only when the outermost loop ends, so no loop loses
    // the node it stands on.
    ++m_notifyDepth;
    for (IInput* listener : m_listeners)
        if (listener)
            call(*listener);
    if (--m_notifyDepth == 0)
        m_listeners.remove(nullptr);
}

void CInput::AddListener(IInput* listener)
{
    // Adding at the front means the latest listener is called first, and one added during a
    // notification is not reached by the loop already running.
    m_listeners.push_front(listener);
}

void CInput::RemoveListener(IInput* listener)
{
    // Erasing a node while a loop stands on it would invalidate that loop's iterator, so during a
    // notification the entry is only nulled.
    if (m_notifyDepth == 0)
        m_listeners.remove(listener);
    else
        std::replace(m_listeners.begin(), m_listeners.end(), listener, static_cast<IInput*>(nullptr));
}

std::vector<IInput*> CInput::GetListeners() const
{
    std::vector<IInput*> listeners;
    for (IInput* listener : m_listeners)
        if (listener)
            listeners.push_back(listener);
    return listeners;
}

int32_t CInput::FindTouchSlot(TouchKey key) const
{
    // The whole array is searched for the key before a free slot is considered; otherwise a free
    // slot ahead of the touch's own would give one touch two slots.
    for (int32_t slot = 0; slot < TouchSlotCount; ++slot)
        if (m_touches[slot].key == key)
            return slot;
    for (int32_t slot = 0; slot < TouchSlotCount; ++slot)
        if (!m_touches[slot].key)
            return slot;
    return -1;
}

CInput::STouchSlot* CInput::SlotFor(TouchKey key)
{
    const int32_t slot = FindTouchSlot(key);
    return slot < 0 ? nullptr : &m_touches[slot];
}

void CInput::TouchBegan(int32_t touchNumber, TouchKey key, int32_t touchType, float x, float y, float force)
{
    // With all six slots held by other keys there is no slot, and the touch is dropped without
    // telling the listeners.
    STouchSlot* touch = SlotFor(key);
    if (!touch)
        return;
    touch->positions[TOUCH_SAMPLE_BEGAN] = touch->positions[TOUCH_SAMPLE_CURRENT] = {x, y};
    touch->times[TOUCH_SAMPLE_BEGAN] = touch->times[TOUCH_SAMPLE_CURRENT] = CCore::GetTime();
    // Clears began, down and hover, then sets began and down: a hovering mouse goes from 0x04 to
    // 0x03.
    touch->touchFlags = (touch->touchFlags & ~0x07u) | TOUCH_BEGAN | TOUCH_DOWN;
    touch->touchNumber = touchNumber;
    touch->key = key;
    touch->touchType = touchType;
    touch->force = force;
    NotifyListeners([&](IInput& listener)
                    { listener.TouchBegan(touchNumber, touch->positions[TOUCH_SAMPLE_BEGAN]); });
}

void CInput::TouchMoved(int32_t touchNumber, TouchKey key, int32_t touchType, float x, float y, float force)
{
    STouchSlot* touch = SlotFor(key);
    // A touch that began this frame keeps its began position until the frame ends.
    if (!touch || (touch->touchFlags & TOUCH_BEGAN))
        return;
    int32_t sample = TOUCH_SAMPLE_CURRENT;
    // A mouse moving with no button down writes only the hover sample, so the current sample keeps
    // describing presses.
    if (touchType == MouseTouchType && !(touch->touchFlags & TOUCH_DOWN))
    {
        touch->touchFlags |= TOUCH_HOVER;
        sample = TOUCH_SAMPLE_HOVER;
    }
    touch->touchNumber = touchNumber;
    touch->key = key;
    // Listeners are not told here. AgeTouches reports the last stored position, so several moves
    // in one frame become one call.
    touch->times[sample] = CCore::GetTime();
    touch->positions[sample] = {x, y};
    touch->touchType = touchType;
    touch->force = force;
}

void CInput::TouchEnded(int32_t touchNumber, TouchKey key, int32_t touchType, float x, float y)
{
    STouchSlot* touch = SlotFor(key);
    if (!touch)
        return;
    touch->positions[TOUCH_SAMPLE_ENDED] = {x, y};
    // Replaces every other bit, so the touch no longer counts as down. The slot itself stays
    // occupied until AgeTouches, which leaves the ended position readable for the rest of the
    // frame.
    touch->touchFlags = TOUCH_ENDED;
    touch->times[TOUCH_SAMPLE_ENDED] = CCore::GetTime();
    touch->force = 1.0f;
    touch->touchType = touchType;
    NotifyListeners([&](IInput& listener)
                    { listener.TouchEnded(touchNumber, touch->positions[TOUCH_SAMPLE_ENDED]); });
}

void CInput::TouchCancelled(int32_t touchNumber, TouchKey key, int32_t touchType)
{
    // Searches for the exact key instead of using SlotFor, which would hand an unknown key a free
    // slot and mark it ended.
    auto found = std::find_if(m_touches.begin(), m_touches.end(),
                              [key](const STouchSlot& touch) { return touch.key == key; });
    if (found == m_touches.end())
        return;
    found->touchFlags = TOUCH_ENDED;
    // A cancel brings no position, so the last current one stands in as the place where the touch
    // ended.
    found->positions[TOUCH_SAMPLE_ENDED] = found->positions[TOUCH_SAMPLE_CURRENT];
    found->force = 1.0f;
    found->touchType = touchType;
    NotifyListeners([&](IInput& listener) { listener.TouchCancelled(touchNumber); });
}

void CInput::SetKeyDown(int32_t code)
{
    uint32_t& flags = m_keyFlags[KeyIndex(code)];
    // A repeated key down while the key is held leaves the flags alone, so KEY_PRESSED is not
    // raised again, but the listeners still hear each repeat.
    if (!(flags & KEY_HELD))
        flags = KEY_PRESSED | KEY_HELD;
    NotifyListeners([&](IInput& listener) { listener.KeyDown(code); });
}

void CInput::SetKeyUp(int32_t code)
{
    // Overwrites held and pressed together; AgeKeys clears the released bit at the end of the
    // frame.
    m_keyFlags[KeyIndex(code)] = KEY_RELEASED;
    NotifyListeners([&](IInput& listener) { listener.KeyUp(code); });
}

void CInput::KeyDown(int32_t character)
{
    if (IsCharacter(character))
        SetKeyDown(character);
}

void CInput::KeyUp(int32_t character)
{
    if (IsCharacter(character))
        SetKeyUp(character);
}

void CInput::ControllerButtonDown(int32_t code)
{
    if (IsControllerButton(code))
        SetKeyDown(code);
}

void CInput::ControllerButtonUp(int32_t code)
{
    if (IsControllerButton(code))
        SetKeyUp(code);
}

void CInput::Scroll(float delta)
{
    // Adds up every scroll event of the frame, while listeners receive the single steps.
    m_scrollDelta += delta;
    NotifyListeners([&](IInput& listener) { listener.Scroll(delta); });
}

void CInput::PollGameController()
{
    if (m_gameController)
        m_gameController->Poll();
}

void CInput::EndFrame()
{
    AgeKeys();
    AgeTouches();
    m_scrollDelta = 0.0f;
}

void CInput::AgeKeys()
{
    for (uint32_t& flags : m_keyFlags)
    {
        // A newly pressed key goes from 0x09 to 0x08 and stays there while held; a released one
        // goes from 0x04 to 0. Pressed and released are therefore each visible until one EndFrame.
        if (flags & KEY_RELEASED)
            flags = 0;
        else
            flags &= ~KEY_PRESSED;
    }
}

void CInput::AgeTouches()
{
    for (int32_t slot = 0; slot < TouchSlotCount; ++slot)
    {
        STouchSlot& touch = m_touches[slot];
        if (touch.touchFlags & TOUCH_ENDED)
        {
            // A mouse keeps its slot and rests hovering where its button came up.
            touch.touchFlags = 0;
            if (touch.touchType == MouseTouchType)
            {
                touch.touchFlags = TOUCH_HOVER;
                touch.positions[TOUCH_SAMPLE_HOVER] = touch.positions[TOUCH_SAMPLE_ENDED];
            }
            else
            {
                // Dropping the key is what frees the slot for another touch.
                touch.key.reset();
                touch.touchNumber = -1;
            }
            // The hover sample is left out because a mouse has just had it set above.
            touch.positions[TOUCH_SAMPLE_BEGAN] = touch.positions[TOUCH_SAMPLE_CURRENT] =
                touch.positions[TOUCH_SAMPLE_ENDED] = {};
            // An ended touch must not go on to the moved report below.
            continue;
        }
        // Began lasts until this point, then becomes plain down (0x03 to 0x02).
        if (touch.touchFlags & TOUCH_BEGAN)
        {
            touch.touchFlags = TOUCH_DOWN;
            touch.positions[TOUCH_SAMPLE_CURRENT] = touch.positions[TOUCH_SAMPLE_BEGAN];
        }
        // Runs for every touch that is down, including one that has just begun or has not moved,
        // so listeners get one call per frame for each.
        if (touch.touchFlags & TOUCH_DOWN)
            NotifyListeners([&](IInput& listener)
                            { listener.TouchMoved(slot, touch.positions[TOUCH_SAMPLE_CURRENT]); });
    }
}

void CInput::Reset()
{
    for (STouchSlot& touch : m_touches)
    {
        if (touch.touchType == MouseTouchType)
        {
            // The mouse pointer is still there: it only stops pressing.
            touch.touchFlags = TOUCH_HOVER;
            touch.positions[TOUCH_SAMPLE_BEGAN] = touch.positions[TOUCH_SAMPLE_CURRENT] =
                touch.positions[TOUCH_SAMPLE_ENDED] = {};
        }
        else
        {
            // Default values also empty the key, so the slot is free again.
            touch = STouchSlot{};
        }
    }
    m_keyFlags.fill(0);
    m_scrollDelta = 0.0f;
    // Listeners get this one call instead of an ended or cancelled call for each touch. During
    // construction the list is still empty.
    NotifyListeners([](IInput& listener) { listener.ResetTouches(); });
}

bool CInput::IsValidTouchSample(int32_t slot, int32_t sample) const
{
    return IsValidSlot(slot) && sample >= 0 && sample < TouchSampleCount;
}

STouchPoint CInput::GetTouchPosition(int32_t slot, int32_t sample) const
{
    // A slot outside 0 to 5 or a sample outside 0 to 3 gives the origin, which a caller cannot
    // tell from a real touch at 0, 0.
    return IsValidTouchSample(slot, sample) ? m_touches[slot].positions[sample] : STouchPoint{};
}

double CInput::GetTouchTime(int32_t slot, int32_t sample) const
{
    return IsValidTouchSample(slot, sample) ? m_touches[slot].times[sample] : 0.0;
}

bool CInput::KeyHasFlags(int32_t character, uint32_t mask) const
{
    // The range check comes first because the code indexes the array. It accepts controller codes
    // 256 to 274 as well as characters.
    return character >= 0 && character < KeyCount && (m_keyFlags[KeyIndex(character)] & mask) != 0;
}

bool CInput::ControllerButtonHasFlags(int32_t code, uint32_t mask) const
{
    return IsControllerButton(code) && (m_keyFlags[code] & mask) != 0;
}

bool CInput::AnyKeyHasFlags(uint32_t mask) const
{
    return std::any_of(m_keyFlags.begin(), m_keyFlags.end(),
                       [mask](uint32_t flags) { return (flags & mask) != 0; });
}

bool CInput::IsUsingMouse() const
{
    // Looks at slot 0 alone, and at the type last stored there, which remains after a touch ends.
    return m_touches[0].touchType == MouseTouchType;
}

bool CInput::IsForceHold(int32_t slot, float minimumForce, double minimumSeconds) const
{
    if (!IsValidSlot(slot))
        return false;
    const STouchSlot& touch = m_touches[slot];
    // The hold is measured up to the last stored sample, not to the present time: began at 10.0
    // and last moved at 10.6 gives 0.6, which passes a minimum of 0.5. Both comparisons are
    // strict, so a force equal to the minimum fails.
    return (touch.touchFlags & TOUCH_DOWN) && touch.force > minimumForce &&
           touch.times[TOUCH_SAMPLE_CURRENT] - touch.times[TOUCH_SAMPLE_BEGAN] > minimumSeconds;
}
