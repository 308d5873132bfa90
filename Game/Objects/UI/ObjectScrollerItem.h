#pragma once

#include "Graphics/Objects/BaseScrollerItem.h"

// A scroller item that wraps one ready-made object (a compound sprite, a panel), so that any
// object can stand in a scroller without an item class of its own. Optionally the object is
// drawn clipped to the scroller's rectangle, inset by the margins.
class CObjectScrollerItem : public CBaseScrollerItem
{
public:
    // The item owns the object (may be null) and makes it its child.
    explicit CObjectScrollerItem(CBasePositionableObject* object);
    ~CObjectScrollerItem() override;

    // Nothing out of view or without an object; a clip is popped in the same draw it is pushed.
    void Draw(bool drawChildren) override;
    void PreDestroyChildren() override;

    CBasePositionableObject* GetObject() const { return m_pObject; }

    bool clipToScroller = false;
    float clipMarginX = 0.0f; // inset on the left and right, in points
    float clipMarginY = 0.0f; // inset on the top and bottom, in points

private:
    CBasePositionableObject* m_pObject;
};
