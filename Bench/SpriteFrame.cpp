// A whole headless frame of moving, alpha-blended sprites from one sheet at 1280 × 720, read
// back at the end: the engine's path (sprites, render queue, render layer) against a raw GLES2
// program drawing the same six-vertex quads from client memory, in one draw call and in flushed
// parts, in the same context. Every iteration draws the same scene once with each variant, in an
// order that turns from frame to frame, so that load from elsewhere on the machine falls on all
// of them alike. Counters: the median frame of each variant in milliseconds, the engine's ratio
// to the best raw frame, and whether drawing in parts left the pixels exactly as one draw does.
#include "BaseApplication/LegacyFeatures.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderQueue.h"
#include "Graphics/Shaders/ShaderManager.h"
#include "Platform/Linux/HeadlessGLView.h"
#include "Platform/Linux/LinuxRenderLayer.h"
#include "Utilities/ScreenInfo.h"

#include "Support/BenchTiming.h"

#include <GLES2/gl2.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr uint32_t Width = 1280;
constexpr uint32_t Height = 720;
constexpr int SheetSize = 64;
constexpr int WarmUpFrames = 5;

using Pixels = std::vector<uint8_t>;

// A soft white disc whose alpha falls off towards the rim.
std::vector<uint8_t> DiscImage()
{
    std::vector<uint8_t> image(SheetSize * SheetSize * 4);
    for (int y = 0; y < SheetSize; ++y)
        for (int x = 0; x < SheetSize; ++x)
        {
            const float dx = (static_cast<float>(x) + 0.5f) / SheetSize * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / SheetSize * 2.0f - 1.0f;
            const float alpha = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            uint8_t* pixel = &image[static_cast<size_t>(y * SheetSize + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = static_cast<uint8_t>(alpha * 255.0f);
        }
    return image;
}

// The sheet uploaded into the current context.
uint32_t UploadSheet()
{
    const std::vector<uint8_t> image = DiscImage();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, SheetSize, SheetSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    return name;
}

void ReadBack(Pixels& pixels)
{
    pixels.resize(static_cast<size_t>(Width) * Height * 4);
    glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

// Where each sprite is in a frame, and its tint: a fixed pseudo-random start and drift.
struct Scene
{
    explicit Scene(size_t count)
    {
        uint32_t seed = 12345;
        auto next = [&seed]
        {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (size_t i = 0; i < count; ++i)
        {
            start.emplace_back(next() * Width, next() * Height);
            drift.emplace_back(next() * 8.0f - 4.0f, next() * 8.0f - 4.0f);
            tint.push_back(CRGBA(static_cast<int>(128 + next() * 127), static_cast<int>(128 + next() * 127),
                                 static_cast<int>(128 + next() * 127), 255));
        }
    }

    CVec2 Position(size_t sprite, int frame) const
    {
        const CVec2 p = start[sprite] + drift[sprite] * static_cast<float>(frame);
        return {std::fmod(std::fmod(p.x, float(Width)) + Width, float(Width)),
                std::fmod(std::fmod(p.y, float(Height)) + Height, float(Height))};
    }

    std::vector<CVec2> start;
    std::vector<CVec2> drift;
    std::vector<CRGBA> tint;
};

// The engine: CSprites under a root, recorded through the render manager into the queue, which
// the render layer draws on the headless view.
class EngineFrame
{
public:
    EngineFrame(const Scene& scene, float spriteSize) : m_scene(scene)
    {
        CScreenInfo::GetInstance()->contentScale = 1.0f;
        LegacyFeatures::DrawOnlyIfAncestorsVisible.Set(true); // as the game runs
        std::string error;
        m_ready = m_view.Create(error);
        if (!m_ready)
            return;
        m_layer.Init(nullptr, &m_view);
        m_sheet.m_width = m_sheet.m_height = SheetSize;
        m_sheet.m_textureId = UploadSheet();
        const float scale = spriteSize / SheetSize;
        m_frame = MakeSpriteInfo(SheetSize, SheetSize, 0, 0, SheetSize, SheetSize, scale, scale, 0, 0, 0, 0);
        m_frame.texture = &m_sheet;
        for (size_t i = 0; i < scene.start.size(); ++i)
        {
            m_sprites.push_back(std::make_unique<CSprite>(&m_frame, false, 0.0f, 0.0f));
            m_sprites.back()->SetColour(scene.tint[i], AllCorners);
            m_root.AddChild(m_sprites.back().get());
        }
    }
    ~EngineFrame()
    {
        LegacyFeatures::DrawOnlyIfAncestorsVisible.Reset();
        CRenderManager::GetInstance()->Reset();
        CRenderQueue::GetInstance()->Reset();
        if (m_ready)
            m_layer.ThreadEnd();
    }

    bool Ready() const { return m_ready; }
    uint32_t Framebuffer() const { return m_view.ViewFramebuffer(); }
    void SetDrawPartVertices(uint32_t vertices) { m_layer.SetDrawPartVertices(vertices); }
    uint32_t GetDrawPartVertices() const { return m_layer.GetDrawPartVertices(); }

    void Draw(int frame, Pixels& pixels)
    {
        for (size_t i = 0; i < m_sprites.size(); ++i)
            m_sprites[i]->SetXY(m_scene.Position(i, frame));
        m_root.Draw(true);
        CRenderManager::GetInstance()->EndFrame();
        CRenderQueue& queue = *CRenderQueue::GetInstance();
        queue.SwapBuffers();
        m_layer.BeginFrame();
        m_layer.Draw(&queue.GetDrawQueue());
        m_layer.EndFrame();
        ReadBack(pixels);
    }

private:
    const Scene& m_scene;
    CHeadlessGLView m_view{Width, Height};
    CLinuxRenderLayer m_layer;
    bool m_ready = false;
    CTexture m_sheet;
    SSpriteInfo m_frame;
    CBasePositionableObject m_root;
    std::vector<std::unique_ptr<CSprite>> m_sprites;
};

// The reference: GL calls of its own into the engine's framebuffer, building the quads' vertices
// on the CPU each frame and drawing them with the engine's default shader source. It leaves the
// program and texture binding as it found them, so the render layer's caches stay true.
class RawFrame
{
public:
    RawFrame(const Scene& scene, float spriteSize, uint32_t framebuffer)
        : m_scene(scene), m_framebuffer(framebuffer)
    {
        m_sheet = UploadSheet();
        BuildProgram();
        const float scale = spriteSize / SheetSize;
        const SSpriteInfo frame =
            MakeSpriteInfo(SheetSize, SheetSize, 0, 0, SheetSize, SheetSize, scale, scale, 0, 0, 0, 0);
        for (size_t i = 0; i < frame.vertices.size(); ++i)
            m_quad.push_back({frame.vertices[i].x, frame.vertices[i].y, CRGBA(255, 255, 255, 255),
                              frame.texCoords[i].x, frame.texCoords[i].y});
        m_vertices.resize(scene.start.size() * m_quad.size());
    }
    ~RawFrame()
    {
        glDeleteProgram(m_program);
        glDeleteTextures(1, &m_sheet);
    }

    // partVertices 0 draws the frame with one call.
    void Draw(int frame, uint32_t partVertices, Pixels& pixels)
    {
        GLint program = 0, texture = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glUseProgram(m_program);
        glBindTexture(GL_TEXTURE_2D, m_sheet);
        STexturedVertex* out = m_vertices.data();
        for (size_t i = 0; i < m_scene.start.size(); ++i)
        {
            const CVec2 p = m_scene.Position(i, frame);
            for (const STexturedVertex& corner : m_quad)
                *out++ = {corner.x + p.x, corner.y + p.y, m_scene.tint[i], corner.u, corner.v};
        }
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glClear(GL_COLOR_BUFFER_BIT);
        const auto* base = reinterpret_cast<const uint8_t*>(m_vertices.data());
        // The arrays the engine's textured format has enabled too.
        for (GLuint index : {ATTRIBUTE_POS, ATTRIBUTE_SRC_COLOUR, ATTRIBUTE_TEX_COORD})
            glEnableVertexAttribArray(index);
        glVertexAttribPointer(ATTRIBUTE_POS, 2, GL_FLOAT, GL_FALSE, sizeof(STexturedVertex), base);
        glVertexAttribPointer(ATTRIBUTE_SRC_COLOUR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(STexturedVertex),
                              base + 8);
        glVertexAttribPointer(ATTRIBUTE_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(STexturedVertex), base + 12);
        const auto count = static_cast<GLint>(m_vertices.size());
        if (partVertices == 0)
            glDrawArrays(GL_TRIANGLES, 0, count);
        else
            for (GLint first = 0; first < count; first += static_cast<GLint>(partVertices))
            {
                glDrawArrays(GL_TRIANGLES, first, std::min(static_cast<GLint>(partVertices), count - first));
                glFlush();
            }
        ReadBack(pixels);
        glUseProgram(static_cast<GLuint>(program));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    }

private:
    void BuildProgram()
    {
        std::string vertexSource, fragmentSource;
        CShaderManager::GetBuiltinSources("default", vertexSource, fragmentSource);
        m_program = glCreateProgram();
        for (const auto& [type, source] :
             {std::pair{GL_VERTEX_SHADER, vertexSource}, {GL_FRAGMENT_SHADER, fragmentSource}})
        {
            const GLuint shader = glCreateShader(type);
            const char* text = source.c_str();
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(m_program, shader);
            glDeleteShader(shader);
        }
        for (GLuint index : {ATTRIBUTE_POS, ATTRIBUTE_SRC_COLOUR, ATTRIBUTE_TEX_COORD})
            glBindAttribLocation(m_program, index, VertexAttributeNames[index]);
        glLinkProgram(m_program);
        GLint previous = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
        glUseProgram(m_program);
        CMatrix projection;
        projection.SetOrtho(0.0f, Width, Height, 0.0f, 10.0f, -10.0f);
        glUniformMatrix4fv(glGetUniformLocation(m_program, "ModelViewProj"), 1, GL_FALSE, projection.m);
        glUniform1i(glGetUniformLocation(m_program, "Texture"), 0);
        glUseProgram(static_cast<GLuint>(previous));
    }

    const Scene& m_scene;
    uint32_t m_framebuffer;
    GLuint m_program = 0;
    GLuint m_sheet = 0;
    std::vector<STexturedVertex> m_quad;
    std::vector<STexturedVertex> m_vertices;
};

double Milliseconds(const std::function<void()>& draw)
{
    const auto start = std::chrono::steady_clock::now();
    draw();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Arguments: sprite size in pixels, sprite count.
void BM_SpriteFrame(benchmark::State& state)
{
    const auto spriteSize = static_cast<float>(state.range(0));
    const Scene scene(static_cast<size_t>(state.range(1)));
    EngineFrame engine(scene, spriteSize);
    if (!engine.Ready())
    {
        state.SkipWithError("no EGL surfaceless context");
        return;
    }
    RawFrame raw(scene, spriteSize, engine.Framebuffer());
    // The engine draws in the parts its render layer chose for this GL; the raw program in
    // parts of the same size, or of the software size when the engine draws whole.
    const uint32_t parts = engine.GetDrawPartVertices();
    const uint32_t rawParts = parts ? parts : GLRenderLayer::SoftwareDrawPartVertices;
    // The variants of a frame: the engine in its parts, the engine in one draw, raw in one draw,
    // raw in parts. Each keeps its last pixels and its frame times.
    struct Variant
    {
        explicit Variant(std::function<void(int, Pixels&)> draw) : draw(std::move(draw)) {}

        std::function<void(int, Pixels&)> draw;
        Pixels pixels;
        std::vector<double> times;
    };
    Variant variants[4] = {
        Variant([&](int frame, Pixels& pixels) { engine.Draw(frame, pixels); }),
        Variant(
            [&](int frame, Pixels& pixels)
            {
                engine.SetDrawPartVertices(0);
                engine.Draw(frame, pixels);
                engine.SetDrawPartVertices(parts);
            }),
        Variant([&](int frame, Pixels& pixels) { raw.Draw(frame, 0, pixels); }),
        Variant([&](int frame, Pixels& pixels) { raw.Draw(frame, rawParts, pixels); }),
    };
    int current = 0;
    // The order turns every frame, so that none of them always follows the same one.
    auto drawAll = [&](bool timed)
    {
        for (int i = 0; i < 4; ++i)
        {
            Variant& variant = variants[(current + i) % 4];
            const double time = Milliseconds([&] { variant.draw(current, variant.pixels); });
            if (timed)
                variant.times.push_back(time);
        }
        if (timed)
            state.SetIterationTime(variants[0].times.back() / 1000.0);
        ++current;
    };
    for (int i = 0; i < WarmUpFrames; ++i)
        drawAll(false);
    for (auto _ : state)
        drawAll(true);

    const double engineMedian = Median(variants[0].times), rawMedian = Median(variants[2].times),
                 rawPartsMedian = Median(variants[3].times);
    state.counters["engine_ms"] = engineMedian;
    state.counters["engine_one_draw_ms"] = Median(variants[1].times);
    state.counters["raw_one_draw_ms"] = rawMedian;
    state.counters["raw_parts_ms"] = rawPartsMedian;
    state.counters["engine_to_best_raw"] = engineMedian / std::min(rawMedian, rawPartsMedian);
    state.counters["part_vertices"] = parts;
    state.counters["parts_same_pixels"] =
        variants[0].pixels == variants[1].pixels && variants[2].pixels == variants[3].pixels;
}
} // namespace

BENCHMARK(BM_SpriteFrame)
    ->ArgNames({"px", "sprites"})
    ->Args({4, 10000})
    ->Args({32, 10000})
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
