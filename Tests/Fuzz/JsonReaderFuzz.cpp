// The JSON reader against RapidJSON's reader on arbitrary bytes: both accept or both refuse, and
// both value forms (sorted and ordered objects) agree; only a number beyond the double range,
// which RapidJSON reads as infinity, is refused by ours alone. Texts that could nest deeper than the
// reader's limit, or hold a NUL byte (RapidJSON's string stream ends there), are read but not
// compared: RapidJSON's reader has no depth limit.
#include "Utilities/JsonSpirit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <rapidjson/reader.h>
#include <string>

namespace
{
// Notes whether a number came out infinite.
struct SInfinityWatch : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, SInfinityWatch>
{
    bool infinite = false;
    bool Double(double value)
    {
        infinite = infinite || std::isinf(value);
        return true;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    json_spirit::mValue sorted;
    const bool readSorted = json_spirit::read(text, sorted);
    json_spirit::Value ordered;
    if (json_spirit::read(text, ordered) != readSorted)
        std::abort();
    const auto openings =
        std::count_if(text.begin(), text.end(), [](char c) { return c == '[' || c == '{'; });
    if (openings >= json_spirit::max_read_depth || text.find('\0') != std::string::npos)
        return 0;
    SInfinityWatch watch;
    rapidjson::Reader reader;
    rapidjson::StringStream stream(text.c_str());
    const bool rapidAccepts = !reader.Parse(stream, watch).IsError();
    if (readSorted != (rapidAccepts && !watch.infinite))
        std::abort();
    return 0;
}
