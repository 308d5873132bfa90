/*
 * Hands a uniform scale down to the direct children and keeps the group's own at 1.
 */
#include "Game/Objects/UI/TransitionGroup.h"

void CTransitionGroup::SetUniformScale(float scale, bool allowNegative)
{
    for (const CBasePositionableObject& child : GetChildren())
        const_cast<CBasePositionableObject&>(child).SetUniformScale(scale, allowNegative);
    CBasePositionableObject::SetUniformScale(1.0f, false);
}
