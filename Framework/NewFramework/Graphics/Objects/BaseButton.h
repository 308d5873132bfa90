#pragma once

#include "BaseApplication/Input.h"
#include "Math/CollisionDetection/BoundingGeometry.h"
#include "Math/Matrix.h"
#include "Math/Vec2.h"
#include "Utilities/DeletionWatch.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CBasePositionableObject;
class CInput;
class IButtonDelegate;

// The states of a touch a button records.
enum eButtonTouchState : int32_t
{
    BUTTON_TOUCH_NONE = 0,
    BUTTON_TOUCH_BEGAN = 1,
    BUTTON_TOUCH_MOVED = 2,
    BUTTON_TOUCH_ENDED = 4,
};

// Notifications, also the bits of a delegate's event mask.
enum eButtonEvent : uint32_t
{
    BUTTON_EVENT_DOWN_INSIDE = 1,
    BUTTON_EVENT_RELEASED_INSIDE = 2,
    BUTTON_EVENT_MOVED_INSIDE = 4,
    BUTTON_EVENT_TAPPED = 8,
    BUTTON_EVENT_MOVED_OUT = 16,     // moved from inside to outside
    BUTTON_EVENT_MOVED_OUTSIDE = 32, // moved while outside
    BUTTON_EVENT_ALL = 63,
};

// One touch as the button saw it, positions in screen space.
struct SButtonTouch
{
    int32_t index = 0;
    int32_t state = BUTTON_TOUCH_NONE;
    int32_t previousState = BUTTON_TOUCH_NONE;
    CVec2 start;
    CVec2 current;
    CVec2 previous;
};

// What a notification carries.
struct SButtonCB
{
    uint32_t touchMask = 0; // 1, 2, 4 or 8 for touches 0 to 3; 15 above
    uint32_t reserved = 0;
    uint32_t event = 0;
    const SButtonTouch* touch = nullptr;
};

// A delegate's registration: which touches (bit i for touch i; touches above 3 match any of
// bits 0-3) and which events it hears.
struct SButtonDelegateInfo
{
    uint32_t touchMask = 0xF;
    uint8_t eventMask = BUTTON_EVENT_ALL;
    IButtonDelegate* delegate = nullptr;
};

// Turns the touches the input reports into notifications. Once a frame ProcessInput tests them
// against a hit area in the drawable's local space and tells the delegates. While a touch
// holds the button it shrinks (the pressed look), and it grows while a mouse hovers over it;
// the hit area is scaled against the look so the touch area keeps its screen size. The
// concrete buttons pair this with something drawable.
class CBaseButton : public IInput, public CWatchedForDeletion
{
public:
    static constexpr float DefaultPressScale = 0.9f;
    static constexpr float DefaultHoverScale = 1.05f;

    CBaseButton(CInput* input, const std::string& name, bool scale);
    ~CBaseButton() override;
    CBaseButton(const CBaseButton&) = delete;
    CBaseButton& operator=(const CBaseButton&) = delete;

    void TouchBegan(int32_t index, const STouchPoint& position) override;
    void TouchMoved(int32_t index, const STouchPoint& position) override;
    void TouchEnded(int32_t index, const STouchPoint& position) override;
    void TouchRemoved(int32_t index) override;
    // Runs after the current ProcessInput when called from inside it.
    void ResetTouches() override;

    // Refreshes the hit area, tests the touches and notifies, then updates the hover look.
    virtual void ProcessInput();
    virtual void AddDelegate(const SButtonDelegateInfo& info);
    void RemoveDelegate(IButtonDelegate* delegate);
    virtual void OnTapped() {}
    virtual void ApplyPressedLook() {}
    virtual void RemovePressedLook() {}
    // Disabling clears the touches; a disabled button notifies nobody.
    virtual void SetDisabled(bool disabled);
    virtual void SetInvisibleAndDisabled();
    virtual void SetVisibleAndEnabled();
    // Refreshes the inverse matrix and the default hit box from the drawable.
    virtual void UpdateHitArea() {}
    virtual void UpdateHoverLook() {}

    // Replaces the default hit box for good (local space of the drawable).
    void SetCustomHitArea(std::unique_ptr<CBoundingGeometryBase> area);
    const CBoundingGeometryBase& GetHitArea() const;
    // Where a touch lands in the middle of the touch area, in screen points, as of the last
    // ProcessInput; nothing before the button was first placed, or while its touch area has no
    // extent (a button drawn from a missing frame), as no touch can land in it then.
    std::optional<CVec2> GetScreenCentre() const;
    // Whether a ProcessInput has placed the button on the screen.
    bool IsPlaced() const { return m_placed; }
    // True when no touch or pointer reaches the button this frame and nothing of the last one
    // is left to undo (hover, pointer over, hover look): testing the touches changes nothing.
    bool IsUntouched() const
    {
        return m_touches.empty() && !m_hovered && !m_pointerOver && !m_hoverLookApplied &&
               !(m_pInput && m_pInput->TouchHasFlags(0, TOUCH_HOVER | TOUCH_DOWN));
    }
    const CVec2& GetHitAreaScale() const { return m_hitAreaScale; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    bool IsDisabled() const { return (m_flags & DisabledFlag) != 0; }
    bool IsHovered() const { return m_hovered; }
    bool IsPointerOver() const { return m_pointerOver; }
    bool IsPressedLookApplied() const { return m_pressedLookApplied; }
    void SetPressScale(float scale) { m_pressScale = scale; }
    void SetHoverScale(float scale) { m_hoverScale = scale; }
    // The two looks one by one, before the button is first touched.
    void SetPressLook(bool on) { m_scaleOnPress = on; }
    void SetHoverLook(bool on) { m_scaleOnHover = on; }
    bool HasPressLook() const { return m_scaleOnPress; }
    bool HasHoverLook() const { return m_scaleOnHover; }
    // Enlarges the area that takes touches against the drawn button, before it is first touched.
    void SetHitAreaScale(const CVec2& scale) { m_hitAreaScale = scale; }
    const std::map<int32_t, SButtonTouch>& GetTouches() const { return m_touches; }

protected:
    // For buttons whose look is their drawable's scale.
    void ApplyPressedScale(CBasePositionableObject& drawable);
    void RemovePressedScale(CBasePositionableObject& drawable);
    void UpdateHoverScale(CBasePositionableObject& drawable);
    // Updates the drawable's world matrix and keeps its inverse; the default hit box becomes
    // the rectangle given (local space) unless a custom hit area is set.
    void UpdateHitAreaFrom(CBasePositionableObject& drawable, float minX, float maxX, float minY, float maxY);
    // The same without touching the default hit box.
    void UpdateInverseMatrix(CBasePositionableObject& drawable);
    // Shows and enables the button, or hides and disables it.
    void ShowAndEnable(CBasePositionableObject& drawable, bool on);

private:
    static constexpr uint32_t DisabledFlag = 0x1;

    // A touch the button has seen moves on; unknown touches are ignored.
    void UpdateTouch(int32_t index, int32_t state, const STouchPoint& position);
    const CBoundingGeometryBase& ScaledHitArea();
    // False when a notification deleted the button.
    bool ProcessTouches();
    void Notify(SButtonTouch& touch, const CBoundingGeometryBase& area, const CDeletionWatch& watch);

    std::unique_ptr<CBoundingGeometryBase> m_customHitArea;
    AABoundingBox2D m_defaultHitArea;
    // The hit area times the hit-area scale, rebuilt each ProcessInput (scaling the area in
    // place and back would let rounding change its size over the frames).
    std::unique_ptr<CBoundingGeometryBase> m_scaledCustomHitArea;
    AABoundingBox2D m_scaledDefaultHitArea;
    CInput* m_pInput;
    std::vector<SButtonDelegateInfo> m_delegates;
    std::map<int32_t, SButtonTouch> m_touches;
    std::vector<int32_t> m_touchOrder; // scratch of ProcessInput
    uint32_t m_flags = 0;
    std::string m_name;
    CMatrix m_inverseMatrix;
    // The drawable's world matrix the inverse was taken from: a button at rest keeps its inverse.
    CMatrix m_invertedMatrix;
    bool m_placed = false; // the inverse matrix has been taken from the drawable
    CVec2 m_hitAreaScale{1.0f, 1.0f};
    bool m_pressedLookApplied = false;
    bool m_hoverLookApplied = false;
    float m_pressScale = DefaultPressScale;
    float m_hoverScale = DefaultHoverScale;
    bool m_scaleOnPress;
    bool m_scaleOnHover;
    bool m_hovered = false;
    bool m_pointerOver = false;
    bool m_processing = false;
    bool m_resetPending = false;
    // Cleared by the destructor, so ProcessInput stops when a notification deletes the button.
};
