/*
 * Turns recorded touches into delegate events and a scaled pressed or hovered look. The touch
 * callbacks just store states and positions in m_touches; ProcessInput later refreshes the hit
 * area, maps the points through the inverse matrix into the drawable's own space and tests them
 * there. ProcessTouches updates the look and lets Notify call the delegates. A delegate may remove
 * touches, change the delegate list or delete the button, so the loops look things up again after
 * a call. Scaling the drawable is matched by the opposite scaling of the hit area.
 */
#include "Graphics/Objects/BaseButton.h"

#include "Console/Console.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Utilities/Assert.h"

#include <algorithm>

namespace
{
// A developer switch kept for the console; no draw path shows the outlines.
[[maybe_unused]] ConsoleVariable geometryOutlines("button.geometry_outlines",
                                                  "Flag to display button geometry outlines", "0");

uint32_t TouchMaskOf(int32_t index)
{
    // Index 2 gives 0x4. An index outside 0 to 3 gives 0xF, which matches a delegate listening to
    // any of those four touches.
    return index >= 0 && index <= 3 ? 1u << index : 0xFu;
}

bool WasTouching(int32_t state)
{
    return state == BUTTON_TOUCH_BEGAN || state == BUTTON_TOUCH_MOVED;
}
} // namespace

CBaseButton::CBaseButton(CInput* input, const std::string& name, bool scale)
    : m_pInput(input), m_name(name), m_scaleOnPress(scale), m_scaleOnHover(scale)
{
    if (m_pInput)
        m_pInput->AddListener(this);
}

CBaseButton::~CBaseButton()
{
    // Unregistered first, so that the input no longer reaches a button that is being taken apart.
    if (m_pInput)
        m_pInput->RemoveListener(this);
    // When a delegate deletes the button during ProcessTouches this flag is still set, and
    // ResetTouches would merely postpone its work.
    m_processing = false;
    ResetTouches();
    // The list is moved out first, so a delegate that answers RemoveButton by calling
    // RemoveDelegate finds nothing there and cannot disturb this loop.
    const std::vector<SButtonDelegateInfo> delegates = std::move(m_delegates);
    for (const SButtonDelegateInfo& info : delegates)
        if (info.delegate)
            info.delegate->RemoveButton(this);
}

void CBaseButton::TouchBegan(int32_t index, const STouchPoint& position)
{
    const CVec2 at = ToVec2(position);
    // All three positions begin at the same point, and an entry left under this index is replaced.
    m_touches[index] = SButtonTouch{index, BUTTON_TOUCH_BEGAN, BUTTON_TOUCH_NONE, at, at, at};
}

void CBaseButton::TouchMoved(int32_t index, const STouchPoint& position)
{
    UpdateTouch(index, BUTTON_TOUCH_MOVED, position);
}

void CBaseButton::TouchEnded(int32_t index, const STouchPoint& position)
{
    UpdateTouch(index, BUTTON_TOUCH_ENDED, position);
}

void CBaseButton::UpdateTouch(int32_t index, int32_t state, const STouchPoint& position)
{
    auto found = m_touches.find(index);
    // A touch without an entry, for example one dropped by ResetTouches, stays ignored until it
    // begins again.
    if (found == m_touches.end())
        return;
    SButtonTouch& touch = found->second;
    // One step of history is kept. Several updates between two ProcessInput calls leave the last
    // two states and positions to be evaluated.
    touch.previousState = touch.state;
    touch.state = state;
    touch.previous = touch.current;
    touch.current = ToVec2(position);
}

void CBaseButton::TouchRemoved(int32_t index)
{
    m_touches.erase(index);
}

void CBaseButton::ResetTouches()
{
    m_resetPending = false;
    // ProcessTouches and Notify hold references into m_touches, which clearing would leave
    // dangling. The reset is noted and carried out when the loop is done.
    if (m_processing)
    {
        m_resetPending = true;
        return;
    }
    RemovePressedLook();
    m_touches.clear();
}

void CBaseButton::AddDelegate(const SButtonDelegateInfo& info)
{
    // A delegate may be listed several times with different masks, and gets one AddButton per
    // entry.
    m_delegates.push_back(info);
    if (info.delegate)
        info.delegate->AddButton(this);
}

void CBaseButton::RemoveDelegate(IButtonDelegate* delegate)
{
    // Entries are erased before the delegate is told, and it gets one RemoveButton per erased
    // entry to balance AddDelegate.
    const size_t removed = std::erase_if(m_delegates, [&](const SButtonDelegateInfo& info)
                                         { return info.delegate == delegate; });
    for (size_t i = 0; delegate && i < removed; ++i)
        delegate->RemoveButton(this);
}

void CBaseButton::SetDisabled(bool disabled)
{
    if (IsDisabled() == disabled)
        return;
    // Drops held touches so that a press does not carry over the switch. During ProcessTouches
    // this is delayed until the loop ends.
    ResetTouches();
    m_flags = disabled ? (m_flags | DisabledFlag) : (m_flags & ~DisabledFlag);
}

void CBaseButton::SetInvisibleAndDisabled()
{
    _WMAssert(false, "Calling empty base method: CBaseButton::SetInvisibleAndDisabled().",
              "Framework/NewFramework/Graphics/Objects/BaseButton", __PRETTY_FUNCTION__, __LINE__);
}

void CBaseButton::SetVisibleAndEnabled()
{
    _WMAssert(false, "Calling empty base method: CBaseButton::SetVisibleAndEnabled().",
              "Framework/NewFramework/Graphics/Objects/BaseButton", __PRETTY_FUNCTION__, __LINE__);
}

void CBaseButton::SetCustomHitArea(std::unique_ptr<CBoundingGeometryBase> area)
{
    m_customHitArea = std::move(area);
    // Creates a second shape that ScaledHitArea refills on later calls. A null area returns the
    // button to its default one.
    m_scaledCustomHitArea = m_customHitArea ? m_customHitArea->GetScaled(CVec2(1.0f, 1.0f)) : nullptr;
}

const CBoundingGeometryBase& CBaseButton::GetHitArea() const
{
    if (m_customHitArea)
        return *m_customHitArea;
    return m_defaultHitArea;
}

const CBoundingGeometryBase& CBaseButton::ScaledHitArea()
{
    if (m_customHitArea)
    {
        // The result is a reference to a member that the next call overwrites.
        m_customHitArea->GetScaled(m_hitAreaScale, *m_scaledCustomHitArea);
        return *m_scaledCustomHitArea;
    }
    m_defaultHitArea.GetScaled(m_hitAreaScale, m_scaledDefaultHitArea);
    return m_scaledDefaultHitArea;
}

void CBaseButton::ProcessInput()
{
    UpdateHitArea();
    // False means that a delegate deleted the button, so no member may be touched after it.
    if (ProcessTouches())
        UpdateHoverLook();
}

bool CBaseButton::ProcessTouches()
{
    m_hovered = false;
    m_pointerOver = false;
    const bool hovering = m_pInput && m_pInput->TouchHasFlags(0, TOUCH_HOVER);
    if (!hovering && m_touches.empty() && !(m_pInput && m_pInput->TouchHasFlags(0, TOUCH_DOWN)))
    {
        // No pointer and no touch to test against the hit area.
        return true;
    }
    const CBoundingGeometryBase& area = ScaledHitArea();
    if (hovering)
    {
        const STouchPoint hover = m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_HOVER);
        // The area is in the drawable's local coordinates, so the screen position has to be mapped
        // back first.
        m_hovered = area.ContainsPoint(m_inverseMatrix.TransformPoint(ToVec2(hover)));
    }
    if (m_hovered)
        m_pointerOver = true;
    else if (m_pInput && m_pInput->TouchHasFlags(0, TOUCH_DOWN))
        m_pointerOver = area.ContainsPoint(
            m_inverseMatrix.TransformPoint(ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_CURRENT))));
    // Placed after the pointer tests, so a disabled button still knows whether the pointer is over
    // it.
    if (IsDisabled())
        return true;

    const CDeletionWatch watch(*this);
    m_processing = true;
    // Walks a copy of the indices, because delegates can change m_touches during the loop. Each
    // index is then looked up again.
    m_touchOrder.clear();
    for (const auto& [index, touch] : m_touches)
        m_touchOrder.push_back(index);
    for (int32_t index : m_touchOrder)
    {
        auto found = m_touches.find(index);
        if (found == m_touches.end())
            continue;
        SButtonTouch& touch = found->second;
        const bool currentInside = area.ContainsPoint(m_inverseMatrix.TransformPoint(touch.current));
        const bool previousInside = area.ContainsPoint(m_inverseMatrix.TransformPoint(touch.previous));
        // The look appears when a touch begins inside or slides in, and goes when it ends or lies
        // outside. A move that stays inside changes nothing.
        if (touch.state == BUTTON_TOUCH_BEGAN && currentInside)
            ApplyPressedLook();
        else if (touch.state == BUTTON_TOUCH_MOVED && WasTouching(touch.previousState) && currentInside &&
                 !previousInside)
            ApplyPressedLook();
        else if (touch.state == BUTTON_TOUCH_ENDED || !currentInside)
            RemovePressedLook();

        if (m_touches.empty())
            break;
        // The area was computed before the look changed, so this whole pass tests against one
        // size. The new hit area scale counts from the next pass.
        Notify(touch, area, watch);
        if (watch.IsDeleted())
            return false;
        if (m_touches.empty())
            break;
        // A notification may have removed the touch.
        found = m_touches.find(index);
        // An ended touch is erased after Notify has used it; left in place, its release would be
        // reported again on the next pass.
        if (found != m_touches.end() && found->second.state == BUTTON_TOUCH_ENDED)
            m_touches.erase(found);
    }
    m_processing = false;
    // Carries out a reset requested by a delegate, now that no reference into m_touches is in use.
    if (m_resetPending)
        ResetTouches();
    return true;
}

void CBaseButton::Notify(SButtonTouch& touch, const CBoundingGeometryBase& area, const CDeletionWatch& watch)
{
    const bool startInside = area.ContainsPoint(m_inverseMatrix.TransformPoint(touch.start));
    const bool currentInside = area.ContainsPoint(m_inverseMatrix.TransformPoint(touch.current));
    const bool previousInside = area.ContainsPoint(m_inverseMatrix.TransformPoint(touch.previous));
    const bool began = touch.state == BUTTON_TOUCH_BEGAN;
    const bool moved = touch.state == BUTTON_TOUCH_MOVED;
    const bool ended = touch.state == BUTTON_TOUCH_ENDED;
    // The outcome is fixed before any delegate runs, and the table order is the order of sending,
    // so a release comes before its tap. A touch that started outside and ends inside gives a
    // release without a tap. One that crosses the edge outwards gives both MOVED_OUT and
    // MOVED_OUTSIDE.
    const struct
    {
        uint32_t event;
        bool happened;
    } events[] = {
        {BUTTON_EVENT_DOWN_INSIDE, began && startInside},
        {BUTTON_EVENT_MOVED_INSIDE, moved && currentInside},
        {BUTTON_EVENT_RELEASED_INSIDE, ended && currentInside},
        {BUTTON_EVENT_TAPPED, ended && startInside && currentInside},
        {BUTTON_EVENT_MOVED_OUT,
         moved && WasTouching(touch.previousState) && !currentInside && previousInside},
        {BUTTON_EVENT_MOVED_OUTSIDE, moved && !currentInside},
    };
    // Copied because the touch may be erased by a callback, and the check after the call still
    // needs the index.
    const int32_t index = touch.index;
    const uint32_t touchMask = TouchMaskOf(index);
    // Delegates may be added or removed by the notifications: walk by position.
    for (size_t i = 0; i < m_delegates.size(); ++i)
    {
        // A copy, since a delegate that adds another can make the vector move its elements.
        const SButtonDelegateInfo info = m_delegates[i];
        if (!info.delegate || (info.touchMask & touchMask) == 0)
            continue;
        for (const auto& [event, happened] : events)
        {
            if (!happened || (info.eventMask & event) == 0)
                continue;
            if (event == BUTTON_EVENT_RELEASED_INSIDE)
                RemovePressedLook();
            else if (event == BUTTON_EVENT_TAPPED)
                OnTapped();
            SButtonCB callback;
            callback.touchMask = touchMask;
            callback.event = event;
            callback.touch = &touch;
            info.delegate->ButtonPressed(this, callback);
            // The watch must be asked first, because m_touches is gone along with a deleted
            // button.
            if (watch.IsDeleted() || !m_touches.count(index))
                return;
        }
    }
}

void CBaseButton::ApplyPressedScale(CBasePositionableObject& drawable)
{
    if (!m_scaleOnPress || m_pressedLookApplied)
        return;
    drawable.SetScale(drawable.GetScale() * m_pressScale);
    // Shrinking the drawable also shrinks its local space on screen, so the area grows to keep the
    // touchable size. With a press scale of 0.8 the area is scaled by 1.25, and 0.8 times 1.25 is
    // 1.
    m_hitAreaScale = m_hitAreaScale / m_pressScale;
    m_pressedLookApplied = true;
}

void CBaseButton::RemovePressedScale(CBasePositionableObject& drawable)
{
    if (!m_scaleOnPress || !m_pressedLookApplied)
        return;
    // Divides the factor out again instead of restoring a saved scale, so scaling applied
    // meanwhile, such as the hover look, survives. The scale must not be zero.
    drawable.SetScale(drawable.GetScale() / m_pressScale);
    m_hitAreaScale = m_hitAreaScale * m_pressScale;
    m_pressedLookApplied = false;
}

void CBaseButton::UpdateHoverScale(CBasePositionableObject& drawable)
{
    if (!m_scaleOnHover)
        return;
    // Disabling stops a new hover look from starting, but one already applied stays until the
    // pointer leaves.
    if (m_hovered && !m_hoverLookApplied && !IsDisabled())
    {
        drawable.SetScale(drawable.GetScale() * m_hoverScale);
        m_hitAreaScale = m_hitAreaScale / m_hoverScale;
        m_hoverLookApplied = true;
    }
    else if (!m_hovered && m_hoverLookApplied)
    {
        drawable.SetScale(drawable.GetScale() / m_hoverScale);
        m_hitAreaScale = m_hitAreaScale * m_hoverScale;
        m_hoverLookApplied = false;
    }
}

void CBaseButton::ShowAndEnable(CBasePositionableObject& drawable, bool on)
{
    drawable.SetVisible(on);
    // Hiding also drops held touches, through SetDisabled.
    SetDisabled(!on);
}

void CBaseButton::UpdateInverseMatrix(CBasePositionableObject& drawable)
{
    drawable.UpdateMatrix(false);
    // Inverts again when the matrix has changed. The m_placed test covers the first call, when
    // there is no earlier matrix to compare with.
    if (m_placed && drawable.GetMatrix() == m_invertedMatrix)
        return;
    m_invertedMatrix = drawable.GetMatrix();
    drawable.GetMatrix().Invert(m_inverseMatrix);
    m_placed = true;
}

std::optional<CVec2> CBaseButton::GetScreenCentre() const
{
    CMatrix toScreen;
    // Inverting the inverse gives the way from local space to the screen. There is no answer
    // before the first placement or when the matrix cannot be inverted.
    if (!m_placed || !m_inverseMatrix.Invert(toScreen))
        return std::nullopt;
    std::vector<CVec2> outline;
    GetHitArea().GetOutline(outline);
    if (outline.empty())
        return std::nullopt;
    CVec2 low = outline.front(), high = outline.front();
    for (const CVec2& point : outline)
    {
        low = {std::min(low.x, point.x), std::min(low.y, point.y)};
        high = {std::max(high.x, point.x), std::max(high.y, point.y)};
    }
    // An outline without width or height has no usable centre.
    if (high.x <= low.x || high.y <= low.y)
        return std::nullopt;
    // The touch area is scaled about the local origin.
    const CVec2 centre((low.x + high.x) * 0.5f * m_hitAreaScale.x,
                       (low.y + high.y) * 0.5f * m_hitAreaScale.y);
    // For an outline from 0 to 100 with a hit area scale of 1.25 the local centre is 62.5, which a
    // drawable scaled by 0.8 brings back to 50.
    return toScreen.TransformPoint(centre);
}

void CBaseButton::UpdateHitAreaFrom(CBasePositionableObject& drawable, float minX, float maxX, float minY,
                                    float maxY)
{
    // Needed with a custom area too, since its points are tested through the same matrix.
    UpdateInverseMatrix(drawable);
    if (!m_customHitArea)
        m_defaultHitArea.Set(std::min(minX, maxX), std::max(minX, maxX), std::min(minY, maxY),
                             std::max(minY, maxY));
}
