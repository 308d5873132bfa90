#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"
#include "Math/Transitions/Transitions.h"
#include "Utilities/DeletionWatch.h"
#include "Utilities/LocalTimer.h"

#include <cstdint>
#include <memory>
#include <vector>

class CBaseScrollerItem;
class CInput;
class IBasePointers;

// How far a scroller may be scrolled.
enum eScrollLimitMode : int32_t
{
    SCROLL_LIMIT_FREE = 0,
    SCROLL_LIMIT_ITEM_COUNT = 1,   // from the first item centred to the last
    SCROLL_LIMIT_VISIBLE_AREA = 2, // keeps the visible area filled with items
};

// A scrolling row or column of items. Item i is laid out at (P + i) × spacing, so the scroll
// position P counts items: item i is centred when P = -i. The list scrolls by drag, fling,
// mouse wheel or code, springs back into its limits, optionally snaps to whole items, and tells
// its delegates about taps, double taps, touches, force presses, sideways drags, shortcut keys
// and changes of the centred item.
//
// The owner calls ProcessTouches in its input pass and Process once a frame, directly or through
// ProcessRecursive (which also runs the items' Process a second time, as children). Only the
// items are drawn.
class CDynamicScroller : public CBasePositionableObject, public CWatchedForDeletion
{
public:
    static constexpr float DefaultDragThreshold = 10.0f;
    // A release closer than this to where the touch began is a tap.
    static constexpr float TapDistance = 20.0f;

    CDynamicScroller(IBasePointers* systems, float x, float y, float w, float h);
    ~CDynamicScroller() override;

    void AddDelegate(CDynamicScrollerDelegate* delegate);

    // The scroller takes ownership and becomes the item's parent.
    void AddItem(CBaseScrollerItem* item);
    // Before position index; past the end appends.
    void InsertItem(CBaseScrollerItem* item, int32_t index);
    // The index wraps around the list, so -1 is the last item; null for an empty list.
    CBaseScrollerItem* GetItem(int32_t index) const;
    // Deletes the item at index; an index outside the list is ignored.
    void RemoveItem(int32_t index);
    void DeleteItem(CBaseScrollerItem* item);
    // Gives the item back to the caller, still a child node of the scroller.
    void DetachItem(CBaseScrollerItem* item);
    int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }
    void DestroyChildren() override;
    void PreDestroyChildren() override;

    // Strictly inside the scroller's unscaled rectangle around its absolute position.
    bool IsPointInside(float x, float y) const;
    // The visible item nearest to the point, closer than one item length; -1 when none.
    int32_t GetItemAtPoint(float x, float y) const;
    // Whether any part of the item's cell lies inside the scroller's rectangle.
    virtual bool IsItemVisible(int32_t index) const;
    // Places the items for the current position and reports a change of the centred item.
    virtual void LayoutItems();

    // Limits and margins are in items.
    void SetScrollLimits(eScrollLimitMode mode, float margin, float overscroll);
    void ClampScrollPosition(bool withoutOverscroll);
    // Moves to P at once, within the limits, and lets every item see the new layout.
    void SetScrollPosition(float position);
    // The same as a frame's step: the items are processed once, with the frame's time.
    void SetScrollPosition(float position, const GameTime& time);
    // SetScrollPosition at the current position, for a list that a frame has already laid out
    // and processed: only a position the limits move is laid out and shown to the items again.
    void KeepWithinLimits();
    float GetScrollPosition() const { return m_position; }
    float GetPixelOffset() const { return m_pixelOffset; }
    // Lets the spring settle the list from wherever a fling or wheel page has taken it.
    void StopScrollTransition() { m_scrollAnimationRunning = false; }

    void Process(const GameTime& time) override;
    // The card deck drives its own items, so it scrolls without processing them.
    void ProcessScrolling(const GameTime& time, bool processItems);
    virtual void ProcessTouches(const GameTime& time);
    // Tells the delegates the item was chosen, as a tap on it would (a controller's select);
    // false when a delegate deleted the scroller.
    bool SelectItem(int32_t index);
    // Draws the items only, in the sorter's order when there is one.
    void Draw(bool drawChildren) override;

    // Displacement from one item to the next; its direction is the scroll direction.
    void SetItemSpacing(const CVec2& spacing) { m_itemSpacing = spacing; }
    // Points of drag per item, normally the length of the spacing.
    void SetItemLength(float length) { m_itemLength = length; }
    void SetTouchEnabled(bool enabled) { m_touchEnabled = enabled; }
    void SetDragEnabled(bool enabled) { m_dragEnabled = enabled; }
    bool IsDragEnabled() const { return m_dragEnabled; }
    void SetScrollingEnabled(bool enabled) { m_scrollingEnabled = enabled; }
    void SetDragThreshold(float points) { m_dragThreshold = points; }
    void SetSnapToItems(bool snap) { m_snapToItems = snap; }
    // A drag further than 90 - tolerance degrees off the scroll axis is a sideways drag.
    void SetSidewaysCheck(bool enabled, float toleranceDegrees);
    // A release faster than threshold points per second flings the list.
    void SetFling(bool enabled, float threshold, float velocityFactor);
    void SetDoubleTap(bool enabled, float windowSeconds);
    void SetForcePress(bool enabled, float threshold, float minimumHoldSeconds);
    // The wheel moves by step points, or pages by one item at a time.
    void SetWheel(float stepPoints, bool pageByItem);
    // Takes ownership; null draws in list order.
    void SetSorter(CBaseScrollSorter* sorter);

    const CVec2& GetItemSpacing() const { return m_itemSpacing; }
    float GetItemLength() const { return m_itemLength; }
    int32_t GetCentredIndex() const { return m_centredIndex; }
    int32_t GetPreviousCentredIndex() const { return m_previousCentredIndex; }
    int32_t GetHoveredIndex() const { return m_hoveredIndex; }
    // The items in view as the row was last laid out lie between these two (first above last
    // when none is).
    int32_t GetFirstItemInView() const { return m_firstInView; }
    int32_t GetLastItemInView() const { return m_lastInView; }
    bool IsDragging() const { return m_dragging; }
    bool IsScrollAnimationRunning() const { return m_scrollAnimationRunning; }
    // Points per second, along the scroll direction.
    float GetVelocity() const { return m_velocity; }

private:
    // Every item, but those resting out of view.
    void ProcessItems(const GameTime& time);
    struct SPendingTap
    {
        CLocalTimer timer; // reads 0 when the double-tap window has passed
        int32_t index;
    };

    // False when a delegate deleted the scroller: the caller must not touch it again.
    template <typename Call> bool NotifyDelegates(Call call);
    void RenumberItems();
    // Items per point of offset; a list whose item length is 0 cannot scroll.
    float ToItems(float pixels) const;
    void SetPositionFromPixels(float pixels);
    float ItemsInHalfWidth() const;

    void ProcessTouchDown(const GameTime& time);
    bool StartDragIfMovedFar();
    void Drag(const GameTime& time);
    void ProcessWheel(float delta);
    void ProcessRelease(const GameTime& time);
    bool Tap(int32_t index);
    void Fling(const GameTime& time);
    void StartScrollTransition(float from, float to, float duration);
    void ProcessShortcuts();
    void ProcessHover();

    bool ReportElapsedTaps();
    void FollowScrollTransition();
    void Spring(const GameTime& time);
    void SpringWithinVisibleArea(float dt);
    void SpringWithinItems(float dt);

    CInput* m_input;
    CTransitions* m_transitions;
    std::vector<CDynamicScrollerDelegate*> m_delegates;
    std::vector<CBaseScrollerItem*> m_items;
    eScrollLimitMode m_limitMode = SCROLL_LIMIT_FREE;
    std::unique_ptr<CBaseScrollSorter> m_sorter;
    std::vector<int32_t> m_drawOrder;
    bool m_touchEnabled = true;
    bool m_dragEnabled = true;
    CVec2 m_itemSpacing;
    float m_itemLength = 0.0f;
    float m_dragThreshold = DefaultDragThreshold;
    float m_pixelOffset = 0.0f;
    float m_position = 0.0f;
    float m_dragStartPixelOffset = 0.0f;
    CVec2 m_dragStartPoint;
    float m_margin = 0.0f;
    float m_overscroll = 0.0f;
    bool m_touchDownInside = false;
    bool m_dragging = false;
    bool m_snapToItems = false;
    bool m_sidewaysCheckEnabled = false;
    bool m_sidewaysDragDetected = false;
    bool m_scrollingEnabled = true;
    float m_sidewaysTolerance = 45.0f;
    bool m_flingEnabled = false;
    bool m_scrollAnimationRunning = false;
    float m_velocity = 0.0f;
    float m_velocityFactor = 1.5f;
    float m_flingThreshold = 200.0f;
    TRANS_ID m_transition = InvalidTransition;
    // Where the last fling or wheel page was sent.
    float m_scrollTarget = 0.0f;
    int32_t m_centredIndex = -1;
    int32_t m_previousCentredIndex = -1;
    bool m_doubleTapEnabled = false;
    float m_doubleTapWindow = 0.2f;
    int32_t m_lastTappedIndex = -1;
    CLocalTimer m_tapClock;
    std::vector<SPendingTap> m_pendingTaps;
    int32_t m_hoveredIndex = -1;
    int32_t m_firstInView = 0;
    int32_t m_lastInView = -1;
    double m_lastMoveTime = 0.0;
    bool m_forcePressEnabled = false;
    float m_forceThreshold = 4.0f;
    float m_forceMinimumHold = 0.1f;
    float m_wheelStep = 100.0f;
    bool m_wheelPagesByItem = false;
};
