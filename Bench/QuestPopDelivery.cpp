// 100,000 pops delivered to three active pop quests (puffet types, statuses and a tower at some
// upgrade states set) against three reference observers making the same bit tests on the same
// fields, timed in the same run (goal: ratio at most 1.3), and the heap allocations of the quests'
// handlers (goal: none). Counters: nanoseconds per delivery of each, their ratio, allocations per
// delivery.
#include "Events/EventManager.h"
#include "Events/Observer.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Factories/PuffetInfo.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/DailyQuests/DailyQuestPopPuffet.h"
#include "Game/Objects/Puffets/Puffet.h"

#include "Support/AllocationCounter.h"
#include "Support/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
constexpr int DeliveriesPerRun = 100'000;
constexpr const char* QuestSettings[] = {
    R"({"PuffetTypes": ["Red", "Blue", "Ceramic"], "IsCamo": true, "IsRegen": true})",
    R"({"WithTower": "ZodaZuzeve", "TowerPathA": [0, 1], "TowerPathB": [0, 2]})",
    R"({"PuffetTypes": ["Red"], "WithTower": "MeerkatSpy"})",
};

// The tests of a pop quest, on the same fields, without the quest around them.
struct SReferencePopCount : CObserver<CPuffetPoppedEvent>
{
    void HandleEvent(CPuffetPoppedEvent* event) override
    {
        const CPuffet& puffet = *event->Puffet;
        if (status != 0 && (puffet.ActiveEffects & status) == 0)
            return;
        if (types != 0 && (puffet.GetType() & types) == 0)
            return;
        if ((tower != 0 || pro != 0) && puffet.PoppedByTower.TowerType != tower && puffet.PoppedByTower.TowerType != pro)
            return;
        if (upgrades != 0 && (tower != 0 || pro != 0) && (puffet.PoppedByTower.UpgradeWord & upgrades) == 0)
            return;
        ++count;
    }
    uint32_t status = 0;
    uint32_t types = 0;
    uint64_t tower = 0;
    uint64_t pro = 0;
    uint32_t upgrades = 0;
    int64_t count = 0;
};

struct SQuestPopBench
{
    SQuestPopBench()
    {
        info.Type = static_cast<uint32_t>(PuffetType::Red);
        puffet.Info = &info;
        puffet.ActiveEffects = static_cast<uint32_t>(StatusEffect::Camo);
        puffet.PoppedByTower = {TowerType::ZodaZuzeve, 1u << 1};
        for (size_t k = 0; k < quests.size(); ++k)
        {
            json_spirit::mValue settings;
            json_spirit::read(QuestSettings[k], settings);
            const json_spirit::mObject typeData = settings.get_obj();
            JSON_PropertyReader reader;
            reader.PropertyObject = &typeData;
            quests[k] = std::make_unique<CDailyQuestPopPuffet>("pop", 1'000'000'000, false, "", false);
            quests[k]->SetTypeDataFromJSON(reader, typeData, nullptr);
            quests[k]->SubscribeToGameEvents(&questEvents);
            SReferencePopCount& reference = references[k];
            reference.status = quests[k]->m_StatusFlags;
            reference.types = quests[k]->m_TypeMask;
            reference.tower = quests[k]->m_TowerType;
            reference.pro = quests[k]->m_ProTowerType;
            reference.upgrades = quests[k]->m_UpgradeMask;
            reference.Subscribe(&referenceEvents);
        }
        // The event managers' first delivery sets up their dispatch lists.
        CPuffetPoppedEvent first(&puffet, nullptr, false);
        questEvents.SendEvent(first);
        referenceEvents.SendEvent(first);
    }
    ~SQuestPopBench() { puffet.Info = nullptr; }

    double RunNanoseconds(CEventManager& events)
    {
        CPuffetPoppedEvent pop(&puffet, nullptr, false);
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < DeliveriesPerRun; ++k)
            events.SendEvent(pop);
        return Microseconds(start) * 1000.0 / DeliveriesPerRun;
    }

    SPuffetInfo info;
    CPuffet puffet{nullptr, 0.0f, 0.0f};
    CEventManager questEvents;
    CEventManager referenceEvents;
    std::array<std::unique_ptr<CDailyQuestPopPuffet>, 3> quests;
    std::array<SReferencePopCount, 3> references;
};

void BM_PopsToThreeQuests(benchmark::State& state)
{
    SQuestPopBench bench;
    std::vector<double> questTimes;
    std::vector<double> referenceTimes;
    long allocations = 0;
    for (auto _ : state)
    {
        const long before = AllocationCount();
        const double questTime = bench.RunNanoseconds(bench.questEvents);
        allocations += AllocationCount() - before;
        questTimes.push_back(questTime);
        referenceTimes.push_back(bench.RunNanoseconds(bench.referenceEvents));
    }
    const double quest = Median(questTimes);
    const double reference = Median(referenceTimes);
    state.counters["quest_ns"] = quest;
    state.counters["reference_ns"] = reference;
    state.counters["ratio"] = reference > 0.0 ? quest / reference : 0.0;
    state.counters["allocs_per_delivery"] =
        double(allocations) / (double(state.iterations()) * DeliveriesPerRun);
    // The quests and the references counted the same pops.
    for (size_t k = 0; k < bench.quests.size(); ++k)
        if (bench.quests[k]->GetProgress() != bench.references[k].count)
            state.SkipWithError("a quest and its reference counted different pops");
}
BENCHMARK(BM_PopsToThreeQuests)->Unit(benchmark::kMillisecond);
} // namespace
