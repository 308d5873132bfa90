#pragma once

#include "Math/Vec2.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <vector>

class C_GameController;

// A position in the engine's logical units.
struct STouchPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

inline CVec2 ToVec2(const STouchPoint& point)
{
    return {point.x, point.y};
}

// What the platform uses to tell one touch from another for the whole life of the touch.
using TouchKey = uint64_t;

// Touch state bits.
enum eTouchFlags : uint32_t
{
    TOUCH_BEGAN = 0x01,
    TOUCH_DOWN = 0x02,
    TOUCH_HOVER = 0x04, // a mouse pointer moving with no button held
    TOUCH_ENDED = 0x08,
};

// Key and controller-button state bits.
enum eKeyFlags : uint32_t
{
    KEY_PRESSED = 0x01,
    KEY_RELEASED = 0x04,
    KEY_HELD = 0x08,
};

// Touch positions and times kept per slot.
enum eTouchSample : uint32_t
{
    TOUCH_SAMPLE_BEGAN = 0,
    TOUCH_SAMPLE_CURRENT = 1,
    TOUCH_SAMPLE_HOVER = 2,
    TOUCH_SAMPLE_ENDED = 3,
};

// Receives input as it arrives. TouchMoved is given the slot index, the others the touch
// number the platform reported.
class IInput
{
public:
    virtual ~IInput() = default;
    virtual void TouchBegan(int32_t touchNumber, const STouchPoint& position) {}
    virtual void TouchMoved(int32_t slotIndex, const STouchPoint& position) {}
    virtual void TouchEnded(int32_t touchNumber, const STouchPoint& position) {}
    virtual void TouchRemoved(int32_t touchNumber) {}
    virtual void TouchCancelled(int32_t touchNumber) {}
    virtual void KeyDown(int32_t keyCode) {}
    virtual void KeyUp(int32_t keyCode) {}
    virtual void ResetTouches() {}
    virtual void Scroll(float delta) {}
};

// The engine's input state: six touch slots, 256 character keys and 19 controller buttons,
// the frame's scroll, and the game controller. The platform feeds events in as they arrive,
// screens read the state, and EndFrame ages it once per frame after the screens ran. Main
// thread only.
class CInput
{
public:
    static constexpr int32_t TouchSlotCount = 6;
    static constexpr int32_t TouchSampleCount = 4;
    static constexpr int32_t FirstControllerButton = 256;
    static constexpr int32_t KeyCount = 275;
    static constexpr int32_t MouseTouchType = 1;

    CInput();
    virtual ~CInput();
    CInput(const CInput&) = delete;
    CInput& operator=(const CInput&) = delete;

    virtual void TouchBegan(int32_t touchNumber, TouchKey key, int32_t touchType, float x, float y,
                            float force);
    virtual void TouchMoved(int32_t touchNumber, TouchKey key, int32_t touchType, float x, float y,
                            float force);
    virtual void TouchEnded(int32_t touchNumber, TouchKey key, int32_t touchType, float x, float y);
    virtual void TouchCancelled(int32_t touchNumber, TouchKey key, int32_t touchType);
    virtual void KeyDown(int32_t character);
    virtual void KeyUp(int32_t character);
    virtual void ControllerButtonDown(int32_t code);
    virtual void ControllerButtonUp(int32_t code);
    virtual void Scroll(float delta);

    // Called by the application every frame after the screens ran; a subclass's hook (nothing
    // to do here: the state ages in EndFrame).
    virtual void Update() {}
    virtual void PollGameController();
    virtual void EndFrame();
    void Reset();

    void AddListener(IInput* listener);
    void RemoveListener(IInput* listener);
    // The listeners now registered, the latest first.
    std::vector<IInput*> GetListeners() const;

    // The slot a touch with this key occupies, else the first free one, else -1.
    int32_t FindTouchSlot(TouchKey key) const;

    // Inline: every button asks it every frame.
    bool TouchHasFlags(int32_t slot, uint32_t mask) const
    {
        return slot >= 0 && slot < TouchSlotCount && (m_touches[static_cast<size_t>(slot)].touchFlags & mask) != 0;
    }
    STouchPoint GetTouchPosition(int32_t slot, int32_t sample) const;
    double GetTouchTime(int32_t slot, int32_t sample) const;
    bool KeyHasFlags(int32_t character, uint32_t mask) const;
    bool ControllerButtonHasFlags(int32_t code, uint32_t mask) const;
    bool AnyKeyHasFlags(uint32_t mask) const;
    bool IsUsingMouse() const;
    bool IsForceHold(int32_t slot, float minimumForce, double minimumSeconds) const;
    float GetScrollDelta() const { return m_scrollDelta; }

    C_GameController* GetGameController() const { return m_gameController.get(); }

private:
    struct STouchSlot
    {
        int32_t touchNumber = -1;
        uint32_t touchFlags = 0;
        std::array<STouchPoint, TouchSampleCount> positions{};
        std::array<double, TouchSampleCount> times{};
        float force = 1.0f;
        int32_t touchType = 0;
        std::optional<TouchKey> key; // empty while the slot is free
    };

    template <typename Call> void NotifyListeners(Call call);
    STouchSlot* SlotFor(TouchKey key);
    bool IsValidTouchSample(int32_t slot, int32_t sample) const;
    void SetKeyDown(int32_t code);
    void SetKeyUp(int32_t code);
    void AgeKeys();
    void AgeTouches();

    std::array<STouchSlot, TouchSlotCount> m_touches{};
    std::array<uint32_t, KeyCount> m_keyFlags{};
    std::unique_ptr<C_GameController> m_gameController;
    // Entries removed while listeners are being called are nulled and erased afterwards.
    std::list<IInput*> m_listeners;
    int32_t m_notifyDepth = 0;
    float m_scrollDelta = 0.0f;
};
