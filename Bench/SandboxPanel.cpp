// A steady frame of the Sandbox spawning panel on a narrow phone (480 x 320 points), open over a
// game of the first track with Camo and Regen on, so its 14 previews carry both effects: the
// panel's input, process and draw steps against a reference that draws what the panel shows as it
// stands and decides nothing: the panel's background, buttons, ticks, labels and boxes, and the
// same 14 puffets with their effects where the panel shows them. A second reference draws the 14
// puffets alone. Each iteration runs all three in an order that turns from frame to frame.
// Counters: the median frame of each in microseconds, the frame's ratio to each and the heap
// allocations of a frame.
#include "BaseApplication/GameTime.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Puffets/StatusEffects/LineStatusEffects.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Hud/PuffetSelectionButton.h"
#include "Game/Screens/Hud/PuffetSpawningData.h"
#include "Game/Screens/Hud/PuffetSpawningScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Math/Transitions/Transitions.h"
#include "Utilities/ScreenInfo.h"

#include "Support/AllocationCounter.h"
#include "Support/BenchFrame.h"
#include "Support/BenchGameScreen.h"
#include "Support/BenchTiming.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr float FrameSeconds = 1.0f / 60.0f;
constexpr int SettleFrames = 30;
constexpr size_t Previews = 14;

bool UseNarrowPhone()
{
    CScreenInfo& screen = *CScreenInfo::GetInstance();
    screen.ApplyLaunchMetrics(CScreenInfo::ComputeLaunchMetrics(960, 640, 1.0f, false));
    screen.UpdateFromDrawable(480.0f, 320.0f);
    return true;
}


struct SSandboxBench : SBenchGameScreen
{
    SSandboxBench() : SBenchGameScreen("skyrally-bench-sandbox", "zedezo_lane")
    {
        SPuffetSpawningData data;
        CBaseScreen* hud = screen->GetHud();
        if (!hud || !OpenChildScreen(hud, CPuffetSpawningScreen::ScreenName, registry, &data, 0, -1.0f))
            std::abort();
        panel = dynamic_cast<CPuffetSpawningScreen*>(hud->FindChildScreen(CPuffetSpawningScreen::ScreenName));
        if (!panel || panel->GetPuffetButtons().size() != Previews)
            std::abort();
        panel->Start();
        panel->SetCamo(true);
        panel->SetRegen(true);
        for (int i = 0; i < SettleFrames; ++i)
        {
            registry->m_pTransitions->Process(FrameSeconds);
            Decide();
            panel->Draw();
            HandOverBenchFrame();
        }
        MakeReference();
    }

    // The same puffets with the same effects, each where its preview stands.
    void MakeReference()
    {
        for (const auto& button : panel->GetPuffetButtons())
        {
            std::unique_ptr<CPuffet> puffet = registry->m_pPuffetFactory->InstantiateByName(
                button->GetTypeName() + CPuffetFactory::Extension, 0);
            const CPuffet* preview = button->GetPreview();
            if (!puffet || !preview)
                std::abort();
            puffet->AddStatusEffect(new CCamoStatusEffect(), false);
            puffet->AddStatusEffect(new CRegenStatusEffect(), false);
            const CVec3 at = preview->GetAbsolutePosition();
            puffet->SetXY(at.x, at.y);
            puffet->SetScale(preview->GetScale());
            reference.push_back(std::move(puffet));
        }
    }

    void Decide()
    {
        GameTime time;
        time.deltaSeconds = FrameSeconds;
        panel->ProcessInput(time);
        panel->Process(time);
    }
    // The panel's own sprites as they stand.
    void DrawPanelSprites()
    {
        panel->GetBackground()->Draw(false);
        for (const char* name : {"Close", "Camo", "Regen"})
            panel->GetButton(name)->Draw(false);
        for (bool camo : {true, false})
            for (CSprite* sprite : {panel->GetTick(camo), panel->GetLabel(camo)})
                if (sprite->IsVisible())
                    sprite->Draw(true);
        for (const auto& button : panel->GetPuffetButtons())
            button->Draw(false);
    }
    void DrawPuffets()
    {
        for (const std::unique_ptr<CPuffet>& puffet : reference)
            puffet->DrawWithEffects();
    }

    CPuffetSpawningScreen* panel = nullptr;
    std::vector<std::unique_ptr<CPuffet>> reference;
};

void BM_SandboxPanelFrame(benchmark::State& state)
{
    static const bool narrow = UseNarrowPhone();
    static SSandboxBench bench;
    (void)narrow;
    std::vector<double> frames, references, puffets;
    long frameAllocations = 0;
    long referenceAllocations = 0;
    int first = 0;
    for (auto _ : state)
    {
        const auto frame = [&]
        {
            bench.Decide();
            bench.panel->Draw();
        };
        const auto reference = [&]
        {
            bench.DrawPanelSprites();
            bench.DrawPuffets();
        };
        const auto puffetsAlone = [&] { bench.DrawPuffets(); };
        for (int i = 0; i < 3; ++i)
            switch ((first + i) % 3)
            {
            case 0:
                TimeBenchFrame(frame, frames, frameAllocations);
                break;
            case 1:
                TimeBenchFrame(reference, references, referenceAllocations);
                break;
            default:
                TimeBenchFrame(puffetsAlone, puffets, referenceAllocations);
                break;
            }
        first = (first + 1) % 3;
    }
    ReportFrameAgainstReference(state, frames, references);
    const double frame = Median(frames);
    const double puffetsReference = Median(puffets);
    const double iterations = double(state.iterations());
    state.counters["puffets_us"] = puffetsReference;
    state.counters["puffets_ratio"] = puffetsReference > 0.0 ? frame / puffetsReference : 0.0;
    state.counters["frame_allocs"] = double(frameAllocations) / iterations;
    state.counters["reference_allocs"] = double(referenceAllocations) / iterations;
}
BENCHMARK(BM_SandboxPanelFrame)->Unit(benchmark::kMicrosecond);
} // namespace
