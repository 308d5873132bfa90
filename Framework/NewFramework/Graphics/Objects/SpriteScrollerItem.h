#pragma once

#include "Graphics/Objects/BaseScrollerItem.h"

// A scroller item that shows one object, optionally clipped to the scroller's rectangle.
class CSpriteScrollerItem : public CBaseScrollerItem
{
public:
    // Takes ownership of the object, which becomes the item's child.
    explicit CSpriteScrollerItem(CBasePositionableObject* object);
    ~CSpriteScrollerItem() override;

    // Draws the object while the scroller has the item in view.
    void Draw(bool drawChildren) override;
    // The object is a child: once DestroyChildren has deleted it, the item must not again.
    void PreDestroyChildren() override { m_object = nullptr; }

    CBasePositionableObject* GetObject() const { return m_object; }
    // The clip rectangle is the scroller's, shrunk by the inset on each side.
    void SetClipToScroller(bool clip, const CVec2& inset = CVec2());

private:
    CBasePositionableObject* m_object;
    bool m_clipToScroller = false;
    CVec2 m_clipInset;
};
