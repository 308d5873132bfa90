#include "Game/Objects/UI/ObjectScrollerItem.h"

#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Render/RenderSystem.h"

namespace
{
// From an object's position back to its leading edge (left or top), as its alignment places it.
float DistanceToLeadingEdge(SPRITE_ALIGNMENT alignment, float size)
{
    switch (alignment)
    {
    case SPRITE_ALIGN_LEFT:
    case SPRITE_ALIGN_TOP:
        return 0.0f;
    case SPRITE_ALIGN_RIGHT:
    case SPRITE_ALIGN_BOTTOM:
        return size;
    default:
        return size / 2.0f;
    }
}
} // namespace

CObjectScrollerItem::CObjectScrollerItem(CBasePositionableObject* object) : m_pObject(object)
{
    if (m_pObject)
        AddChild(m_pObject);
}

CObjectScrollerItem::~CObjectScrollerItem()
{
    if (!m_pObject)
        return;
    // Deleted on its own (not through the tree): its parts go with it.
    m_pObject->DestroyChildren();
    delete m_pObject;
    m_pObject = nullptr;
}

void CObjectScrollerItem::PreDestroyChildren()
{
    // The tree deletes the object as a child.
    m_pObject = nullptr;
}

void CObjectScrollerItem::Draw(bool drawChildren)
{
    UpdateMatrix(false);
    if (!inView || !m_pObject || !IsVisible())
        return;
    const bool clip = clipToScroller && scroller;
    if (clip)
    {
        const CVec3 position = scroller->GetAbsolutePosition();
        const float w = scroller->GetScaledW();
        const float h = scroller->GetScaledH();
        RenderSystem::PushScissor(
            position.x - DistanceToLeadingEdge(scroller->GetXAlignment(), w) + clipMarginX,
            position.y - DistanceToLeadingEdge(scroller->GetYAlignment(), h) + clipMarginY,
            w - 2.0f * clipMarginX, h - 2.0f * clipMarginY);
    }
    m_pObject->Draw(drawChildren);
    if (clip)
        RenderSystem::PopScissor();
}
