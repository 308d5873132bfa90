/*
 * Checks that a CSpriteRecording sends the same render commands and vertices as its sprites send
 * when drawn directly, and that it replays only while nothing has changed. The tests draw the same
 * content both ways and compare the results as SSent values. A frame ends in Sent(), which copies
 * the output and resets the render manager, so the next frame starts empty. The first frame
 * records and a later one can replay, which is why the tests draw two frames through the recording
 * before they expect WasReplayed() to be true. The second fixture builds on the first and does the
 * same for a whole tree added through its top node.
 */
#include "Graphics/Objects/SpriteRecording.h"

#include "BaseApplication/LegacyFeatures.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Objects/Sprite.h"
#include "Support/LogCapture.h"
#include "Support/RenderRecording.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// What a frame sent: each command's type, and each batch's vertices as bytes.
struct SSent
{
    // Textures and shaders are not stored here. A change of either shows only through the way it
    // splits the sprites into batches and commands.
    std::vector<int32_t> commands;
    std::vector<std::string> batches;
    // The defaulted comparison serves EXPECT_NE too, since C++20 derives != from it.
    bool operator==(const SSent&) const = default;
};

// A panel of sorts: a background and a button under one root, a tick hanging from the button,
// and a label from a second sheet.
class SpriteRecordingTest : public RenderRecording
{
public:
    // The sprites are members, so they were constructed before this body gave the frames their
    // textures; each has to take its texture from its frame afterwards. The tick hangs from the
    // button yet is added on its own, because the button is drawn without its children. The flag
    // given to Add is the one DrawnOneByOne passes to that sprite's Draw, and the order is the
    // same; if either differed, the two ways of drawing would no longer be comparable.
    SpriteRecordingTest()
    {
        frame.texture = small.texture = &sheet;
        labelFrame.texture = &labels;
        for (CSprite* sprite : {&background, &button, &tick, &label})
            sprite->SetTexture(sprite->GetSpriteInfo()->texture);
        root.SetXY(40, 30);
        for (CSprite* sprite : {&background, &button, &label})
            sprite->SetParent(&root);
        tick.SetParent(&button);
        recording.Add(&background, false);
        recording.Add(&button, false);
        recording.Add(&tick, true);
        recording.Add(&label, true);
    }
    // The switches are reached through static calls and outlive the fixture, so one left on would
    // change how later tests draw.
    ~SpriteRecordingTest() override { LegacyFeatures::ResetAll(); }

    // Turns what was recorded since the last reset into values that can be kept and compared. The
    // copying has to come before Reset(), as the batches are read through pointers held by the
    // commands.
    static SSent Sent()
    {
        SSent sent;
        for (const SRenderCommand& command : Recorded())
        {
            sent.commands.push_back(command.type);
            if (command.type != RC_DRAW_BATCH)
                continue;
            // Vertices are compared byte for byte, so position, texture coordinates and colour
            // must match exactly, with no tolerance for rounding. The length assumes that the
            // batches hold STexturedVertex, which is what sprites draw.
            const auto* batch = static_cast<const IRenderBatch*>(command.payload);
            const auto* bytes = static_cast<const char*>(batch->GetVertexData());
            sent.batches.emplace_back(bytes, bytes + batch->GetVertexCount() * sizeof(STexturedVertex));
        }
        Reset();
        return sent;
    }
    // The reference for the recording. The button is drawn with false so that the tick is not sent
    // twice, once as its child and once by itself.
    SSent DrawnOneByOne()
    {
        background.Draw(false);
        button.Draw(false);
        tick.Draw(true);
        label.Draw(true);
        return Sent();
    }
    SSent DrawnByTheRecording()
    {
        recording.Draw();
        return Sent();
    }

    // These are public because the lambdas in the test cases reach them through a
    // SpriteRecordingTest reference, which protected access would refuse inside a TEST_F subclass.
    // The order matters as well: the frames come before the sprites that take their addresses, and
    // the recording comes last of these, so it is destroyed before the sprites it was given.
    CTexture sheet, labels, other;
    SSpriteInfo frame = MakeSpriteInfo(128, 64, 0, 0, 100, 50, 1, 1, 0, 0, 0, 0);
    SSpriteInfo small = MakeSpriteInfo(128, 64, 0, 0, 20, 10, 1, 1, 0, 0, 0, 0);
    SSpriteInfo labelFrame = MakeSpriteInfo(64, 64, 0, 0, 30, 12, 1, 1, 0, 0, 0, 0);
    CBasePositionableObject root;
    CSprite background{&frame, false, 0, 0};
    CSprite button{&small, false, 20, 5};
    CSprite tick{&small, false, 0, 0};
    CSprite label{&labelFrame, false, -30, 5};
    CSpriteRecording recording;
    LogCapture log;
};
} // namespace

TEST_F(SpriteRecordingTest, AtRestItSendsWhatTheSpritesSendOneByOneInOneCopyPerSheet)
{
    // Background, button and tick follow one another on the same sheet and share a batch. The
    // label uses the other sheet and starts a second one.
    const SSent expected = DrawnOneByOne();
    ASSERT_EQ(expected.batches.size(), 2u) << "the sheet's three sprites, then the label's";
    EXPECT_EQ(DrawnByTheRecording(), expected);
    EXPECT_FALSE(recording.WasReplayed()) << "the first frame records";
    EXPECT_EQ(DrawnByTheRecording(), expected);
    EXPECT_TRUE(recording.WasReplayed());
}

// Each change to a sprite or an ancestor records again, and what is sent stays what the sprites
// send one by one, then and in the frames after.
TEST_F(SpriteRecordingTest, AnyChangeOfASpriteOrAnAncestorRecordsAgain)
{
    // Each change must alter what is sent, or the EXPECT_NE below fails. A new parent for the
    // tick, for example, moves it from the button's place at (60, 35) to the root's at (40, 30).
    // Another texture leaves the button's vertices alone but breaks the run into sheet, other,
    // sheet, labels. Hiding the root needs the legacy switch, because without it a sprite's own
    // Draw ignores hidden ancestors.
    const struct
    {
        const char* change;
        std::function<void(SpriteRecordingTest&)> make;
    } cases[] = {
        {"the root moves", [](SpriteRecordingTest& t) { t.root.SetXY(41, 30); }},
        {"a parent scales", [](SpriteRecordingTest& t) { t.button.SetScale(0.9f, 0.9f); }},
        {"a sprite hides", [](SpriteRecordingTest& t) { t.tick.SetVisible(false); }},
        {"a hidden root hides all under the legacy switch",
         [](SpriteRecordingTest& t)
         {
             LegacyFeatures::DrawOnlyIfAncestorsVisible.Set(true);
             t.root.SetVisible(false);
         }},
        {"a parent hides under the legacy switch",
         [](SpriteRecordingTest& t)
         {
             t.button.SetVisible(false);
             LegacyFeatures::DrawOnlyIfAncestorsVisible.Set(true);
         }},
        {"a corner's colour", [](SpriteRecordingTest& t) { t.label.SetColour(CRGBA(255, 0, 0, 255), 1); }},
        {"an alpha", [](SpriteRecordingTest& t) { t.background.SetAlpha(0.5f, AllCorners); }},
        {"a colour multiplier", [](SpriteRecordingTest& t) { t.tick.SetColourMultiply(1, 1, 1, 0.5f); }},
        {"another frame", [](SpriteRecordingTest& t) { t.tick.SetSpriteInfo(&t.frame, false); }},
        {"an alignment", [](SpriteRecordingTest& t) { t.label.SetXAlignment(SPRITE_ALIGN_LEFT); }},
        {"another texture splits the run", [](SpriteRecordingTest& t) { t.button.SetTexture(&t.other); }},
        {"another shader", [](SpriteRecordingTest& t) { t.tick.SetShader(t.tick.GetShaderId() + 1); }},
        {"a new parent", [](SpriteRecordingTest& t) { t.tick.SetParent(&t.root); }},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.change);
        SpriteRecordingTest& t = *this;
        // The first frame lets the recording settle after the previous case was undone; the second
        // must be a replay. Without that baseline, the later check that it was not replayed would
        // prove nothing about the change.
        DrawnByTheRecording();
        const SSent before = DrawnByTheRecording();
        ASSERT_TRUE(recording.WasReplayed());
        test.make(t);
        const SSent expected = DrawnOneByOne();
        EXPECT_NE(expected, before);
        // Drawing one by one brought everything up to date: the recording still sees the change.
        EXPECT_EQ(DrawnByTheRecording(), expected);
        EXPECT_FALSE(recording.WasReplayed());
        EXPECT_EQ(DrawnByTheRecording(), expected);
        EXPECT_TRUE(recording.WasReplayed());
        // Back to the start for the next case.
        LegacyFeatures::ResetAll();
        // Undoes whatever any one case may have changed, so the cases do not depend on their
        // order. The texture can be restored before the tick gets its small frame back, since both
        // frames it may hold use the same sheet.
        root.SetXY(40, 30);
        root.SetVisible(true);
        for (CSprite* sprite : {&background, &button, &tick, &label})
        {
            sprite->SetVisible(true);
            sprite->SetColour(CRGBA(255, 255, 255, 255), AllCorners);
            sprite->SetColourMultiply(1, 1, 1, 1);
            sprite->SetTexture(sprite->GetSpriteInfo()->texture);
            sprite->SetShader(CRenderableTextureObject::DefaultShaderId());
            sprite->SetScale(1, 1);
            sprite->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE);
        }
        tick.SetSpriteInfo(&small, false);
        tick.SetParent(&button);
    }
}

TEST_F(SpriteRecordingTest, UnderACullRectangleOrWithChildrenToDrawItDrawsOneByOne)
{
    // Makes a recording first, so that the culled frame below has one it must not replay.
    DrawnByTheRecording();
    // Each frame sets its own: collecting what was sent resets the render manager.
    const CollisionDetection::SRectBounds view{0.0f, 60.0f, 0.0f, 60.0f};
    // The background spans x from -10 to 90, wider than the rectangle's 0 to 60, so vertices
    // recorded without a rectangle cannot be assumed to fit a frame that has one.
    SSent culled;
    {
        const CCullScope cull(view);
        culled = DrawnOneByOne();
    }
    {
        const CCullScope cull(view);
        EXPECT_EQ(DrawnByTheRecording(), culled);
        EXPECT_FALSE(recording.WasReplayed());
    }
    // The label was added with true, so its children are drawn with it. This child uses the first
    // sheet, which makes the order sheet, labels, sheet and gives three batches.
    CSprite child(&small, false, 3, 3);
    child.SetTexture(&sheet);
    child.SetParent(&label);
    const SSent expected = DrawnOneByOne();
    ASSERT_EQ(expected.batches.size(), 3u) << "the label's child is drawn from the first sheet";
    EXPECT_EQ(DrawnByTheRecording(), expected);
    EXPECT_FALSE(recording.WasReplayed());
    child.SetParent(nullptr);
    EXPECT_EQ(DrawnByTheRecording(), DrawnOneByOne());
    // A replay is expected only by the second frame after the child has gone. Each side of the
    // comparison collects and resets its own output, so it does not matter which side is evaluated
    // first.
    EXPECT_EQ(DrawnByTheRecording(), DrawnOneByOne());
    EXPECT_TRUE(recording.WasReplayed());
}

TEST_F(SpriteRecordingTest, OnlyPlainSpritesAreTaken)
{
    // A null sprite is logged and not taken, so drawing the recording afterwards sends no batches.
    // This local hides the fixture's texture of the same name.
    CSpriteRecording other;
    other.Add(nullptr, false);
    EXPECT_TRUE(log.Contains("plain sprites only"));
    other.Draw();
    EXPECT_TRUE(Sent().batches.empty());
}

namespace
{
// A picture of sorts hung under a parent: a body with a baked mark, and a badge from the label
// sheet, drawn as a tree.
class SpriteRecordingTreeTest : public SpriteRecordingTest
{
public:
    // The picture stands at (50, 40) in the world, 10 and 10 from the root. The mark's own offset
    // of (4, 4) is baked into its vertices, while it still follows the body. Only the picture is
    // handed to the recording, which finds the nodes below it.
    SpriteRecordingTreeTest()
    {
        for (CSprite* sprite : {&body, &mark, &badge})
            sprite->SetTexture(sprite->GetSpriteInfo()->texture);
        picture.SetParent(&root);
        picture.SetXY(10, 10);
        body.SetParent(&picture);
        mark.SetParent(&body);
        mark.BakeLocalTransform();
        badge.SetParent(&picture);
        trees.AddTree(&picture);
    }

    // Starts at the picture and not at the root, so the sprites inherited from the first fixture
    // stay out of the comparison.
    SSent TreeDrawnByItself()
    {
        picture.Draw(true);
        return Sent();
    }
    SSent TreeDrawnByTheRecording()
    {
        trees.Draw();
        return Sent();
    }

    CBasePositionableObject picture;
    CSprite body{&frame, false, 0, 0};
    CSprite mark{&small, false, 4, 4};
    CSprite badge{&labelFrame, false, 20, 0};
    CSpriteRecording trees;
};

// A node the recording does not know how to draw.
class CMarkedSprite : public CSprite
{
public:
    using CSprite::CSprite;
};
} // namespace

TEST_F(SpriteRecordingTreeTest, AtRestItSendsWhatTheTreeSendsItself)
{
    const SSent expected = TreeDrawnByItself();
    ASSERT_EQ(expected.batches.size(), 2u) << "the body and its mark, then the badge";
    EXPECT_EQ(TreeDrawnByTheRecording(), expected);
    EXPECT_FALSE(trees.WasReplayed());
    EXPECT_EQ(TreeDrawnByTheRecording(), expected);
    EXPECT_TRUE(trees.WasReplayed());
}

// Each change in the tree or above it records again, and what is sent stays what the tree sends
// itself, then and in the frames after.
TEST_F(SpriteRecordingTreeTest, AnyChangeInOrAboveTheTreeRecordsAgain)
{
    // Declared outside the cases because the lambdas that add it and take it away hold it by
    // reference.
    CSprite extra(&small, false, -5, 0);
    extra.SetTexture(&labels);
    // Every case carries its own undo, since the changes touch different nodes. The root is not
    // part of the recorded tree, so the cases that move or hide it check that the recording also
    // looks at what stands above its top node.
    const struct
    {
        const char* change;
        std::function<void(SpriteRecordingTreeTest&)> make;
        std::function<void(SpriteRecordingTreeTest&)> undo;
    } cases[] = {
        {"the parent above moves", [](SpriteRecordingTreeTest& t) { t.root.SetXY(45, 30); },
         [](SpriteRecordingTreeTest& t) { t.root.SetXY(40, 30); }},
        {"the baked sprite's parent moves", [](SpriteRecordingTreeTest& t) { t.body.SetXY(2, 0); },
         [](SpriteRecordingTreeTest& t) { t.body.SetXY(0, 0); }},
        {"a node hides", [](SpriteRecordingTreeTest& t) { t.body.SetVisible(false); },
         [](SpriteRecordingTreeTest& t) { t.body.SetVisible(true); }},
        {"the baked sprite's colour", [](SpriteRecordingTreeTest& t) { t.mark.SetAlpha(0.5f, AllCorners); },
         [](SpriteRecordingTreeTest& t) { t.mark.SetAlpha(1.0f, AllCorners); }},
        {"a node is added", [&](SpriteRecordingTreeTest& t) { extra.SetParent(&t.body); },
         [&](SpriteRecordingTreeTest&) { extra.SetParent(nullptr); }},
        {"the children change order", [](SpriteRecordingTreeTest& t) { t.picture.AddChildToFront(&t.badge); },
         [](SpriteRecordingTreeTest& t) { t.badge.SetParent(&t.picture); }},
        {"a node is taken away", [](SpriteRecordingTreeTest& t) { t.badge.SetParent(nullptr); },
         [](SpriteRecordingTreeTest& t) { t.badge.SetParent(&t.picture); }},
        {"the parent above hides under the legacy switch",
         [](SpriteRecordingTreeTest& t)
         {
             LegacyFeatures::DrawOnlyIfAncestorsVisible.Set(true);
             t.root.SetVisible(false);
         },
         [](SpriteRecordingTreeTest& t)
         {
             LegacyFeatures::ResetAll();
             t.root.SetVisible(true);
         }},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.change);
        TreeDrawnByTheRecording();
        const SSent before = TreeDrawnByTheRecording();
        ASSERT_TRUE(trees.WasReplayed());
        test.make(*this);
        const SSent expected = TreeDrawnByItself();
        EXPECT_NE(expected, before);
        EXPECT_EQ(TreeDrawnByTheRecording(), expected);
        EXPECT_FALSE(trees.WasReplayed());
        EXPECT_EQ(TreeDrawnByTheRecording(), expected);
        EXPECT_TRUE(trees.WasReplayed());
        test.undo(*this);
        // The undo is a change too, and the recording must follow it as it followed the first one.
        EXPECT_EQ(TreeDrawnByTheRecording(), TreeDrawnByItself());
    }
}

TEST_F(SpriteRecordingTreeTest, ATreeHoldingANodeOfAnotherClassDrawsItself)
{
    // Leaves a recording in place, so adding the node has to stop it from being replayed.
    TreeDrawnByTheRecording();
    // This class adds nothing to CSprite, so the sprite draws like any other and only its class
    // differs. That alone keeps the tree from being recorded: neither of the next two frames is a
    // replay, though both send the right vertices.
    CMarkedSprite marked(&small, false, 0, 8);
    marked.SetTexture(&sheet);
    marked.SetParent(&body);
    const SSent expected = TreeDrawnByItself();
    EXPECT_EQ(TreeDrawnByTheRecording(), expected);
    EXPECT_FALSE(trees.WasReplayed());
    EXPECT_EQ(TreeDrawnByTheRecording(), expected);
    EXPECT_FALSE(trees.WasReplayed());
    marked.SetParent(nullptr);
    EXPECT_EQ(TreeDrawnByTheRecording(), TreeDrawnByItself());
    // With the node gone the tree can be recorded again, and by this second frame it must be
    // replayed.
    EXPECT_EQ(TreeDrawnByTheRecording(), TreeDrawnByItself());
    EXPECT_TRUE(trees.WasReplayed());
}
