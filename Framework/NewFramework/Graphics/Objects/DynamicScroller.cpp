/*
 * Scrolls a list of owned items by one number, the position in items, and keeps the same offset in
 * points beside it. ProcessTouches turns input into drags, wheel steps, taps and flings. Process
 * then reports single taps whose double-tap window has passed, processes the items and, unless a
 * drag is on, follows a running transition or lets the spring settle the list. Movement by either
 * path ends in LayoutItems, which places the items, records which are in view and reports a new
 * centred item. A delegate may delete the scroller inside a callback, so code that continues after
 * a notification checks for that first.
 */
#include "Graphics/Objects/DynamicScroller.h"

#include "BaseApplication/BasePointers.h"
#include "BaseApplication/Input.h"
#include "Graphics/Objects/BaseScrollerItem.h"
#include "Math/MathHelper.h"

#include <algorithm>
#include <cmath>

namespace
{
// A tap clock started this long ago has no tap pending.
constexpr double LongAgo = 1e37;
constexpr float WheelPageSeconds = 0.5f;
constexpr float FlingSeconds = 1.0f;
// A fling travels a quarter of a second's worth of its speed, and at least one item.
constexpr float FlingReach = 0.25f;
// The spring closes this share of the gap per second.
constexpr float SpringRate = 10.0f;
// Gaps smaller than this many points are closed at once.
constexpr float SpringSnapPoints = 0.125f;
constexpr float SpringSnapPointsVisibleArea = 0.1f;

// The share of the gap a spring closes in dt seconds; never more than all of it, so that a
// long frame cannot throw the list past its target.
float SpringStep(float dt)
{
    // A frame of 0.02 s closes 0.2 of the gap; from 0.1 s upwards the whole gap goes in one step.
    return std::min(SpringRate * dt, 1.0f);
}
} // namespace

// Null systems are accepted: without input ProcessTouches does nothing, and without transitions
// flings and wheel pages have no effect, while the spring still works.
CDynamicScroller::CDynamicScroller(IBasePointers* systems, float x, float y, float w, float h)
    : m_input(systems ? systems->m_pInput : nullptr),
      m_transitions(systems ? systems->m_pTransitions : nullptr)
{
    SetXY(x, y);
    SetWH(w, h);
    m_tapClock.Restart(-LongAgo);
    if (m_transitions)
        m_transition = m_transitions->CreateTransition(0, true);
}

CDynamicScroller::~CDynamicScroller()
{
    m_pendingTaps.clear();
    for (CBaseScrollerItem* item : m_items)
        delete item;
    m_items.clear();
    m_sorter.reset();
    if (m_transitions)
        m_transitions->DeleteTransition(m_transition);
}

template <typename Call> bool CDynamicScroller::NotifyDelegates(Call call)
{
    // The watch lives outside the scroller's members, so it can still be asked after a delegate
    // has deleted the scroller; m_delegates must not be read again until it has answered.
    const CDeletionWatch watch(*this);
    // By index over the live list: a delegate that adds another does not break the walk.
    for (size_t i = 0; i < m_delegates.size(); ++i)
    {
        call(*m_delegates[i]);
        if (watch.IsDeleted())
            return false;
    }
    return true;
}

void CDynamicScroller::AddDelegate(CDynamicScrollerDelegate* delegate)
{
    // A delegate added twice is still told once. The pointers are not owned and there is no way to
    // remove one, so a delegate must outlive the scroller's last notification.
    if (delegate && std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end())
        m_delegates.push_back(delegate);
}

void CDynamicScroller::AddItem(CBaseScrollerItem* item)
{
    InsertItem(item, GetItemCount());
}

void CDynamicScroller::InsertItem(CBaseScrollerItem* item, int32_t index)
{
    if (!item)
        return;
    item->SetParent(this);
    item->scroller = this;
    // Out-of-range positions go to the nearer end: in a list of 4, index -3 inserts at 0 and index
    // 99 appends at 4.
    const int32_t at = std::clamp(index, 0, GetItemCount());
    m_items.insert(m_items.begin() + at, item);
    RenumberItems();
    LayoutItems();
}

CBaseScrollerItem* CDynamicScroller::GetItem(int32_t index) const
{
    const int32_t count = GetItemCount();
    if (count == 0)
        return nullptr;
    // The remainder keeps the sign of the index, hence the correction below: with 4 items, 5 gives
    // 1, while -1 stays -1 and becomes 3.
    index %= count;
    if (index < 0)
        index += count;
    return m_items[index];
}

void CDynamicScroller::RemoveItem(int32_t index)
{
    if (index < 0 || index >= GetItemCount())
        return;
    delete m_items[index];
    m_items.erase(m_items.begin() + index);
    RenumberItems();
    LayoutItems();
}

void CDynamicScroller::DeleteItem(CBaseScrollerItem* item)
{
    // An item that is not in this list is left alone and not deleted.
    const auto found = std::find(m_items.begin(), m_items.end(), item);
    if (found != m_items.end())
    {
        m_items.erase(found);
        delete item;
    }
    RenumberItems();
    LayoutItems();
}

void CDynamicScroller::DetachItem(CBaseScrollerItem* item)
{
    const auto found = std::find(m_items.begin(), m_items.end(), item);
    if (found != m_items.end())
    {
        m_items.erase(found);
        item->scroller = nullptr;
        item->index = -1;
    }
    RenumberItems();
    LayoutItems();
}

void CDynamicScroller::PreDestroyChildren()
{
    // The items are about to be deleted as children; the list must never hold a deleted one.
    std::fill(m_items.begin(), m_items.end(), nullptr);
}

void CDynamicScroller::DestroyChildren()
{
    // The base call comes first, while the list still has its size. Clearing before LayoutItems
    // matters, because the layout dereferences each entry and would otherwise meet the null
    // pointers left by PreDestroyChildren.
    CBasePositionableObject::DestroyChildren();
    m_items.clear();
    LayoutItems();
}

void CDynamicScroller::RenumberItems()
{
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->index = static_cast<int32_t>(i);
}

bool CDynamicScroller::IsPointInside(float x, float y) const
{
    const CVec3 centre = GetAbsolutePosition();
    return std::fabs(x - centre.x) < GetHalfW() && std::fabs(y - centre.y) < GetHalfH();
}

int32_t CDynamicScroller::GetItemAtPoint(float x, float y) const
{
    if (!IsPointInside(x, y))
        return -1;
    const CVec3 origin = GetAbsolutePosition();
    const CVec2 point(x - origin.x, y - origin.y);
    int32_t nearest = -1;
    // Starting from one item length makes the search reject anything that far away or further.
    // With spacing and length 100 and P = -2, a point 30 right of the centre is 30 from item 2 and
    // 70 from item 3, so item 2 is returned.
    float nearestDistance = m_itemLength;
    for (int32_t i = 0; i < GetItemCount(); ++i)
    {
        if (!IsItemVisible(i))
            continue;
        const float distance = (m_itemSpacing * (m_position + static_cast<float>(i)) - point).Length();
        if (distance < nearestDistance)
        {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

bool CDynamicScroller::IsItemVisible(int32_t index) const
{
    const float p = m_position + static_cast<float>(index);
    const CVec2& s = m_itemSpacing;
    const float hw = GetHalfW();
    const float hh = GetHalfH();
    // The cell is one spacing long and centred on the item, and touching the edge still counts as
    // visible. With a half width of 150 and a spacing of 100, an item at p = 2 starts at exactly
    // 150 and is in view; at p = 2.1 it starts at 160 and is not. In a row s.y is 0, so the
    // vertical tests hide nothing.
    return !(hw < s.x * p - s.x / 2 || s.x * p + s.x / 2 < -hw || hh < s.y * p - s.y / 2 ||
             s.y * p + s.y / 2 < -hh);
}

void CDynamicScroller::LayoutItems()
{
    m_firstInView = 0;
    m_lastInView = -1;
    if (m_items.empty())
        return;
    int32_t centred = -1;
    float best = 1e37f;
    const int32_t count = GetItemCount();
    for (int32_t i = 0; i < count; ++i)
    {
        CBaseScrollerItem& item = *m_items[i];
        const float e = m_position + static_cast<float>(i);
        item.inView = IsItemVisible(i);
        if (item.inView)
        {
            // Last below first means that no item in view has been found yet, so this one becomes
            // the first.
            m_firstInView = m_lastInView < m_firstInView ? i : m_firstInView;
            m_lastInView = i;
        }
        // A row at rest lays out every frame: an item already in place keeps its matrices.
        const CVec2 place(m_itemSpacing.x * e, m_itemSpacing.y * e);
        if (item.GetXY() != place)
            item.SetXY(place);
        item.layoutOffset = e * m_itemLength;
        item.relativeIndex = e;
        // The strict comparison gives a tie to the lower index: at P = -1.5 items 1 and 2 are both
        // half an item away, and item 1 counts as centred.
        if (std::fabs(e) < best)
        {
            best = std::fabs(e);
            centred = i;
        }
    }
    if (centred == m_centredIndex)
        return;
    // Both indices are stored before the delegates are told, so the getters already give the new
    // state inside the callback. The notification must stay the last step, since the scroller may
    // be gone after it.
    m_previousCentredIndex = m_centredIndex;
    m_centredIndex = centred;
    NotifyDelegates([&](CDynamicScrollerDelegate& d) { d.CentredItemChanged(this, centred); });
}

float CDynamicScroller::ToItems(float pixels) const
{
    // With no item length the pixels cannot be converted, so the position stays as it is and a
    // division by zero is avoided.
    return m_itemLength != 0.0f ? pixels / m_itemLength : m_position;
}

void CDynamicScroller::SetPositionFromPixels(float pixels)
{
    m_pixelOffset = pixels;
    m_position = ToItems(pixels);
}

float CDynamicScroller::ItemsInHalfWidth() const
{
    return m_itemLength != 0.0f ? GetHalfW() * GetScale().x / m_itemLength : 0.0f;
}

void CDynamicScroller::SetScrollLimits(eScrollLimitMode mode, float margin, float overscroll)
{
    m_limitMode = mode;
    m_margin = margin;
    m_overscroll = overscroll;
    // This moves only the stored position; the items follow at the next layout.
    ClampScrollPosition(true);
}

void CDynamicScroller::ClampScrollPosition(bool withoutOverscroll)
{
    // Overscroll is allowed during drags, wheel steps and transitions, and left out where the
    // position must end within the plain limits.
    const float m = m_margin + (withoutOverscroll ? 0.0f : m_overscroll);
    const float n = static_cast<float>(GetItemCount());
    float lower = 0.0f;
    float upper = 0.0f;
    switch (m_limitMode)
    {
    case SCROLL_LIMIT_ITEM_COUNT:
        // Item i is centred at P = -i, so the last item gives the lower limit: 5 items without
        // margin allow -4 to 0.
        lower = 1.0f - n - m;
        upper = m;
        break;
    case SCROLL_LIMIT_VISIBLE_AREA:
    {
        const float g = ItemsInHalfWidth();
        // g is half the view measured in items. With 10 items and g = 2 the range is -7 to -2,
        // which keeps the outer items at the edges of the view instead of its centre.
        lower = g + 1.0f - n - m;
        upper = m - g;
        break;
    }
    default:
        return;
    }
    // A list too short for the view has lower above upper: 3 items with g = 2 give 0 and -2.
    // Taking the smaller of the two here sends each position to upper, so the first item rests at
    // its edge and the list does not jump between two limits.
    if (m_position <= lower)
        m_position = std::min(lower, upper);
    else if (m_position > upper)
        m_position = upper;
    // Keeps the offset in points in step with the clamped position. Free mode returns before this,
    // so callers that change the position set both values themselves.
    m_pixelOffset = m_position * m_itemLength;
}

void CDynamicScroller::SetScrollPosition(float position)
{
    SetScrollPosition(position, GameTime());
}

void CDynamicScroller::SetScrollPosition(float position, const GameTime& time)
{
    m_position = position;
    m_pixelOffset = position * m_itemLength;
    // The order matters: the items are laid out at the clamped position and only then processed,
    // so their Process sees the final layout.
    ClampScrollPosition(true);
    const CDeletionWatch watch(*this);
    LayoutItems();
    if (watch.IsDeleted())
        return;
    ProcessItems(time);
}

void CDynamicScroller::ProcessItems(const GameTime& time)
{
    // The loop holds iterators into the list, so an item must not add or remove items of this
    // scroller from its Process.
    for (CBaseScrollerItem* item : m_items)
        if (item->inView || !item->restsOutOfView)
            item->Process(time);
}

void CDynamicScroller::KeepWithinLimits()
{
    const float position = m_position;
    ClampScrollPosition(true);
    if (m_position != position)
        SetScrollPosition(m_position);
}

void CDynamicScroller::SetSidewaysCheck(bool enabled, float toleranceDegrees)
{
    m_sidewaysCheckEnabled = enabled;
    m_sidewaysTolerance = toleranceDegrees;
}

void CDynamicScroller::SetFling(bool enabled, float threshold, float velocityFactor)
{
    m_flingEnabled = enabled;
    m_flingThreshold = threshold;
    m_velocityFactor = velocityFactor;
}

void CDynamicScroller::SetDoubleTap(bool enabled, float windowSeconds)
{
    m_doubleTapEnabled = enabled;
    m_doubleTapWindow = windowSeconds;
}

void CDynamicScroller::SetForcePress(bool enabled, float threshold, float minimumHoldSeconds)
{
    m_forcePressEnabled = enabled;
    m_forceThreshold = threshold;
    m_forceMinimumHold = minimumHoldSeconds;
}

void CDynamicScroller::SetWheel(float stepPoints, bool pageByItem)
{
    m_wheelStep = stepPoints;
    m_wheelPagesByItem = pageByItem;
}

void CDynamicScroller::SetSorter(CBaseScrollSorter* sorter)
{
    m_sorter.reset(sorter);
}

// ---- touches ----

void CDynamicScroller::ProcessTouches(const GameTime& time)
{
    if (!m_input)
        return;
    const CInput& input = *m_input;
    // Delegates hear of touches, scrolling and shortcuts, and may delete the scroller.
    const CDeletionWatch watch(*this);
    if (input.TouchHasFlags(0, TOUCH_BEGAN) && m_touchEnabled)
    {
        // A press counts only if it began inside the scroller; the flag then lasts until release,
        // so a drag may leave the rectangle. A new press also lifts the block left by an earlier
        // sideways drag.
        const CVec2 start = ToVec2(input.GetTouchPosition(0, TOUCH_SAMPLE_BEGAN));
        if (IsPointInside(start.x, start.y))
        {
            m_touchDownInside = true;
            m_sidewaysDragDetected = false;
        }
    }
    if (input.TouchHasFlags(0, TOUCH_DOWN))
        ProcessTouchDown(time);
    if (!watch.IsDeleted() && input.TouchHasFlags(0, TOUCH_HOVER) && m_scrollingEnabled)
    {
        const CVec2 hover = ToVec2(input.GetTouchPosition(0, TOUCH_SAMPLE_HOVER));
        if (IsPointInside(hover.x, hover.y))
            ProcessWheel(input.GetScrollDelta());
    }
    // Turning touch off takes the release path too, which ends a press or drag in progress.
    if (!watch.IsDeleted() && (input.TouchHasFlags(0, TOUCH_ENDED) || !m_touchEnabled))
        ProcessRelease(time);
    if (!watch.IsDeleted())
        ProcessShortcuts();
    if (!watch.IsDeleted())
        ProcessHover();
}

void CDynamicScroller::ProcessTouchDown(const GameTime& time)
{
    // Until a drag starts, delegates hear of the touch on each frame it is held, with index -1
    // when no item is near. The force press is measured once beforehand, so they all get the same
    // answer.
    if (m_touchDownInside && !m_dragging && !m_sidewaysDragDetected)
    {
        const CVec2 current = ToVec2(m_input->GetTouchPosition(0, TOUCH_SAMPLE_CURRENT));
        const int32_t index = GetItemAtPoint(current.x, current.y);
        const bool forcePressed =
            m_forcePressEnabled && m_input->IsForceHold(0, m_forceThreshold, m_forceMinimumHold);
        const bool alive = NotifyDelegates(
            [&](CDynamicScrollerDelegate& d)
            {
                d.ItemTouched(this, index);
                if (forcePressed)
                    d.ItemForcePressed(this, index);
            });
        if (!alive || !StartDragIfMovedFar())
            return;
    }
    if (m_dragging)
        Drag(time);
}

bool CDynamicScroller::StartDragIfMovedFar()
{
    const CVec2 start = ToVec2(m_input->GetTouchPosition(0, TOUCH_SAMPLE_BEGAN));
    const CVec2 current = ToVec2(m_input->GetTouchPosition(0, TOUCH_SAMPLE_CURRENT));
    // True means only that the scroller still exists, whether or not a drag has started; false
    // means a delegate deleted it.
    if (!((current - start).Length() > m_dragThreshold) || !m_dragEnabled)
        return true;
    if (m_sidewaysCheckEnabled)
    {
        const float angle = CVec2::AngleBetween(current - start, m_itemSpacing);
        // With a tolerance of 30, angles strictly between 30 and 150 degrees from the spacing
        // count as sideways. An angle near 180 is a drag backwards along the axis and scrolls as
        // usual. Once detected, the flag stops scrolling and tapping for the rest of the touch.
        if (std::fabs(angle - 90.0f) < 90.0f - m_sidewaysTolerance)
        {
            m_sidewaysDragDetected = true;
            const int32_t index = GetItemAtPoint(start.x, start.y);
            if (!NotifyDelegates([&](CDynamicScrollerDelegate& d) { d.ItemDraggedSideways(this, index); }))
                return false;
        }
    }
    if (m_sidewaysDragDetected || !m_scrollingEnabled)
        return true;
    // The movement that crossed the threshold is not applied.
    m_dragStartPoint = current;
    // The drag is measured from here as a whole rather than added up frame by frame. The running
    // animation has to stop, or it would take the position back after release.
    m_dragStartPixelOffset = m_pixelOffset;
    m_scrollAnimationRunning = false;
    m_dragging = true;
    return true;
}

void CDynamicScroller::Drag(const GameTime& time)
{
    const CVec2 moved = ToVec2(m_input->GetTouchPosition(0, TOUCH_SAMPLE_CURRENT)) - m_dragStartPoint;
    // For a row with spacing (100, 0) the axis is 0 and only moved.x counts; for a column with
    // spacing (0, -50) it is -90 degrees and the result is -moved.y.
    const float axis = std::atan2(m_itemSpacing.y, m_itemSpacing.x);
    // The drag's component along the scroll direction.
    const float along = moved.x * std::cos(axis) + moved.y * std::sin(axis);
    const float offset = m_dragStartPixelOffset + along;
    const double moveTime = m_input->GetTouchTime(0, TOUCH_SAMPLE_CURRENT);
    // The velocity is renewed only by a new touch sample, and before m_pixelOffset is overwritten,
    // as it needs the previous offset. Moving from 100 to 110 in 0.02 s with a factor of 1.5 gives
    // 750 points per second.
    if (moveTime != m_lastMoveTime)
    {
        m_lastMoveTime = moveTime;
        // A frame without time (the first one) keeps the last velocity.
        if (time.deltaSeconds > 0.0f)
            m_velocity = (offset - m_pixelOffset) * m_velocityFactor / time.deltaSeconds;
    }
    SetPositionFromPixels(offset);
    ClampScrollPosition(false);
    LayoutItems();
}

void CDynamicScroller::ProcessWheel(float delta)
{
    if (delta != 0.0f && m_wheelPagesByItem)
    {
        const float step = delta > 0.0f ? 1.0f : -1.0f;
        const bool idle = !m_transitions || m_transitions->IsEnded(m_transition);
        // With item 3 centred, a positive step from rest aims at 1 - 3 = -2, which is item 2.
        // While a page is still moving, the step is added to its target instead, so quick wheel
        // steps add up rather than repeat the same page.
        const float target = idle ? step - static_cast<float>(m_centredIndex) : m_scrollTarget + step;
        const bool running = m_transitions && m_transitions->IsRunning(m_transition);
        const float from = running ? m_transitions->GetValue(m_transition) : m_position;
        StartScrollTransition(from, target, WheelPageSeconds);
    }
    else if (delta > 0.0f)
        SetPositionFromPixels(m_pixelOffset + m_wheelStep);
    else if (delta < 0.0f)
        SetPositionFromPixels(m_pixelOffset - m_wheelStep);
    ClampScrollPosition(false);
    LayoutItems();
}

void CDynamicScroller::ProcessRelease(const GameTime& time)
{
    if (m_touchDownInside && !m_dragging && !m_sidewaysDragDetected)
    {
        const CVec2 start = ToVec2(m_input->GetTouchPosition(0, TOUCH_SAMPLE_BEGAN));
        const CVec2 current = ToVec2(m_input->GetTouchPosition(0, TOUCH_SAMPLE_CURRENT));
        // A movement longer than the drag threshold but shorter than this can still be a tap,
        // provided no drag started, for instance because dragging is disabled. The item is looked
        // up where the touch ended.
        if ((current - start).Length() < TapDistance)
        {
            const CVec2 end = ToVec2(m_input->GetTouchPosition(0, TOUCH_SAMPLE_ENDED));
            const int32_t index = GetItemAtPoint(end.x, end.y);
            if (index != -1 && !Tap(index))
                return;
        }
    }
    if (m_dragging)
        Fling(time);
    m_touchDownInside = false;
    m_dragging = false;
}

bool CDynamicScroller::SelectItem(int32_t index)
{
    return NotifyDelegates([&](CDynamicScrollerDelegate& d) { d.ItemTapped(this, index); });
}

bool CDynamicScroller::Tap(int32_t index)
{
    if (!m_doubleTapEnabled)
        return SelectItem(index);
    // With a window of 0.2 s, two taps on item 3 that are 0.15 s apart make one double tap, and
    // 0.25 s apart two single taps. A quick tap on another item starts afresh, and both taps stay
    // pending.
    if (m_tapClock.GetElapsed() >= m_doubleTapWindow || index != m_lastTappedIndex)
    {
        // A first tap: reported as a single tap once the window passes without a second.
        m_lastTappedIndex = index;
        SPendingTap& pending = m_pendingTaps.emplace_back(SPendingTap{CLocalTimer(), index});
        pending.timer.Restart(m_doubleTapWindow);
        m_tapClock.Restart();
        return true;
    }
    // Dropping the pending taps keeps the first half of a double tap from being reported as a
    // single tap as well.
    m_pendingTaps.clear();
    const int32_t tapped = m_lastTappedIndex;
    if (!NotifyDelegates([&](CDynamicScrollerDelegate& d) { d.ItemDoubleTapped(this, tapped); }))
        return false;
    // Resetting the clock makes a quick third tap count as a first one, not as another double tap.
    m_tapClock.Restart(-LongAgo);
    m_lastTappedIndex = -1;
    return true;
}

void CDynamicScroller::Fling(const GameTime& time)
{
    if (!m_flingEnabled || !(std::fabs(m_velocity) > m_flingThreshold) || m_itemLength == 0.0f)
        return;
    const float itemsPerSecond = m_velocity / m_itemLength;
    // At 600 points per second and 100 points per item the list moves 6 items per second and
    // reaches 1.5 items on: from -2.8 that is -1.3, rounded to -1. The target is not limited here;
    // following the transition does that.
    float reach = itemsPerSecond * FlingReach;
    if (std::fabs(reach) < 1.0f)
        reach = reach < 0.0f ? -1.0f : 1.0f;
    // The start lies one frame ahead, so the list does not pause for a frame on release.
    StartScrollTransition(m_position + itemsPerSecond * time.deltaSeconds,
                          MathHelper::Round(m_position + reach), FlingSeconds);
}

void CDynamicScroller::StartScrollTransition(float from, float to, float duration)
{
    if (!m_transitions)
        return;
    m_scrollAnimationRunning = true;
    m_scrollTarget = to;
    m_transitions->RestartTransition(m_transition, TRANSITION_QUAD_OUT, 0, true, from, to, duration);
}

void CDynamicScroller::ProcessShortcuts()
{
    // A frame without a key pressed presses no shortcut: the items need not be looked at.
    if (!m_input->AnyKeyHasFlags(KEY_PRESSED))
        return;
    int32_t chosen = -1;
    for (int32_t i = 0; i < GetItemCount(); ++i)
    {
        const CBaseScrollerItem& item = *m_items[i];
        // If several items share the pressed key, the last one in the list is chosen, and
        // delegates hear of that one only.
        if (item.shortcutEnabled &&
            m_input->KeyHasFlags(static_cast<unsigned char>(item.shortcutKey), KEY_PRESSED))
            chosen = i;
    }
    if (chosen != -1)
        NotifyDelegates([&](CDynamicScrollerDelegate& d) { d.ItemShortcutPressed(this, chosen); });
}

void CDynamicScroller::ProcessHover()
{
    const CVec2 point = m_input->TouchHasFlags(0, TOUCH_HOVER)
                            ? ToVec2(m_input->GetTouchPosition(0, TOUCH_SAMPLE_HOVER))
                            : CVec2();
    m_hoveredIndex = -1;
    for (int32_t i = m_firstInView; i <= m_lastInView; ++i)
    {
        // The range comes from the last layout and is used to index the list directly, so each
        // change to the list must be followed by LayoutItems. Where items overlap, the last one
        // touched becomes the hovered one.
        CBaseScrollerItem* item = m_items[i];
        if (!item->IsVisible() || !item->inView)
            continue;
        item->UpdateTouch(point);
        if (item->touchOver)
            m_hoveredIndex = item->index;
    }
}

// ---- frame ----

void CDynamicScroller::Process(const GameTime& time)
{
    ProcessScrolling(time, true);
}

void CDynamicScroller::ProcessScrolling(const GameTime& time, bool processItems)
{
    // Elapsed taps go first because a delegate may delete the scroller there. Items are processed
    // before the list moves, and during a drag the position belongs to ProcessTouches.
    if (!ReportElapsedTaps())
        return;
    if (processItems)
        ProcessItems(time);
    if (m_dragging)
        return;
    if (m_scrollAnimationRunning)
        FollowScrollTransition();
    else
        Spring(time);
}

bool CDynamicScroller::ReportElapsedTaps()
{
    // Nothing is reported while a touch is down; taps whose window passes meanwhile wait until it
    // lifts.
    if (m_pendingTaps.empty() || (m_input && m_input->TouchHasFlags(0, TOUCH_DOWN)))
        return true;
    for (size_t i = 0; i < m_pendingTaps.size();)
    {
        if (m_pendingTaps[i].timer.GetElapsed() < 0.0)
        {
            ++i;
            continue;
        }
        const int32_t index = m_pendingTaps[i].index;
        // The entry is removed before the delegates hear of it, as the scroller may not survive
        // the call. i stays put because the next entry has moved into its place. With touch
        // disabled the tap is dropped unreported.
        m_pendingTaps.erase(m_pendingTaps.begin() + static_cast<std::ptrdiff_t>(i));
        if (m_touchEnabled && !SelectItem(index))
            return false;
    }
    return true;
}

void CDynamicScroller::FollowScrollTransition()
{
    if (m_transitions && m_transitions->IsRunning(m_transition))
    {
        m_position = m_transitions->GetValue(m_transition);
        m_pixelOffset = m_position * m_itemLength;
        const float unclamped = m_position;
        ClampScrollPosition(false);
        // When the limits, overscroll included, cut the value, the transition is ended early. Once
        // it no longer runs the flag drops, and from the following frame the spring brings the
        // list back.
        if (m_position != unclamped)
            m_transitions->FinishTransition(m_transition);
    }
    else
        m_scrollAnimationRunning = false;
    LayoutItems();
}

void CDynamicScroller::Spring(const GameTime& time)
{
    if (m_limitMode == SCROLL_LIMIT_VISIBLE_AREA)
        SpringWithinVisibleArea(time.deltaSeconds);
    else
        SpringWithinItems(time.deltaSeconds);
}

void CDynamicScroller::SpringWithinVisibleArea(float dt)
{
    const float n = static_cast<float>(GetItemCount());
    const float g = ItemsInHalfWidth();
    const float softLower = g + 1.0f - n - m_margin;
    const float softUpper = m_margin - g;
    m_position = MathHelper::Clamp(m_position, softLower - m_overscroll, softUpper + m_overscroll);
    // With 10 items, g = 2 and no margin the soft limits are -7 and -2. From -1.5 a frame of 0.02
    // s closes a fifth of the half-item gap and gives -1.6.
    if (m_position < softLower || m_position > softUpper)
    {
        const float bound = m_position < softLower ? softLower : softUpper;
        m_position += (bound - m_position) * SpringStep(dt);
        if (m_itemLength * std::fabs(m_position - bound) < SpringSnapPointsVisibleArea)
            m_position = bound;
    }
    m_pixelOffset = m_position * m_itemLength;
    LayoutItems();
}

void CDynamicScroller::SpringWithinItems(float dt)
{
    // Free mode comes here as well, so a free list is not clamped while it moves but is still
    // drawn back to its items at rest.
    float lower = 1.0f - static_cast<float>(GetItemCount()) - m_margin;
    float upper = m_margin;
    if (m_snapToItems)
    {
        // Rounding inwards leaves whole items as resting places: 5 items with a margin of 0.5 give
        // -4.5 to 0.5, which becomes -4 to 0.
        lower = std::ceil(lower);
        upper = std::floor(upper);
    }
    float gap = 0.0f;
    if (m_position < lower)
        gap = lower - m_position;
    else if (m_position > upper)
        gap = upper - m_position;
    else if (m_snapToItems)
    {
        float target = MathHelper::Round(m_position);
        if (target != m_position)
        {
            while (target > upper)
                target -= 1.0f;
            while (target < lower)
                target += 1.0f;
            gap = target - m_position;
        }
    }
    // A settled list stops here and is not laid out again.
    if (gap == 0.0f)
        return;
    if (std::fabs(gap * m_itemLength) <= SpringSnapPoints)
        m_position += gap;
    else
        m_position += gap * SpringStep(dt);
    m_pixelOffset = m_position * m_itemLength;
    LayoutItems();
}

void CDynamicScroller::Draw(bool drawChildren)
{
    if (!IsVisible())
        return;
    UpdateMatrix(false);
    if (!m_sorter)
    {
        for (CBaseScrollerItem* item : m_items)
            item->Draw(drawChildren);
        return;
    }
    m_drawOrder.clear();
    m_sorter->Sort(m_items, m_drawOrder);
    // The sorter decides what is drawn: an item whose index it leaves out is skipped, and indices
    // outside the list are ignored.
    for (const int32_t index : m_drawOrder)
        if (index >= 0 && index < GetItemCount())
            m_items[index]->Draw(drawChildren);
}
