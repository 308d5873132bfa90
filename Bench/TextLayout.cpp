// Text on the main thread with the shipped distance-field font: laying out 500 labels of 40
// characters each (legacy splitting with a wrap width, as the game lays out), and drawing 500
// labels that are already laid out (the vertex copy and transform into the render queue).
#include "BaseApplication/LegacyFeatures.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderQueue.h"
#include "Platform/Linux/LinuxFileIO.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
// Measures two halves of text work on one kind of fixture. The fixture builds the file, texture
// and font objects, then 500 wrapped labels sharing one font, and each benchmark makes its own.
// One benchmark sets each label's text again and refreshes its vertices; the other refreshes once
// up front, then times only the drawing and the end of the frame.
constexpr int LabelCount = 500;

struct SLabels
{
    SLabels()
    {
        LegacyFeatures::UseLegacyTextWrapping.Set(true);
        files.SetAssetRoot(SKYRALLY_ASSET_ROOT);
        SLocalisedFontInfo info;
        info.name = "label";
        info.file = "skyrally_sdf";
        info.scale = 20.0f / 24.0f;
        fonts.SetLocalisedFonts({info});
        const std::shared_ptr<CFont> font = fonts.GetFont("label");
        if (!font)
            throw std::runtime_error("the shipped font is missing: build the content first");
        for (int i = 0; i < LabelCount; ++i)
        {
            // 40 characters: words of varying length, so lines break in different places.
            std::string text = "Round " + std::to_string(i) + " pops puffets near the lane";
            // Label 0's text has 34 characters and gains six x's; label 499's has 36 and gains
            // four.
            text.resize(40, 'x');
            texts.push_back(text);
            // Ten columns 48 apart, with rows 6 apart: label 499 lands at (432, 294).
            labels.push_back(std::make_unique<CTextObject>(CVec2(float(i % 10) * 48.0f, float(i / 10) * 6.0f),
                                                           font, text));
            labels.back()->SetWrapWidth(true, 160.0f);
        }
    }
    ~SLabels()
    {
        // This body runs before the members are destroyed, so the singletons are reset while the
        // labels and textures still exist.
        CRenderManager::GetInstance()->Reset();
        CRenderQueue::GetInstance()->Reset();
        LegacyFeatures::ResetAll();
    }

    // The loader, textures and fonts take pointers to objects declared above them, so this order
    // must stay: the labels die first and the files last.
    CLinuxFileIO files;
    CTextureLoader loader{&files};
    CTextureManager textures{&loader, &files};
    CFontManager fonts{&textures, &files};
    std::vector<std::string> texts;
    std::vector<std::unique_ptr<CTextObject>> labels;
};

void BM_LayOut500Labels(benchmark::State& state)
{
    SLabels labels;
    for (auto _ : state)
        for (size_t i = 0; i < labels.labels.size(); ++i)
        {
            labels.labels[i]->SetText(labels.texts[i]);
            labels.labels[i]->RefreshVertices();
        }
    state.SetItemsProcessed(state.iterations() * LabelCount);
}
BENCHMARK(BM_LayOut500Labels)->Unit(benchmark::kMicrosecond);

void BM_Redraw500CleanLabels(benchmark::State& state)
{
    SLabels labels;
    for (auto& label : labels.labels)
        label->RefreshVertices();
    for (auto _ : state)
    {
        for (auto& label : labels.labels)
            label->Draw(true);
        CRenderManager::GetInstance()->EndFrame();
        // The resets stay out of the timing but run each iteration, so one frame's commands don't
        // carry over into the next.
        state.PauseTiming();
        CRenderManager::GetInstance()->Reset();
        CRenderQueue::GetInstance()->Reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * LabelCount);
}
BENCHMARK(BM_Redraw500CleanLabels)->Unit(benchmark::kMicrosecond);
} // namespace
