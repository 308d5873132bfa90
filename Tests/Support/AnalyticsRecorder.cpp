/*
 * Ties a recorder's registration with the shared JZAnalytics to its lifetime, so events reach it
 * only between construction and destruction.
 */
#include "Support/AnalyticsRecorder.h"

AnalyticsRecorder::AnalyticsRecorder()
{
    JZAnalytics::GetInstance()->AddAnalyticsInterface(this, "test-recorder", SVersionNumber(10000), true);
}

AnalyticsRecorder::~AnalyticsRecorder() { JZAnalytics::GetInstance()->RemoveAnalyticsInterface(this); }

void AnalyticsRecorder::Init(const std::string& name, const SVersionNumber& version)
{
    IAnalytics::Init(name, version);
    m_initialised = true;
}
