#pragma once

// JSON values in the json_spirit shape the engine and game code use: mValue/mObject/mArray,
// whose objects are maps with sorted keys, and Value/Object/Array, whose objects keep their
// members in insertion order. Integers and reals stay distinct; 64-bit integers of either sign
// are kept exactly.

#include "Utilities/JsonSortedObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace json_spirit
{

// The types that own memory come first.
enum Value_type
{
    obj_type,
    array_type,
    str_type,
    bool_type,
    int_type,
    real_type,
    null_type
};

// "obj", "array", "str", "bool", "int", "real" or "null".
const char* type_name(Value_type type);

template <class Config> class Value_impl;
template <class Config> struct Pair_impl;

struct Config_vector
{
    using Value = Value_impl<Config_vector>;
    using Object = std::vector<Pair_impl<Config_vector>>;
    using Array = std::vector<Value>;
};

struct Config_map
{
    using Value = Value_impl<Config_map>;
    using Object = Sorted_object<Value>;
    using Array = std::vector<Value>;
};

template <class Config> class Value_impl
{
public:
    using Object = typename Config::Object;
    using Array = typename Config::Array;

    Value_impl() noexcept : m_type(null_type), m_uint64(false), m_int(0) {}
    Value_impl(const char* value);
    Value_impl(const std::string& value);
    Value_impl(std::string&& value);
    Value_impl(const Object& value);
    Value_impl(Object&& value);
    Value_impl(const Array& value);
    Value_impl(Array&& value);
    Value_impl(bool value) noexcept : m_type(bool_type), m_uint64(false), m_bool(value) {}
    Value_impl(double value) noexcept : m_type(real_type), m_uint64(false), m_real(value) {}

    // Any integer type. Unsigned values above the int64 range are the only ones that report
    // is_uint64().
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Value_impl(T value)
    noexcept : m_type(int_type), m_uint64(false), m_int(0)
    {
        if constexpr (std::is_signed_v<T>)
            m_int = value;
        else if (static_cast<uint64_t>(value) > static_cast<uint64_t>(INT64_MAX))
        {
            m_uint64 = true;
            m_uintValue = value;
        }
        else
            m_int = static_cast<int64_t>(value);
    }

    Value_impl(const Value_impl& other);
    Value_impl(Value_impl&& other) noexcept;
    Value_impl& operator=(const Value_impl& other);
    Value_impl& operator=(Value_impl&& other) noexcept;
    ~Value_impl();

    bool operator==(const Value_impl& other) const;

    Value_type type() const { return m_type; }
    bool is_null() const { return m_type == null_type; }
    bool is_uint64() const { return m_type == int_type && m_uint64; }

    // Each getter throws std::runtime_error naming both types when the value holds another
    // type; get_real also accepts an integer.
    const std::string& get_str() const;
    const Object& get_obj() const;
    Object& get_obj();
    const Array& get_array() const;
    Array& get_array();
    bool get_bool() const;
    int get_int() const;
    int64_t get_int64() const;
    uint64_t get_uint64() const;
    double get_real() const;

    template <typename T> T get_value() const
    {
        if constexpr (std::is_same_v<T, int>)
            return get_int();
        else if constexpr (std::is_same_v<T, int64_t>)
            return get_int64();
        else if constexpr (std::is_same_v<T, uint64_t>)
            return get_uint64();
        else if constexpr (std::is_same_v<T, double>)
            return get_real();
        else if constexpr (std::is_same_v<T, bool>)
            return get_bool();
        else if constexpr (std::is_same_v<T, std::string>)
            return get_str();
        else if constexpr (std::is_same_v<T, Object>)
            return get_obj();
        else
        {
            static_assert(std::is_same_v<T, Array>, "get_value: not a JSON value type");
            return get_array();
        }
    }

private:
    void CheckType(Value_type wanted) const;
    void CopyFrom(const Value_impl& other);
    void CopyScalar(const Value_impl& other) noexcept;
    void MoveFrom(Value_impl& other) noexcept;
    void Release() noexcept;
    void ReleaseHeld() noexcept;
    void BecomeNull() noexcept;

    Value_type m_type;
    bool m_uint64;
    // Strings and arrays live in the value itself, so reading them costs no node of their own;
    // an object keeps one, so a reference to it outlives edits to the object that holds it.
    union
    {
        bool m_bool;
        int64_t m_int;
        uint64_t m_uintValue;
        double m_real;
        std::string m_str;
        Array m_array;
        Object* m_obj;
    };
};

template <class Config> struct Pair_impl
{
    Pair_impl() = default;
    Pair_impl(const std::string& name, const Value_impl<Config>& value) : name_(name), value_(value) {}
    Pair_impl(std::string&& name, Value_impl<Config>&& value)
        : name_(std::move(name)), value_(std::move(value))
    {
    }
    bool operator==(const Pair_impl& other) const = default;

    std::string name_;
    Value_impl<Config> value_;
};

// Moving and freeing values are inline: containers of values and the reader do both constantly.
template <class Config> inline Value_impl<Config>::Value_impl(Value_impl&& other) noexcept : Value_impl()
{
    MoveFrom(other);
}

template <class Config> inline Value_impl<Config>::~Value_impl()
{
    Release();
}

template <class Config> inline void Value_impl<Config>::CopyScalar(const Value_impl& other) noexcept
{
    m_type = other.m_type;
    m_uint64 = other.m_uint64;
    if (m_type == bool_type)
        m_bool = other.m_bool;
    else if (m_type == real_type)
        m_real = other.m_real;
    else if (m_type == int_type)
        m_uintValue = other.m_uintValue;
    else if (m_type == null_type)
        m_int = 0;
}

// Fills a null value and leaves other null. A moved-from string or array holds nothing, so
// other needs no full release.
template <class Config> inline void Value_impl<Config>::MoveFrom(Value_impl& other) noexcept
{
    switch (other.m_type)
    {
    case str_type:
        std::construct_at(&m_str, std::move(other.m_str));
        std::destroy_at(&other.m_str);
        break;
    case array_type:
        std::construct_at(&m_array, std::move(other.m_array));
        std::destroy_at(&other.m_array);
        break;
    case obj_type:
        m_obj = other.m_obj;
        break;
    default:
        CopyScalar(other);
        break;
    }
    m_type = other.m_type;
    m_uint64 = other.m_uint64;
    other.BecomeNull();
}

// Scalars and null own nothing: only the other types leave the inline path.
template <class Config> inline void Value_impl<Config>::Release() noexcept
{
    if (m_type <= str_type)
        ReleaseHeld();
    BecomeNull();
}

template <class Config> inline void Value_impl<Config>::BecomeNull() noexcept
{
    m_type = null_type;
    m_uint64 = false;
    m_int = 0;
}

extern template class Value_impl<Config_vector>;
extern template class Value_impl<Config_map>;

using Value = Value_impl<Config_vector>;
using Pair = Pair_impl<Config_vector>;
using Object = Config_vector::Object;
using Array = Config_vector::Array;

using mValue = Value_impl<Config_map>;
using mObject = Config_map::Object;
using mArray = Config_map::Array;

// Deepest nesting of objects and arrays that read accepts.
inline constexpr int max_read_depth = 512;

// Parses the whole text. Malformed text, anything but white space after the value, nesting
// deeper than max_read_depth and numbers out of the double range make it return false (the
// value is then null). \u escapes, surrogate pairs included, become UTF-8. A repeated object key
// keeps its last value.
bool read(const std::string& text, mValue& value);
bool read(const std::string& text, Value& value);

enum Output_options : unsigned
{
    none = 0,
    // Reals lose the zeros after their last significant digit but keep one after the point:
    // "1.0", "0.25", "1.0e+20". Without it they carry all 16 significant digits.
    remove_trailing_zeros = 0x04,
};

// Compact text: no white space, mObject keys in byte order, Object members in their order,
// strings as raw UTF-8 with quotes, backslashes and control characters escaped, reals at 16
// significant digits. A real that is not finite is written as null (and logged).
std::string write(const mValue& value, unsigned options = none);
std::string write(const Value& value, unsigned options = none);

} // namespace json_spirit
