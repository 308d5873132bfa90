/*
 * Forwards the analytics front end's log lines, user id and custom values to the platform's crash
 * reporter.
 */
#include "Analytics/JZAnalytics_CrashReporter.h"

#include "Platform/CrashReporter.h"

void JZAnalytics_CrashReporter::Init(const std::string& name, const SVersionNumber& version)
{
    m_name = name;
    CCrashReporter::Start(m_crashLogPath);
    CCrashReporter::SetCustomValue("version", version.ToString());
    // Set last, since fan-outs skip this back end until then and so reach a reporter already
    // started.
    m_initialised = true;
}

void JZAnalytics_CrashReporter::Log(const std::string& line)
{
    CCrashReporter::Log(line);
}

void JZAnalytics_CrashReporter::SetUserID(const std::string& userId)
{
    CCrashReporter::SetUserIdentifier(userId);
}

void JZAnalytics_CrashReporter::SetCustomValue(const std::string& key, const std::string& value)
{
    CCrashReporter::SetCustomValue(key, value);
}
