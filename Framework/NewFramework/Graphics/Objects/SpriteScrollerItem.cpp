/*
 * Wraps one object as a scroller item that owns it, acts as its parent and draws it only while in
 * view, clipped to the scroller if asked.
 */
#include "Graphics/Objects/SpriteScrollerItem.h"

#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Render/RenderSystem.h"

CSpriteScrollerItem::CSpriteScrollerItem(CBasePositionableObject* object) : m_object(object)
{
    if (m_object)
        m_object->SetParent(this);
}

CSpriteScrollerItem::~CSpriteScrollerItem()
{
    delete m_object;
}

void CSpriteScrollerItem::SetClipToScroller(bool clip, const CVec2& inset)
{
    m_clipToScroller = clip;
    m_clipInset = inset;
}

void CSpriteScrollerItem::Draw(bool drawChildren)
{
    UpdateMatrix(false);
    if (!inView || !IsVisible() || !m_object)
        return;
    // Kept in a local so that the pop matches the push whatever the object's drawing changes.
    const bool clip = m_clipToScroller && scroller;
    if (clip)
    {
        const CVec3 origin = scroller->GetAbsolutePosition();
        const CVec2& scale = scroller->GetScale();
        // The inset comes off both sides: a scaled width of 200 with an inset of 10 leaves 180.
        RenderSystem::PushScissor(origin.x - scroller->GetHalfW() * scale.x + m_clipInset.x,
                                  origin.y - scroller->GetHalfH() * scale.y + m_clipInset.y,
                                  scroller->GetScaledW() - 2.0f * m_clipInset.x,
                                  scroller->GetScaledH() - 2.0f * m_clipInset.y);
    }
    m_object->Draw(drawChildren);
    if (clip)
        RenderSystem::PopScissor();
}
