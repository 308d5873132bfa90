#pragma once

#include <map>
#include <string>
#include <string_view>

// Named developer switches. Empty in a shipped build, so every switch reads false.
class CDebugXml
{
public:
    // Asked every frame by the panels: a name is looked up without a copy.
    bool GetValue(std::string_view name) const;
    void SetValue(const std::string& name, bool value) { m_values[name] = value; }

private:
    std::map<std::string, bool, std::less<>> m_values;
};
