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

// Builds values in place from the parser's events: each open object or array is filled where
// it already sits in its parent, which does not move until it closes.
template <class ValueT>
class ValueBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ValueBuilder<ValueT>>
{
public:
    using Object = typename ValueT::Object;
    using Array = typename ValueT::Array;

    explicit ValueBuilder(ValueT& root) : m_root(root) {}

    bool Null() { return Add(ValueT()); }
    bool Bool(bool b) { return Add(ValueT(b)); }
    // Numbers arrive as their text (checked as JSON by the parser) and are converted here,
    // exactly: RapidJSON 1.1's own full-precision conversion misbehaves on long mantissas.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        const char* end = text + length;
        if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end)
        {
            int64_t signedValue;
            if (std::from_chars(text, end, signedValue).ec == std::errc())
                return Add(ValueT(signedValue));
            uint64_t unsignedValue;
            if (std::from_chars(text, end, unsignedValue).ec == std::errc())
                return Add(ValueT(unsignedValue));
        }
        double real;
        auto [stop, error] = std::from_chars(text, end, real);
        if (error == std::errc::result_out_of_range && TendsToZero(std::string_view(text, length)))
            real = *text == '-' ? -0.0 : 0.0;
        else if (error != std::errc() || stop != end)
            return false;
        return Add(ValueT(real));
    }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        return Add(ValueT(std::string(text, length)));
    }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        m_key.assign(text, length);
        return true;
    }
    bool StartObject() { return Open(ValueT(Object())); }
    bool StartArray() { return Open(ValueT(Array())); }
    bool EndObject(rapidjson::SizeType)
    {
        if constexpr (std::is_same_v<Object, typename Config_vector::Object>)
            KeepLastOfRepeatedNames(m_open.back()->get_obj());
        m_open.pop_back();
        return true;
    }
    bool EndArray(rapidjson::SizeType)
    {
        m_open.pop_back();
        return true;
    }

private:
    bool Add(ValueT&& value) { return Insert(std::move(value)) != nullptr; }

    bool Open(ValueT&& container)
    {
        if (m_open.size() >= static_cast<size_t>(max_read_depth))
            return false;
        m_open.push_back(Insert(std::move(container)));
        return true;
    }

    ValueT* Insert(ValueT&& value)
    {
        if (m_open.empty())
        {
            m_root = std::move(value);
            return &m_root;
        }
        ValueT& parent = *m_open.back();
        if (parent.type() == array_type)
        {
            Array& array = parent.get_array();
            array.push_back(std::move(value));
            return &array.back();
        }
        Object& object = parent.get_obj();
        if constexpr (std::is_same_v<Object, typename Config_vector::Object>)
        {
            object.emplace_back(std::move(m_key), std::move(value));
            return &object.back().value_;
        }
        else
            return &object.insert_or_assign(std::move(m_key), std::move(value)).first->second;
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

    ValueT& m_root;
    std::vector<ValueT*> m_open;
    std::string m_key;
};

template <class ValueT> bool ReadText(const std::string& text, ValueT& value)
{
    value = ValueT();
    // The parser takes a NUL byte for the end of the text; valid JSON never holds a raw one.
    if (text.find('\0') != std::string::npos)
        return false;
    ValueBuilder<ValueT> builder(value);
    rapidjson::Reader reader;
    rapidjson::StringStream stream(text.c_str());
    constexpr unsigned flags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag;
    if (reader.Parse<flags>(stream, builder).IsError())
    {
        value = ValueT();
        return false;
    }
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
