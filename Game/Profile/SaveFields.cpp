/*
 * Looks up keys in a JSON object, checks the type of what it finds, and copies booleans and texts
 * out of it. Field passes each value that Find returns to the Read overload for the field's type.
 * A Read that meets the wrong type goes through Mistyped, which logs the key's path and returns
 * false before the field is touched.
 */
#include "Game/Profile/SaveFields.h"

#include "Utilities/Logger.h"

namespace
{
// Readers keep their prefix by reference, so the outermost one needs a string that lives as long
// as the program.
const std::string NoPrefix;
} // namespace

CSaveFieldReader::CSaveFieldReader(const json_spirit::mObject& object, const std::string& context)
    : m_object(object), m_context(context), m_prefix(NoPrefix)
{
}

CSaveFieldReader::CSaveFieldReader(const json_spirit::mObject& object, const std::string& context,
                                   const std::string& prefix)
    : m_object(object), m_context(context), m_prefix(prefix), m_keepsVisits(false)
{
}

const json_spirit::mValue* CSaveFieldReader::Find(const std::string& key)
{
    if (m_keepsVisits)
        m_visited.insert(key);
    // The pointer returned leads into m_object itself and holds only while that object is
    // unchanged.
    auto it = m_object.find(key);
    return it == m_object.end() ? nullptr : &it->second;
}

json_spirit::mObject CSaveFieldReader::UnvisitedKeys() const
{
    // A nested reader's m_visited stays empty, so there this would return every key.
    json_spirit::mObject unvisited;
    for (const auto& [key, value] : m_object)
        if (!m_visited.contains(key))
            unvisited.emplace(key, value);
    return unvisited;
}

bool CSaveFieldReader::Mistyped(const json_spirit::mValue& value, const char* expected,
                                const std::string& path) const
{
    SKY_LOG("%s: \"%s\" holds %s where %s belongs; it keeps its value", m_context, path,
            json_spirit::type_name(value.type()), expected);
    return false;
}

bool CSaveFieldReader::Expect(const json_spirit::mValue& value, json_spirit::Value_type type,
                              const std::string& path) const
{
    if (value.type() == type)
        return true;
    // Only obj_type and array_type are worded here; any other type would be logged as a list.
    return Mistyped(value, type == json_spirit::obj_type ? "an object" : "a list", path);
}

bool CSaveFieldReader::Read(const json_spirit::mValue& value, bool& field, SLimits, const std::string& path)
{
    if (value.type() != json_spirit::bool_type)
        return Mistyped(value, "true or false", path);
    field = value.get_bool();
    return true;
}

bool CSaveFieldReader::Read(const json_spirit::mValue& value, std::string& field, SLimits,
                            const std::string& path)
{
    if (value.type() != json_spirit::str_type)
        return Mistyped(value, "a text", path);
    field = value.get_str();
    return true;
}
