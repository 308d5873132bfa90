#pragma once

#include "BaseApplication/GameTime.h"
#include "Math/Matrix.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "Utilities/BlockPool.h"

#include <boost/intrusive/list.hpp>
#include <cstdint>

// Where renderable objects place their geometry relative to their position (the base node
// only stores it).
enum SPRITE_ALIGNMENT : int32_t
{
    SPRITE_ALIGN_CENTRE = 0,
    SPRITE_ALIGN_LEFT = 1,   // horizontal: the position is the left edge
    SPRITE_ALIGN_RIGHT = 2,  // horizontal: the position is the right edge
    SPRITE_ALIGN_TOP = 3,    // vertical: the position is the top edge
    SPRITE_ALIGN_BOTTOM = 4, // vertical: the position is the bottom edge
    SPRITE_ALIGN_CUSTOM = 5, // placed by the custom alignment offset
};

// Selects the render mode, primitive, shader and texture of an object's batch.
enum eBaseObjectType : int32_t
{
    BASE_OBJECT_TEXTURED = 0,
    BASE_OBJECT_COLOURED = 1,
    BASE_OBJECT_COLOURED_LINES = 2,
    BASE_OBJECT_COLOURED_LINE_STRIP = 3,
    BASE_OBJECT_COLOURED_POINTS = 4,
    BASE_OBJECT_COLOURED_FAN = 5,
    BASE_OBJECT_COLOURED_STRIP = 6,
    BASE_OBJECT_TEXTURED_3D = 7,
    BASE_OBJECT_TEXTURED_BUFFERED = 8,
    BASE_OBJECT_NONE = 9, // a plain node that submits nothing
};

namespace _BasePositionableObjectDetail
{
struct SBasePositionableObjectListTag;
using ListHook = boost::intrusive::list_base_hook<boost::intrusive::tag<SBasePositionableObjectListTag>,
                                                  boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;
} // namespace _BasePositionableObjectDetail

// A node of the scene graph: position, size, scale, angle, alignment, visibility, a parent and
// ordered children, and a cached matrix from local to screen space, rebuilt only when dirty.
// Screen space has y downward, so a positive angle (degrees) turns clockwise on screen.
//
// Parents do not own their children: deleting a node detaches its children, and only
// DestroyChildren deletes a subtree. Children are chained through hooks inside the nodes, so
// tree edits allocate nothing; list order is draw and process order (later children on top).
class CBasePositionableObject : public _BasePositionableObjectDetail::ListHook
{
public:
    using ChildList =
        boost::intrusive::list<CBasePositionableObject,
                               boost::intrusive::base_hook<_BasePositionableObjectDetail::ListHook>,
                               boost::intrusive::constant_time_size<false>>;
    using DestroyCallback = void (*)(CBasePositionableObject*);

    CBasePositionableObject() = default;
    CBasePositionableObject(const CBasePositionableObject&) = delete;
    CBasePositionableObject& operator=(const CBasePositionableObject&) = delete;
    virtual ~CBasePositionableObject();
    // Nodes come from the thread's block pool while there is one: a game makes and drops its
    // puffets' sprites and its shots by the hundred a second.
    static void* operator new(size_t size) { return CBlockPool::Allocate(size); }
    static void operator delete(void* node) noexcept { CBlockPool::Release(node); }

    // Updates the matrix and, when asked, draws the children; an invisible node draws nothing.
    virtual void Draw(bool drawChildren);
    virtual void Process(const GameTime& time) {}
    // Processes this node, then every child in order; visibility does not stop processing.
    virtual void ProcessRecursive(const GameTime& time);
    // Touchable subclasses override this; callers pass 1.0 as the scale.
    virtual bool HitTest(CVec2 point, float scale);

    virtual void AddChildToFront(CBasePositionableObject* child) { InsertChild(child, true); }
    // Both insert at the end when the sibling is not a child of this node.
    virtual void AddChildBefore(CBasePositionableObject* child, CBasePositionableObject* sibling);
    virtual void AddChildAfter(CBasePositionableObject* child, CBasePositionableObject* sibling);
    // Deletes the whole subtree below this node, each child's subtree before the child.
    virtual void DestroyChildren();

    virtual void SetXYZ(float x, float y, float z);
    // Inline, as every moving thing calls it every step.
    virtual void SetXY(float x, float y)
    {
        m_position = {x, y};
        SetMatrixDirty();
    }
    void SetXY(const CVec2& position) { SetXY(position.x, position.y); }
    virtual void SetX(float x);
    virtual void SetY(float y);
    // Marks the matrix dirty, though z does not enter it.
    virtual void SetZ(float z);
    virtual void MoveXYZ(float dx, float dy, float dz);
    virtual void MoveXY(float dx, float dy);
    virtual void MoveX(float dx);
    virtual void MoveY(float dy);
    virtual void MoveZ(float dz);
    virtual void SetScale(float scaleX, float scaleY);
    void SetScale(const CVec2& scale) { SetScale(scale.x, scale.y); }
    virtual void SetScaleX(float scaleX);
    virtual void SetScaleY(float scaleY);
    virtual void SetAngle(float degrees)
    {
        m_angle = degrees;
        SetMatrixDirty();
    }
    // Sizes do not affect the matrix.
    virtual void SetWH(float width, float height);
    virtual void SetW(float width);
    virtual void SetH(float height);
    virtual void SetXAlignment(SPRITE_ALIGNMENT alignment) { m_xAlignment = alignment; }
    virtual void SetYAlignment(SPRITE_ALIGNMENT alignment) { m_yAlignment = alignment; }
    virtual void SetAlignment(SPRITE_ALIGNMENT x, SPRITE_ALIGNMENT y);

    virtual CVec3 GetXYZ() const { return {m_position.x, m_position.y, m_z}; }
    virtual const CVec2& GetXY() const { return m_position; }
    virtual const float& GetX() const { return m_position.x; }
    virtual const float& GetY() const { return m_position.y; }
    virtual const float& GetZ() const { return m_z; }
    virtual CVec2 GetScaledWH() const { return {GetScaledW(), GetScaledH()}; }
    virtual float GetScaledW() const { return m_width * m_scale.x; }
    virtual float GetScaledH() const { return m_height * m_scale.y; }

    // Translation × rotation × scale from the local fields, when dirty.
    virtual void CalculateLocalMatrix();
    // Rebuilds a dirty node's world matrix (parent's world × local); the parent first when it
    // is dirty or updateParents is set.
    virtual void UpdateMatrix(bool updateParents);
    virtual void UpdateMatrixRecursive();
    virtual void UpdateVerts() {}
    // A negative scale becomes 0 unless allowNegative is set.
    virtual void SetUniformScale(float scale, bool allowNegative);
    // Keep-dirty nodes rebuild their matrix on every update; the flag spreads to the children.
    virtual void SetAlwaysDirty(bool alwaysDirty);
    virtual void PreDestroyChildren() {}
    virtual void DrawChildren();

    // The world matrix once updated.
    const CMatrix& GetMatrix() const { return m_matrix; }
    // Marks this node and its subtree dirty; stops at nodes already dirty, whose descendants
    // are dirty too.
    // Marks this node and its descendants; a node already marked has marked them.
    void SetMatrixDirty()
    {
        if (!m_dirty)
            MarkDirtyWithDescendants();
    }
    bool IsMatrixDirty() const { return m_dirty; }
    bool IsAlwaysDirty() const { return m_keepDirty; }
    // Changes with each change that can move, show, hide or repaint the node: each time its matrix
    // is marked dirty or its visibility changes, and whatever its subclasses note (vertices,
    // colours). Equal revisions on a clean matrix mean the node stands and looks as it did. The
    // revisions of a thread's nodes come from one count, so a node made where another was deleted
    // does not take up its revision.
    uint32_t GetRevision() const { return m_revision; }
    // The origin in screen space, after updating the matrix.
    CVec3 GetWorldPosition();
    // The sum of the positions up to the root, ignoring scales and angles.
    CVec3 GetAbsolutePosition() const;

    void SetParent(CBasePositionableObject* parent) { SetParent(parent, false); }
    void SetParentToFront(CBasePositionableObject* parent) { SetParent(parent, true); }
    void SetParent(CBasePositionableObject* parent, bool toFront);
    CBasePositionableObject* GetParent() const { return m_parent; }
    void AddChild(CBasePositionableObject* child) { InsertChild(child, false); }
    // A node cannot become a child of itself or of its own descendant.
    void InsertChild(CBasePositionableObject* child, bool atFront);
    // Detaches without deleting.
    void RemoveChild(CBasePositionableObject* child);
    void RemoveAllChildren();
    const ChildList& GetChildren() const { return m_children; }

    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible)
    {
        if (visible == m_visible)
            return;
        m_visible = visible;
        NoteChange();
    }
    float GetW() const { return m_width; }
    float GetH() const { return m_height; }
    float GetHalfW() const { return m_halfWidth; }
    float GetHalfH() const { return m_halfHeight; }
    const CVec2& GetScale() const { return m_scale; }
    float GetAngle() const { return m_angle; }
    SPRITE_ALIGNMENT GetXAlignment() const { return m_xAlignment; }
    SPRITE_ALIGNMENT GetYAlignment() const { return m_yAlignment; }
    const CVec2& GetCustomAlignmentOffset() const { return m_customAlignmentOffset; }
    void SetCustomAlignmentOffset(const CVec2& offset) { m_customAlignmentOffset = offset; }
    uint32_t GetTag() const { return m_tag; }
    void SetTag(uint32_t tag) { m_tag = tag; }
    eBaseObjectType GetObjectType() const { return m_objectType; }
    // Called with the node at the start of its destruction.
    void SetDestroyCallback(DestroyCallback callback) { m_destroyCallback = callback; }

protected:
    void SetObjectType(eBaseObjectType type) { m_objectType = type; }
    void NoteChange() { m_revision = NextRevision(); }

private:
    // Detaches the child from wherever it is and makes this node its parent, keep-dirty
    // inherited; false when that would make a cycle.
    bool AdoptChild(CBasePositionableObject* child);
    static uint32_t NextRevision()
    {
        thread_local uint32_t last = 0;
        return ++last;
    }
    void MarkDirtyWithDescendants();
    void DetachFromParent();
    // The child's place in the list, or the end.
    ChildList::iterator FindChild(const CBasePositionableObject* child);

    // What moving a node touches comes first, beside the vtable; the matrix, rebuilt only when
    // the node is drawn, comes last.
    CVec2 m_position;
    float m_z = 0.0f;
    float m_angle = 0.0f;
    CVec2 m_scale{1.0f, 1.0f};
    bool m_dirty = true;
    bool m_keepDirty = false;
    bool m_visible = true;
    uint32_t m_revision = NextRevision();
    CBasePositionableObject* m_parent = nullptr;
    ChildList m_children;
    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_halfWidth = 0.0f;
    float m_halfHeight = 0.0f;
    CVec2 m_customAlignmentOffset;
    SPRITE_ALIGNMENT m_xAlignment = SPRITE_ALIGN_CENTRE;
    SPRITE_ALIGNMENT m_yAlignment = SPRITE_ALIGN_CENTRE;
    uint32_t m_tag = 0;
    eBaseObjectType m_objectType = BASE_OBJECT_NONE;
    DestroyCallback m_destroyCallback = nullptr;

protected:
    CMatrix m_matrix;
};
