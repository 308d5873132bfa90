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
    std::vector<int32_t> commands;
    std::vector<std::string> batches;
    bool operator==(const SSent&) const = default;
};

// A panel of sorts: a background and a button under one root, a tick hanging from the button,
// and a label from a second sheet.
class SpriteRecordingTest : public RenderRecording
{
public:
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
    ~SpriteRecordingTest() override { LegacyFeatures::ResetAll(); }

    static SSent Sent()
    {
        SSent sent;
        for (const SRenderCommand& command : Recorded())
        {
            sent.commands.push_back(command.type);
            if (command.type != RC_DRAW_BATCH)
                continue;
            const auto* batch = static_cast<const IRenderBatch*>(command.payload);
            const auto* bytes = static_cast<const char*>(batch->GetVertexData());
            sent.batches.emplace_back(bytes, bytes + batch->GetVertexCount() * sizeof(STexturedVertex));
        }
        Reset();
        return sent;
    }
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
    DrawnByTheRecording();
    // Each frame sets its own: collecting what was sent resets the render manager.
    const CollisionDetection::SRectBounds view{0.0f, 60.0f, 0.0f, 60.0f};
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
    CSprite child(&small, false, 3, 3);
    child.SetTexture(&sheet);
    child.SetParent(&label);
    const SSent expected = DrawnOneByOne();
    ASSERT_EQ(expected.batches.size(), 3u) << "the label's child is drawn from the first sheet";
    EXPECT_EQ(DrawnByTheRecording(), expected);
    EXPECT_FALSE(recording.WasReplayed());
    child.SetParent(nullptr);
    EXPECT_EQ(DrawnByTheRecording(), DrawnOneByOne());
    EXPECT_EQ(DrawnByTheRecording(), DrawnOneByOne());
    EXPECT_TRUE(recording.WasReplayed());
}

TEST_F(SpriteRecordingTest, OnlyPlainSpritesAreTaken)
{
    CSpriteRecording other;
    other.Add(nullptr, false);
    EXPECT_TRUE(log.Contains("plain sprites only"));
    other.Draw();
    EXPECT_TRUE(Sent().batches.empty());
}
