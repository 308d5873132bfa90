#pragma once

#include "Graphics/Objects/BasePositionableObject.h"

#include <cstdint>

class CDynamicScroller;

// A keyboard shortcut an object answers to.
class IKeyboardInput
{
public:
    virtual ~IKeyboardInput() = default;

    char shortcutKey = 0;
    // When set, the owner reacts to the key (or its upper-case form) being pressed.
    bool shortcutEnabled = false;
};

// An item placed in a dynamic scroller. The scroller's layout writes the layout fields.
class CBaseScrollerItem : public CBasePositionableObject, public IKeyboardInput
{
public:
    // Tracks whether the touch point lies over the item and, with scale on touch, shrinks the
    // item by the press scale while it does. The hit area keeps the unpressed size and ignores
    // the angle; the left and top edges are outside, the right and bottom edges inside.
    virtual void UpdateTouch(const CVec2& point);

    float layoutOffset = 0.0f;  // in scroller units
    float relativeIndex = 0.0f; // signed distance in items from the centred position
    int32_t index = -1;         // -1 while in no scroller
    CDynamicScroller* scroller = nullptr;
    bool inView = true;
    // The item has nothing to do while out of view: the scroller then skips its Process. An item
    // that sets it clears it again whenever something starts that must run out of view too.
    bool restsOutOfView = false;
    bool touchOver = false;
    bool scaleOnTouch = false;
    bool pressedLookApplied = false;
    float pressScale = 0.95f;
};
