/*
 * Ties this object's life to its place in the JZAnalytics singleton: the constructor adds it and
 * the destructor removes it, so the singleton keeps no pointer to a dead echo.
 */
#include "Game/Simulation/ScriptedAnalyticsEcho.h"

#include "Utilities/VersionNumber.h"

CScriptedAnalyticsEcho::CScriptedAnalyticsEcho(std::FILE* output) : m_pOutput(output)
{
    JZAnalytics::GetInstance()->AddAnalyticsInterface(this, "ScriptedAnalyticsEcho", SVersionNumber(), true);
}

CScriptedAnalyticsEcho::~CScriptedAnalyticsEcho()
{
    JZAnalytics::GetInstance()->RemoveAnalyticsInterface(this);
}

void CScriptedAnalyticsEcho::Init(const std::string& name, const SVersionNumber& version)
{
    IAnalytics::Init(name, version);
    m_initialised = true;
}

void CScriptedAnalyticsEcho::LogEvent(const std::string& name, const std::map<std::string, std::string>& parameters,
                                      int64_t /*value*/, const std::string& /*label*/, eAnalyticsChannel /*channel*/)
{
    if (!m_pOutput)
        return;
    std::string line = "ANALYTICS " + name;
    for (const auto& [key, text] : parameters)
        line += " " + key + "=" + text;
    std::fprintf(m_pOutput, "%s\n", line.c_str());
    // Flushed per event, so a test reading the output sees the line without waiting for the buffer
    // to fill.
    std::fflush(m_pOutput);
}
