#pragma once

#include <cstdint>
#include <vector>

class CAssetBag;
class CBaseButton;
class CBasePositionableObject;
class IButtonDelegate;

// What the script functions build into: the root every object a script makes hangs under, the
// script's buttons and their Lua callbacks. Nothing here is owned; the screen that provides the
// scene owns the objects and frees the callbacks' references.
class ActiveUiScene
{
public:
    struct SButtonCallback
    {
        int32_t reference; // in the Lua registry
        CBaseButton* button;
    };

    virtual ~ActiveUiScene() = default;

    CBasePositionableObject* root = nullptr; // null: there is no scene
    std::vector<CBaseButton*> buttons;       // in creation order; the owner passes input to them
    IButtonDelegate* buttonDelegate = nullptr;
    CAssetBag* assetBag = nullptr;
    std::vector<SButtonCallback> callbacks; // in creation order
};
