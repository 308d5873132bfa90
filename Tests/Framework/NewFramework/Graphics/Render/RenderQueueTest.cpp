/*
 * Draws small test objects through the render manager and checks the commands and batches that
 * arrive in the render queue. GetBatch gives an object the open batch or, when shader, texture,
 * opacity or kind of geometry doesn't fit, starts another. Shader and texture commands go ahead of
 * the draw that needs them, and a draw is queued when its batch closes. SwapBuffers then turns the
 * recorded side into the side to be drawn. Manager and queue are singletons, so the fixture resets
 * both around each of its tests.
 */
#include "Graphics/Render/RenderQueue.h"
#include "Console/Console.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Objects/RenderableTextureObject.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderSystem.h"
#include "Support/LogCapture.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A textured object that appends one quad (six vertices) when drawn, opaque or blended.
class TestQuad : public CRenderableTextureObject
{
public:
    explicit TestQuad(CTexture* texture, uint32_t vertices = 6, bool opaque = false)
        : m_count(vertices), m_opaque(opaque)
    {
        SetTexture(texture);
    }
    void Draw(bool) override
    {
        UpdateMatrix(false);
        // A null source reserves vertices without filling them, which will do here, as the tests
        // look at counts and not contents.
        CRenderManager::GetInstance()->GetBatch(*this, m_opaque)->AddVertices<STexturedVertex>(nullptr, m_count);
    }

private:
    uint32_t m_count;
    bool m_opaque;
};

// Textured geometry that carries its own transform.
class TestModel : public CRenderableTextureObject
{
public:
    explicit TestModel(CTexture* texture)
    {
        SetObjectType(BASE_OBJECT_TEXTURED_3D);
        SetTexture(texture);
    }
    void Draw(bool) override
    {
        CRenderManager::GetInstance()->GetBatch(*this)->AddVertices<STexturedVertex3D>(nullptr, 3);
    }
};

// A node of any coloured kind appending a few vertices.
class TestShape : public CBasePositionableObject
{
public:
    explicit TestShape(eBaseObjectType type, uint32_t vertices = 3) : m_count(vertices)
    {
        SetObjectType(type);
    }
    void Draw(bool) override
    {
        CRenderManager::GetInstance()->GetBatch(*this)->AddVertices<SColouredVertex>(nullptr, m_count);
    }

private:
    uint32_t m_count;
};

class RenderQueueTest : public testing::Test
{
protected:
    void SetUp() override { ResetRenderSystem(); }
    // The console variable is global too: left at 1, it would split the batches of the tests that
    // follow.
    void TearDown() override
    {
        ResetRenderSystem();
        ConsoleVariable::Find("render.no_batch")->SetValue("0");
    }
    static void ResetRenderSystem()
    {
        CRenderManager::GetInstance()->Reset();
        CRenderQueue::GetInstance()->Reset();
    }

    // The recorded command types, after closing the open batch.
    static std::vector<int32_t> RecordedTypes()
    {
        CRenderManager::GetInstance()->Flush();
        std::vector<int32_t> types;
        for (const SRenderCommand& command : CRenderQueue::GetInstance()->GetRecordingQueue())
            types.push_back(command.type);
        return types;
    }

    // Call this after RecordedTypes, whose flush queues the last batch. The cast is unchecked, so
    // index must be that of a draw command.
    static const IRenderBatch* BatchAt(size_t index)
    {
        return static_cast<const IRenderBatch*>(
            CRenderQueue::GetInstance()->GetRecordingQueue().at(index).payload);
    }

    static std::vector<std::pair<int32_t, std::string>> TextureCommands()
    {
        std::vector<std::pair<int32_t, std::string>> list;
        for (const SRenderCommand& command : CRenderQueue::GetInstance()->GetRecordingTextureCommands())
            list.emplace_back(command.type, *static_cast<const std::string*>(command.payload));
        return list;
    }

    CTexture sheetA;
    CTexture sheetB;
};

constexpr int32_t Draw = RC_DRAW_BATCH;
constexpr int32_t Bind = RC_BIND_TEXTURE;
constexpr int32_t Shader = RC_SET_SHADER;
} // namespace

TEST_F(RenderQueueTest, ObjectsWithTheSameStateShareOneBatchAndATextureChangeStartsAnother)
{
    TestQuad first(&sheetA), second(&sheetA), third(&sheetB);
    first.Draw(true);
    second.Draw(true);
    third.Draw(true);
    // The third quad has the shader of the first two, so just its texture is sent. Indices 2 and 4
    // are the draws: two quads of 6 vertices, then one.
    EXPECT_EQ(RecordedTypes(), (std::vector<int32_t>{Shader, Bind, Draw, Bind, Draw}));
    EXPECT_EQ(BatchAt(2)->GetVertexCount(), 12u);
    EXPECT_EQ(BatchAt(2)->GetVertexFormat(), VertexFormatTextured2D);
    EXPECT_EQ(BatchAt(4)->GetVertexCount(), 6u);

    const auto& queue = CRenderQueue::GetInstance()->GetRecordingQueue();
    EXPECT_EQ(static_cast<SSetShaderCommand*>(queue[0].payload)->shaderId,
              StringHelper::HashFNV1a("default"));
    EXPECT_EQ(static_cast<SBindTextureCommand*>(queue[3].payload)->texture, &sheetB);
}

TEST_F(RenderQueueTest, TheOpenBatchTakesATexturedObjectOnlyWhileShaderAndTextureStay)
{
    TestQuad plain(&sheetA), otherShader(&sheetA), untextured(nullptr), again(&sheetA);
    otherShader.SetShader(StringHelper::HashFNV1a("default_premultiplyalpha"));
    TestShape shape(BASE_OBJECT_COLOURED);
    // State that is already set isn't sent again: a new shader keeps the bound texture, and after
    // the coloured shape the shader goes out once more but sheetA doesn't. An object without a
    // texture doesn't care which is bound, so it joins the open batch.
    const struct
    {
        const char* name;
        std::vector<CBasePositionableObject*> drawn;
        std::vector<int32_t> types;
    } cases[] = {
        {"another shader", {&plain, &otherShader}, {Shader, Bind, Draw, Shader, Draw}},
        {"no texture", {&plain, &untextured}, {Shader, Bind, Draw}},
        {"coloured between", {&plain, &shape, &again}, {Shader, Bind, Draw, Shader, Draw, Shader, Draw}},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        ResetRenderSystem();
        for (CBasePositionableObject* object : row.drawn)
            object->Draw(true);
        EXPECT_EQ(RecordedTypes(), row.types);
    }
    // The command list alone can't tell a quad that joined from one that was dropped; 12 vertices,
    // twice 6, show that it joined.
    ResetRenderSystem();
    plain.Draw(true);
    untextured.Draw(true);
    RecordedTypes();
    EXPECT_EQ(BatchAt(2)->GetVertexCount(), 12u);
}

TEST_F(RenderQueueTest, OpaqueAndBlendedRunsOfOneStateSplitIntoBatchesWithNothingSentBetween)
{
    // The opaque flag belongs to the batch and needs no command. The last blended quad doesn't go
    // back to the first batch, which keeps the order of drawing: 6, then 6 + 6, then 6 vertices.
    TestQuad blended(&sheetA), opaque(&sheetA, 6, true), opaqueToo(&sheetA, 6, true), blendedAgain(&sheetA);
    for (TestQuad* quad : {&blended, &opaque, &opaqueToo, &blendedAgain})
        quad->Draw(true);
    EXPECT_EQ(RecordedTypes(), (std::vector<int32_t>{Shader, Bind, Draw, Draw, Draw}));
    const struct
    {
        size_t at;
        uint32_t vertices;
        bool opaque;
    } batches[] = {{2, 6, false}, {3, 12, true}, {4, 6, false}};
    for (const auto& batch : batches)
    {
        SCOPED_TRACE(batch.at);
        EXPECT_EQ(BatchAt(batch.at)->GetVertexCount(), batch.vertices);
        EXPECT_EQ(BatchAt(batch.at)->IsOpaque(), batch.opaque);
    }
}

TEST_F(RenderQueueTest, NoBatchConsoleVariableBreaksEveryBatch)
{
    Console::QueueInput("set render.no_batch 1\n");
    Console::ExecuteInput();
    TestQuad first(&sheetA), second(&sheetA);
    first.Draw(true);
    second.Draw(true);
    EXPECT_EQ(RecordedTypes(), (std::vector<int32_t>{Shader, Bind, Draw, Draw}));
}

TEST_F(RenderQueueTest, FansAndStripsStandAloneWhileSegmentsAndTrianglesJoin)
{
    // Lists of separate segments, triangles or points can be put end to end in one draw. A fan or
    // strip ties each vertex to earlier ones, so two in one draw would be linked by stray
    // geometry.
    const struct
    {
        eBaseObjectType type;
        long batches;
    } table[] = {
        {BASE_OBJECT_COLOURED, 1},     {BASE_OBJECT_COLOURED_LINES, 1}, {BASE_OBJECT_COLOURED_POINTS, 1},
        {BASE_OBJECT_COLOURED_FAN, 2}, {BASE_OBJECT_COLOURED_STRIP, 2}, {BASE_OBJECT_COLOURED_LINE_STRIP, 2},
    };
    for (const auto& row : table)
    {
        ResetRenderSystem();
        TestShape a(row.type), b(row.type);
        a.Draw(true);
        b.Draw(true);
        std::vector<int32_t> types = RecordedTypes();
        EXPECT_EQ(std::count(types.begin(), types.end(), Draw), row.batches) << row.type;
    }

    // Geometry with its own transform never shares a batch.
    ResetRenderSystem();
    TestModel first(&sheetA), second(&sheetA);
    first.Draw(true);
    second.Draw(true);
    EXPECT_EQ(RecordedTypes(), (std::vector<int32_t>{Shader, Bind, Draw, Draw}));
    EXPECT_EQ(BatchAt(2)->GetRenderMode(), RENDER_MODE_TRANSFORMED);
}

TEST_F(RenderQueueTest, AnObjectWithoutVerticesQueuesNoDraw)
{
    TestQuad empty(&sheetA, 0);
    empty.Draw(true);
    // State commands go out although nothing is drawn; a batch that closes empty leaves out its
    // draw.
    EXPECT_EQ(RecordedTypes(), (std::vector<int32_t>{Shader, Bind}));
}

TEST_F(RenderQueueTest, EndFrameMakesTheNextFrameSendShaderAndTextureAgain)
{
    TestQuad quad(&sheetA);
    quad.Draw(true);
    // Closes the batch and forgets which shader and texture were sent. With no swap between, both
    // frames land in one recording list, which lets the test see the repeat.
    CRenderManager::GetInstance()->EndFrame();
    quad.Draw(true);
    EXPECT_EQ(RecordedTypes(), (std::vector<int32_t>{Shader, Bind, Draw, Shader, Bind, Draw}));
}

TEST_F(RenderQueueTest, RenderSystemRequestsFollowTheBatchBeforeThem)
{
    TestQuad quad(&sheetA);
    quad.Draw(true);
    // The request closes the open batch first; otherwise the quad, drawn earlier, would come under
    // the scissor. The flush in RecordedTypes comes too late to account for a draw in third place.
    RenderSystem::PushScissor(1, 2, 3, 4);
    RenderSystem::SetRenderState(RS_DEPTH_FUNC, COMPARE_LESS_OR_EQUAL);
    RenderSystem::PopScissor();
    EXPECT_EQ(RecordedTypes(),
              (std::vector<int32_t>{Shader, Bind, Draw, RC_PUSH_SCISSOR, RC_TOGGLE_STATE, RC_POP_SCISSOR}));
}

TEST_F(RenderQueueTest, UnknownObjectTypeLogsAndGetsAnUndrawableBatch)
{
    LogCapture log;
    TestShape odd(static_cast<eBaseObjectType>(12));
    IRenderBatch* batch = CRenderManager::GetInstance()->GetBatch(odd);
    EXPECT_EQ(batch->GetRenderMode(), RENDER_MODE_UNKNOWN);
    EXPECT_EQ(batch->GetVertexFormat(), nullptr);
    // Keeps just the matching text of each line, so that prefixes and other messages don't matter
    // while order and repeats do.
    std::vector<std::string> messages;
    for (const std::string& line : log.Lines())
        for (const char* text : {"Unknown base object type (12)", "Unknown render mode (9)"})
            if (line.find(text) != std::string::npos)
                messages.push_back(text);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Unknown base object type (12)", "Unknown render mode (9)",
                                        "Unknown base object type (12)", "Unknown base object type (12)",
                                        "Unknown render mode (9)"}));
}

TEST_F(RenderQueueTest, ALoadAndAnUnloadInOneFrameLeaveOnlyTheLaterOne)
{
    // The unload replaces the load of a, the second load of b leaves one load, and the last line
    // lacks its argument and adds no command.
    Console::QueueInput("load_texture a\nunload_texture a\nload_texture b\nload_texture b\nload_texture\n");
    LogCapture log;
    Console::ExecuteInput();
    EXPECT_EQ(TextureCommands(), (std::vector<std::pair<int32_t, std::string>>{{TC_UNLOAD_TEXTURE, "a"},
                                                                               {TC_LOAD_TEXTURE, "b"}}));
    EXPECT_TRUE(log.Contains("load_texture takes 1 argument"));
    // Takes away the queued unload of a and goes to the end, behind b, rather than into the old
    // place.
    RenderSystem::LoadTexture("a");
    EXPECT_EQ(TextureCommands(),
              (std::vector<std::pair<int32_t, std::string>>{{TC_LOAD_TEXTURE, "b"}, {TC_LOAD_TEXTURE, "a"}}));
}

// An unload that the render thread could not carry out yet is carried out after the next frame,
// ahead of what that frame recorded, unless that frame asked for the same texture again.
TEST_F(RenderQueueTest, ARetriedUnloadGoesFirstAfterTheNextFrameUnlessThatFrameNamedItsTexture)
{
    using Commands = std::vector<std::pair<int32_t, std::string>>;
    const struct
    {
        const char* name;
        void (*nextFrame)();
        Commands carriedOut;
    } cases[] = {
        {"another texture",
         [] { RenderSystem::LoadTexture("tower"); },
         {{TC_UNLOAD_TEXTURE, "sky"}, {TC_LOAD_TEXTURE, "tower"}}},
        {"loaded again", [] { RenderSystem::LoadTexture("sky"); }, {{TC_LOAD_TEXTURE, "sky"}}},
        {"unloaded again", [] { RenderSystem::UnloadTexture("sky"); }, {{TC_UNLOAD_TEXTURE, "sky"}}},
        {"nothing", [] {}, {{TC_UNLOAD_TEXTURE, "sky"}}},
    };
    CRenderQueue& queue = *CRenderQueue::GetInstance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderSystem::UnloadTexture("sky");
        // Two swaps per row: the first hands the unload to the render side, the second brings the
        // retried one together with what nextFrame recorded.
        queue.SwapBuffers();
        tTextureCommandList& first = queue.GetTextureCommands();
        ASSERT_EQ(first.size(), 1u);
        // Plays the render thread finding the texture still loading. The command goes back to the
        // queue before the list is emptied, and with a plain clear, not ReleaseTextureCommands, as
        // it is still to be carried out.
        queue.RetryTextureCommand(first.front());
        first.clear();
        c.nextFrame();
        queue.SwapBuffers();
        Commands carried;
        for (const SRenderCommand& command : queue.GetTextureCommands())
            carried.emplace_back(command.type, *static_cast<const std::string*>(command.payload));
        EXPECT_EQ(carried, c.carriedOut);
        ReleaseTextureCommands(queue.GetTextureCommands());
    }
}

TEST_F(RenderQueueTest, SwapsTradeTheBuffersAndRecycleBatches)
{
    CRenderQueue& queue = *CRenderQueue::GetInstance();
    // Recording and drawing sides start as 0 and 1 and trade places at each swap, so a buffer
    // comes back to recording after two.
    EXPECT_EQ(queue.GetRecordIndex(), 0u);
    EXPECT_EQ(queue.GetBatchIndex(), 1u);

    CVBORenderBatch* pooled = queue.NextVBOBatch(VertexFormatTextured3D, PRIMITIVE_TRIANGLES);
    pooled->AddVertices<STexturedVertex3D>(nullptr, 5);
    IRenderBatch* transient =
        queue.NewTransientBatch(VertexFormatColoured2D, RENDER_MODE_COLOURED, PRIMITIVE_TRIANGLES);
    transient->AddVertices<SColouredVertex>(nullptr, 10);
    transient->SetOpaque(true);
    RenderSystem::PopScissor();
    RenderSystem::LoadTexture("x");
    ASSERT_EQ(queue.GetTransientBatchCount(), 1u);

    // The render thread now draws what was recorded, and the main thread records elsewhere.
    queue.SwapBuffers();
    EXPECT_EQ(queue.GetRecordIndex(), 1u);
    EXPECT_EQ(queue.GetBatchIndex(), 0u);
    // The one command is the pop: batches taken straight from the queue record no draw, which is
    // the render manager's part.
    EXPECT_EQ(queue.GetDrawQueue().size(), 1u);
    EXPECT_EQ(queue.GetTextureCommands().size(), 1u);
    EXPECT_TRUE(queue.GetRecordingQueue().empty());

    queue.SwapBuffers();
    EXPECT_EQ(queue.GetRecordIndex(), 0u);
    EXPECT_EQ(queue.GetBatchIndex(), 1u);
    // Transient batches leave with the frame that drew them, their memory kept for new ones;
    // pooled ones come back empty.
    EXPECT_EQ(queue.GetTransientBatchCount(), 0u);
    IRenderBatch* reused =
        queue.NewTransientBatch(VertexFormatTextured2D, RENDER_MODE_TEXTURED, PRIMITIVE_TRIANGLES);
    // The same object comes back, but count, format and opaque flag must be fresh, or the old
    // frame's values would show in the new batch.
    EXPECT_EQ(reused, transient);
    EXPECT_EQ(reused->GetVertexCount(), 0u);
    EXPECT_EQ(reused->GetVertexFormat(), VertexFormatTextured2D);
    EXPECT_FALSE(reused->IsOpaque());
    reused->AddVertices<STexturedVertex>(nullptr, 1);
    // 1500 bytes hold 75 vertices of 20 bytes; the coloured vertices of 12 bytes that used this
    // batch before would have fitted 125 times.
    EXPECT_EQ(reused->GetVertexCapacity(), 1500u / 20u);
    ASSERT_EQ(queue.GetVBOPoolSize(), 1u);
    // The pool hands its batch out again after the swaps; the next request for the same format,
    // while this one is in use, gets another.
    EXPECT_EQ(queue.NextVBOBatch(VertexFormatTextured3D, PRIMITIVE_TRIANGLES), pooled);
    EXPECT_EQ(pooled->GetVertexCount(), 0u);
    EXPECT_EQ(pooled->GetVertexCapacity(), 1500u / 24u);
    EXPECT_NE(queue.NextVBOBatch(VertexFormatTextured3D, PRIMITIVE_TRIANGLES), pooled);
}

// A frame's payloads keep copies of what they were given, in storage that the list keeps once
// the render thread has carried it out: the same frame recorded again takes no more of it.
TEST_F(RenderQueueTest, FramesRecordedAgainReuseTheirPayloadStorage)
{
    CRenderQueue& queue = *CRenderQueue::GetInstance();
    // Ten floats more than a block holds, so the copy needs a larger block of its own.
    std::vector<float> bones(CFrameArena::BlockSize / sizeof(float) + 10, 0.5f);
    const auto recordFrame = [&]
    {
        for (int i = 0; i < 200; ++i)
        {
            RenderSystem::PushScissor(1, 2, 3, static_cast<float>(i));
            const float colour[4] = {0.25f, 0.5f, 0.75f, static_cast<float>(i)};
            RenderSystem::SetShaderParameter(7, "AParameterNameLongerThanAnyInlineString", colour,
                                             sizeof(colour), 16);
            RenderSystem::PopScissor();
        }
        RenderSystem::SetShaderParameter(7, "Bones", bones.data(), static_cast<uint32_t>(bones.size() * 4));
        RenderSystem::SetShaderParameter(7, "Nothing", nullptr, 0);
        CRenderManager::GetInstance()->EndFrame();
    };
    const auto checkRecorded = [&]
    {
        const CRenderCommandList& recorded = queue.GetRecordingQueue();
        // 200 passes of 3 commands and 2 more. In the last pass, 199, the push is at 3 x 199 = 597
        // and the colour at 598; Bones and Nothing are at 600 and 601.
        ASSERT_EQ(recorded.size(), 602u);
        const auto& colour = *static_cast<const SShaderParameterCommand*>(recorded[598].payload);
        EXPECT_EQ(colour.name, "AParameterNameLongerThanAnyInlineString");
        EXPECT_EQ(colour.offset, 16u);
        ASSERT_EQ(colour.size, 16u);
        EXPECT_EQ(reinterpret_cast<const float*>(colour.data)[3], 199.0f);
        EXPECT_EQ(static_cast<const SScissorCommand*>(recorded[597].payload)->h, 199.0f);
        const auto& large = *static_cast<const SShaderParameterCommand*>(recorded[600].payload);
        EXPECT_EQ(large.name, "Bones");
        ASSERT_EQ(large.size, bones.size() * 4);
        EXPECT_EQ(reinterpret_cast<const float*>(large.data)[bones.size() - 1], 0.5f);
        const auto& nothing = *static_cast<const SShaderParameterCommand*>(recorded[601].payload);
        EXPECT_EQ(nothing.data, nullptr);
        EXPECT_EQ(nothing.size, 0u);
    };

    // Both buffers are filled once; from then on each frame lands in storage its buffer has.
    size_t capacity[2] = {};
    for (int frame = 0; frame < 6; ++frame)
    {
        SCOPED_TRACE(frame);
        recordFrame();
        // The sender's data may change once recorded.
        std::fill(bones.begin(), bones.end(), 9.0f);
        checkRecorded();
        // Back to 0.5, because the next frame records from the same vector.
        std::fill(bones.begin(), bones.end(), 0.5f);
        const uint32_t index = queue.GetRecordIndex();
        const size_t used = queue.GetRecordingQueue().GetStorage().GetCapacity();
        // Frames 0 and 1 fill buffers 0 and 1 for the first time. Frame 2 is the first with
        // something to compare: the capacity that frame 0 left in the same buffer.
        if (frame >= 2)
        {
            EXPECT_EQ(used, capacity[index]);
        }
        capacity[index] = used;
        queue.SwapBuffers();
        // Stands for the render thread having finished the frame. It empties the list but keeps
        // the storage, which the same buffer records into two frames after it was filled.
        queue.GetDrawQueue().Clear();
    }
    EXPECT_GT(capacity[0], CFrameArena::BlockSize);

    // Reset, unlike Clear, gives the storage back, and in both buffers; the swap brings up the
    // second one to look at.
    queue.Reset();
    EXPECT_EQ(queue.GetRecordingQueue().GetStorage().GetCapacity(), 0u);
    queue.SwapBuffers();
    EXPECT_EQ(queue.GetRecordingQueue().GetStorage().GetCapacity(), 0u);
    EXPECT_TRUE(queue.GetDrawQueue().empty());
}

TEST(RenderBatch, VertexBlocksGrowByDoublingFrom1500Bytes)
{
    IRenderBatch batch(VertexFormatColoured2D, RENDER_MODE_COLOURED, PRIMITIVE_TRIANGLES);
    const SColouredVertex source[2] = {{1, 2, CRGBA(1, 2, 3, 4)}, {5, 6, CRGBA(7, 8, 9, 10)}};
    batch.AddVertices(source, 2);
    EXPECT_EQ(batch.GetVertexCapacity(), 125u); // 1500 / 12
    // 2 + 200 = 202 vertices don't fit in 125, so the block doubles once. The old vertices are
    // carried over, but pointers taken before this may be stale.
    SColouredVertex* more = batch.AddVertices<SColouredVertex>(nullptr, 200);
    EXPECT_EQ(batch.GetVertexCapacity(), 250u); // 3000 / 12
    // With a null source the caller gets the first of the new vertices, two past the start, to
    // fill in itself.
    EXPECT_EQ(more, static_cast<const SColouredVertex*>(batch.GetVertexData()) + 2);
    const auto* stored = static_cast<const SColouredVertex*>(batch.GetVertexData());
    EXPECT_EQ(stored[1].x, 5.0f);
    EXPECT_EQ(stored[1].colour, CRGBA(7, 8, 9, 10));
    EXPECT_EQ(batch.GetVertexCount(), 202u);
}
