/*
 * Type tests and a key lookup for JSON values that answer without throwing.
 */
#pragma once

#include "Utilities/JsonSpirit.h"

// The value tests every skylint check reads its JSON with.
namespace lint
{
inline bool IsInteger(const json_spirit::mValue& v)
{
    return v.type() == json_spirit::int_type;
}
// Integers count too, because json_spirit gives 3 and 3.0 different types.
inline bool IsNumber(const json_spirit::mValue& v)
{
    return IsInteger(v) || v.type() == json_spirit::real_type;
}
inline bool IsString(const json_spirit::mValue& v)
{
    return v.type() == json_spirit::str_type;
}
inline bool IsBool(const json_spirit::mValue& v)
{
    return v.type() == json_spirit::bool_type;
}
inline bool IsArray(const json_spirit::mValue& v)
{
    return v.type() == json_spirit::array_type;
}

// The pointer refers into the object and is valid only while that entry exists; null means the key
// is absent.
inline const json_spirit::mValue* Find(const json_spirit::mObject& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &found->second;
}
} // namespace lint
