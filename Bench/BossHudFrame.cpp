// A steady frame of the boss HUD on the default window (568 x 320 points): a Vortex game whose
// event enables the abilities, the health bar shown at half, the abilities' tray open and all four
// abilities cooling down, so that each shows its overlay. The HUD's boss step (the bar's and the
// panel's process, the bar's health) and their drawing, against a reference that draws the same
// quads and sprites as they stand and decides nothing. Each iteration runs both in an order that
// turns from frame to frame, so load from elsewhere falls on both alike. Counters: the median
// frame of each in microseconds, their ratio and the heap allocations of a frame.
#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/BossManager.h"
#include "Game/Objects/UI/BossAbilitiesContainer.h"
#include "Game/Objects/UI/BossAbilityCooldown.h"
#include "Game/Objects/UI/BossHealthBar.h"
#include "Game/Objects/UI/ScissorObject.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Screens/Generic/Menu/BossFightPopUp.h"
#include "Game/Screens/Hud/GameHudScreen.h"
#include "Graphics/Render/RenderSystem.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include "Support/BenchFrame.h"
#include "Support/BenchGameScreen.h"
#include "Support/BenchTiming.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using Ability = CBossAbilitiesContainer::eAbility;
constexpr Ability BossHudAbilities[] = {CBossAbilitiesContainer::Chill, CBossAbilitiesContainer::Bane,
                                        CBossAbilitiesContainer::Blast, CBossAbilitiesContainer::Weaken};
constexpr float BossHudFrameSeconds = 1.0f / 60.0f;
constexpr int BossHudSettleFrames = 90;
constexpr float BossHudHealth = 0.5f;

// The bench stands on what it measures: without it the figures mean nothing.
void RequireForBossHud(bool held, const char* what)
{
    if (held)
        return;
    std::fprintf(stderr, "BossHudFrame: %s\n", what);
    std::abort();
}

struct SBossHudBench
{
    SBossHudBench()
    {
        // The default window's metrics: two pixels a point, the wide layout.
        CScreenInfo& window = *CScreenInfo::GetInstance();
        window.ApplyLaunchMetrics(CScreenInfo::ComputeLaunchMetrics(1136, 640, 1.0f, false));
        window.UpdateFromDrawable(568.0f, 320.0f);
        game = StartBenchGame(BenchHome("skyrally-bench-boss-hud"));
        registry = game->GetSystemPointers();
        CBossManager& bosses = *registry->m_pBossManager;
        bosses.mapName = "zedezo_lane";
        bosses.difficulty = EasyDifficulty;
        bosses.bossType = static_cast<uint32_t>(PuffetType::Vortex);
        bosses.bossAbilitiesEnabled = true;
        screen = new CGameScreen(registry);
        game->m_pScreenManager->AddChildScreen(screen, CBossFightPopUp::MakeBossGamePacket(*registry).get(), 0,
                                               6.0f);
        hud = dynamic_cast<CGameHudScreen_Phone*>(screen->FindChildScreen(CGameHudScreen_Base::ScreenName));
        bar = hud ? hud->GetBossHealthBar() : nullptr;
        abilities = hud ? hud->GetBossAbilities() : nullptr;
        RequireForBossHud(bar && abilities, "the boss game's HUD has no bar or no abilities panel");
        hud->ShowBossHud();
        bar->SetHealthFraction(BossHudHealth);
        RunFrame();
        abilities->OpenTray(true);
        for (Ability ability : BossHudAbilities)
        {
            CWeapon* weapon = abilities->GetWeapon(ability);
            RequireForBossHud(weapon, "an ability has no weapon");
            // A third of the way through: the overlays cover a third of their icons and stay
            // there, as nothing runs the hidden host tower here.
            weapon->StartCooldown();
            weapon->SetTimer(abilities->CooldownLength(ability) / 3.0f);
        }
        for (int i = 0; i < BossHudSettleFrames; ++i)
            RunFrame();
        for (Ability ability : BossHudAbilities)
            RequireForBossHud(abilities->GetCooldown(ability)->GetClipBox()->GetH() > 0.0f,
                              "an ability shows no cooldown overlay");
        RequireForBossHud(abilities->IsTrayOpen() && bar->IsVisible(), "the tray is closed or the bar hidden");
        RecordReference(*bar);
        RecordReference(*abilities);
    }

    // The HUD's boss step: the bar, its health, the panel.
    void Decide()
    {
        GameTime time;
        time.deltaSeconds = BossHudFrameSeconds;
        bar->Process(time);
        bar->SetHealthFraction(BossHudHealth);
        abilities->Process(time);
    }
    void Draw()
    {
        bar->Draw(true);
        abilities->Draw(true);
    }
    // A frame while the HUD settles: the application's transitions (the slides, the tray) step too.
    void RunFrame()
    {
        registry->m_pTransitions->Process(BossHudFrameSeconds);
        Decide();
        Draw();
        HandOverBenchFrame();
    }

    // The same quads and sprites drawn as they stand: each shown object drawn on its own in the
    // order the tree draws them, inside the same clip rectangles, the overlays with their shader's
    // parameter.
    void DrawReference()
    {
        const float saturation = 0.0f;
        for (const SReferenceStep& step : reference)
            switch (step.kind)
            {
            case SReferenceStep::Object:
                step.object->Draw(false);
                break;
            case SReferenceStep::PushClip:
                RenderSystem::PushScissor(step.clip[0], step.clip[1], step.clip[2], step.clip[3]);
                break;
            case SReferenceStep::PopClip:
                RenderSystem::PopScissor();
                break;
            case SReferenceStep::Saturation:
                RenderSystem::SetShaderParameter(saturationShader, "saturation", &saturation, sizeof(saturation));
                break;
            }
    }
    void RecordReference(CBasePositionableObject& object)
    {
        if (!object.IsVisible())
            return;
        auto* clip = dynamic_cast<ZLT5::CScissorObject*>(&object);
        if (clip && clip->m_ClipEnabled)
        {
            const CVec3 position = clip->GetAbsolutePosition();
            const float w = clip->GetScaledW();
            const float h = clip->GetScaledH();
            const float centreY = ZLT5::CScissorObject::CentreY(clip->GetYAlignment(), position.y, h);
            reference.push_back({SReferenceStep::PushClip, nullptr,
                                 {std::trunc(position.x - w / 2.0f), std::trunc(centreY - h / 2.0f), std::trunc(w),
                                  std::trunc(h)}});
        }
        else
        {
            if (dynamic_cast<CBossAbilityCooldown*>(&object))
                reference.push_back({SReferenceStep::Saturation, nullptr, {}});
            reference.push_back({SReferenceStep::Object, &object, {}});
        }
        for (const CBasePositionableObject& child : object.GetChildren())
            RecordReference(const_cast<CBasePositionableObject&>(child));
        if (clip && clip->m_ClipEnabled)
            reference.push_back({SReferenceStep::PopClip, nullptr, {}});
    }

    std::unique_ptr<CSkyrallyGame> game;
    CGameSystemPointers* registry = nullptr;
    CGameScreen* screen = nullptr;
    CGameHudScreen_Phone* hud = nullptr;
    CBossHealthBar* bar = nullptr;
    CBossAbilitiesContainer* abilities = nullptr;
    struct SReferenceStep
    {
        enum eKind
        {
            Object,
            PushClip,
            PopClip,
            Saturation
        } kind;
        CBasePositionableObject* object;
        float clip[4];
    };
    std::vector<SReferenceStep> reference;
    const size_t saturationShader = StringHelper::HashFNV1a(CBossAbilityCooldown::Shader);
};

void BM_BossHudFrame(benchmark::State& state)
{
    static SBossHudBench bench;
    std::vector<double> frames, references;
    long frameAllocations = 0;
    long referenceAllocations = 0;
    bool referenceFirst = false;
    for (auto _ : state)
    {
        const auto frame = [&]
        {
            TimeBenchFrame(
                [&]
                {
                    bench.Decide();
                    bench.Draw();
                },
                frames, frameAllocations);
        };
        const auto reference = [&] { TimeBenchFrame([&] { bench.DrawReference(); }, references, referenceAllocations); };
        referenceFirst ? (reference(), frame()) : (frame(), reference());
        referenceFirst = !referenceFirst;
    }
    ReportFrameAgainstReference(state, frames, references);
    const double iterations = double(state.iterations());
    state.counters["frame_allocs"] = double(frameAllocations) / iterations;
    state.counters["reference_allocs"] = double(referenceAllocations) / iterations;
}
BENCHMARK(BM_BossHudFrame)->Unit(benchmark::kMicrosecond);
} // namespace
