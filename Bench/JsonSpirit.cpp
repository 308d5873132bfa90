// Reading and writing a definition of about 1 MB with the json_spirit layer. The reference is a
// plain RapidJSON DOM parse of the same text: the layer's parse cost is that plus building
// sorted maps.
#include "Utilities/JsonSpirit.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <string>

namespace
{
using namespace json_spirit;

// Tower-like records: names, numbers of both kinds, nested task lists.
const std::string& Definition()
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

void BM_ReadDefinition(benchmark::State& state)
{
    const std::string& text = Definition();
    for (auto _ : state)
    {
        mValue value;
        benchmark::DoNotOptimize(read(text, value));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadDefinition);

void BM_WriteDefinition(benchmark::State& state)
{
    mValue value;
    read(Definition(), value);
    for (auto _ : state)
        benchmark::DoNotOptimize(write(value, remove_trailing_zeros));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Definition().size()));
}
BENCHMARK(BM_WriteDefinition);

void BM_ReferenceRapidJsonDom(benchmark::State& state)
{
    const std::string& text = Definition();
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str());
        benchmark::DoNotOptimize(document.HasParseError());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReferenceRapidJsonDom);

} // namespace
