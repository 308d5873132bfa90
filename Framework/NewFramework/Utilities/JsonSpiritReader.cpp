#include "Utilities/JsonSpirit.h"

#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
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

// A member's place in name order: its name's first eight bytes as one number, which orders
// most names without comparing them, and its place in the text, which orders equal names.
struct SMemberPlace
{
    uint64_t prefix;
    uint32_t index;
};

uint64_t NamePrefix(std::string_view name)
{
    uint64_t prefix = 0;
    size_t length = std::min(name.size(), sizeof(prefix));
    for (size_t i = 0; i < length; ++i)
        prefix = prefix << 8 | static_cast<unsigned char>(name[i]);
    return length == sizeof(prefix) ? prefix : prefix << 8 * (sizeof(prefix) - length);
}

// Builds values from the parser's events on a stack: scalars are pushed as they come, and a
// closing object or array moves its members off the top of the stack into one container.
template <class ValueT>
class ValueBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ValueBuilder<ValueT>>
{
public:
    using Object = typename ValueT::Object;
    using Array = typename ValueT::Array;

    bool Null() { return Push(); }
    bool Bool(bool b) { return Push(b); }
    // Numbers arrive as their text (checked as JSON by the parser) and are converted here,
    // exactly: RapidJSON 1.1's own full-precision conversion misbehaves on long mantissas.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        std::string_view number(text, length);
        return PushShortNumber(number) || PushAnyNumber(number);
    }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        return Push(std::string(text, length));
    }
    // Names are views of the parser's copy of the text, which outlives the builder's work.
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
    // The common short numbers without the library's general conversion, to the same value:
    // at most 18 digits and no exponent. A real's digits then make an integer below 2^53 and
    // its power of ten is at most 10^18, both exact doubles, so one division rounds correctly.
    bool PushShortNumber(std::string_view number)
    {
        static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                                  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
        constexpr size_t kMaxDigits = std::size(kPowersOfTen) - 1;
        bool negative = number[0] == '-';
        bool real = false;
        uint64_t digits = 0;
        size_t count = 0;
        size_t fractionDigits = 0;
        for (size_t i = negative ? 1 : 0; i < number.size(); ++i)
        {
            char c = number[i];
            if (c == '.')
                real = true;
            else if (c < '0' || c > '9' || ++count > kMaxDigits)
                return false;
            else
            {
                digits = digits * 10 + static_cast<unsigned>(c - '0');
                fractionDigits += real ? 1 : 0;
            }
        }
        if (!real)
            return Push(negative ? -static_cast<int64_t>(digits) : static_cast<int64_t>(digits));
        if (digits >= uint64_t(1) << 53)
            return false;
        double value = static_cast<double>(digits) / kPowersOfTen[fractionDigits];
        return Push(negative ? -value : value);
    }

    // Any number: only integers are read to their end as integers.
    bool PushAnyNumber(std::string_view number)
    {
        const char* text = number.data();
        const char* end = text + number.size();
        int64_t signedValue;
        auto [integerStop, integerError] = std::from_chars(text, end, signedValue);
        if (integerStop == end)
        {
            if (integerError == std::errc())
                return Push(signedValue);
            uint64_t unsignedValue;
            if (std::from_chars(text, end, unsignedValue).ec == std::errc())
                return Push(unsignedValue);
        }
        double real;
        auto [stop, error] = std::from_chars(text, end, real);
        if (error == std::errc::result_out_of_range && TendsToZero(number))
            real = *text == '-' ? -0.0 : 0.0;
        else if (error != std::errc() || stop != end)
            return false;
        return Push(real);
    }

    template <class... Args> bool Push(Args&&... args)
    {
        m_values.emplace_back(std::forward<Args>(args)...);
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
        return Push(std::move(container));
    }

    // The top count names and values as one object. A repeated name keeps its last value.
    Object TakeMembers(size_t count)
    {
        const std::string_view* names = m_names.data() + (m_names.size() - count);
        ValueT* values = m_values.data() + (m_values.size() - count);
        Object object;
        if constexpr (std::is_same_v<Object, typename Config_vector::Object>)
        {
            object.reserve(count);
            for (size_t i = 0; i < count; ++i)
                object.emplace_back(std::string(names[i]), std::move(values[i]));
            KeepLastOfRepeatedNames(object);
        }
        else
        {
            // Sorted by name, then by place, so the last of equal names ends each run.
            m_order.clear();
            for (uint32_t i = 0; i < count; ++i)
                m_order.push_back({NamePrefix(names[i]), i});
            auto before = [names](const SMemberPlace& a, const SMemberPlace& b)
            {
                if (a.prefix != b.prefix)
                    return a.prefix < b.prefix;
                int order = names[a.index].compare(names[b.index]);
                return order < 0 || (order == 0 && a.index < b.index);
            };
            // Text this layer wrote has its names in order already.
            if (!std::is_sorted(m_order.begin(), m_order.end(), before))
                std::sort(m_order.begin(), m_order.end(), before);
            typename Object::Members members;
            members.reserve(count);
            for (size_t i = 0; i < count; ++i)
            {
                const SMemberPlace& member = m_order[i];
                const SMemberPlace* next = i + 1 < count ? &m_order[i + 1] : nullptr;
                if (!next || next->prefix != member.prefix || names[next->index] != names[member.index])
                    members.emplace_back(names[member.index], std::move(values[member.index]));
            }
            object = Object(sorted_unique, std::move(members));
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
    std::vector<std::string_view> m_names;
    std::vector<SMemberPlace> m_order;
    int m_depth = 0;
};

template <class ValueT> bool ReadText(const std::string& text, ValueT& value)
{
    value = ValueT();
    // The parser takes a NUL byte for the end of the text; valid JSON never holds a raw one.
    if (text.find('\0') != std::string::npos)
        return false;
    // The parser decodes strings where they stand in this copy, so neither strings nor numbers
    // are copied on its side; the builder reads names and numbers from here.
    std::string decoded = text;
    ValueBuilder<ValueT> builder;
    rapidjson::Reader reader;
    rapidjson::InsituStringStream stream(decoded.data());
    constexpr unsigned flags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;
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
