#pragma once

class CBasePositionableObject;

// A screen that is no popup and hangs all it draws under one root object names that root, so that
// what it shows (its texts) can be read without knowing the screen.
class IShownRoot
{
public:
    virtual ~IShownRoot() = default;
    virtual const CBasePositionableObject* GetShownRoot() const = 0;
};
