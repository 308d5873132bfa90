/*
 * Builds, copies, compares and reads JSON values whose contents sit in a union, with m_type naming
 * the member that is alive. Assignment first secures the new contents in a local value, then
 * Release destroys the old ones and leaves null, and MoveFrom fills that null value. The typed
 * getters check the tag before they touch the union, so a wrong request throws instead of reading
 * another member's bytes.
 */
#include "Utilities/JsonSpirit.h"

#include <memory>
#include <stdexcept>
#include <utility>

namespace json_spirit
{

const char* type_name(Value_type type)
{
    switch (type)
    {
    case obj_type:
        return "obj";
    case array_type:
        return "array";
    case str_type:
        return "str";
    case bool_type:
        return "bool";
    case int_type:
        return "int";
    case real_type:
        return "real";
    case null_type:
        return "null";
    }
    // Reached only when type holds a number outside the enumerators.
    return "unknown";
}

template <class Config>
Value_impl<Config>::Value_impl(const char* value) : m_type(str_type), m_uint64(false), m_str(value)
{
}

template <class Config>
Value_impl<Config>::Value_impl(const std::string& value) : m_type(str_type), m_uint64(false), m_str(value)
{
}

template <class Config>
Value_impl<Config>::Value_impl(std::string&& value)
    : m_type(str_type), m_uint64(false), m_str(std::move(value))
{
}

template <class Config>
Value_impl<Config>::Value_impl(const Object& value)
    : m_type(obj_type), m_uint64(false), m_obj(new Object(value))
{
}

template <class Config>
Value_impl<Config>::Value_impl(Object&& value)
    : m_type(obj_type), m_uint64(false), m_obj(new Object(std::move(value)))
{
}

template <class Config>
Value_impl<Config>::Value_impl(const Array& value) : m_type(array_type), m_uint64(false), m_array(value)
{
}

template <class Config>
Value_impl<Config>::Value_impl(Array&& value) : m_type(array_type), m_uint64(false), m_array(std::move(value))
{
}

// Once the delegated constructor finishes, the destructor runs even if CopyFrom throws, so the
// value has to be a valid null by then.
template <class Config> Value_impl<Config>::Value_impl(const Value_impl& other) : Value_impl()
{
    CopyFrom(other);
}

template <class Config> Value_impl<Config>& Value_impl<Config>::operator=(const Value_impl& other)
{
    if (this != &other)
    {
        // Copy first: other may live inside this value.
        Value_impl copy(other);
        // A copy that throws never gets here, so this value then keeps its old contents.
        Release();
        MoveFrom(copy);
    }
    return *this;
}

template <class Config> Value_impl<Config>& Value_impl<Config>::operator=(Value_impl&& other) noexcept
{
    if (this != &other)
    {
        // other may be an element of this value's own array, as in v =
        // std::move(v.get_array()[0]); Release would destroy it before it could be moved.
        Value_impl taken;
        taken.MoveFrom(other);
        Release();
        MoveFrom(taken);
    }
    return *this;
}

// Leaves m_type naming a destroyed member, so Release must call BecomeNull straight after.
template <class Config> void Value_impl<Config>::ReleaseHeld() noexcept
{
    if (m_type == str_type)
        std::destroy_at(&m_str);
    else if (m_type == array_type)
        std::destroy_at(&m_array);
    else if (m_type == obj_type)
        delete m_obj;
}

// Fills a null value, as MoveFrom does.
template <class Config> void Value_impl<Config>::CopyFrom(const Value_impl& other)
{
    switch (other.m_type)
    {
    case str_type:
        std::construct_at(&m_str, other.m_str);
        break;
    case array_type:
        std::construct_at(&m_array, other.m_array);
        break;
    case obj_type:
        // Each value owns its object alone; sharing the pointer would delete it twice.
        m_obj = new Object(*other.m_obj);
        break;
    default:
        // CopyScalar sets the type and the unsigned flag itself.
        CopyScalar(other);
        return;
    }
    // Set last: if a copy above throws, the value is still null and its destructor touches no
    // unbuilt member.
    m_type = other.m_type;
}

template <class Config> bool Value_impl<Config>::operator==(const Value_impl& other) const
{
    // Integer 1 and real 1.0 are therefore unequal.
    if (m_type != other.m_type)
        return false;
    switch (m_type)
    {
    case obj_type:
        return *m_obj == *other.m_obj;
    case array_type:
        return m_array == other.m_array;
    case str_type:
        return m_str == other.m_str;
    case bool_type:
        return m_bool == other.m_bool;
    case int_type:
        // The flag tells apart -1 and 18446744073709551615, which share the same 64 bits.
        return m_uint64 == other.m_uint64 && m_uintValue == other.m_uintValue;
    case real_type:
        return m_real == other.m_real;
    case null_type:
        return true;
    }
    return false;
}

template <class Config> void Value_impl<Config>::CheckType(Value_type wanted) const
{
    // For example, get_str on an integer throws "value type is int not str".
    if (m_type != wanted)
        throw std::runtime_error(std::string("value type is ") + type_name(m_type) + " not " +
                                 type_name(wanted));
}

template <class Config> const std::string& Value_impl<Config>::get_str() const
{
    CheckType(str_type);
    return m_str;
}

template <class Config> auto Value_impl<Config>::get_obj() const -> const Object&
{
    CheckType(obj_type);
    return *m_obj;
}

template <class Config> auto Value_impl<Config>::get_obj() -> Object&
{
    CheckType(obj_type);
    return *m_obj;
}

template <class Config> auto Value_impl<Config>::get_array() const -> const Array&
{
    CheckType(array_type);
    return m_array;
}

template <class Config> auto Value_impl<Config>::get_array() -> Array&
{
    CheckType(array_type);
    return m_array;
}

template <class Config> bool Value_impl<Config>::get_bool() const
{
    CheckType(bool_type);
    return m_bool;
}

template <class Config> int Value_impl<Config>::get_int() const
{
    return static_cast<int>(get_int64());
}

template <class Config> int64_t Value_impl<Config>::get_int64() const
{
    CheckType(int_type);
    return m_int;
}

template <class Config> uint64_t Value_impl<Config>::get_uint64() const
{
    CheckType(int_type);
    return m_uintValue;
}

template <class Config> double Value_impl<Config>::get_real() const
{
    // The flag picks the reading: 2^63 read through m_int would come out negative. Integers beyond
    // 2^53 may be rounded.
    if (m_type == int_type)
        return m_uint64 ? static_cast<double>(m_uintValue) : static_cast<double>(m_int);
    CheckType(real_type);
    return m_real;
}

// Matches the extern template declarations in the header; a further Config needs its own line
// here, or the members defined above fail to link.
template class Value_impl<Config_vector>;
template class Value_impl<Config_map>;

} // namespace json_spirit
