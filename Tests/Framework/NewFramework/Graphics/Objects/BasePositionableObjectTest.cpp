/*
 * Checks the scene graph node: how its matrix is built and kept current, how child lists are
 * edited, and how drawing, processing and destruction travel through a tree. Matrices are lazy, so
 * a change only marks nodes dirty and a later update rebuilds them, ancestors first. Parents hold
 * children without owning them; only DestroyChildren deletes. Recording nodes write each call to
 * one shared event list, whose order the tests compare.
 */
#include "Graphics/Objects/BasePositionableObject.h"

#include "Support/LogCapture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Kept outside the nodes because their destructors write to it as well; it must outlive every
// recording node.
std::vector<std::string> events;

// Records what happens to it under its name.
class CRecordingNode : public CBasePositionableObject
{
public:
    explicit CRecordingNode(std::string name) : m_name(std::move(name)) {}
    ~CRecordingNode() override { events.push_back("delete " + m_name); }

    // Recorded before the base call, which passes the draw on to the children, so a parent appears
    // ahead of them. Hidden nodes leave no entry.
    void Draw(bool drawChildren) override
    {
        if (IsVisible())
            events.push_back("draw " + m_name);
        CBasePositionableObject::Draw(drawChildren);
    }
    // Does not walk the children; ProcessRecursive does that, calling this once for each node.
    void Process(const GameTime&) override { events.push_back("process " + m_name); }
    void PreDestroyChildren() override { events.push_back("pre-destroy " + m_name); }

private:
    std::string m_name;
};

// Gives the children's addresses in list order, so a comparison checks both identity and order.
std::vector<const CBasePositionableObject*> Children(const CBasePositionableObject& parent)
{
    std::vector<const CBasePositionableObject*> out;
    for (const CBasePositionableObject& child : parent.GetChildren())
        out.push_back(&child);
    return out;
}

// Rotations go through sine and cosine, so mapped points are compared with a small tolerance.
void ExpectPoint(const CVec2& actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, 1e-4f);
    EXPECT_NEAR(actual.y, y, 1e-4f);
}

class SceneGraphTest : public ::testing::Test
{
protected:
    // Stack nodes still record their deletion as a test ends, so the list is emptied before the
    // next one begins.
    void SetUp() override { events.clear(); }
};
} // namespace

TEST_F(SceneGraphTest, NewNodeDefaults)
{
    CBasePositionableObject node;
    EXPECT_TRUE(node.IsVisible());
    EXPECT_EQ(node.GetXYZ(), CVec3(0, 0, 0));
    EXPECT_EQ(node.GetAngle(), 0.0f);
    EXPECT_EQ(node.GetScale(), CVec2(1, 1));
    EXPECT_EQ(node.GetW(), 0.0f);
    EXPECT_EQ(node.GetXAlignment(), SPRITE_ALIGN_CENTRE);
    EXPECT_EQ(node.GetTag(), 0u);
    EXPECT_EQ(node.GetObjectType(), BASE_OBJECT_NONE);
    // A new node counts as dirty although its matrix already equals a default one, so its first
    // update builds it.
    EXPECT_TRUE(node.IsMatrixDirty());
    EXPECT_EQ(node.GetMatrix(), CMatrix());
    EXPECT_EQ(node.GetParent(), nullptr);
}

TEST_F(SceneGraphTest, LocalMatrixIsTranslationRotationScale)
{
    CBasePositionableObject node;
    node.SetXY(10.0f, 20.0f);
    node.SetAngle(90.0f);
    node.SetScale(2.0f, 3.0f);
    node.UpdateMatrix(false);
    EXPECT_FALSE(node.IsMatrixDirty());
    // Scale comes first, then rotation, then translation: (1, 0) becomes (2, 0), turns to (0, 2)
    // and lands on (10, 22). Likewise (0, 1) becomes (0, 3), then (-3, 0), then (7, 20).
    ExpectPoint(node.GetMatrix().TransformPoint(CVec2(1, 0)), 10.0f, 22.0f);
    ExpectPoint(node.GetMatrix().TransformPoint(CVec2(0, 1)), 7.0f, 20.0f);

    // z marks the matrix dirty but never enters it.
    const CMatrix before = node.GetMatrix();
    node.SetZ(5.0f);
    EXPECT_TRUE(node.IsMatrixDirty());
    node.UpdateMatrix(false);
    EXPECT_EQ(node.GetMatrix(), before);

    // Sizes leave the matrix alone.
    node.SetWH(8.0f, 6.0f);
    EXPECT_FALSE(node.IsMatrixDirty());
    EXPECT_EQ(node.GetHalfH(), 3.0f);
    EXPECT_EQ(node.GetScaledWH(), CVec2(16.0f, 18.0f));

    // With false a negative scale is raised to 0; with true it is kept.
    node.SetUniformScale(-2.0f, false);
    EXPECT_EQ(node.GetScale(), CVec2(0, 0));
    node.SetUniformScale(-2.0f, true);
    EXPECT_EQ(node.GetScale(), CVec2(-2, -2));
}

TEST_F(SceneGraphTest, PointsMapThroughNestedTransformsLazily)
{
    CBasePositionableObject parent, child;
    parent.SetXY(100.0f, 50.0f);
    parent.SetScale(2.0f, 2.0f);
    child.SetXY(5.0f, 0.0f);
    child.SetParent(&parent);
    child.UpdateMatrix(false);
    // The parent's scale applies to the child's offset: 100 + 2 × 5 = 110.
    const CVec3 world = child.GetWorldPosition();
    EXPECT_NEAR(world.x, 110.0f, 1e-4f);
    EXPECT_NEAR(world.y, 50.0f, 1e-4f);

    CBasePositionableObject root, middle, leaf;
    root.SetXY(100.0f, 100.0f);
    root.SetAngle(90.0f);
    middle.SetXY(10.0f, 0.0f);
    middle.SetScale(2.0f, 2.0f);
    leaf.SetXY(1.0f, 1.0f);
    root.AddChild(&middle);
    middle.AddChild(&leaf);
    leaf.UpdateMatrix(false);
    // From the inside out: the leaf gives (2, 1), the middle 2 × (2, 1) + (10, 0) = (14, 2), and
    // the root turns that to (-2, 14) and adds (100, 100).
    ExpectPoint(leaf.GetMatrix().TransformPoint(CVec2(1, 0)), 98.0f, 114.0f);
    // Updating the leaf also brought its ancestors up to date, since its matrix is built on
    // theirs.
    EXPECT_FALSE(root.IsMatrixDirty());

    // Moving an ancestor dirties the subtree once; the next update rebuilds the chain.
    root.MoveX(10.0f);
    EXPECT_TRUE(leaf.IsMatrixDirty());
    leaf.UpdateMatrix(false);
    ExpectPoint(leaf.GetMatrix().TransformPoint(CVec2(1, 0)), 108.0f, 114.0f);

    // The absolute position merely adds the offsets, 110 + 10 + 1 and 100 + 0 + 1, and ignores
    // rotation and scale, unlike GetWorldPosition.
    const CVec3 absolute = leaf.GetAbsolutePosition();
    EXPECT_EQ(absolute, CVec3(121.0f, 101.0f, 0.0f));

    root.UpdateMatrixRecursive();
    EXPECT_FALSE(middle.IsMatrixDirty());
}

TEST_F(SceneGraphTest, ChildOrderEdits)
{
    CBasePositionableObject parent, a, b, c;
    parent.AddChild(&a);
    parent.AddChild(&b);
    parent.AddChildAfter(&c, &b);
    EXPECT_EQ(Children(parent), (std::vector<const CBasePositionableObject*>{&a, &b, &c}));
    // Adding a node that is already a child moves it and does not list it twice.
    parent.AddChildAfter(&c, &a);
    EXPECT_EQ(Children(parent), (std::vector<const CBasePositionableObject*>{&a, &c, &b}));
    parent.AddChildBefore(&c, &a);
    EXPECT_EQ(Children(parent), (std::vector<const CBasePositionableObject*>{&c, &a, &b}));
    parent.AddChildToFront(&b);
    EXPECT_EQ(Children(parent), (std::vector<const CBasePositionableObject*>{&b, &c, &a}));

    // A sibling that is not a child appends rather than leaving the child in no list.
    CBasePositionableObject stranger, d;
    parent.AddChildBefore(&d, &stranger);
    EXPECT_EQ(Children(parent).back(), &d);
    EXPECT_EQ(d.GetParent(), &parent);

    // Moving to another parent leaves the old list.
    CBasePositionableObject other;
    a.SetParentToFront(&other);
    EXPECT_EQ(Children(parent), (std::vector<const CBasePositionableObject*>{&b, &c, &d}));
    EXPECT_EQ(Children(other), (std::vector<const CBasePositionableObject*>{&a}));

    // Setting the same parent again does nothing, not even a dirty mark.
    a.UpdateMatrix(true);
    a.SetParent(&other);
    EXPECT_FALSE(a.IsMatrixDirty());
    EXPECT_EQ(Children(other).size(), 1u);

    parent.RemoveChild(&c);
    EXPECT_EQ(c.GetParent(), nullptr);
    EXPECT_EQ(Children(parent), (std::vector<const CBasePositionableObject*>{&b, &d}));
    // Children are detached and not deleted, which these stack objects depend on. Losing the
    // parent leaves them dirty, as their matrices were built on it.
    parent.RemoveAllChildren();
    EXPECT_TRUE(parent.GetChildren().empty());
    EXPECT_EQ(b.GetParent(), nullptr);
    EXPECT_TRUE(b.IsMatrixDirty());
    // Null is accepted and ignored by both calls.
    parent.AddChild(nullptr);
    parent.RemoveChild(nullptr);
}

TEST_F(SceneGraphTest, CyclesAreRefused)
{
    CBasePositionableObject root, child;
    root.AddChild(&child);
    LogCapture log;
    // Both a node under itself and an ancestor under its descendant are refused; either would make
    // a walk through the tree endless.
    root.AddChild(&root);
    child.AddChild(&root);
    EXPECT_EQ(root.GetParent(), nullptr);
    EXPECT_EQ(Children(child).size(), 0u);
    EXPECT_TRUE(log.Contains("cannot become a child of itself"));
}

TEST_F(SceneGraphTest, InvisibleParentsDrawNothingButStillProcess)
{
    CRecordingNode root("root"), hidden("hidden"), leaf("leaf");
    root.AddChild(&hidden);
    hidden.AddChild(&leaf);
    hidden.SetVisible(false);

    // A hidden node takes its whole subtree out of the drawing, even though the leaf itself is
    // visible.
    root.Draw(true);
    EXPECT_EQ(events, (std::vector<std::string>{"draw root"}));

    events.clear();
    root.ProcessRecursive(GameTime{});
    EXPECT_EQ(events, (std::vector<std::string>{"process root", "process hidden", "process leaf"}));

    events.clear();
    hidden.SetVisible(true);
    // False limits drawing to the node itself, yet its matrix is still brought up to date on the
    // way.
    root.Draw(false);
    EXPECT_EQ(events, (std::vector<std::string>{"draw root"}));
    EXPECT_FALSE(root.IsMatrixDirty());
}

TEST_F(SceneGraphTest, DeletingDetachesAndDestroyChildrenDeletesSubtrees)
{
    auto* parent = new CRecordingNode("parent");
    // Lives on the stack, so the test would break if deleting the parent deleted its children too.
    CRecordingNode survivor("survivor");
    auto* child = new CRecordingNode("child");
    parent->AddChild(&survivor);
    parent->AddChild(child);
    delete child;
    EXPECT_EQ(Children(*parent), (std::vector<const CBasePositionableObject*>{&survivor}));
    delete parent;
    EXPECT_EQ(survivor.GetParent(), nullptr);

    // Static, so that the lambda below can reach it without a capture.
    static CBasePositionableObject* destroyed = nullptr;
    events.clear();
    CRecordingNode root("root");
    auto* a = new CRecordingNode("a");
    auto* a1 = new CRecordingNode("a1");
    auto* b = new CRecordingNode("b");
    root.AddChild(a);
    a->AddChild(a1);
    root.AddChild(b);
    b->SetDestroyCallback([](CBasePositionableObject* node) { destroyed = node; });
    root.DestroyChildren();
    // Notices run from the top down and deletions from the bottom up, and the subtree of a is
    // finished before b is touched. The root is notified but not deleted.
    EXPECT_EQ(events, (std::vector<std::string>{"pre-destroy root", "pre-destroy a", "pre-destroy a1",
                                                "delete a1", "delete a", "pre-destroy b", "delete b"}));
    EXPECT_EQ(destroyed, b);
    EXPECT_TRUE(root.GetChildren().empty());
}

TEST_F(SceneGraphTest, KeepDirtyIsInheritedAndStays)
{
    CBasePositionableObject alwaysDirty, plain, child;
    alwaysDirty.SetAlwaysDirty(true);
    alwaysDirty.AddChild(&child);
    EXPECT_TRUE(child.IsAlwaysDirty());
    child.UpdateMatrix(false);
    EXPECT_TRUE(child.IsMatrixDirty()); // rebuilt on every update

    // The flag is copied to a child when it is attached, so moving to a parent without it does not
    // clear it.
    child.SetParent(&plain);
    EXPECT_TRUE(child.IsAlwaysDirty());

    CBasePositionableObject late;
    late.SetParent(&alwaysDirty);
    EXPECT_TRUE(late.IsAlwaysDirty());
}

TEST_F(SceneGraphTest, BaseHitTestLogsAndMisses)
{
    CBasePositionableObject node;
    LogCapture log;
    // The base class has no shape to test, so it reports a miss and logs that no override was
    // reached.
    EXPECT_FALSE(node.HitTest(CVec2(0, 0), 1.0f));
    EXPECT_TRUE(log.Contains("Fallen into blank base HitTest(CVec2, float)"));
}
