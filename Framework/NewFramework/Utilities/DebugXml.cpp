/*
 * Looks up a developer switch by name; an empty table returns false before any search or log.
 */
#include "Utilities/DebugXml.h"

#include "Utilities/Logger.h"

bool CDebugXml::GetValue(std::string_view name) const
{
    if (m_values.empty())
        return false;
    auto it = m_values.find(name);
    if (it != m_values.end())
        return it->second;
    SKY_LOG("Could not find debug value with key '%s'.", name);
    return false;
}
