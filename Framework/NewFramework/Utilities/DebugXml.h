#pragma once

#include <map>
#include <string>

// Named developer switches. Empty in a shipped build, so every switch reads false.
class CDebugXml
{
public:
    bool GetValue(const std::string& name) const;
    void SetValue(const std::string& name, bool value) { m_values[name] = value; }

private:
    std::map<std::string, bool> m_values;
};
