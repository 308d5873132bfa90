/*
 * Passes events, log lines and session marks to the registered back ends, skipping those not yet
 * initialised. Each pass is a fan-out: BeginFanOut copies the list and counts itself under the
 * list's version, the back ends run without the lock held, and EndFanOut takes the count down.
 * Removal and Shutdown change the list, raise the version and wait until fan-outs counted under
 * older versions have ended.
 */
#include "Analytics/JZAnalytics.h"

#include "Networking/WMAPI/WMSession.h"
#include "Platform/Core.h"
#include "Utilities/Assert.h"

namespace
{
// Fan-outs running on this thread: a back end that leaves from inside one must not wait for it.
thread_local int32_t fanOutDepth = 0;
} // namespace

void IAnalytics::SetUserConsent(bool consent)
{
    // A back end that is to receive consent has to override this, as the base only asserts.
    SKY_ASSERT(false, "Setting consent unhandled by this interface");
}

JZAnalytics* JZAnalytics::GetInstance()
{
    // Built on the first call and not deleted, so it stays usable while other statics are
    // destroyed at exit.
    static JZAnalytics* instance = new JZAnalytics();
    return instance;
}

JZAnalytics::JZAnalytics()
{
    // Channels 0 to 5 share source 0, channel 6 has source 1 and channel 7 has source 2.
    static constexpr int32_t sourceIndex[AnalyticsChannelCount] = {0, 0, 0, 0, 0, 0, 1, 2};
    for (int i = 0; i < AnalyticsChannelCount; ++i)
        m_channels[i] = SAnalyticsChannel{i, true, sourceIndex[i]};
}

void JZAnalytics::AddAnalyticsInterface(IAnalytics* backEnd, const std::string& name,
                                        const SVersionNumber& version, bool initialiseNow)
{
    // Initialised before it joins, so that no other thread's fan-out meets it half made.
    if (initialiseNow)
        backEnd->Init(name, version);
    std::lock_guard<std::mutex> lock(m_backEndLock);
    m_backEnds.push_back(backEnd);
    if (!initialiseNow)
        m_pendingInit.push_back({name, version, backEnd});
}

IAnalytics* JZAnalytics::FindAnalyticsInterface(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_backEndLock);
    // Compares the name the back end holds itself, which the base class sets in Init, not the one
    // passed at registration.
    for (IAnalytics* backEnd : m_backEnds)
        if (backEnd->GetName() == name)
            return backEnd;
    return nullptr;
}

void JZAnalytics::RemoveAnalyticsInterface(IAnalytics* backEnd)
{
    // A unique_lock, because the wait below must release the mutex for EndFanOut to take it.
    std::unique_lock<std::mutex> lock(m_backEndLock);
    std::erase(m_backEnds, backEnd);
    std::erase_if(m_pendingInit, [&](const SPendingInit& p) { return p.backEnd == backEnd; });
    WaitForEarlierFanOuts(lock);
}

void JZAnalytics::WaitForEarlierFanOuts(std::unique_lock<std::mutex>& lock)
{
    // If the version was 4 it becomes 5: the wait lasts while the lowest key in the ordered map is
    // 4 or less, and fan-outs starting from now count under 5.
    const uint64_t changed = ++m_listGeneration;
    // Fan-outs that began after the change cannot hold what left, so steady logging on other
    // threads never keeps this waiting.
    if (fanOutDepth == 0)
        m_fanOutEnded.wait(lock, [this, changed]
                           { return m_fanOuts.empty() || m_fanOuts.begin()->first >= changed; });
}

JZAnalytics::SFanOut JZAnalytics::BeginFanOut()
{
    std::lock_guard<std::mutex> lock(m_backEndLock);
    // Counted under the same lock that guards the copy, so no back end can leave between the two.
    ++m_fanOuts[m_listGeneration];
    ++fanOutDepth;
    return {m_backEnds, m_listGeneration};
}

void JZAnalytics::EndFanOut(uint64_t generation)
{
    std::lock_guard<std::mutex> lock(m_backEndLock);
    --fanOutDepth;
    auto running = m_fanOuts.find(generation);
    if (--running->second == 0)
    {
        // A finished version has to go from the map, since the wait looks at the lowest key and
        // not at its count.
        m_fanOuts.erase(running);
        m_fanOutEnded.notify_all();
    }
}

void JZAnalytics::SendEvent(const SAnalyticsEvent& event, bool alsoLog, eAnalyticsChannel channel,
                            uint32_t flags)
{
    int32_t sourceIndex = 0;
    if (channel != eAnalyticsChannel::AlwaysSend)
    {
        const SAnalyticsChannel& entry = GetChannel(channel);
        if (!entry.enabled)
            return;
        sourceIndex = entry.sourceIndex;
    }
    // Comes after the channel check, so a disabled channel neither logs nor queues.
    if (alsoLog)
        LogEvent(event.name, event.parameters, event.value, event.label, channel, flags);
    std::string userId;
    bool userIdKnown = false;
    ForEachInitialised(
        [&](IAnalytics& backEnd)
        {
            if (!backEnd.WantsEvent(flags))
                return;
            // Looked up when the first back end wants the event, then reused, so one event carries
            // the same id everywhere.
            if (!userIdKnown)
            {
                userId = GetUserID();
                userIdKnown = true;
            }
            backEnd.QueueEvent(userId, event, sourceIndex);
        });
}

void JZAnalytics::LogEvent(const std::string& name, const std::map<std::string, std::string>& parameters,
                           int64_t value, const std::string& label, eAnalyticsChannel channel, uint32_t flags)
{
    ForEachInitialised(
        [&](IAnalytics& backEnd)
        {
            if (backEnd.WantsEvent(flags))
                backEnd.LogEvent(name, parameters, value, label, channel);
        });
}

void JZAnalytics::LogArgs(const std::string& format, const StringHelper::FormatArg* args, size_t count)
{
    char text[2048];
    StringHelper::FormatInto(text, sizeof text, format, args, count);
    std::string line(text);
    ForEachInitialised([&](IAnalytics& backEnd) { backEnd.Log(line); });
}

void JZAnalytics::GameSessionStarted(const std::string& name,
                                     const std::map<std::string, std::string>& parameters)
{
    ForEachInitialised([&](IAnalytics& backEnd) { backEnd.GameSessionStarted(name, parameters); });
}

void JZAnalytics::GameSessionEnded(const std::string& name,
                                   const std::map<std::string, std::string>& parameters)
{
    ForEachInitialised([&](IAnalytics& backEnd) { backEnd.GameSessionEnded(name, parameters); });
}

void JZAnalytics::SetCustomValue(const std::string& key, const std::string& value)
{
    ForEachInitialised([&](IAnalytics& backEnd) { backEnd.SetCustomValue(key, value); });
}

void JZAnalytics::Shutdown()
{
    // Has to run before the list is cleared, as the fan-out finds the back ends there.
    ForEachInitialised([](IAnalytics& backEnd) { backEnd.Shutdown(); });
    std::unique_lock<std::mutex> lock(m_backEndLock);
    m_backEnds.clear();
    m_pendingInit.clear();
    // A later start is a session of its own.
    m_sessionId = 0;
    WaitForEarlierFanOuts(lock);
}

void JZAnalytics::SetSessionID(int32_t sessionId)
{
    // Zero counts as not set: 0 to 5 and 5 to 5 pass, 5 to 7 asserts.
    if (m_sessionId != 0 && sessionId != m_sessionId)
        SKY_ASSERT(false, "Changing the session ID after it has already been set, is this intentional?");
    m_sessionId = sessionId;
}

std::string JZAnalytics::GetUserID() const
{
    const std::string& account = GetWMSession()->GetUserID();
    // Still empty when there is neither an account nor a vendor id.
    return account.empty() ? GetDeviceID() : account;
}

std::string JZAnalytics::GetDeviceID() const
{
    std::string vendor = CCore::GetVendorID();
    return vendor.empty() ? std::string() : "NO_VYRN" + vendor;
}
