#pragma once

#include "Graphics/Objects/BasePositionableObject.h"

// A container whose uniform scale goes to each child instead, so that each grows or shrinks
// about its own position rather than about the group's.
class CTransitionGroup : public CBasePositionableObject
{
public:
    CTransitionGroup() = default;

    // Every direct child in list order; the group itself stays at scale 1.
    void SetUniformScale(float scale, bool allowNegative) override;
};
