/*
 * Keeps a tree of scene nodes and brings their matrices up to date lazily. Position, scale and
 * angle setters store the value and mark the node and its subtree dirty; drawing, or asking for
 * the world position, then runs UpdateMatrix, which builds the local matrix and multiplies it onto
 * the parent's. Adding a child goes through AdoptChild, which refuses cycles and unhooks the child
 * before the caller links it into its new list. Marking stops at a node already dirty, so several
 * moves between two draws walk the subtree at most once.
 */
#include "Graphics/Objects/BasePositionableObject.h"

#include "Utilities/Logger.h"

CBasePositionableObject::~CBasePositionableObject()
{
    // The subclass parts of the node are already destroyed here, but its parent and children are
    // still linked.
    if (m_destroyCallback)
        m_destroyCallback(this);
    RemoveAllChildren();
    DetachFromParent();
}

void CBasePositionableObject::Draw(bool drawChildren)
{
    // Skips the whole subtree and leaves a dirty matrix dirty until something needs it.
    if (!m_visible)
        return;
    UpdateMatrix(false);
    if (drawChildren)
        DrawChildren();
}

void CBasePositionableObject::DrawChildren()
{
    // A child must not leave this list while it is drawn; only ProcessRecursive steps ahead before
    // the call.
    for (CBasePositionableObject& child : m_children)
        child.Draw(true);
}

void CBasePositionableObject::ProcessRecursive(const GameTime& time)
{
    Process(time);
    // A child may delete itself while it runs: step past it first.
    for (auto it = m_children.begin(); it != m_children.end();)
        (*it++).ProcessRecursive(time);
}

bool CBasePositionableObject::HitTest(CVec2, float)
{
    SKY_LOG("Fallen into blank base HitTest(CVec2, float)");
    return false;
}

void CBasePositionableObject::DetachFromParent()
{
    if (!m_parent)
        return;
    m_parent = nullptr;
    SetMatrixDirty();
    unlink();
}

bool CBasePositionableObject::AdoptChild(CBasePositionableObject* child)
{
    if (!child)
        return false;
    // Climbs from this node to the root. With A above B above C, adding A to C visits C, B, then
    // A, and is refused before any link changes.
    for (const CBasePositionableObject* node = this; node; node = node->m_parent)
        if (node == child)
        {
            SKY_LOG("A scene object cannot become a child of itself or of its own descendant");
            return false;
        }
    if (m_keepDirty)
        child->SetAlwaysDirty(true);
    child->DetachFromParent();
    // DetachFromParent returns early for a node without a parent, so the hook is freed here as
    // well: it can sit in one list at a time.
    child->unlink();
    child->m_parent = this;
    child->SetMatrixDirty();
    return true;
}

CBasePositionableObject::ChildList::iterator
CBasePositionableObject::FindChild(const CBasePositionableObject* child)
{
    ChildList::iterator at = m_children.begin();
    while (at != m_children.end() && &*at != child)
        ++at;
    return at;
}

void CBasePositionableObject::InsertChild(CBasePositionableObject* child, bool atFront)
{
    if (!AdoptChild(child))
        return;
    if (atFront)
        m_children.push_front(*child);
    else
        m_children.push_back(*child);
}

void CBasePositionableObject::AddChildBefore(CBasePositionableObject* child, CBasePositionableObject* sibling)
{
    if (!AdoptChild(child))
        return;
    // The search runs after the adoption, so a child passed as its own sibling is already
    // unlinked, is not found, and goes to the end.
    m_children.insert(FindChild(sibling), *child);
}

void CBasePositionableObject::AddChildAfter(CBasePositionableObject* child, CBasePositionableObject* sibling)
{
    if (!AdoptChild(child))
        return;
    const ChildList::iterator at = FindChild(sibling);
    // The end iterator must not be advanced, hence the test for a missing sibling.
    m_children.insert(at == m_children.end() ? at : std::next(at), *child);
}

void CBasePositionableObject::DestroyChildren()
{
    PreDestroyChildren();
    while (!m_children.empty())
    {
        // Unlinking the child before its own subtree goes keeps this list valid throughout. Its
        // destructor would merely detach the grandchildren, so they are destroyed first.
        CBasePositionableObject* child = &m_children.front();
        m_children.pop_front();
        child->m_parent = nullptr;
        child->DestroyChildren();
        delete child;
    }
}

void CBasePositionableObject::SetParent(CBasePositionableObject* parent, bool toFront)
{
    if (parent == m_parent)
        return;
    DetachFromParent();
    if (parent)
    {
        if (toFront)
            parent->AddChildToFront(this);
        else
            parent->InsertChild(this, false);
        if (parent->m_keepDirty)
            SetAlwaysDirty(true);
    }
    SetMatrixDirty();
}

void CBasePositionableObject::RemoveChild(CBasePositionableObject* child)
{
    if (!child)
        return;
    child->m_parent = nullptr;
    child->SetMatrixDirty();
    child->unlink();
}

void CBasePositionableObject::RemoveAllChildren()
{
    for (CBasePositionableObject& child : m_children)
    {
        child.m_parent = nullptr;
        child.SetMatrixDirty();
    }
    // Unlinks the children in one go after the loop, as unhooking them inside it would break the
    // iteration; nothing is deleted.
    m_children.clear();
}

void CBasePositionableObject::SetXYZ(float x, float y, float z)
{
    m_position = {x, y};
    m_z = z;
    SetMatrixDirty();
}

void CBasePositionableObject::SetX(float x)
{
    m_position.x = x;
    SetMatrixDirty();
}

void CBasePositionableObject::SetY(float y)
{
    m_position.y = y;
    SetMatrixDirty();
}

void CBasePositionableObject::SetZ(float z)
{
    m_z = z;
    SetMatrixDirty();
}

void CBasePositionableObject::MoveXYZ(float dx, float dy, float dz)
{
    SetXYZ(m_position.x + dx, m_position.y + dy, m_z + dz);
}

void CBasePositionableObject::MoveXY(float dx, float dy)
{
    SetXY(m_position.x + dx, m_position.y + dy);
}

void CBasePositionableObject::MoveX(float dx)
{
    SetX(m_position.x + dx);
}

void CBasePositionableObject::MoveY(float dy)
{
    SetY(m_position.y + dy);
}

void CBasePositionableObject::MoveZ(float dz)
{
    SetZ(m_z + dz);
}

void CBasePositionableObject::SetScale(float scaleX, float scaleY)
{
    m_scale = {scaleX, scaleY};
    SetMatrixDirty();
}

void CBasePositionableObject::SetScaleX(float scaleX)
{
    m_scale.x = scaleX;
    SetMatrixDirty();
}

void CBasePositionableObject::SetScaleY(float scaleY)
{
    m_scale.y = scaleY;
    SetMatrixDirty();
}

void CBasePositionableObject::SetWH(float width, float height)
{
    m_width = width;
    m_height = height;
    m_halfWidth = width * 0.5f;
    m_halfHeight = height * 0.5f;
}

void CBasePositionableObject::SetW(float width)
{
    // Goes through the virtual SetWH, so the half sizes stay in step and an override there sees
    // this change too.
    SetWH(width, m_height);
}

void CBasePositionableObject::SetH(float height)
{
    SetWH(m_width, height);
}

void CBasePositionableObject::SetAlignment(SPRITE_ALIGNMENT x, SPRITE_ALIGNMENT y)
{
    SetXAlignment(x);
    SetYAlignment(y);
}

void CBasePositionableObject::SetUniformScale(float scale, bool allowNegative)
{
    if (scale < 0.0f && !allowNegative)
        scale = 0.0f;
    SetScale(CVec2(scale, scale));
}

void CBasePositionableObject::SetAlwaysDirty(bool alwaysDirty)
{
    m_keepDirty = alwaysDirty;
    for (CBasePositionableObject& child : m_children)
        child.SetAlwaysDirty(alwaysDirty);
}

void CBasePositionableObject::MarkDirtyWithDescendants()
{
    m_dirty = true;
    NoteChange();
    for (CBasePositionableObject& child : m_children)
        child.SetMatrixDirty();
}

void CBasePositionableObject::CalculateLocalMatrix()
{
    if (!m_dirty)
        return;
    m_matrix.SetIdentity();
    m_matrix.m[12] = m_position.x;
    m_matrix.m[13] = m_position.y;
    if (m_angle != 0.0f)
        m_matrix.SetRotation(m_angle);
    if (m_scale.x != 1.0f || m_scale.y != 1.0f)
        m_matrix.Scale2D(m_scale);
    // A keep-dirty node stays marked, so its next update does not return early.
    m_dirty = m_keepDirty;
}

void CBasePositionableObject::UpdateMatrix(bool updateParents)
{
    if (!m_dirty)
        return;
    CalculateLocalMatrix();
    if (!m_parent)
        return;
    // The parent's matrix must be its world matrix before the multiplication below. The call
    // climbs on through dirty ancestors even when updateParents is false.
    if (updateParents || m_parent->m_dirty)
        m_parent->UpdateMatrix(updateParents);
    // Replaces the local matrix with the world one, so this may run only right after a fresh local
    // rebuild; a second pass would apply the parent twice.
    m_matrix = m_parent->m_matrix * m_matrix;
}

void CBasePositionableObject::UpdateMatrixRecursive()
{
    UpdateMatrix(false);
    for (CBasePositionableObject& child : m_children)
        child.UpdateMatrixRecursive();
}

CVec3 CBasePositionableObject::GetWorldPosition()
{
    UpdateMatrix(false);
    return {m_matrix.m[12], m_matrix.m[13], m_matrix.m[14]};
}

CVec3 CBasePositionableObject::GetAbsolutePosition() const
{
    // With a parent at (100, 50) scaled by 2 and a child at (10, 0), this gives (110, 50), while
    // GetWorldPosition gives (120, 50). The z values are summed here too, though they do not enter
    // the matrix.
    CVec3 sum;
    for (const CBasePositionableObject* node = this; node; node = node->m_parent)
        sum = sum + node->GetXYZ();
    return sum;
}
