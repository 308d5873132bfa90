#include "Utilities/JsonSpirit.h"

#include <rapidjson/reader.h>

#include <string_view>
#include <unordered_map>

namespace json_spirit
{
namespace
{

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
    bool Int(int i) { return Add(ValueT(i)); }
    bool Uint(unsigned u) { return Add(ValueT(u)); }
    bool Int64(int64_t i) { return Add(ValueT(i)); }
    bool Uint64(uint64_t u) { return Add(ValueT(u)); }
    bool Double(double d) { return Add(ValueT(d)); }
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
    constexpr unsigned flags = rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag;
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
