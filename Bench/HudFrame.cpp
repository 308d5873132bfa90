// A steady frame of the in-game HUD on the default window (568 x 320 points, the tower column
// open) over a game with 200 towers and 30 entries in the column's order files: the input, process
// and draw steps of the HUD and its column against a reference that draws the same sprites and
// texts and decides nothing; then the same with the upgrade menu open on a tower, and with the
// abilities side panel open in the column's place over twelve agents and the fifteen ability
// groups of the shipped towers (every hand-fired weapon type the pack has). Each iteration
// runs both variants in an order that turns from frame to frame, so load from elsewhere falls on
// both alike. Counters: the median frame of each in microseconds, their ratio, the heap allocations
// of a frame and the texts left to lay out again by a frame's decisions.
#include "BaseApplication/GameTime.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/BouncyArrow.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/Hud/AbilitiesSelectionScreen_Base.h"
#include "Game/Screens/Hud/GameHudScreen.h"
#include "Game/Screens/Hud/TowerSelectionScreen_Base.h"
#include "Game/Screens/Hud/TowerUpgradeData.h"
#include "Game/Screens/Upgrade/TowerUpgradeScreen_Phone.h"
#include "Graphics/Objects/BaseButton.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Math/Transitions/Transitions.h"
#include "Utilities/ScreenInfo.h"

#include "Support/AllocationCounter.h"
#include "Support/BenchFrame.h"
#include "Support/BenchGameScreen.h"
#include "Support/BenchTiming.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int Towers = 200;
constexpr int EntriesPerOrderFile = 15;
constexpr float FrameSeconds = 1.0f / 60.0f;
constexpr int SettleFrames = 30;
// The towers of the order files: every shipped regular type that has a button while locked.
constexpr const char* OrderTypes[] = {
    "ZodaZuzeve",    "TackTower",       "SniperZedezo", "BombTower",         "GlueGunner", "BoomerangThrower",
    "IceTower",      "ZedezoBuccaneer", "ZodizZedezo",  "ZedezoApprentice",  "BananaFarm", "MortarTower",
    "ZedezoAce",     "SpikeFactory",    "DartlingGun",  "ZedezoVillage",     "HeliPilot",  "ZedezoEngineer",
    "Puffetchipper", "SuperZedezo",     "RoadSpikes",   "ExplodingPineapple"};
constexpr const char* MapTowerTypes[] = {"ZodaZuzeve", "TackTower", "SniperZedezo", "BombTower"};
// The agents the panel lists, and the upgrades that give each shipped hand-fired weapon type.
constexpr uint64_t PanelAgents[] = {
    TowerType::MeerkatSpy,       TowerType::TribalTurtle,  TowerType::PortableLake,     TowerType::Pontoon,
    TowerType::PuffetsdayDevice, TowerType::AngrySquirrel, TowerType::SuperZedezoStorm, TowerType::BeeKeeper,
    TowerType::PuffetberryBush,  TowerType::Radadactyl,    TowerType::BananaFarmer,     TowerType::Wexmoor};
struct SAbilityTower
{
    const char* Type;
    uint32_t Path;
    int Levels;
};
constexpr SAbilityTower AbilityTowers[] = {
    {"TackTower", 1, 4},        {"GlueGunner", 1, 4},  {"BoomerangThrower", 1, 4}, {"IceTower", 1, 4},
    {"ZodizZedezo", 1, 4},      {"ZedezoApprentice", 0, 4}, {"ZedezoVillage", 0, 3}, {"MortarTower", 0, 4},
    {"ZedezoAce", 0, 4},        {"SpikeFactory", 0, 4}, {"DartlingGun", 1, 4},     {"HeliPilot", 0, 3},
    {"HeliPilot", 0, 4},        {"ZedezoEngineer", 1, 2}, {"SuperZedezo", 1, 4}};
// Redeploy (third level) and Supply Run (fourth) of the Rotor Pilot are two types.
constexpr int32_t PanelAbilityGroups = 15;
constexpr const char* OrderFolder = "Assets/JSON/ScreenDefinitions/TowerSelectionScreen/";

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The two row files of the column in the cache folder, where downloads override the shipped ones.
void WriteOrderFiles(const std::filesystem::path& home)
{
    const std::filesystem::path folder = home / "cache" / "skyrally" / OrderFolder;
    std::filesystem::create_directories(folder);
    int next = 0;
    for (const char* file : {"TowerOrderTop.json", "TowerOrderBottom.json"})
    {
        std::ofstream out(folder / file);
        out << "{\"Items\": [";
        for (int i = 0; i < EntriesPerOrderFile; ++i, ++next)
        {
            const std::string type = OrderTypes[next % std::size(OrderTypes)];
            out << (i ? ", " : "") << "{\"Icon\": \"" << LowerCase(type) << "_icon\", \"FactoryName\": \""
                << type << "\"}";
        }
        out << "]}";
    }
}

// The default window's metrics: two pixels a point, the wide layout, as the render layer leaves
// them after its first frame.
bool UseDefaultWindow()
{
    CScreenInfo& screen = *CScreenInfo::GetInstance();
    screen.ApplyLaunchMetrics(CScreenInfo::ComputeLaunchMetrics(1136, 640, 1.0f, false));
    screen.UpdateFromDrawable(568.0f, 320.0f);
    return true;
}

size_t TakeDirtyTexts(CBasePositionableObject& object)
{
    size_t dirty = 0;
    if (auto* text = dynamic_cast<CTextObject*>(&object); text && text->IsTextDirty())
    {
        ++dirty;
        text->RefreshVertices();
    }
    for (const CBasePositionableObject& child : object.GetChildren())
        dirty += TakeDirtyTexts(const_cast<CBasePositionableObject&>(child));
    return dirty;
}

struct SHudBench : SBenchGameScreen
{
    SHudBench() : SBenchGameScreen("skyrally-bench-hud", "zedezo_lane", WriteOrderFiles)
    {
        hud = dynamic_cast<CGameHudScreen_Phone*>(screen->FindChildScreen(CGameHudScreen_Base::ScreenName));
        column = hud ? dynamic_cast<CTowerSelectionScreen_Base*>(
                           hud->FindChildScreen(CGameHudScreen_Phone::TowerSelectionScreenName))
                     : nullptr;
        // The rows hold what the order files wrote; the fixed slots hold the shipped lane towers.
        if (!hud || !column || CountOrderEntries() != 2 * EntriesPerOrderFile)
            std::abort();
        AddTowers();
        for (int i = 0; i < SettleFrames; ++i)
            RunFrame();
    }

    int32_t CountOrderEntries() const
    {
        int32_t entries = 0;
        for (const CDynamicScroller* scroller : {column->GetTopRow(), column->GetBottomRow()})
            entries += scroller ? scroller->GetItemCount() : 0;
        return entries;
    }

    // A grid over the play area.
    void AddTowers()
    {
        CTowerManager& towers = *registry->m_pTowerManager;
        for (int i = 0; i < Towers; ++i)
        {
            std::unique_ptr<CBaseTower> tower = registry->m_pTowerFactory->InstantiateByName(
                std::string(MapTowerTypes[i % std::size(MapTowerTypes)]) + ".tower", 0);
            if (!tower)
                std::abort();
            tower->SetXY(20.0f + float(i % 20) * 22.0f, 20.0f + float(i / 20) * 28.0f);
            towers.Add(tower.release());
        }
        towers.SortTowers();
    }

    // The side panel in the column's place, as the HUD's Abilities button opens it, over the
    // agents and the towers with their hand-fired weapons.
    void OpenPanel()
    {
        if (menu)
        {
            hud->KillScreen(menu);
            menu = nullptr;
        }
        for (uint64_t agent : PanelAgents)
            registry->m_pPlayerProfile->AddToTowerInventory(agent);
        AddAbilityTowers();
        SButtonCB tap;
        tap.event = BUTTON_EVENT_TAPPED;
        hud->ButtonPressed(hud->GetButton("Abilities"), tap);
        hud->DeleteStoppedScreens();
        column = nullptr;
        panel = dynamic_cast<CAbilitiesSelectionScreen_Base*>(
            hud->FindChildScreen(CGameHudScreen_Phone::AbilitiesScreenName));
        if (!panel)
            std::abort();
        panel->Start();
        for (int i = 0; i < SettleFrames; ++i)
            RunFrame();
        const int32_t agents = panel->GetList(CAbilitiesSelectionScreen_Base::AgentList)->GetItemCount();
        const int32_t abilities = panel->GetList(CAbilitiesSelectionScreen_Base::AbilityList)->GetItemCount();
        if (agents != int32_t(std::size(PanelAgents)) + 1 || abilities != PanelAbilityGroups)
            std::abort();
    }

    void AddAbilityTowers()
    {
        CTowerManager& towers = *registry->m_pTowerManager;
        float x = 30.0f;
        for (const SAbilityTower& entry : AbilityTowers)
        {
            std::unique_ptr<CBaseTower> made =
                registry->m_pTowerFactory->InstantiateByName(std::string(entry.Type) + ".tower", 0);
            if (!made)
                std::abort();
            CBaseTower* tower = made.release();
            tower->SetXY(x, 300.0f);
            x += 26.0f;
            towers.Add(tower);
            for (int level = 0; level < entry.Levels; ++level)
                if (!towers.UpgradeTower(tower, entry.Path, false))
                    std::abort();
        }
        towers.SortTowers();
    }

    void OpenMenu()
    {
        STowerUpgradeData data;
        data.Tower = registry->m_pTowerManager->GetLiveTowers().front();
        data.Tower->m_ShowRange = true;
        menu = new CTowerUpgradeScreen_Phone(registry);
        hud->AddChildScreen(menu, &data, 0, CGameHudScreen_Phone::ChildPriority);
        menu->Start();
        hud->RestoreLayout();
        for (int i = 0; i < SettleFrames; ++i)
            RunFrame();
        if (!menu->IsSlideResting() || menu->GetState() == CBaseScreen::STATE_KILLED)
            std::abort();
    }

    // The HUD's frame as the screen tree runs it for the HUD and its children: the decisions, then
    // the drawing.
    void Decide()
    {
        GameTime time;
        time.deltaSeconds = FrameSeconds;
        const auto screens = Screens();
        for (CBaseScreen* shown : screens)
            if (shown)
                shown->ProcessInput(time);
        for (CBaseScreen* shown : screens)
            if (shown)
                shown->Process(time);
    }
    void Draw()
    {
        for (CBaseScreen* shown : Screens())
            if (shown)
                shown->Draw();
    }
    // A frame while the screens settle: the application's transitions (the menu's slide) step too.
    void RunFrame()
    {
        registry->m_pTransitions->Process(FrameSeconds);
        Decide();
        TakeDirtyTexts();
        Draw();
        HandOverBenchFrame();
    }

    // The same sprites and texts drawn as they stand.
    void DrawReference()
    {
        if (CSprite* side = hud->GetSideBackground())
            side->Draw(true);
        for (const auto& arrow : hud->GetEntryArrows())
            arrow->Draw(true);
        for (CBasePositionableObject* readout : {hud->GetCashGroup(), hud->GetLivesGroup()})
            readout->Draw(true);
        for (CTextObject* text : {hud->GetRoundText(), hud->GetCashText(), hud->GetLivesText()})
            text->Draw(true);
        if (!menu)
            for (const char* name : {"Abilities", "StartRound", "Pause"})
                hud->GetButton(name)->Draw(true);
        for (CBaseScreen* shown : {static_cast<CBaseScreen*>(column), static_cast<CBaseScreen*>(menu),
                                   static_cast<CBaseScreen*>(panel)})
            if (shown)
                shown->Draw();
    }

    std::array<CBaseScreen*, 4> Screens() const { return {hud, column, menu, panel}; }

    // The texts the frame's decisions changed, laid out again here so that the next frame starts
    // from none.
    size_t TakeDirtyTexts()
    {
        size_t dirty = 0;
        for (CTextObject* text : {hud->GetRoundText(), hud->GetCashText(), hud->GetLivesText()})
            dirty += ::TakeDirtyTexts(*text);
        std::vector<CDynamicScroller*> scrollers;
        if (column)
        {
            dirty += ::TakeDirtyTexts(*column->GetNameText()) + ::TakeDirtyTexts(*column->GetPriceText());
            scrollers = {column->GetTopRow(), column->GetBottomRow(), column->GetFixedTopSlot(),
                         column->GetFixedBottomSlot()};
        }
        if (panel)
            scrollers = {panel->GetList(CAbilitiesSelectionScreen_Base::AgentList),
                         panel->GetList(CAbilitiesSelectionScreen_Base::AbilityList)};
        for (CDynamicScroller* scroller : scrollers)
            for (int32_t i = 0; i < scroller->GetItemCount(); ++i)
                dirty += ::TakeDirtyTexts(*scroller->GetItem(i));
        if (menu)
            dirty += ::TakeDirtyTexts(menu->GetPanelLayer()) + ::TakeDirtyTexts(menu->GetTextLayer());
        return dirty;
    }

    CGameHudScreen_Phone* hud = nullptr;
    CTowerSelectionScreen_Base* column = nullptr;
    CTowerUpgradeScreen_Phone* menu = nullptr;
    CAbilitiesSelectionScreen_Base* panel = nullptr;
};

SHudBench& SharedHudBench()
{
    static const bool window = UseDefaultWindow();
    static SHudBench bench;
    (void)window;
    return bench;
}

void MeasureAgainstReference(benchmark::State& state, SHudBench& bench)
{
    std::vector<double> frames, decisions, references;
    long decisionAllocations = 0;
    long drawAllocations = 0;
    long referenceAllocations = 0;
    size_t dirtyTexts = 0;
    const uint32_t rebuildsBefore = bench.hud->GetTextRebuildCount();
    bool referenceFirst = false;
    for (auto _ : state)
    {
        const auto frame = [&]
        {
            const long before = AllocationCount();
            auto start = std::chrono::steady_clock::now();
            bench.Decide();
            double spent = Microseconds(start);
            decisionAllocations += AllocationCount() - before;
            decisions.push_back(spent);
            dirtyTexts += bench.TakeDirtyTexts();
            const long drawBefore = AllocationCount();
            start = std::chrono::steady_clock::now();
            bench.Draw();
            spent += Microseconds(start);
            drawAllocations += AllocationCount() - drawBefore;
            frames.push_back(spent);
            HandOverBenchFrame();
        };
        const auto reference = [&] { TimeBenchFrame([&] { bench.DrawReference(); }, references, referenceAllocations); };
        referenceFirst ? (reference(), frame()) : (frame(), reference());
        referenceFirst = !referenceFirst;
    }
    ReportFrameAgainstReference(state, frames, references);
    const double iterations = double(state.iterations());
    state.counters["decide_us"] = Median(decisions);
    state.counters["decide_allocs"] = double(decisionAllocations) / iterations;
    state.counters["draw_allocs"] = double(drawAllocations) / iterations;
    state.counters["reference_allocs"] = double(referenceAllocations) / iterations;
    state.counters["readout_rebuilds"] = double(bench.hud->GetTextRebuildCount() - rebuildsBefore);
    state.counters["texts_relaid"] = double(dirtyTexts);
}

void BM_HudFrameWithTheColumn(benchmark::State& state)
{
    MeasureAgainstReference(state, SharedHudBench());
}
BENCHMARK(BM_HudFrameWithTheColumn)->Unit(benchmark::kMicrosecond);

void BM_HudFrameWithTheUpgradeMenu(benchmark::State& state)
{
    SHudBench& bench = SharedHudBench();
    if (!bench.menu)
        bench.OpenMenu();
    MeasureAgainstReference(state, bench);
}
BENCHMARK(BM_HudFrameWithTheUpgradeMenu)->Unit(benchmark::kMicrosecond);

void BM_HudFrameWithTheAbilitiesPanel(benchmark::State& state)
{
    SHudBench& bench = SharedHudBench();
    if (!bench.panel)
        bench.OpenPanel();
    MeasureAgainstReference(state, bench);
}
BENCHMARK(BM_HudFrameWithTheAbilitiesPanel)->Unit(benchmark::kMicrosecond);
} // namespace
