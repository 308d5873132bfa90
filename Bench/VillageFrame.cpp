// A frame of the main menu village with 12 buildings, one of them the news building, while it glides from building to building (the
// arrows keep it gliding): input, per-frame work and the recording of its draw list, against a
// reference that records the same draw list (the wrapped layers and the path twice, the buildings on
// screen once, what lies off the screen or beneath the hill base's ground culled) from objects left
// where they stand, with no scrolling, wrapping or choosing of buildings. Each iteration runs one
// frame of each, so load from elsewhere falls on both alike. Counters: the median frame of each in
// microseconds, their ratio, the heap allocations of a village frame, all and those before its
// drawing, and the area a village frame draws in screens: all its triangles cover, and the part of
// that inside the view and the scissor in force.
#include "BaseApplication/GameTime.h"
#include "BaseApplication/LegacyFeatures.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameSelect/QuickPlayPuffets.h"
#include "Game/Screens/MainMenu/MainMenuScreenData.h"
#include "Game/Screens/MainMenu/MainMenuScreen_Phone.h"
#include "Game/Screens/MainMenu/VillageBuildings.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/CompoundSpriteButton.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderQueue.h"
#include "Graphics/Render/RenderSystem.h"
#include "Graphics/Render/VertexFormat.h"
#include "Math/Transitions/Transitions.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Utilities/ScreenInfo.h"

#include "Support/AllocationCounter.h"
#include "Support/BenchFrame.h"
#include "Support/BenchGameScreen.h"
#include "Support/BenchTiming.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int Buildings = 12;
constexpr float FrameSeconds = 1.0f / 60.0f;
constexpr const char* BuildingStages[] = {"main_menu_building_play.json", "main_menu_building_upgrade.json",
                                          "main_menu_building_lab.json"};
// This one shows the news, turning its pictures while it stands in the middle.
constexpr int NewsBuilding = 5;

class CParent : public CBaseScreen
{
public:
    CParent() : CBaseScreen("BenchParent") {}
};

// The village's building list, in an asset folder of its own beside the shipped content.
std::string WriteBuildingList(const std::filesystem::path& assets)
{
    std::string list = R"({"Buildings": [)";
    for (int i = 0; i < Buildings; ++i)
        list += std::string(i ? "," : "") +
                (i == NewsBuilding
                     ? std::string(R"({"Screen": "MoreGames", "SpriteFile": "main_menu_building_news.json", )"
                                   R"("Name": "LOC_BUILDING_NEWS", "Type": "News"})")
                     : R"({"Screen": "Building)" + std::to_string(i) + R"(", "SpriteFile": ")" +
                           BuildingStages[i % 3] + R"(", "Name": "LOC_BUILDING_PLAY", "Type": "Compound"})");
    const std::filesystem::path file = assets / VillageBuildingFile;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << list << "]}";
    return assets.string();
}

struct SBenchVillage
{
    SBenchVillage()
    {
        const std::filesystem::path home = BenchHome("skyrally-bench-village");
        game = StartBenchGame(home);
        CScreenInfo& screen = *CScreenInfo::GetInstance();
        screen.width = screen.fullWidth = screen.fullScreenQuadWidth = 568;
        screen.height = screen.fullHeight = screen.fullScreenQuadHeight = 320;

        buildingFiles = std::make_unique<CLinuxFileIO>();
        buildingFiles->SetAssetRoot(WriteBuildingList(home / "assets"));
        parent->CopyPointers(*game);
        parent->m_pFileIO = buildingFiles.get();
        village = new CMainMenuScreen_Phone(game->GetSystemPointers());
        const SMainMenuScreenData data(false);
        parent->AddChildScreen(village, &data, CBaseScreen::ADD_NO_AUTO_START, -1.0f);
        village->Start();
        if (village->GetBuildings().size() != Buildings)
            std::abort();
    }
    ~SBenchVillage() { parent->DestroyScreenTree(); }

    // The village glides on: once it comes to rest, the next arrow is pressed.
    void Frame()
    {
        const GameTime time = FrameTime();
        if (!village->IsSnapping())
        {
            SButtonCB callback;
            village->ButtonPressed(village->GetNextArrow(), callback);
        }
        game->m_pTransitions->Process(FrameSeconds);
        village->ProcessInput(time);
        village->Process(time);
        logicAllocations = AllocationCount();
        village->Draw();
    }

    // The same draw list from the objects as they stand now, without the village's logic.
    struct SDrawList
    {
        std::vector<std::pair<CBasePositionableObject*, float>> beneathScissor;
        std::vector<std::pair<CBasePositionableObject*, float>> rest;
        float scissorHeight = 0.0f;
        float groundTop = 0.0f;
    };
    SDrawList TakeDrawList() const
    {
        SDrawList list;
        const auto twice = [&](std::vector<std::pair<CBasePositionableObject*, float>>& into,
                               CBasePositionableObject* layer, float wrap)
        {
            into.emplace_back(layer, 0.0f);
            into.emplace_back(layer, layer->GetX() < 0.0f ? wrap : -wrap);
        };
        list.beneathScissor.emplace_back(village->GetSky(), 0.0f);
        twice(list.beneathScissor, village->GetFarHills(), village->GetWrap(village->GetFarHills()));
        for (const auto& cloud : village->GetClouds())
            twice(list.beneathScissor, cloud.get(), village->GetWrap(cloud.get()));
        twice(list.beneathScissor, village->GetTrees(), village->GetWrap(village->GetTrees()));
        list.scissorHeight = village->GetHillBase()->GetY() + 45.0f;
        list.groundTop = village->GroundTop(CRenderManager::ViewBounds());
        list.rest.emplace_back(village->GetHillBase(), 0.0f);
        twice(list.rest, village->GetHilltops(), village->GetWrap(village->GetHilltops()));
        twice(list.rest, village->GetPathLayer(), village->GetVillageWidth());
        const float width = village->GetVillageWidth();
        for (const auto& building : village->GetBuildings())
        {
            const float left = building->GetWorldPosition().x - building->GetHalfW();
            for (float shift : {0.0f, -width, width})
                if (left + shift < 568.0f + 20.0f && left + shift + building->GetScaledW() >= -20.0f)
                {
                    list.rest.emplace_back(building.get(), shift);
                    break;
                }
        }
        for (CBasePositionableObject* object :
             {static_cast<CBasePositionableObject*>(village->GetQuickPlayButton()),
              static_cast<CBasePositionableObject*>(village->GetPreviousArrow()),
              static_cast<CBasePositionableObject*>(village->GetNextArrow()),
              static_cast<CBasePositionableObject*>(village->GetZedezoMoneyButton()),
              static_cast<CBasePositionableObject*>(village->GetTokensButton()),
              static_cast<CBasePositionableObject*>(village->GetRankBar())})
            list.rest.emplace_back(object, 0.0f);
        for (const auto& title : village->GetTitles())
            list.rest.emplace_back(title.get(), 0.0f);
        list.rest.emplace_back(village->GetOfferGroup(), 0.0f);
        return list;
    }
    static void DrawReference(const SDrawList& list)
    {
        const CollisionDetection::SRectBounds view = CRenderManager::ViewBounds();
        const CCullScope culling(view);
        RenderSystem::PushScissor(0.0f, 0.0f, 568.0f, list.scissorHeight);
        {
            const CCullScope aboveGround(
                {view.minX, view.maxX, view.minY, std::min({view.maxY, list.scissorHeight, list.groundTop})});
            for (const auto& [object, dx] : list.beneathScissor)
                CMainMenuScreen::DrawShifted(object, dx);
        }
        RenderSystem::PopScissor();
        for (const auto& [object, dx] : list.rest)
            CMainMenuScreen::DrawShifted(object, dx);
    }

    static GameTime FrameTime()
    {
        GameTime time;
        time.deltaSeconds = FrameSeconds;
        return time;
    }

    std::unique_ptr<CSkyrallyGame> game;
    std::unique_ptr<CLinuxFileIO> buildingFiles;
    // Deletes itself with its tree.
    CParent* parent = new CParent();
    CMainMenuScreen_Phone* village = nullptr;
    // The allocation count once the frame's input and processing are done, before its drawing.
    long logicAllocations = 0;
};

SBenchVillage& SharedVillage()
{
    static SBenchVillage bench;
    return bench;
}

using CollisionDetection::SRectBounds;

SRectBounds Intersect(const SRectBounds& a, const SRectBounds& b)
{
    return {std::max(a.minX, b.minX), std::min(a.maxX, b.maxX), std::max(a.minY, b.minY),
            std::min(a.maxY, b.maxY)};
}

double Area(const SRectBounds& box)
{
    return box.maxX > box.minX && box.maxY > box.minY
               ? static_cast<double>(box.maxX - box.minX) * (box.maxY - box.minY)
               : 0.0;
}

double PolygonArea(const std::vector<CVec2>& points)
{
    double twice = 0.0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const CVec2& a = points[i];
        const CVec2& b = points[(i + 1) % points.size()];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::fabs(twice) / 2.0;
}

// The part of a convex polygon on the inner side of one edge of the box (Sutherland-Hodgman).
std::vector<CVec2> ClipToEdge(const std::vector<CVec2>& points, int axis, float limit, bool keepBelow)
{
    const auto inside = [&](const CVec2& p)
    { return keepBelow ? (axis ? p.y : p.x) <= limit : (axis ? p.y : p.x) >= limit; };
    std::vector<CVec2> kept;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const CVec2& a = points[i];
        const CVec2& b = points[(i + 1) % points.size()];
        if (inside(a))
            kept.push_back(a);
        if (inside(a) != inside(b))
        {
            const float ta = axis ? a.y : a.x, tb = axis ? b.y : b.x;
            kept.push_back(a + (b - a) * ((limit - ta) / (tb - ta)));
        }
    }
    return kept;
}

double VisibleArea(const std::array<CVec2, 3>& triangle, const SRectBounds& box)
{
    std::vector<CVec2> points(triangle.begin(), triangle.end());
    points = ClipToEdge(points, 0, box.minX, false);
    points = ClipToEdge(points, 0, box.maxX, true);
    points = ClipToEdge(points, 1, box.minY, false);
    points = ClipToEdge(points, 1, box.maxY, true);
    return points.size() < 3 ? 0.0 : PolygonArea(points);
}

struct SDrawArea
{
    double drawn = 0.0;
    double visible = 0.0;
};

// The area the triangles of one batch cover, and the part of it inside the box.
void AddBatchArea(const IRenderBatch& batch, const SRectBounds& box, SDrawArea& area)
{
    const SVertexElement* format = batch.GetVertexFormat();
    const eRenderPrimitive primitive = batch.GetPrimitive();
    if (!format || format->attribute != ATTRIBUTE_POS ||
        (primitive != PRIMITIVE_TRIANGLES && primitive != PRIMITIVE_TRIANGLE_STRIP &&
         primitive != PRIMITIVE_TRIANGLE_FAN))
        return;
    const auto* bytes = static_cast<const uint8_t*>(batch.GetVertexData());
    const uint16_t* indices = batch.GetIndexData();
    const uint32_t count = indices && batch.GetIndexCount() ? batch.GetIndexCount() : batch.GetVertexCount();
    const auto point = [&](uint32_t i)
    {
        const uint32_t vertex = indices && batch.GetIndexCount() ? indices[i] : i;
        CVec2 p;
        std::memcpy(&p.x, bytes + vertex * format->stride + format->offset, sizeof(float));
        std::memcpy(&p.y, bytes + vertex * format->stride + format->offset + sizeof(float), sizeof(float));
        return p;
    };
    const auto add = [&](uint32_t a, uint32_t b, uint32_t c)
    {
        const std::array<CVec2, 3> triangle{point(a), point(b), point(c)};
        area.drawn += PolygonArea({triangle.begin(), triangle.end()});
        area.visible += VisibleArea(triangle, box);
    };
    if (primitive == PRIMITIVE_TRIANGLES)
        for (uint32_t i = 0; i + 2 < count; i += 3)
            add(i, i + 1, i + 2);
    else
        for (uint32_t i = 2; i < count; ++i)
            add(primitive == PRIMITIVE_TRIANGLE_FAN ? 0 : i - 2, i - 1, i);
}

// What the recorded frame draws, in screens of the view.
SDrawArea MeasureDrawArea(const CRenderCommandList& commands)
{
    const SRectBounds view = CRenderManager::ViewBounds();
    std::vector<SRectBounds> scissors{view};
    SDrawArea area;
    for (const SRenderCommand& command : commands)
        if (command.type == RC_PUSH_SCISSOR)
        {
            const auto& scissor = *static_cast<const SScissorCommand*>(command.payload);
            scissors.push_back(Intersect(
                scissors.back(), {scissor.x, scissor.x + scissor.w, scissor.y, scissor.y + scissor.h}));
        }
        else if (command.type == RC_POP_SCISSOR && scissors.size() > 1)
            scissors.pop_back();
        else if (command.type == RC_DRAW_BATCH)
            AddBatchArea(*static_cast<const IRenderBatch*>(command.payload), scissors.back(), area);
    const double screenArea = Area(view);
    return {area.drawn / screenArea, area.visible / screenArea};
}

void BM_VillageGlidingFrame(benchmark::State& state)
{
    SBenchVillage& bench = SharedVillage();
    // The first frames fill the render queue's buffers; the lists of the frames after only reuse them.
    for (int i = 0; i < 120; ++i)
    {
        bench.Frame();
        HandOverBenchFrame();
    }
    std::vector<double> village, reference;
    long allocations = 0;
    long logic = 0;
    SDrawArea area;
    for (auto _ : state)
    {
        const long before = AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        bench.Frame();
        CRenderManager::GetInstance()->EndFrame();
        const auto villageEnd = std::chrono::steady_clock::now();
        allocations += AllocationCount() - before;
        logic += bench.logicAllocations - before;
        state.PauseTiming();
        const SDrawArea frameArea = MeasureDrawArea(CRenderQueue::GetInstance()->GetRecordingQueue());
        area.drawn += frameArea.drawn;
        area.visible += frameArea.visible;
        CRenderQueue::GetInstance()->SwapBuffers();
        CRenderQueue::GetInstance()->GetDrawQueue().Clear();
        const SBenchVillage::SDrawList list = bench.TakeDrawList();
        state.ResumeTiming();
        const auto referenceStart = std::chrono::steady_clock::now();
        SBenchVillage::DrawReference(list);
        CRenderManager::GetInstance()->EndFrame();
        const auto referenceEnd = std::chrono::steady_clock::now();
        state.PauseTiming();
        CRenderQueue::GetInstance()->SwapBuffers();
        CRenderQueue::GetInstance()->GetDrawQueue().Clear();
        state.ResumeTiming();
        village.push_back(std::chrono::duration<double, std::micro>(villageEnd - start).count());
        reference.push_back(std::chrono::duration<double, std::micro>(referenceEnd - referenceStart).count());
    }
    const double villageMedian = Median(village);
    const double referenceMedian = Median(reference);
    state.counters["village_us"] = villageMedian;
    state.counters["reference_us"] = referenceMedian;
    state.counters["ratio"] = referenceMedian > 0.0 ? villageMedian / referenceMedian : 0.0;
    const auto perFrame = [&](long count)
    { return static_cast<double>(count) / static_cast<double>(state.iterations()); };
    state.counters["allocs_per_frame"] = perFrame(allocations);
    // Of those, the ones of the input and processing (the rest are the render queue's commands).
    state.counters["logic_allocs_per_frame"] = perFrame(logic);
    const double frames = static_cast<double>(state.iterations());
    state.counters["drawn_screens"] = area.drawn / frames;
    state.counters["visible_screens"] = area.visible / frames;
}
BENCHMARK(BM_VillageGlidingFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
} // namespace
