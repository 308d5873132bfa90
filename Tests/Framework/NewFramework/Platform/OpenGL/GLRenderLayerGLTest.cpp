/*
 * Draws command lists through the Linux render layer into a headless GL view, then checks GL's own
 * state, the layer's stacks, the log or the pixels read back. A test calls Start once, then mostly
 * BeginFrame, Run with some commands, and EndFrame. Small factories return functions that add
 * commands to the list when Run calls them. The pixel tests draw one picture in two ways and
 * require identical bytes. The screen metrics are a singleton, so the fixture saves them before a
 * test and puts them back after it.
 */
#include "Graphics/Management/Texture.h"
#include "Graphics/Render/RenderBatch.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderQueue.h"
#include "Graphics/Render/RenderToTexture.h"
#include "Graphics/Shaders/ShaderManager.h"
#include "Platform/Linux/HeadlessGLView.h"
#include "Platform/Linux/LinuxRenderLayer.h"
#include "Support/LogCapture.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <GLES2/gl2.h>
#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// The Linux render layer driven by hand on the test's thread, over a headless view whose pixels
// are points (content scale 1).
class RenderLayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        savedScreen = *CScreenInfo::GetInstance();
        CScreenInfo::GetInstance()->contentScale = 1.0f;
    }
    void TearDown() override
    {
        // There is no layer when a test ended before Start made one. ThreadEnd is called here,
        // while the view the layer draws to still exists.
        if (layer)
            layer->ThreadEnd();
        *CScreenInfo::GetInstance() = savedScreen;
    }

    void Start(uint32_t width, uint32_t height)
    {
        view = std::make_unique<CHeadlessGLView>(width, height);
        std::string error;
        ASSERT_TRUE(view->Create(error)) << error;
        layer = std::make_unique<CLinuxRenderLayer>();
        // The layer works on a copy, so later changes to the singleton reach it only through
        // another SetScreenInfo, as in BeginFrame.
        layer->SetScreenInfo(*CScreenInfo::GetInstance());
        layer->Init(nullptr, view.get());
    }

    // The application's hand-over at the frame barrier (the measured drawable becomes the
    // metrics, the layer takes a copy), then the frame's start.
    void BeginFrame()
    {
        CScreenInfo& info = *CScreenInfo::GetInstance();
        // The order matters: the layer measures the drawable, the metrics derive the usable size
        // from it, and the layer must have that result before the frame starts. With insets of 44
        // on both sides, a drawable 896 wide becomes 808 usable.
        const CVec2 size = layer->GetScreenSize();
        info.UpdateFromDrawable(size.x, size.y);
        layer->SetScreenInfo(info);
        layer->BeginFrame();
    }

    // Each entry adds its command to the list that is then drawn.
    using tCommand = std::function<void(CRenderCommandList&)>;
    void Run(std::initializer_list<tCommand> commands)
    {
        CRenderCommandList queue;
        for (const tCommand& command : commands)
            command(queue);
        layer->Draw(&queue);
        // Drawing uses the list up, so that no command stays behind to run again.
        EXPECT_TRUE(queue.empty());
    }

    // The payload is captured by value, so the returned function can outlive the temporary it was
    // made from.
    template <typename Payload> static tCommand Command(int32_t type, const Payload& payload)
    {
        return [=](CRenderCommandList& queue) { queue.Add(type, payload); };
    }
    static tCommand PopScissor()
    {
        return [](CRenderCommandList& queue) { queue.AddUnowned(RC_POP_SCISSOR); };
    }
    static tCommand Scissor(float x, float y, float w, float h)
    {
        return Command(RC_PUSH_SCISSOR, SScissorCommand{x, y, w, h, false});
    }
    static tCommand Toggle(int32_t state, uint32_t value)
    {
        return Command(RC_TOGGLE_STATE, SToggleStateCommand{state, value});
    }
    static tCommand Bind(CTexture* texture, uint32_t unit)
    {
        return Command(RC_BIND_TEXTURE, SBindTextureCommand{texture, unit});
    }
    // Only the pointer is captured and the list does not own the batch, so the batch must live
    // until Run returns. The caller may draw it again in a later frame.
    static tCommand Draw(IRenderBatch* batch)
    {
        return [=](CRenderCommandList& queue) { queue.AddUnowned(RC_DRAW_BATCH, batch); };
    }
    // Shaders are looked up by the FNV-1a hash of their name, not by the name itself.
    static tCommand UseShader(const char* name)
    {
        return Command(RC_SET_SHADER, SSetShaderCommand{StringHelper::HashFNV1a(name)});
    }

    // For state with a single value only. GL writes as many values as the name has, so four-part
    // state such as the scissor box or viewport needs an array.
    static GLint Integer(GLenum name)
    {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    // The blending render states set, and GL's values for them.
    struct SBlending
    {
        const char* name;
        bool enabled;
        eBlendFunc source, destination;
        eBlendEquation equation;
        GLenum glSource, glDestination, glEquation;
    };
    // Adds three commands, not one. The blend function packs the source factor into the high 16
    // bits and the destination factor into the low 16.
    static tCommand SetBlending(const SBlending& blending)
    {
        return [=](CRenderCommandList& queue)
        {
            Toggle(RS_BLEND, blending.enabled)(queue);
            Toggle(RS_BLEND_FUNC, blending.source << 16 | blending.destination)(queue);
            Toggle(RS_BLEND_EQUATION, blending.equation)(queue);
        };
    }
    // GL keeps its factors and equation while blending is disabled, so these are checked for the
    // disabled entries too.
    static void ExpectBlending(const SBlending& blending)
    {
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, blending.enabled);
        EXPECT_EQ(static_cast<GLenum>(Integer(GL_BLEND_SRC_RGB)), blending.glSource);
        EXPECT_EQ(static_cast<GLenum>(Integer(GL_BLEND_DST_RGB)), blending.glDestination);
        EXPECT_EQ(static_cast<GLenum>(Integer(GL_BLEND_EQUATION_RGB)), blending.glEquation);
    }
    // The disabled entries carry different factors, so that code which switches blending for one
    // draw is also held to leaving the factors alone. The order matters: one test takes index 1 as
    // the additive entry.
    static constexpr SBlending Blendings[] = {
        {"plain alpha", true, BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA, BLEND_EQUATION_ADD, GL_SRC_ALPHA,
         GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD},
        {"additive", true, BLEND_ONE, BLEND_ONE, BLEND_EQUATION_ADD, GL_ONE, GL_ONE, GL_FUNC_ADD},
        {"subtract", true, BLEND_ONE, BLEND_ONE, BLEND_EQUATION_SUBTRACT, GL_ONE, GL_ONE, GL_FUNC_SUBTRACT},
        {"off", false, BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA, BLEND_EQUATION_ADD, GL_SRC_ALPHA,
         GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD},
        {"off, additive", false, BLEND_ONE, BLEND_ONE, BLEND_EQUATION_ADD, GL_ONE, GL_ONE, GL_FUNC_ADD},
    };

    // Needs a stack that is not empty. The reference is into the stack itself, so read it before
    // running commands that push or pop.
    const SScissorRect& Top() const { return layer->GetScissorStack().back(); }

    // The view's pixels, bottom row first.
    std::vector<uint8_t> ReadPixels() const
    {
        // Four bytes a pixel, so a 64 by 48 view gives 12288 bytes. Rows of four-byte pixels also
        // meet GL's default row alignment, so there is no padding between them.
        std::vector<uint8_t> pixels(view->TrueWidth() * view->TrueHeight() * 4);
        glReadPixels(0, 0, static_cast<GLsizei>(view->TrueWidth()), static_cast<GLsizei>(view->TrueHeight()),
                     GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // A 16 × 16 texture of the given texels, filtered and clamped to its edges.
    static void MakeFilteredTexture(CTexture& texture, const std::vector<uint8_t>& texels)
    {
        // The GL name is written straight into the texture, and the test that asked for it deletes
        // it again.
        glGenTextures(1, &texture.m_textureId);
        glBindTexture(GL_TEXTURE_2D, texture.m_textureId);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        // Only level 0 is uploaded. GL's default minifying filter wants mipmaps, and without this
        // line the texture would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // An upright white quad showing the whole texture.
    static std::array<STexturedVertex, 6> TexturedQuad(float left, float right, float top, float bottom)
    {
        const CRGBA white(255, 255, 255, 255);
        // Two triangles that share the diagonal from top left to bottom right. Vertices 0 and 2
        // are opposite corners, which the guard band test relies on to find the edges of a cut
        // quad.
        return {{{left, top, white, 0.0f, 0.0f},
                 {right, top, white, 1.0f, 0.0f},
                 {right, bottom, white, 1.0f, 1.0f},
                 {right, bottom, white, 1.0f, 1.0f},
                 {left, bottom, white, 0.0f, 1.0f},
                 {left, top, white, 0.0f, 0.0f}}};
    }

    static std::array<SColouredVertex, 6> ColouredQuad(float left, float right, float top, float bottom,
                                                       CRGBA colour)
    {
        return {{{left, top, colour},
                 {right, top, colour},
                 {right, bottom, colour},
                 {right, bottom, colour},
                 {left, bottom, colour},
                 {left, top, colour}}};
    }

    CScreenInfo savedScreen;
    // Declared before the layer and therefore destroyed after it, since the layer was given a
    // plain pointer to the view.
    std::unique_ptr<CHeadlessGLView> view;
    std::unique_ptr<CLinuxRenderLayer> layer;
};

void ExpectRect(const SScissorRect& rect, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(rect.x, x);
    EXPECT_FLOAT_EQ(rect.y, y);
    EXPECT_FLOAT_EQ(rect.w, w);
    EXPECT_FLOAT_EQ(rect.h, h);
}
} // namespace

TEST_F(RenderLayerTest, NestedScissorsOnlyShrinkAndPoppingPastTheScreenEndsClipping)
{
    Start(200, 150);
    BeginFrame();
    // The frame starts with one entry on the stack, the whole screen.
    ASSERT_EQ(layer->GetScissorStack().size(), 1u);
    ExpectRect(Top(), 0, 0, 200, 150);

    // The second rectangle spans 50 to 150 and is cut by the first, which ends at 100, leaving 50
    // to 100 on both axes.
    Run({Scissor(0, 0, 100, 100), Scissor(50, 50, 100, 100)});
    ExpectRect(Top(), 50, 50, 50, 50);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(std::vector<GLint>(box, box + 4),
              (std::vector<GLint>{50, 50, 50, 50})); // from the bottom: 150 - 100

    // After the pop the 0 to 100 rectangle clips again. The new one starts beyond it at 200, so
    // its size becomes zero and not the negative 100 - 200.
    Run({PopScissor(), Scissor(200, 200, 10, 10)});
    ExpectRect(Top(), 200, 200, 0, 0);

    // Removes the empty rectangle and the 0 to 100 one, leaving only the screen's entry.
    Run({PopScissor(), PopScissor()});
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST)); // the whole screen is still there
    // Pops the screen's own entry, and with nothing left to clip to, the scissor test goes off.
    Run({PopScissor()});
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // One pop more than there are entries must leave the stack empty and do no harm.
    Run({PopScissor()});
    EXPECT_TRUE(layer->GetScissorStack().empty());
    layer->EndFrame();
}

TEST_F(RenderLayerTest, InsetsNarrowTheUsableScreenAndShiftItsOrigin)
{
    CScreenInfo& info = *CScreenInfo::GetInstance();
    // The usable width is 896 - 44 - 44 = 808. Its origin lies 44 points in from the left edge, so
    // the drawable's edges are at -44 and 808 + 44 = 852.
    info.insetLeft = info.insetRight = 44.0f;
    Start(896, 414);
    BeginFrame();
    EXPECT_EQ(info.width, 808);
    EXPECT_EQ(info.height, 414);
    EXPECT_TRUE(info.hasInsets);
    // The projection spans x -44 to 852.
    const CMatrix& projection = layer->GetModelViewProj();
    EXPECT_NEAR(projection.TransformPoint(CVec2(-44.0f, 0.0f)).x, -1.0f, 1e-5);
    EXPECT_NEAR(projection.TransformPoint(CVec2(852.0f, 0.0f)).x, 1.0f, 1e-5);
    EXPECT_NEAR(projection.TransformPoint(CVec2(0.0f, 0.0f)).y, 1.0f, 1e-5); // y grows downward

    Run({Scissor(0, 0, 10, 10)});
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // Usable x 0 is pixel 44 of the drawable; without that shift the box would start under the
    // left inset.
    EXPECT_EQ(box[0], 44);
    layer->EndFrame();
}

TEST_F(RenderLayerTest, ToggleStatesReachGLAndUnknownOnesAreLogged)
{
    Start(32, 32);
    Run({Toggle(RS_BLEND_FUNC, BLEND_ONE << 16 | BLEND_ZERO)});
    EXPECT_EQ(Integer(GL_BLEND_SRC_RGB), GL_ONE);
    // The packed form written out: 0x40 in the high half is the source factor, 0x80 in the low
    // half the destination factor.
    Run({Toggle(RS_BLEND_FUNC, 0x400080)});
    EXPECT_EQ(Integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);

    // The colour mask has one byte a channel with red in the highest: 0xFF00FF00 lets red and blue
    // be written and holds back green and alpha.
    Run({Toggle(RS_DEPTH_FUNC, COMPARE_GREATER), Toggle(RS_CULL_FACE, 1),
         Toggle(RS_CULL_FACE_MODE, CULL_FRONT), Toggle(RS_COLOUR_MASK, 0xFF00FF00)});
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_GREATER);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_FRONT);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(std::vector<int>(mask, mask + 4), (std::vector<int>{1, 0, 1, 0}));

    LogCapture log;
    Run({Toggle(13, 1)});
    EXPECT_TRUE(log.Contains("Unhandled toggle state: 13."));

    // An unknown blend equation leaves GL's as it was.
    Run({Toggle(RS_BLEND_EQUATION, BLEND_EQUATION_SUBTRACT), Toggle(RS_BLEND_EQUATION, 7)});
    EXPECT_TRUE(log.Contains("Unhandled blend equation: 7."));
    EXPECT_EQ(Integer(GL_BLEND_EQUATION_RGB), GL_FUNC_SUBTRACT);
    // The unknown equation must not have been passed on to GL, which would have recorded an
    // invalid enum error.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderLayerTest, AnUnknownShaderLeavesThePreviousProgramInUse)
{
    Start(32, 32);
    const GLint before = Integer(GL_CURRENT_PROGRAM);
    ASSERT_NE(before, 0); // "default" since start-up
    LogCapture log;
    // A hash that no shader has. The lookup failure is logged and the program in use stays, so
    // later draws still have one.
    Run({Command(RC_SET_SHADER, SSetShaderCommand{12345})});
    EXPECT_TRUE(log.Contains("Could not find shader with id '12345'."));
    EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), before);

    Run({Command(RC_SET_SHADER, SSetShaderCommand{StringHelper::HashFNV1a("coloured")})});
    EXPECT_NE(Integer(GL_CURRENT_PROGRAM), before);
    EXPECT_EQ(layer->GetCurrentShader()->name, "coloured");
}

TEST_F(RenderLayerTest, TextureBindsSkipUnmadeTexturesAndEndOnUnitZero)
{
    Start(32, 32);
    // Only the first gets a GL name; the second stands for a texture that has not been created
    // yet.
    CTexture made, unmade;
    glGenTextures(1, &made.m_textureId);
    // Were the unmade texture bound as well, unit 0 would no longer hold the first one.
    Run({Bind(&made, 0), Bind(&unmade, 0)});
    EXPECT_EQ(static_cast<uint32_t>(Integer(GL_TEXTURE_BINDING_2D)), made.m_textureId);

    // The texture goes to unit 2 but unit 0 must be active afterwards, in GL as well as in the
    // layer's own record, because a plain glBindTexture acts on whichever unit is active.
    Run({Bind(&made, 2)});
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(layer->GetActiveTextureUnit(), 0);
    // GL answers the binding query for the active unit only, so unit 2 is selected to look at it
    // and unit 0 restored to agree with the layer's record.
    glActiveTexture(GL_TEXTURE2);
    EXPECT_EQ(static_cast<uint32_t>(Integer(GL_TEXTURE_BINDING_2D)), made.m_textureId);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &made.m_textureId);
}

TEST_F(RenderLayerTest, RenderTargetsNestAndLeaveTheScreenAsItWas)
{
    Start(64, 48);
    CTexture a, b;
    for (CTexture* texture : {&a, &b})
    {
        // Smaller than the 64 by 48 view, so that the viewport tells whether a target or the
        // screen is being drawn to.
        texture->m_width = 32;
        texture->m_height = 16;
        glGenTextures(1, &texture->m_textureId);
        glBindTexture(GL_TEXTURE_2D, texture->m_textureId);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    CRenderToTexture& targets = *CRenderToTexture::GetInstance();
    SFrameBufferSetup setupA{"a", &a, true}, setupB{"b", &b, false};
    ASSERT_NE(targets.CreateFrameBuffer(&setupA), 0u);
    ASSERT_NE(targets.CreateFrameBuffer(&setupB), 0u);
    LogCapture log;
    // The key is taken: the second creation returns 0 and logs, and the later lookups by key rely
    // on the first buffer still being there.
    EXPECT_EQ(targets.CreateFrameBuffer(&setupA), 0u);
    EXPECT_TRUE(log.Contains("Framebuffer with key 'a' already exists."));

    BeginFrame();
    // Taken as a copy, because setting a target changes the projection that is current.
    const CMatrix screenProjection = layer->GetProjectionStack().GetCurrent();
    // The view's framebuffer is read here rather than assumed to be GL's default 0.
    const GLint screenFramebuffer = Integer(GL_FRAMEBUFFER_BINDING);
    // A key names the target to activate; the empty key ends drawing to targets and goes back to
    // the screen.
    auto target = [](const char* key) {
        return Command(RC_SET_RENDER_TARGET, SRenderTargetCommand{key, CVec2(), 1.0f, true});
    };
    // The second target is set while the first is still active, with no return to the screen
    // between them.
    Run({target("a"), target("b")});
    EXPECT_EQ(targets.GetActive(), targets.Find("b"));
    EXPECT_EQ(static_cast<uint32_t>(Integer(GL_FRAMEBUFFER_BINDING)), targets.Find("b")->framebuffer);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 32);
    // The screen's clip rectangle does not apply inside a target; it has to come back with the
    // screen.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    // One return is enough after two activations: no target is active, and the screen's
    // projection, framebuffer, viewport and clipping are back with a single stack entry.
    Run({target("")});
    EXPECT_EQ(targets.GetActive(), nullptr);
    EXPECT_EQ(layer->GetProjectionStack().GetCurrent(), screenProjection);
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), screenFramebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 64, 48}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    ASSERT_EQ(layer->GetScissorStack().size(), 1u);

    // With no target active the command only logs.
    Run({target("")});
    EXPECT_TRUE(log.Contains("Deactivating RTT failed, no RTT currently active."));
    layer->EndFrame();
    targets.DeleteFrameBuffer("a");
    // The key is gone after the first call, so deleting again only logs.
    targets.DeleteFrameBuffer("a");
    EXPECT_TRUE(log.Contains("Could not find a frame buffer with name 'a'."));
    glDeleteTextures(1, &a.m_textureId);
    glDeleteTextures(1, &b.m_textureId);
}

TEST_F(RenderLayerTest, ABatchDrawnInFlushedPartsLeavesThePixelsOfOneDraw)
{
    Start(64, 48);
    // Overlapping translucent quads in many colours, so that any change of order would show.
    IRenderBatch batch(VertexFormatColoured2D, RENDER_MODE_COLOURED, PRIMITIVE_TRIANGLES);
    // 97 quads make 582 vertices. Alphas run from 60 to 156, so no quad hides what lies below it
    // and the order of drawing affects the colours.
    for (int i = 0; i < 97; ++i)
    {
        const float x = static_cast<float>(i * 7 % 50), y = static_cast<float>(i * 11 % 36), s = 14.0f;
        const CRGBA colour(static_cast<int>(i * 37 % 256), static_cast<int>(i * 91 % 256),
                           static_cast<int>(i * 53 % 256), static_cast<int>(60 + i % 150));
        const SColouredVertex quad[6] = {{x, y, colour},         {x + s, y, colour},
                                         {x + s, y + s, colour}, {x + s, y + s, colour},
                                         {x, y + s + 3, colour}, {x, y, colour}};
        batch.AddVertices(quad, 6);
    }
    auto draw = [&](uint32_t partVertices)
    {
        // A part size of 0 draws the batch in one go; other sizes split it into several draws with
        // flushes between them.
        layer->SetDrawPartVertices(partVertices);
        layer->BeginFrame();
        Run({UseShader("coloured"), Draw(&batch)});
        layer->EndFrame();
        return ReadPixels();
    };
    const std::vector<uint8_t> whole = draw(0);
    EXPECT_EQ(layer->GetDrawPartVertices(), 0u);
    // Two blank pictures would be equal as well, so the reference must show something.
    EXPECT_TRUE(std::any_of(whole.begin(), whole.end(), [](uint8_t byte) { return byte != 0; }));
    // 6 is a single quad a part; 7 is not a whole number of quads, so the layer has to change it;
    // 576 is 96 quads, which leaves one quad for a last short part.
    for (uint32_t part : {6u, 7u, 60u, 576u})
    {
        SCOPED_TRACE(part);
        EXPECT_EQ(draw(part), whole);
        EXPECT_EQ(layer->GetDrawPartVertices() % 6, 0u); // whole quads
    }
}

// A quad cut to the guard band before it is drawn leaves the pixels of the whole quad, and the
// cut quad stays inside the band and upright.
TEST_F(RenderLayerTest, AQuadCutToTheGuardBandLeavesThePixelsOfTheWholeQuad)
{
    Start(64, 48);
    // The empty frame brings the shared metrics to the size of this view before the view's bounds
    // are asked for below.
    BeginFrame();
    layer->EndFrame();
    // A texture of scattered colours and alphas, filtered, so that any move of its sampling shows.
    CTexture texture;
    std::vector<uint8_t> texels(16 * 16 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint8_t>(i * 97 % 251);
    MakeFilteredTexture(texture, texels);

    const CollisionDetection::SRectBounds view = CRenderManager::ViewBounds();
    const CollisionDetection::SRectBounds band = GuardBand(view);
    auto draw = [&](const std::array<STexturedVertex, 6>& vertices)
    {
        IRenderBatch batch(VertexFormatTextured2D, RENDER_MODE_TEXTURED, PRIMITIVE_TRIANGLES);
        batch.AddVertices(vertices.data(), 6);
        BeginFrame();
        // The clear comes first so that both pictures start from the same background and not from
        // the frame before.
        Run({Toggle(RS_CLEAR, 4), UseShader("default"), Bind(&texture, 0), Draw(&batch)});
        layer->EndFrame();
        return ReadPixels();
    };
    // One quad lies fully on the screen; the others reach far beyond one side or a corner, mostly
    // to fractional positions, so the cut edges need new texture coordinates.
    const struct
    {
        const char* name;
        float left, right, top, bottom;
    } quads[] = {
        {"inside", 4.0f, 60.0f, 4.0f, 44.0f},          {"past the left", -101.3f, 40.0f, 5.0f, 40.0f},
        {"past the right", 20.0f, 203.7f, 5.0f, 40.0f}, {"past the top", 6.0f, 50.0f, -93.1f, 30.0f},
        {"past the bottom", 6.0f, 50.0f, 10.0f, 151.9f}, {"past a corner", -120.5f, 50.0f, -80.25f, 40.0f},
    };
    for (const auto& place : quads)
    {
        SCOPED_TRACE(place.name);
        const std::array<STexturedVertex, 6> whole = TexturedQuad(place.left, place.right, place.top, place.bottom);
        // The quad is cut in place, so the whole one is kept for comparison. Moving an edge must
        // move its texture coordinate too: the quad from -101.3 to 40 is 141.3 wide, so an edge
        // cut to position e needs u = (e + 101.3) / 141.3, or the picture would stretch.
        std::array<STexturedVertex, 6> cut = whole;
        ASSERT_TRUE(CullQuad(cut, view, 0.0f));
        for (const STexturedVertex& vertex : cut)
        {
            EXPECT_TRUE(vertex.x >= band.minX && vertex.x <= band.maxX && vertex.y >= band.minY &&
                        vertex.y <= band.maxY);
            // Vertices 0 and 2 are opposite corners. If the other vertices use only their x and y
            // values, the quad is still upright.
            EXPECT_TRUE(vertex.x == cut[0].x || vertex.x == cut[2].x);
            EXPECT_TRUE(vertex.y == cut[0].y || vertex.y == cut[2].y);
        }
        const std::vector<uint8_t> pixels = draw(whole);
        EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](uint8_t byte) { return byte != 0; }));
        EXPECT_EQ(draw(cut), pixels);
    }
    glDeleteTextures(1, &texture.m_textureId);
}

// A quad drawn as its opaque middle in an opaque batch, after the parts around it blended, leaves
// the pixels of the whole quad drawn blended over what lies below; blending is back on after it.
TEST_F(RenderLayerTest, AnOpaqueBatchAfterThePartsAroundItLeavesThePixelsOfTheWholeBlendedQuad)
{
    Start(64, 48);
    BeginFrame();
    // The empty frame runs the metrics hand-over once before the pictures that are compared.
    layer->EndFrame();
    // Scattered colours, filtered; rows 2 to 13 opaque and the others of scattered alphas.
    CTexture texture;
    std::vector<uint8_t> texels(16 * 16 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
    {
        // A row is 64 bytes and a texel's fourth byte is its alpha. Byte 131 is an alpha in row 2
        // and becomes 255; byte 127 is an alpha in row 1 and keeps its scattered value, 127 * 97 %
        // 251 = 20.
        const size_t row = i / (16 * 4);
        texels[i] = i % 4 == 3 && row >= 2 && row <= 13 ? 255 : static_cast<uint8_t>(i * 97 % 251);
    }
    MakeFilteredTexture(texture, texels);

    // Below it, the same picture moved, blended over the cleared screen.
    const std::array<STexturedVertex, 6> below = TexturedQuad(9.0f, 63.0f, 1.0f, 47.0f);
    // Draws the picture below, then the blended parts, then the opaque quad if there is one.
    // Called with the whole quad and null it gives the reference picture.
    auto draw = [&](const std::vector<std::array<STexturedVertex, 6>>& blended,
                    const std::array<STexturedVertex, 6>* opaque)
    {
        IRenderBatch under(VertexFormatTextured2D, RENDER_MODE_TEXTURED, PRIMITIVE_TRIANGLES);
        under.AddVertices(below.data(), 6);
        IRenderBatch parts(VertexFormatTextured2D, RENDER_MODE_TEXTURED, PRIMITIVE_TRIANGLES);
        for (const std::array<STexturedVertex, 6>& part : blended)
            parts.AddVertices(part.data(), 6);
        IRenderBatch inner(VertexFormatTextured2D, RENDER_MODE_TEXTURED, PRIMITIVE_TRIANGLES);
        // Marks the batch as one that hides what lies below it, which holds only if its texels
        // have full alpha wherever it is sampled.
        inner.SetOpaque(true);
        if (opaque)
            inner.AddVertices(opaque->data(), 6);
        BeginFrame();
        Run({Toggle(RS_CLEAR, 4), UseShader("default"), Bind(&texture, 0), Draw(&under), Draw(&parts),
             [&](CRenderCommandList& queue)
             {
                 // Without an opaque quad this entry adds nothing to the list.
                 if (opaque)
                     queue.AddUnowned(RC_DRAW_BATCH, &inner);
             }});
        layer->EndFrame();
        // Checked after the frame: a blend switch left off by the opaque batch would spoil
        // whatever translucent drawing comes next.
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        return ReadPixels();
    };

    // Texels of 3.5 by 2.5 pixels: the opaque middle, one texel in from the transparent rows and
    // the sides, has its edges between pixel centres.
    const std::array<STexturedVertex, 6> whole = TexturedQuad(4.0f, 60.0f, 4.0f, 44.0f);
    // The opaque rows 2 to 13 cover y from 4 + 2 * 2.5 = 9 to 4 + 14 * 2.5 = 39; one texel in
    // gives 11.5 and 36.5. The sides become 4 + 3.5 = 7.5 and 60 - 3.5 = 56.5. The margin is
    // needed because linear filtering mixes neighbouring texels, so samples near the opaque rows'
    // border pick up translucent alphas.
    const CollisionDetection::SRectBounds middle{7.5f, 56.5f, 11.5f, 36.5f};
    // Well beyond the quad, so that on the outer sides the quad's own edges decide where a part
    // ends.
    constexpr float far = 1000.0f;
    // The strips above and below take the full width, and those at the sides only the height of
    // the middle. They must not overlap, since a pixel blended twice would differ from the whole
    // quad.
    const CollisionDetection::SRectBounds around[] = {{-far, far, -far, middle.minY},
                                                      {-far, far, middle.maxY, far},
                                                      {-far, middle.minX, middle.minY, middle.maxY},
                                                      {middle.maxX, far, middle.minY, middle.maxY}};
    std::vector<std::array<STexturedVertex, 6>> parts;
    for (const CollisionDetection::SRectBounds& area : around)
    {
        parts.push_back(whole);
        // Cuts the copy just added, in place. Its texture coordinates have to follow the cut for
        // the parts to join up without a seam.
        ASSERT_TRUE(CutQuad(parts.back(), area));
    }
    std::array<STexturedVertex, 6> inner = whole;
    ASSERT_TRUE(CutQuad(inner, middle));

    const std::vector<uint8_t> pixels = draw({whole}, nullptr);
    EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](uint8_t byte) { return byte != 0; }));
    // Four blended parts and one opaque middle against one blended quad: a gap, an overlap or a
    // shifted sample would change some byte.
    EXPECT_EQ(draw(parts, &inner), pixels);
    glDeleteTextures(1, &texture.m_textureId);
}

// Under any blending the render states set, a batch marked opaque leaves the pixels of the same
// batch drawn blended, and the blending is as they set it afterwards, for the translucent quad
// drawn after the batch as well.
TEST_F(RenderLayerTest, AnOpaqueBatchDrawsAsABlendedOneUnderAnyBlendingAndLeavesTheBlendingAsItWas)
{
    Start(64, 48);
    // The three quads overlap in the area from 24 to 44 by 20 to 30. The middle one has full
    // alpha, while the ones below and above are translucent and so show whether blending was right
    // before and after it.
    const std::array<SColouredVertex, 6> below = ColouredQuad(4.0f, 44.0f, 4.0f, 30.0f, CRGBA(40, 90, 20, 120));
    const std::array<SColouredVertex, 6> middle = ColouredQuad(14.0f, 54.0f, 10.0f, 40.0f, CRGBA(100, 60, 30, 255));
    const std::array<SColouredVertex, 6> above = ColouredQuad(24.0f, 60.0f, 20.0f, 44.0f, CRGBA(20, 40, 120, 90));
    auto draw = [&](const SBlending& blending, bool opaque)
    {
        IRenderBatch under(VertexFormatColoured2D, RENDER_MODE_COLOURED, PRIMITIVE_TRIANGLES);
        under.AddVertices(below.data(), 6);
        IRenderBatch batch(VertexFormatColoured2D, RENDER_MODE_COLOURED, PRIMITIVE_TRIANGLES);
        batch.AddVertices(middle.data(), 6);
        // The only difference between the two pictures compared.
        batch.SetOpaque(opaque);
        IRenderBatch over(VertexFormatColoured2D, RENDER_MODE_COLOURED, PRIMITIVE_TRIANGLES);
        over.AddVertices(above.data(), 6);
        BeginFrame();
        // The blending is set once, before the first quad. The last quad is drawn with whatever
        // the middle batch leaves behind, so a state that was not restored shows in the pixels
        // too.
        Run({Toggle(RS_CLEAR, 4), SetBlending(blending), UseShader("coloured"), Draw(&under), Draw(&batch),
             Draw(&over)});
        layer->EndFrame();
        ExpectBlending(blending);
        return ReadPixels();
    };
    // With plain alpha, a source alpha of 255 gives source * 1 + destination * 0, the same as no
    // blending. With additive blending the destination is still added, so there an opaque batch
    // cannot simply be drawn with blending off. The disabled entries check that blending is not
    // switched on afterwards.
    for (const SBlending& blending : Blendings)
    {
        SCOPED_TRACE(blending.name);
        const std::vector<uint8_t> blended = draw(blending, false);
        EXPECT_TRUE(std::any_of(blended.begin(), blended.end(), [](uint8_t byte) { return byte != 0; }));
        EXPECT_EQ(draw(blending, true), blended);
    }
}

// A batch drawn from buffers switches blending and depth writes for its own draw only; where the
// render states blend, opaque geometry of full alpha leaves the pixels transparent geometry does.
TEST_F(RenderLayerTest, ABufferBatchLeavesBlendingAndDepthWritesAsTheRenderStatesSetThem)
{
    Start(32, 32);
    const std::array<SColouredVertex, 6> below = ColouredQuad(2.0f, 20.0f, 2.0f, 20.0f, CRGBA(40, 90, 20, 120));
    const std::array<SColouredVertex, 6> geometry = ColouredQuad(8.0f, 30.0f, 8.0f, 30.0f, CRGBA(100, 60, 30, 255));
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof geometry, geometry.data(), GL_STATIC_DRAW);
    // While a buffer is bound, GL takes vertex pointers as offsets into it rather than as memory
    // addresses, so the test does not leave its own bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    auto draw = [&](const SBlending& blending, bool depthWrites, bool transparent)
    {
        IRenderBatch under(VertexFormatColoured2D, RENDER_MODE_COLOURED, PRIMITIVE_TRIANGLES);
        under.AddVertices(below.data(), 6);
        CVBORenderBatch batch(VertexFormatColoured2D, PRIMITIVE_TRIANGLES);
        batch.AddVertices(geometry.data(), 6);
        // The test uploaded the same vertices itself and lends this buffer to each batch, so it is
        // deleted only after the last draw.
        batch.m_vertexBuffer = buffer;
        batch.m_transparent = transparent;
        BeginFrame();
        Run({Toggle(RS_CLEAR, 4), SetBlending(blending), Toggle(RS_DEPTH_WRITE, depthWrites),
             UseShader("coloured"), Draw(&under), Draw(&batch)});
        layer->EndFrame();
        // Blending and the depth mask are read after the frame, with the buffer batch as the last
        // thing drawn, so nothing later could have put them right.
        ExpectBlending(blending);
        GLboolean depthMask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        EXPECT_EQ(depthMask == GL_TRUE, depthWrites);
        return ReadPixels();
    };
    // Five blendings with depth writes on and off make ten combinations, each drawn once as
    // transparent and once as opaque.
    for (const SBlending& blending : Blendings)
        for (const bool depthWrites : {true, false})
        {
            SCOPED_TRACE(std::string(blending.name) + (depthWrites ? ", depth writes on" : ", depth writes off"));
            const std::vector<uint8_t> transparent = draw(blending, depthWrites, true);
            const std::vector<uint8_t> opaque = draw(blending, depthWrites, false);
            // With blending disabled by the render states the two kinds of geometry need not look
            // the same, so only the state checks inside draw apply there.
            if (blending.enabled)
            {
                EXPECT_EQ(opaque, transparent);
            }
        }
    glDeleteBuffers(1, &buffer);
}

// Preparing a program for the driver as it is added draws nothing and leaves GL's draw state as
// the commands before it set it.
TEST_F(RenderLayerTest, PreparingAProgramLeavesThePixelsAndTheDrawState)
{
    std::string vertex, fragment;
    // The built-in sources are added again under another name below, which makes the layer build a
    // new program from sources known to work.
    ASSERT_TRUE(CShaderManager::GetBuiltinSources("default", vertex, fragment));
    const std::array<SColouredVertex, 6> below =
        ColouredQuad(4.0f, 44.0f, 4.0f, 30.0f, CRGBA(40, 90, 20, 120));
    const std::array<SColouredVertex, 6> above =
        ColouredQuad(20.0f, 60.0f, 14.0f, 44.0f, CRGBA(20, 40, 120, 90));
    IRenderBatch under(VertexFormatColoured2D, RENDER_MODE_COLOURED, PRIMITIVE_TRIANGLES);
    under.AddVertices(below.data(), 6);
    IRenderBatch over(VertexFormatColoured2D, RENDER_MODE_COLOURED, PRIMITIVE_TRIANGLES);
    over.AddVertices(above.data(), 6);
    // Additive blending differs from GL's defaults, so a reset by the preparation would be
    // noticed.
    const SBlending& additive = Blendings[1];
    CTexture texture;

    // The program, the texture on unit 0, the array buffer, the scissor box and whether it cuts.
    using tDrawState = std::array<GLint, 8>;
    auto drawState = []
    {
        // The first three entries are set here, the scissor box fills entries 3 to 6, and entry 7
        // tells whether it cuts. The texture binding is that of the active unit.
        tDrawState state{Integer(GL_CURRENT_PROGRAM), Integer(GL_TEXTURE_BINDING_2D),
                         Integer(GL_ARRAY_BUFFER_BINDING)};
        glGetIntegerv(GL_SCISSOR_BOX, &state[3]);
        state[7] = glIsEnabled(GL_SCISSOR_TEST);
        return state;
    };
    // Both quads under additive blending inside a scissor box, with the texture bound, and
    // between them the commands given.
    auto frame = [&](std::initializer_list<tCommand> between, tDrawState& stateAfterThem)
    {
        BeginFrame();
        // The clip of 44 by 36 at (8, 6) lies inside the 64 by 48 view; measured from the bottom,
        // as GL does, it starts at 48 - 6 - 36 = 6.
        Run({Toggle(RS_CLEAR, 4), SetBlending(additive), Scissor(8.0f, 6.0f, 44.0f, 36.0f), Bind(&texture, 0),
             UseShader("coloured"), Draw(&under)});
        // A list of its own, empty for the plain frame. The state is read right after it, while
        // the clip is still in force and before the second quad could change anything.
        Run(between);
        stateAfterThem = drawState();
        ExpectBlending(additive);
        // No shader is set again before this quad, so a program left bound by the preparation
        // would change its pixels as well as the recorded state.
        Run({Draw(&over), PopScissor()});
        layer->EndFrame();
        return ReadPixels();
    };

    Start(64, 48);
    // Made only after Start, since it needs the GL context. The bind commands hold a pointer to
    // the texture and so find the name given here.
    MakeFilteredTexture(texture, std::vector<uint8_t>(16 * 16 * 4, 200));
    tDrawState plain{}, added{};
    const std::vector<uint8_t> pixels = frame({}, plain);
    EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](uint8_t byte) { return byte != 0; }));
    // The same frame with one command added between the quads: first the pixels are compared, then
    // the draw state recorded just after that command.
    EXPECT_EQ(frame({Command(RC_ADD_SHADER, SAddShaderCommand{"prepared", vertex, fragment})}, added),
              pixels);
    EXPECT_EQ(added, plain);
    glDeleteTextures(1, &texture.m_textureId);
}
