#pragma once

#include "Utilities/FormatArg.h"
#include "Utilities/Logger.h"
#include "Utilities/VersionNumber.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// One analytics event: a name and string parameters (numbers as decimal text).
struct SAnalyticsEvent
{
    explicit SAnalyticsEvent(std::string eventName) : name(std::move(eventName)) {}

    // A key that is already present keeps its first value.
    void AddParameter(const std::string& key, const std::string& value) { parameters.emplace(key, value); }

    int32_t kindNumber = 1;
    std::string kindText;
    std::string name;
    int64_t value = 0;
    std::string label;
    std::map<std::string, std::string> parameters;
};

// Base of every analytics back end (the crash reporter, the event uploader, test recorders).
class IAnalytics
{
public:
    virtual ~IAnalytics() = default;
    virtual void Init(const std::string& name, const SVersionNumber& version) { m_name = name; }
    virtual void Log(const std::string& line) {}
    virtual void SetUserID(const std::string& userId) {}
    virtual void Shutdown() {}
    virtual void SetUserConsent(bool consent);
    virtual void LogEvent(const std::string& name, const std::map<std::string, std::string>& parameters,
                          int64_t value, const std::string& label, eAnalyticsChannel channel)
    {
    }
    virtual void GameSessionStarted(const std::string& name,
                                    const std::map<std::string, std::string>& parameters)
    {
    }
    virtual void GameSessionEnded(const std::string& name,
                                  const std::map<std::string, std::string>& parameters)
    {
    }
    virtual void QueueEvent(const std::string& userId, const SAnalyticsEvent& event, int32_t sourceIndex) {}
    virtual void SetCustomValue(const std::string& key, const std::string& value) {}
    virtual bool WantsEvent(uint32_t flags) const { return (flags & 2u) != 0; }
    virtual void SetDoNotTrack(int32_t value) { m_doNotTrack = value; }

    bool IsInitialised() const { return m_initialised; }
    const std::string& GetName() const { return m_name; }

protected:
    bool m_initialised = false;
    int32_t m_doNotTrack = 0;
    std::string m_name;
};

struct SAnalyticsChannel
{
    int32_t channel = 0;
    bool enabled = true;
    int32_t sourceIndex = 0;
};

// The analytics front end: gates events by channel and fans them out to the back ends. Log may be
// called on any thread while back ends register: each fan-out walks a copy of the list, and a back
// end leaves only once no fan-out is using it. Everything else is for the main thread.
class JZAnalytics
{
public:
    static JZAnalytics* GetInstance();

    void AddAnalyticsInterface(IAnalytics* backEnd, const std::string& name, const SVersionNumber& version,
                               bool initialiseNow);
    IAnalytics* FindAnalyticsInterface(const std::string& name) const;
    // Takes a back end out of the list, for back ends that do not live as long as the process;
    // returns once no other thread is calling it.
    void RemoveAnalyticsInterface(IAnalytics* backEnd);

    void SendEvent(const SAnalyticsEvent& event, bool alsoLog, eAnalyticsChannel channel, uint32_t flags);
    void LogEvent(const std::string& name, const std::map<std::string, std::string>& parameters,
                  int64_t value, const std::string& label, eAnalyticsChannel channel, uint32_t flags);

    template <typename... Args> void Log(const std::string& format, const Args&... args)
    {
        const StringHelper::FormatArg list[sizeof...(Args) + 1] = {StringHelper::FormatArg(args)...,
                                                                   StringHelper::FormatArg(0)};
        LogArgs(format, list, sizeof...(Args));
    }

    void GameSessionStarted(const std::string& name, const std::map<std::string, std::string>& parameters);
    void GameSessionEnded(const std::string& name, const std::map<std::string, std::string>& parameters);
    void SetCustomValue(const std::string& key, const std::string& value);
    void Shutdown();

    void SetSessionID(int32_t sessionId);
    int32_t GetSessionID() const { return m_sessionId; }
    // The web-API session's account id, else the device id.
    std::string GetUserID() const;
    // "NO_VYRN" and the platform's vendor id; empty without one.
    std::string GetDeviceID() const;

    SAnalyticsChannel& GetChannel(eAnalyticsChannel channel) { return m_channels[static_cast<int>(channel)]; }

private:
    JZAnalytics();
    void LogArgs(const std::string& format, const StringHelper::FormatArg* args, size_t count);

    template <typename F> void ForEachInitialised(F f)
    {
        const SFanOut fanOut = BeginFanOut();
        for (IAnalytics* backEnd : fanOut.backEnds)
            if (backEnd->IsInitialised())
                f(*backEnd);
        EndFanOut(fanOut.generation);
    }
    // A copy of the list and the number of its version: while the fan-out runs, no back end of
    // that copy leaves.
    struct SFanOut
    {
        std::vector<IAnalytics*> backEnds;
        uint64_t generation;
    };
    SFanOut BeginFanOut();
    void EndFanOut(uint64_t generation);
    // After a back end left: a new version of the list, and a wait for the fan-outs that may still
    // hold the old one (except this thread's own, which would never end).
    void WaitForEarlierFanOuts(std::unique_lock<std::mutex>& lock);

    struct SPendingInit
    {
        std::string name;
        SVersionNumber version;
        IAnalytics* backEnd;
    };

    int32_t m_sessionId = 0;
    // Guards the lists, their version and the running fan-outs.
    mutable std::mutex m_backEndLock;
    std::condition_variable m_fanOutEnded;
    uint64_t m_listGeneration = 0;
    // Running fan-outs by the version of the list they copied.
    std::map<uint64_t, int32_t> m_fanOuts;
    std::vector<IAnalytics*> m_backEnds;
    std::vector<SPendingInit> m_pendingInit;
    std::array<SAnalyticsChannel, AnalyticsChannelCount> m_channels;
};
