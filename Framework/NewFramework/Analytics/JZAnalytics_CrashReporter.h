#pragma once

#include "Analytics/JZAnalytics.h"

// The analytics back end that feeds the crash reporter: log lines, custom values and the user
// id, so that a crash log carries them. It records no analytics events.
class JZAnalytics_CrashReporter : public IAnalytics
{
public:
    // Where the crash reporter writes its log on a crash.
    explicit JZAnalytics_CrashReporter(std::string crashLogPath) : m_crashLogPath(std::move(crashLogPath)) {}

    // Starts the crash reporter and sets its "version" value.
    void Init(const std::string& name, const SVersionNumber& version) override;
    // The line is kept as it is (it is never used as a format).
    void Log(const std::string& line) override;
    void SetUserID(const std::string& userId) override;
    void SetCustomValue(const std::string& key, const std::string& value) override;

private:
    std::string m_crashLogPath;
};
