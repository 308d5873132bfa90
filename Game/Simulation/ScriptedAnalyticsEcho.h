#pragma once

#include "Analytics/JZAnalytics.h"

#include <cstdio>
#include <map>
#include <string>

// While it lives (until stopped), every analytics event the game logs is written to the scripted player's output
// as one line, "ANALYTICS <name> <key>=<value> ..." (keys in order), so that a script's test sees
// what the game reports.
class CScriptedAnalyticsEcho : public IAnalytics
{
public:
    explicit CScriptedAnalyticsEcho(std::FILE* output);
    ~CScriptedAnalyticsEcho() override;
    CScriptedAnalyticsEcho(const CScriptedAnalyticsEcho&) = delete;
    CScriptedAnalyticsEcho& operator=(const CScriptedAnalyticsEcho&) = delete;

    // Writes nothing more.
    void Stop() { m_pOutput = nullptr; }
    void Init(const std::string& name, const SVersionNumber& version) override;
    void LogEvent(const std::string& name, const std::map<std::string, std::string>& parameters, int64_t value,
                  const std::string& label, eAnalyticsChannel channel) override;

private:
    std::FILE* m_pOutput;
};
