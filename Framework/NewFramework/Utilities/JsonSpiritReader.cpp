#include "Utilities/JsonSpirit.h"

#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace json_spirit
{
namespace
{

// Whether a number outside the double range is too close to zero (rather than too large):
// it has a negative exponent, or no integer digit but zero. The parser already refuses most
// numbers that are too large.
bool TendsToZero(std::string_view number)
{
    size_t exponent = number.find_first_of("eE");
    if (exponent != std::string_view::npos && exponent + 1 < number.size() && number[exponent + 1] == '-')
        return true;
    if (!number.empty() && number[0] == '-')
        number.remove_prefix(1);
    return number.size() > 1 && number[0] == '0';
}

// Builds values from the parser's events on a stack: scalars are pushed as they come, and a
// closing object or array moves its members off the top of the stack into one container.
template <class ValueT>
class ValueBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ValueBuilder<ValueT>>
{
public:
    using Object = typename ValueT::Object;
    using Array = typename ValueT::Array;

    bool Null() { return Push(ValueT()); }
    bool Bool(bool b) { return Push(ValueT(b)); }
    // Numbers arrive as their text (checked as JSON by the parser) and are converted here,
    // exactly: RapidJSON 1.1's own full-precision conversion misbehaves on long mantissas.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        // The parser has checked the text: only integers are read to their end as integers.
        const char* end = text + length;
        int64_t signedValue;
        auto [integerStop, integerError] = std::from_chars(text, end, signedValue);
        if (integerStop == end)
        {
            if (integerError == std::errc())
                return Push(ValueT(signedValue));
            uint64_t unsignedValue;
            if (std::from_chars(text, end, unsignedValue).ec == std::errc())
                return Push(ValueT(unsignedValue));
        }
        double real;
        auto [stop, error] = std::from_chars(text, end, real);
        if (error == std::errc::result_out_of_range && TendsToZero(std::string_view(text, length)))
            real = *text == '-' ? -0.0 : 0.0;
        else if (error != std::errc() || stop != end)
            return false;
        return Push(ValueT(real));
    }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        return Push(ValueT(std::string(text, length)));
    }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        m_names.emplace_back(text, length);
        return true;
    }
    bool StartObject() { return Open(); }
    bool StartArray() { return Open(); }
    bool EndObject(rapidjson::SizeType count)
    {
        Object object = TakeMembers(count);
        m_names.resize(m_names.size() - count);
        return Close(count, std::move(object));
    }
    bool EndArray(rapidjson::SizeType count)
    {
        auto first = std::make_move_iterator(m_values.end() - count);
        return Close(count, Array(first, std::make_move_iterator(m_values.end())));
    }

    // The whole text's value, once the parser has accepted it.
    ValueT TakeRoot() { return std::move(m_values.back()); }

private:
    bool Push(ValueT&& value)
    {
        m_values.push_back(std::move(value));
        return true;
    }

    bool Open()
    {
        if (m_depth >= max_read_depth)
            return false;
        ++m_depth;
        return true;
    }

    template <class Container> bool Close(size_t count, Container&& container)
    {
        --m_depth;
        m_values.resize(m_values.size() - count);
        return Push(ValueT(std::move(container)));
    }

    // The top count names and values as one object. A repeated name keeps its last value.
    Object TakeMembers(size_t count)
    {
        std::string* names = m_names.data() + (m_names.size() - count);
        ValueT* values = m_values.data() + (m_values.size() - count);
        Object object;
        if constexpr (std::is_same_v<Object, typename Config_vector::Object>)
        {
            object.reserve(count);
            for (size_t i = 0; i < count; ++i)
                object.emplace_back(std::move(names[i]), std::move(values[i]));
            KeepLastOfRepeatedNames(object);
        }
        else
        {
            // Sorted by name, then by place, so the last of equal names ends each run; the map
            // then grows at its end only.
            m_order.resize(count);
            std::iota(m_order.begin(), m_order.end(), 0u);
            if (!std::is_sorted(names, names + count, std::less_equal<>()))
                std::sort(m_order.begin(), m_order.end(),
                          [names](uint32_t a, uint32_t b)
                          {
                              int order = names[a].compare(names[b]);
                              return order < 0 || (order == 0 && a < b);
                          });
            for (size_t i = 0; i < count; ++i)
            {
                uint32_t member = m_order[i];
                if (i + 1 == count || names[m_order[i + 1]] != names[member])
                    object.emplace_hint(object.end(), std::move(names[member]), std::move(values[member]));
            }
        }
        return object;
    }

    // A repeated name keeps the place of its first appearance and the value of its last.
    static void KeepLastOfRepeatedNames(Object& object)
    {
        if (object.size() < 2)
            return;
        std::unordered_map<std::string_view, size_t> firstIndex;
        std::vector<bool> repeated(object.size(), false);
        bool any = false;
        for (size_t i = 0; i < object.size(); ++i)
        {
            auto [it, inserted] = firstIndex.emplace(object[i].name_, i);
            if (!inserted)
            {
                object[it->second].value_ = std::move(object[i].value_);
                repeated[i] = any = true;
            }
        }
        if (!any)
            return;
        size_t kept = 0;
        for (size_t i = 0; i < object.size(); ++i)
            if (!repeated[i])
            {
                if (kept != i)
                    object[kept] = std::move(object[i]);
                ++kept;
            }
        object.resize(kept);
    }

    // Members of the open objects and arrays, innermost last.
    std::vector<ValueT> m_values;
    // Names of the open objects' members, innermost last.
    std::vector<std::string> m_names;
    std::vector<uint32_t> m_order;
    int m_depth = 0;
};

template <class ValueT> bool ReadText(const std::string& text, ValueT& value)
{
    value = ValueT();
    // The parser takes a NUL byte for the end of the text; valid JSON never holds a raw one.
    if (text.find('\0') != std::string::npos)
        return false;
    ValueBuilder<ValueT> builder;
    rapidjson::Reader reader;
    rapidjson::StringStream stream(text.c_str());
    constexpr unsigned flags = rapidjson::kParseNumbersAsStringsFlag;
    if (reader.Parse<flags>(stream, builder).IsError())
        return false;
    value = builder.TakeRoot();
    return true;
}

} // namespace

bool read(const std::string& text, mValue& value)
{
    return ReadText(text, value);
}

bool read(const std::string& text, Value& value)
{
    return ReadText(text, value);
}

} // namespace json_spirit
