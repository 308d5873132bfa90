// Save reading from arbitrary bytes: the protected-format decoding and the JSON readers. Each
// input is read as a stored file and also as the body of a well-formed protected file, so that
// the parser sees every input. Whatever parses must write out as text that parses back to the
// same value (reals within the 16 digits the writer keeps).
#include "Utilities/JSON/JSONWrapper.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <json/value.h>
#include <string>
#include <vector>

namespace
{
using namespace json_spirit;

template <class ValueT> bool SameValue(const ValueT& a, const ValueT& b);

bool SameMembers(const mObject& a, const mObject& b)
{
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !SameValue(i->second, j->second))
            return false;
    return true;
}

bool SameMembers(const Object& a, const Object& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name_ != b[i].name_ || !SameValue(a[i].value_, b[i].value_))
            return false;
    return true;
}

template <class ValueT> bool SameValue(const ValueT& a, const ValueT& b)
{
    if (a.type() != b.type())
        return false;
    if (a.type() == real_type)
        return std::fabs(a.get_real() - b.get_real()) <= 1e-15 * std::fabs(a.get_real());
    if (a.type() == obj_type)
        return SameMembers(a.get_obj(), b.get_obj());
    if (a.type() == array_type)
    {
        const auto& x = a.get_array();
        const auto& y = b.get_array();
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!SameValue(x[i], y[i]))
                return false;
        return true;
    }
    return a == b;
}

template <class ValueT> void CheckWriteReadsBack(const ValueT& value)
{
    for (unsigned options : {unsigned(none), unsigned(remove_trailing_zeros)})
    {
        ValueT again;
        if (!read(write(value, options), again) || !SameValue(value, again))
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CJSONWrapper wrapper(nullptr);
    std::vector<uint8_t> stored(data, data + size);
    mValue value;
    if (wrapper.ParseJSONData(stored.data(), stored.size(), value, false))
        CheckWriteReadsBack(value);
    stored.assign(data, data + size);
    Json::Value jsoncpp;
    wrapper.ParseJSONData(stored.data(), stored.size(), jsoncpp, true);

    const std::string body(reinterpret_cast<const char*>(data), size);
    std::string file = CJSONWrapper::EncodeFileData(body, ENCRYPTION_PROTECTED);
    bool parsed = wrapper.ParseJSONData(reinterpret_cast<uint8_t*>(file.data()), file.size(), value, true);
    if (parsed != read(body, value))
        std::abort(); // the format must hand the body over unchanged

    Value ordered;
    if (read(body, ordered))
        CheckWriteReadsBack(ordered);
    return 0;
}
