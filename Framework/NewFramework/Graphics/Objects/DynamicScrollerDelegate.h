#pragma once

#include <cstdint>
#include <vector>

class CBaseScrollerItem;
class CDynamicScroller;

// Hears what happens in a dynamic scroller. Item indices are positions in the scroller's list;
// -1 means no item lay under the touch.
class CDynamicScrollerDelegate
{
public:
    virtual void CentredItemChanged(CDynamicScroller* scroller, int32_t index) {}
    virtual void ItemTapped(CDynamicScroller* scroller, int32_t index) {}
    virtual void ItemDoubleTapped(CDynamicScroller* scroller, int32_t index) {}
    // The item under the point where the touch started.
    virtual void ItemDraggedSideways(CDynamicScroller* scroller, int32_t index) {}
    // Every frame a touch rests on the list without dragging it.
    virtual void ItemTouched(CDynamicScroller* scroller, int32_t index) {}
    virtual void ItemShortcutPressed(CDynamicScroller* scroller, int32_t index) {}
    virtual void ItemForcePressed(CDynamicScroller* scroller, int32_t index) {}

protected:
    ~CDynamicScrollerDelegate() = default;
};

// Decides the order in which a scroller draws its items.
class CBaseScrollSorter
{
public:
    virtual ~CBaseScrollSorter() = default;
    // Fills order with every item's index, first drawn first.
    virtual void Sort(const std::vector<CBaseScrollerItem*>& items, std::vector<int32_t>& order) = 0;
};
