#pragma once

#include "Utilities/JsonSpirit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

// Save records list their keys once, in
//     template <class Self, class V> static void Persist(Self& self, V& v)
// which calls v.Field(key, self.member, limits) for each key; the same list then reads a record
// (V = CSaveFieldReader, Self non-const) and writes it (V = CSaveFieldWriter, Self const).
template <typename R, typename V>
concept SaveRecordFor = requires(R& record, V& visitor)
{
    R::Persist(record, visitor);
};

// What a read value may be; applied when reading only.
struct SLimits
{
    double min = -HUGE_VAL;
    double max = HUGE_VAL;
    size_t maxEntries = std::numeric_limits<size_t>::max(); // lists
    bool unique = false;                                    // lists of ids keep each once
};
inline constexpr SLimits NonNegative{.min = 0.0};
inline constexpr SLimits UniqueIds{.unique = true};

// Tells the first copy of each id in a list being read from its repeats, in linear time however
// many entries a hostile file holds: a table of open addressing over the list's own entries,
// sized once for the entries to come, so that no entry allocates.
template <typename T> class CFirstCopies
{
public:
    // entries: at most how many ids will be kept.
    explicit CFirstCopies(size_t entries) : m_Slots(entries ? std::bit_ceil(entries + entries / 2 + 1) : 0) {}

    // True when list, the ids kept so far, holds no copy of id; the caller then appends it.
    bool IsFirst(const std::vector<T>& list, const T& id)
    {
        const uint64_t hash = Mixed(std::hash<T>{}(id));
        const auto tag = static_cast<uint32_t>(hash >> 32);
        const size_t mask = m_Slots.size() - 1;
        for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask)
        {
            SSlot& slot = m_Slots[at];
            if (slot.Entry == 0)
            {
                slot = {tag, static_cast<uint32_t>(list.size() + 1)};
                return true;
            }
            if (slot.Tag == tag && list[slot.Entry - 1] == id)
                return false;
        }
    }

private:
    // The library's hash of a number is the number: mixed, close or patterned ids spread over
    // the table all the same.
    static uint64_t Mixed(uint64_t hash)
    {
        hash ^= hash >> 33;
        hash *= 0xff51afd7ed558ccdULL;
        hash ^= hash >> 33;
        hash *= 0xc4ceb9fe1a85ec53ULL;
        return hash ^ (hash >> 33);
    }

    struct SSlot
    {
        uint32_t Tag = 0;   // the hash's high half
        uint32_t Entry = 0; // the id's place in the list plus 1; 0 for a free slot
    };
    std::vector<SSlot> m_Slots;
};

// Reads the keys of a save record from a JSON object. Every key is optional: a missing key
// leaves the field as it is, and so does a value of the wrong type, with one log line naming the
// key. Integers are accepted for reals and reals are truncated for integers; numbers are clamped
// to the field's type and limits; reals that are not finite read as 0. In lists and maps, a bad
// entry is logged and skipped and the others are read.
class CSaveFieldReader
{
public:
    static constexpr bool Writing = false;

    // context names the file in log lines; it outlives the reader.
    CSaveFieldReader(const json_spirit::mObject& object, const std::string& context);
    // A reader of a record inside a file, whose key paths in log lines start with prefix (which
    // outlives the reader too). It keeps no account of the keys it visited: only the outermost
    // reader of a file tells the keys it did not know.
    CSaveFieldReader(const json_spirit::mObject& object, const std::string& context, const std::string& prefix);
    // The reader keeps references: a temporary name would not outlive it.
    CSaveFieldReader(const json_spirit::mObject&, std::string&&) = delete;
    CSaveFieldReader(const json_spirit::mObject&, std::string&&, const std::string&) = delete;
    CSaveFieldReader(const json_spirit::mObject&, const std::string&, std::string&&) = delete;

    template <typename T> void Field(const std::string& key, T& field, SLimits limits = {})
    {
        if (const json_spirit::mValue* value = Find(key))
            Read(*value, field, limits, m_prefix + key);
    }

    // A key written for information only: it is known, but never read back.
    template <typename T> void Computed(const std::string& key, const T&) { Find(key); }

    // [{"Type": name, valueKey: number}, ...] as a map from name to number; a repeated name keeps
    // its last number.
    template <typename T>
    void NamedValues(const std::string& key, const std::string& valueKey, std::map<std::string, T>& field,
                     SLimits limits = {})
    {
        const json_spirit::mValue* value = Find(key);
        if (!value || !Expect(*value, json_spirit::array_type, m_prefix + key))
            return;
        field.clear();
        const std::string path = m_prefix + key + "[]";
        const std::string entryPrefix = path + "/";
        const std::string valuePath = entryPrefix + valueKey;
        for (const json_spirit::mValue& entry : value->get_array())
        {
            if (!Expect(entry, json_spirit::obj_type, path))
                continue;
            CSaveFieldReader inner(entry.get_obj(), m_context, entryPrefix);
            std::string name;
            T number{};
            inner.Field("Type", name);
            // An entry without its number is a bad one: a default of 0 could lie outside limits.
            const json_spirit::mValue* amount = inner.Find(valueKey);
            if (!name.empty() && amount && inner.Read(*amount, number, limits, valuePath))
                field[name] = number;
        }
    }

    // A nested object whose keys persist(reader) lists.
    template <typename F> void Object(const std::string& key, F&& persist)
    {
        const json_spirit::mValue* value = Find(key);
        if (!value || !Expect(*value, json_spirit::obj_type, m_prefix + key))
            return;
        const std::string prefix = m_prefix + key + "/";
        CSaveFieldReader inner(value->get_obj(), m_context, prefix);
        persist(inner);
    }

    // The keys of the object that nothing asked for (of the outermost reader).
    json_spirit::mObject UnvisitedKeys() const;

private:
    const json_spirit::mValue* Find(const std::string& key);
    bool Expect(const json_spirit::mValue& value, json_spirit::Value_type type,
                const std::string& path) const;
    bool Mistyped(const json_spirit::mValue& value, const char* expected, const std::string& path) const;

    // Each returns false, leaving the field as it was, when the value has the wrong type.
    bool Read(const json_spirit::mValue& value, bool& field, SLimits limits, const std::string& path);
    bool Read(const json_spirit::mValue& value, std::string& field, SLimits limits, const std::string& path);

    template <std::integral T>
    bool Read(const json_spirit::mValue& value, T& field, SLimits limits, const std::string& path)
    {
        using Limits = std::numeric_limits<T>;
        T number;
        if (value.type() == json_spirit::real_type)
        {
            double real = std::trunc(value.get_real());
            if (!std::isfinite(real))
                number = 0;
            else if (real <= static_cast<double>(Limits::lowest()))
                number = Limits::lowest();
            else if (real >= static_cast<double>(Limits::max()))
                number = Limits::max();
            else
                number = static_cast<T>(real);
        }
        else if (value.is_uint64())
            number = value.get_uint64() > static_cast<uint64_t>(Limits::max())
                         ? Limits::max()
                         : static_cast<T>(value.get_uint64());
        else if (value.type() == json_spirit::int_type)
            number = ClampInteger<T>(value.get_int64());
        else
            return Mistyped(value, "a number", path);
        if (number < limits.min)
            number = static_cast<T>(limits.min);
        if (number > limits.max)
            number = static_cast<T>(limits.max);
        field = number;
        return true;
    }

    template <std::floating_point T>
    bool Read(const json_spirit::mValue& value, T& field, SLimits limits, const std::string& path)
    {
        if (value.type() != json_spirit::real_type && value.type() != json_spirit::int_type)
            return Mistyped(value, "a number", path);
        const double largest = std::numeric_limits<T>::max();
        double number = value.get_real();
        number = std::isfinite(number)
                     ? std::clamp(number, std::max(limits.min, -largest), std::min(limits.max, largest))
                     : 0.0;
        field = static_cast<T>(number);
        return true;
    }

    // A list of ids keeps the first copy of each.
    template <typename T>
    bool Read(const json_spirit::mValue& value, std::vector<T>& field, SLimits limits,
              const std::string& path)
    {
        if (!Expect(value, json_spirit::array_type, path))
            return false;
        field.clear();
        const json_spirit::mArray& entries = value.get_array();
        constexpr bool hashable = requires(const T& id)
        {
            std::hash<T>{}(id);
        };
        constexpr bool text = std::is_same_v<T, std::string>;
        const size_t room = std::min(entries.size(), limits.maxEntries);
        std::conditional_t<hashable, CFirstCopies<T>, SNoIds> firstCopies(limits.unique ? room : 0);
        field.reserve(room);
        const std::string entryPath = path + "[]";
        for (const json_spirit::mValue& entry : entries)
        {
            if (field.size() >= limits.maxEntries)
                break;
            // A repeated text is known before it is copied (a text entry always reads).
            if constexpr (text)
            {
                if (limits.unique && entry.type() == json_spirit::str_type &&
                    !firstCopies.IsFirst(field, entry.get_str()))
                    continue;
            }
            T element{};
            if (!Read(entry, element, limits, entryPath))
                continue;
            // A number is known by its value as read (clamped).
            if constexpr (hashable && !text)
            {
                if (limits.unique && !firstCopies.IsFirst(field, element))
                    continue;
            }
            field.push_back(std::move(element));
        }
        return true;
    }

    template <typename T, size_t N>
    bool Read(const json_spirit::mValue& value, std::array<T, N>& field, SLimits limits,
              const std::string& path)
    {
        if (!Expect(value, json_spirit::array_type, path))
            return false;
        const json_spirit::mArray& entries = value.get_array();
        for (size_t i = 0; i < N && i < entries.size(); ++i)
            Read(entries[i], field[i], limits, path + "[]");
        return true;
    }

    template <typename T>
    bool Read(const json_spirit::mValue& value, std::map<std::string, T>& field, SLimits limits,
              const std::string& path)
    {
        if (!Expect(value, json_spirit::obj_type, path))
            return false;
        field.clear();
        for (const auto& [name, entry] : value.get_obj())
        {
            T element{};
            if (Read(entry, element, limits, path + "/" + name))
                field[name] = std::move(element);
        }
        return true;
    }

    template <typename R>
    requires SaveRecordFor<R, CSaveFieldReader>
    bool Read(const json_spirit::mValue& value, R& field, SLimits, const std::string& path)
    {
        if (!Expect(value, json_spirit::obj_type, path))
            return false;
        const std::string prefix = path + "/";
        CSaveFieldReader inner(value.get_obj(), m_context, prefix);
        R::Persist(field, inner);
        return true;
    }

    struct SNoIds
    {
        explicit SNoIds(size_t) {}
    };

    template <std::integral T> static T ClampInteger(int64_t number)
    {
        using Limits = std::numeric_limits<T>;
        if constexpr (std::is_unsigned_v<T>)
        {
            if (number < 0)
                return 0;
        }
        else if (number < static_cast<int64_t>(Limits::lowest()))
            return Limits::lowest();
        if (number >= 0 && static_cast<uint64_t>(number) > static_cast<uint64_t>(Limits::max()))
            return Limits::max();
        return static_cast<T>(number);
    }

    const json_spirit::mObject& m_object;
    const std::string& m_context;
    const std::string& m_prefix;
    bool m_keepsVisits = true;
    std::set<std::string> m_visited;
};

// Writes the keys of a save record into a JSON object; the limits are the reader's business.
class CSaveFieldWriter
{
public:
    static constexpr bool Writing = true;

    explicit CSaveFieldWriter(json_spirit::mObject& object) : m_object(object) {}

    template <typename T> void Field(const std::string& key, const T& field, SLimits = {})
    {
        m_object[key] = ToValue(field);
    }

    template <typename T> void Computed(const std::string& key, const T& value)
    {
        m_object[key] = ToValue(value);
    }

    template <typename T>
    void NamedValues(const std::string& key, const std::string& valueKey,
                     const std::map<std::string, T>& field, SLimits = {})
    {
        json_spirit::mArray entries;
        for (const auto& [name, number] : field)
            entries.push_back(json_spirit::mObject{{"Type", name}, {valueKey, ToValue(number)}});
        m_object[key] = std::move(entries);
    }

    template <typename F> void Object(const std::string& key, F&& persist)
    {
        json_spirit::mObject inner;
        CSaveFieldWriter writer(inner);
        persist(writer);
        m_object[key] = std::move(inner);
    }

private:
    template <typename T> static json_spirit::mValue ToValue(const T& field)
    {
        if constexpr (std::is_floating_point_v<T>)
            return static_cast<double>(field);
        else if constexpr (SaveRecordFor<const T, CSaveFieldWriter>)
        {
            json_spirit::mObject inner;
            CSaveFieldWriter writer(inner);
            T::Persist(field, writer);
            return inner;
        }
        else
            return field;
    }

    template <typename T> static json_spirit::mValue ToValue(const std::vector<T>& field)
    {
        json_spirit::mArray entries;
        for (const T& element : field)
            entries.push_back(ToValue(element));
        return entries;
    }

    template <typename T, size_t N> static json_spirit::mValue ToValue(const std::array<T, N>& field)
    {
        return ToValue(std::vector<T>(field.begin(), field.end()));
    }

    template <typename T> static json_spirit::mValue ToValue(const std::map<std::string, T>& field)
    {
        json_spirit::mObject entries;
        for (const auto& [name, element] : field)
            entries[name] = ToValue(element);
        return entries;
    }

    json_spirit::mObject& m_object;
};
