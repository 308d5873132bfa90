// Reading and writing definitions with the json_spirit layer, on two corpora: about 1 MB of
// small tower-like objects, and about 5 MB of larger nested records. The reference is a plain
// RapidJSON DOM parse of the same text, which builds a more compact tree than the layer's.
// Compare figures within one run, on a quiet machine.
#include "Utilities/JsonSpirit.h"
#include "Math/RandomNumberGenerator.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <array>
#include <string>

namespace
{
using namespace json_spirit;

// Tower-like records: names, numbers of both kinds, nested task lists.
const std::string& SmallObjects()
{
    static const std::string text = []
    {
        mArray towers;
        for (int i = 0; towers.size() < 2300; ++i)
        {
            mArray tasks;
            for (int t = 0; t < 4; ++t)
                tasks.push_back(mObject{{"Type", "Projectile"},
                                        {"Speed", 300.5 + t},
                                        {"Pierce", t + 1},
                                        {"Filters", mArray{"First", "Camo", "Lead"}}});
            towers.push_back(mObject{{"Name", "Tower" + std::to_string(i)},
                                     {"Cost", 250 + i},
                                     {"Range", 120.25 * (i % 7 + 1)},
                                     {"Flags", mArray{"Fire", "Ice"}},
                                     {"Upgrades", mObject{{"Left", 3}, {"Right", 2}, {"Pro", false}}},
                                     {"Tasks", tasks}});
        }
        return write(mObject{{"Towers", towers}}, remove_trailing_zeros);
    }();
    return text;
}

// Seeded records of 10-30 members in written (unsorted) key order: numbers of both kinds,
// names, flags, arrays of numbers and of strings, and records nested up to three deep.
class RecordGenerator
{
public:
    Value Record(int depth)
    {
        // 7 is prime to the name count, so a record's names are distinct.
        static_assert(kNames.size() % 7 != 0 && kNames.size() >= 30);
        Object members;
        size_t first = Below(kNames.size());
        size_t count = 10 + Below(21);
        for (size_t i = 0; i < count; ++i)
            members.emplace_back(kNames[(first + 7 * i) % kNames.size()], Member(depth));
        return members;
    }

private:
    static constexpr std::array<const char*, 40> kNames = {
        "Name",       "Cost",     "Range",      "Speed",     "Pierce",        "Damage",       "Filters",
        "Tasks",      "Upgrades", "Rate",       "Radius",    "Lifespan",      "Sprite",       "Sound",
        "Offsets",    "Angles",   "Tier",       "Path",      "Weapon",        "Projectile",   "Emitter",
        "Scale",      "Colour",   "Layer",      "CanTarget", "IgnoreBlocker", "StatusEffect", "Duration",
        "Knockback",  "Bounces",  "TargetMode", "Cooldown",  "Animation",     "Description",  "UnlockRank",
        "Categories", "Ammo",     "Multiplier", "Spread",    "DisplayOrder"};

    size_t Below(size_t n) { return m_random() % n; }

    Value Number()
    {
        if (Below(2) == 0)
            return static_cast<int>(Below(200000)) - 1000;
        return static_cast<double>(Below(1000000)) / 100.0;
    }

    std::string Word()
    {
        return std::string(kNames[Below(kNames.size())]) + "_" + std::to_string(Below(5000));
    }

    Value Member(int depth)
    {
        switch (Below(10))
        {
        case 0:
        case 1:
        case 2:
        case 3:
            return Number();
        case 4:
            return Word();
        case 5:
            return Below(2) == 0;
        case 6:
        {
            Array numbers;
            for (size_t i = 3 + Below(10); i > 0; --i)
                numbers.push_back(Number());
            return numbers;
        }
        case 7:
        {
            Array words;
            for (size_t i = 2 + Below(5); i > 0; --i)
                words.push_back(Word());
            return words;
        }
        default:
            return depth < 3 ? Record(depth + 1) : Number();
        }
    }

    MinStd m_random{20};
};

const std::string& Definitions()
{
    static const std::string text = []
    {
        RecordGenerator generator;
        std::string records = R"({"Definitions":[)";
        while (records.size() < 5'000'000)
        {
            if (records.back() == '}')
                records += ',';
            records += write(generator.Record(0), remove_trailing_zeros);
        }
        return records + "]}";
    }();
    return text;
}

// Reading alone: the value read is freed outside the timed part.
void BM_Read(benchmark::State& state, const std::string& (*corpus)())
{
    const std::string& text = corpus();
    for (auto _ : state)
    {
        mValue value;
        benchmark::DoNotOptimize(read(text, value));
        state.PauseTiming();
        value = mValue();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_Read, SmallObjects, SmallObjects)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, Definitions5MB, Definitions)->Unit(benchmark::kMillisecond);

// Reading and freeing the value, as a reader that drops it again.
void BM_ReadAndFree(benchmark::State& state, const std::string& (*corpus)())
{
    const std::string& text = corpus();
    for (auto _ : state)
    {
        mValue value;
        benchmark::DoNotOptimize(read(text, value));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_ReadAndFree, SmallObjects, SmallObjects)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadAndFree, Definitions5MB, Definitions)->Unit(benchmark::kMillisecond);

void BM_ReferenceRapidJsonDom(benchmark::State& state, const std::string& (*corpus)())
{
    const std::string& text = corpus();
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str());
        benchmark::DoNotOptimize(document.HasParseError());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_ReferenceRapidJsonDom, SmallObjects, SmallObjects)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReferenceRapidJsonDom, Definitions5MB, Definitions)->Unit(benchmark::kMillisecond);

// RapidJSON's parser alone, building nothing (in place, numbers as text): how much of the DOM
// reference is parsing rather than building.
void BM_ReferenceRapidJsonSax(benchmark::State& state, const std::string& (*corpus)())
{
    const std::string& text = corpus();
    for (auto _ : state)
    {
        std::string copy = text;
        rapidjson::BaseReaderHandler<> handler;
        rapidjson::Reader reader;
        rapidjson::InsituStringStream stream(copy.data());
        constexpr unsigned flags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;
        benchmark::DoNotOptimize(reader.Parse<flags>(stream, handler).IsError());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_ReferenceRapidJsonSax, SmallObjects, SmallObjects)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReferenceRapidJsonSax, Definitions5MB, Definitions)->Unit(benchmark::kMillisecond);

void BM_WriteSmallObjects(benchmark::State& state)
{
    mValue value;
    read(SmallObjects(), value);
    for (auto _ : state)
        benchmark::DoNotOptimize(write(value, remove_trailing_zeros));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SmallObjects().size()));
}
BENCHMARK(BM_WriteSmallObjects)->Unit(benchmark::kMillisecond);

} // namespace
