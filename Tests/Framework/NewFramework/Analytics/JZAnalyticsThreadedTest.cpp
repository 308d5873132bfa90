#include "Analytics/JZAnalytics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Counts the lines it is handed, from any thread.
class CountingBackEnd : public IAnalytics
{
public:
    void Init(const std::string& name, const SVersionNumber& version) override
    {
        IAnalytics::Init(name, version);
        m_initialised = true;
    }
    void Log(const std::string& line) override { lines.fetch_add(1); }
    std::atomic<int> lines{0};
};
} // namespace

// Back ends join and leave on the main thread while other threads log, as the crash reporter and
// the uploader register at launch while the render, texture and HTTP threads already log.
TEST(JZAnalytics, BackEndsJoinAndLeaveWhileOtherThreadsLog)
{
    JZAnalytics& analytics = *JZAnalytics::GetInstance();
    std::atomic<bool> stop{false};
    std::vector<std::thread> loggers;
    for (int i = 0; i < 3; ++i)
        loggers.emplace_back(
            [&analytics, &stop, i]
            {
                while (!stop.load())
                    analytics.Log("line from thread %d", i);
            });
    std::vector<std::unique_ptr<CountingBackEnd>> backEnds;
    for (int i = 0; i < 20; ++i)
    {
        backEnds.push_back(std::make_unique<CountingBackEnd>());
        analytics.AddAnalyticsInterface(backEnds.back().get(), "counting-" + std::to_string(i),
                                        SVersionNumber(10000), true);
        if (i % 4 == 3)
        {
            // Once it has left, nothing reaches it any more: it may go.
            analytics.RemoveAnalyticsInterface(backEnds.front().get());
            backEnds.erase(backEnds.begin());
        }
        std::this_thread::yield();
    }
    while (backEnds.back()->lines.load() == 0)
        std::this_thread::yield();
    stop.store(true);
    for (std::thread& thread : loggers)
        thread.join();
    for (const auto& backEnd : backEnds)
        analytics.RemoveAnalyticsInterface(backEnd.get());
    EXPECT_GT(backEnds.back()->lines.load(), 0);
    EXPECT_EQ(analytics.FindAnalyticsInterface("counting-0"), nullptr);
}
