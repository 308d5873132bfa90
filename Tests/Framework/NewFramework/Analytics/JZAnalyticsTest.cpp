/*
 * Exercises the JZAnalytics singleton with a recorder as its back end: which events pass, how a
 * back end is found, how long a log line may get and whose id an event carries. Channel switches,
 * vendor id and session outlive a test, so each test puts back what it changed.
 */
#include "Networking/WMAPI/WMManager.h"
#include "Platform/Core.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/WebApiFixture.h"

#include <gtest/gtest.h>

namespace
{
SAnalyticsEvent MakeEvent()
{
    SAnalyticsEvent event("Play");
    event.AddParameter("k", "first");
    // The key is taken, so this value is dropped and "first" stays.
    event.AddParameter("k", "second");
    return event;
}
} // namespace

TEST(JZAnalytics, ChannelsGateEventsAndFlagsPickBackEnds)
{
    AnalyticsRecorder recorder;
    JZAnalytics& analytics = *JZAnalytics::GetInstance();
    SAnalyticsEvent event = MakeEvent();
    EXPECT_EQ(event.parameters.at("k"), "first");

    // Both events sent while their channels are off are lost, not held until the channels return.
    analytics.GetChannel(eAnalyticsChannel::AlwaysSend).enabled = false;
    analytics.GetChannel(eAnalyticsChannel::Global).enabled = false;
    analytics.SendEvent(event, false, eAnalyticsChannel::AlwaysSend, 2);
    analytics.SendEvent(event, true, eAnalyticsChannel::Global, 2);
    analytics.GetChannel(eAnalyticsChannel::AlwaysSend).enabled = true;
    analytics.GetChannel(eAnalyticsChannel::Global).enabled = true;
    analytics.SendEvent(event, true, eAnalyticsChannel::Vyrn, 0);
    analytics.SendEvent(event, true, eAnalyticsChannel::Vyrn, 2);

    ASSERT_EQ(recorder.queuedEvents.size(), 2u);
    EXPECT_EQ(recorder.sourceIndices, (std::vector<int32_t>{0, 2}));
    // The two Vyrn calls differ just in their last argument: both are queued, yet one alone is
    // logged.
    EXPECT_EQ(recorder.loggedEvents, std::vector<std::string>{"Play"});
}

TEST(JZAnalytics, LookupLogCutAndIds)
{
    AnalyticsRecorder recorder;
    JZAnalytics& analytics = *JZAnalytics::GetInstance();
    EXPECT_EQ(analytics.FindAnalyticsInterface("test-recorder"), &recorder);
    EXPECT_EQ(analytics.FindAnalyticsInterface("Test-Recorder"), nullptr);

    analytics.Log("%s", std::string(5000, 'z'));
    ASSERT_EQ(recorder.logLines.size(), 1u);
    // A line of 5000 characters is cut to 2047.
    EXPECT_EQ(recorder.logLines[0].size(), 2047u);
}

TEST(JZAnalytics, TheUserIsTheAccountElseTheDevice)
{
    WMManager::GetInstance()->Reset();
    JZAnalytics& analytics = *JZAnalytics::GetInstance();
    const std::string vendor = CCore::GetVendorID();
    CCore::SetVendorID("");
    EXPECT_EQ(analytics.GetDeviceID(), "");
    EXPECT_EQ(analytics.GetUserID(), "") << "no account, no vendor id";
    CCore::SetVendorID("ABC");
    EXPECT_EQ(analytics.GetDeviceID(), "NO_VYRNABC");
    EXPECT_EQ(analytics.GetUserID(), "NO_VYRNABC");
    // The account wins although the vendor id is still set.
    WMSessionTestAccess::Open(*GetWMSession(), "token", "account-7");
    EXPECT_EQ(analytics.GetUserID(), "account-7");

    AnalyticsRecorder recorder;
    analytics.SendEvent(SAnalyticsEvent("Play"), false, eAnalyticsChannel::Global, 2);
    ASSERT_EQ(recorder.queuedUserIds.size(), 1u);
    EXPECT_EQ(recorder.queuedUserIds[0], "account-7");
    WMManager::GetInstance()->Reset();
    CCore::SetVendorID(vendor);
}
