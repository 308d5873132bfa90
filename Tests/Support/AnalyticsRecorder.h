/*
 * Stores analytics calls in plain public containers, which a test reads after running the code
 * that reports. Lists keep the order of arrival and are not cleared here, so a test counts from
 * the recorder's construction.
 */
#pragma once

#include "Analytics/JZAnalytics.h"

#include <map>
#include <string>
#include <vector>

// An analytics back end that keeps what it receives. Registers itself on construction and
// leaves the front end when destroyed.
class AnalyticsRecorder : public IAnalytics
{
public:
    AnalyticsRecorder();
    ~AnalyticsRecorder() override;

    void Init(const std::string& name, const SVersionNumber& version) override;
    void Log(const std::string& line) override { logLines.push_back(line); }
    // Just the name is kept; parameters, value, label and channel are dropped.
    void LogEvent(const std::string& name, const std::map<std::string, std::string>& parameters,
                  int64_t value, const std::string& label, eAnalyticsChannel channel) override
    {
        loggedEvents.push_back(name);
    }
    // The three lists grow together, so the same index in each describes one queued event.
    void QueueEvent(const std::string& userId, const SAnalyticsEvent& event, int32_t sourceIndex) override
    {
        queuedUserIds.push_back(userId);
        queuedEvents.push_back(event);
        sourceIndices.push_back(sourceIndex);
    }

    // A later value for the same key replaces the earlier one.
    void SetCustomValue(const std::string& key, const std::string& value) override
    {
        customValues[key] = value;
    }
    void GameSessionStarted(const std::string& name,
                            const std::map<std::string, std::string>& parameters) override
    {
        sessions.push_back({name, true, parameters});
    }
    void GameSessionEnded(const std::string& name,
                          const std::map<std::string, std::string>& parameters) override
    {
        sessions.push_back({name, false, parameters});
    }

    // Starts and ends share one list, told apart by the flag, so their relative order can be
    // checked.
    struct SSession
    {
        std::string name;
        bool started;
        std::map<std::string, std::string> parameters;
    };
    std::vector<SSession> sessions;

    std::map<std::string, std::string> customValues;
    std::vector<std::string> logLines;
    std::vector<std::string> loggedEvents;
    std::vector<SAnalyticsEvent> queuedEvents;
    std::vector<std::string> queuedUserIds;
    std::vector<int32_t> sourceIndices;
};
