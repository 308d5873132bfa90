// The analytics paths against references in the same run. BM_EventToRequestBody: a six-parameter
// event through JZAnalytics::SendEvent and the uploader's next-frame pass to its request body,
// against building the same members and writing them once (goal: ratio within 2). BM_LogFromFourThreads:
// JZAnalytics::Log through the crash reporter and the uploader from 4 threads at once, against the
// same 4 threads formatting the line alone (goal: ratio within 3). Counters: nanoseconds per event or
// line of each, and their ratio.
#include "Analytics/JZAnalytics_CrashReporter.h"
#include "Analytics/JZAnalytics_Redshift.h"
#include "BaseApplication/LegacyFeatures.h"
#include "Events/EventManager.h"
#include "Networking/Http/HttpRequestManager.h"
#include "Utilities/JsonSpirit.h"
#include "Utilities/StringHelper.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

namespace
{
// The clock is read once around a batch of this many events, so the cost of reading it is spread
// over 1000 of them.
constexpr int EventsPerIteration = 1000;
// Counted for each thread: one timed pass handles 4 * 2000 = 8000 lines.
constexpr int LinesPerThread = 2000;
constexpr int Threads = 4;

using Clock = std::chrono::steady_clock;

double Nanoseconds(Clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// Takes each request's body and drops the request: the transfer is not the path measured.
class CBodySink : public IHttpRequestManager
{
public:
    // The overrides with empty bodies or fixed results leave the uploader a manager that never has
    // a request in flight.
    void SetUserAgent(const std::string&) override {}
    int32_t SendRequest(const SHttpRequest& request, IHttpCallback*) override
    {
        // Only the length is kept. The callback is never called, so the uploader hears of no
        // completion or failure.
        bytes += request.body.size();
        // Incremented before it is returned, so the first request gets id 1 and none gets 0.
        return ++m_ids;
    }
    void Update() override {}
    bool CancelRequest(int32_t) override { return false; }
    int32_t DetachCallback(IHttpCallback*) override { return 0; }
    void Shutdown() override {}
    bool HasRequestsInFlight() const override { return false; }
    void SetCABundlePath(const std::string&) override {}

    // Runs over all iterations and is never cleared; the benchmark divides it by the event count
    // to get the mean body length.
    uint64_t bytes = 0;

private:
    int32_t m_ids = 0;
};

SAnalyticsEvent SixParameterEvent()
{
    // The keys mix spaces with one underscore, in Money_Spent, and the numbers are passed as
    // strings.
    SAnalyticsEvent event("Tower Upgraded");
    event.AddParameter("Tower Type", "ZodaZuzeve");
    event.AddParameter("Upgrade Path", "1");
    event.AddParameter("Upgrade Level", "3");
    event.AddParameter("Track", "zedezo_lane");
    event.AddParameter("Round", "17");
    event.AddParameter("Money_Spent", "1450");
    return event;
}

// The body the uploader writes, built directly: the same members, written once.
std::string ReferenceBody(const SAnalyticsEvent& event)
{
    using json_spirit::Pair;
    json_spirit::Object members;
    // Six parameters and the five fixed members make 11, so the list does not grow while it is
    // filled.
    members.reserve(event.parameters.size() + 5);
    members.push_back(Pair("sku_addval", "BENCHKEY0001"));
    members.push_back(Pair("userId", "NO_VYRNbench"));
    members.push_back(Pair("created_at", "2024-01-01 00:00:00"));
    members.push_back(Pair("app_version_number", "100"));
    for (const auto& [key, value] : event.parameters)
        members.push_back(Pair(key, value));
    // Written as a number, where the other members are strings, and placed after the parameters.
    members.push_back(Pair("session_id", 1704067200));
    return json_spirit::write(json_spirit::Value(members));
}

void BM_EventToRequestBody(benchmark::State& state)
{
    // This switch outlives the function, so it is set before the uploader exists and undone by
    // Reset after the loop.
    LegacyFeatures::StripAnalyticsKeyUnderscores.Set(true);
    CEventManager events;
    CBodySink sink;
    // The uploader is given pointers to the sink and the event manager, so both are declared
    // before it and destroyed after it.
    JZAnalytics_Redshift uploader(&sink, &events, true, true, true);
    uploader.Setup("https://analytics.bench", "zlt5", "BENCHKEY0001");
    JZAnalytics& analytics = *JZAnalytics::GetInstance();
    analytics.AddAnalyticsInterface(&uploader, JZAnalytics_Redshift::BackEndName, SVersionNumber(100), true);
    const SAnalyticsEvent event = SixParameterEvent();
    double uploaded = 0.0;
    double reference = 0.0;
    uint64_t referenceBytes = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < EventsPerIteration; ++i)
        {
            analytics.SendEvent(event, false, eAnalyticsChannel::Global, 2);
            // Run after each event and not once a batch, so the figure includes a whole queue pass
            // for every event.
            events.ProcessQueuedEvents();
        }
        uploaded += Nanoseconds(start);
        const Clock::time_point referenceStart = Clock::now();
        for (int i = 0; i < EventsPerIteration; ++i)
            referenceBytes += ReferenceBody(event).size();
        reference += Nanoseconds(referenceStart);
    }
    // The analytics object is shared and outlives this function, while the uploader is a local: it
    // has to be taken out before it is destroyed.
    analytics.RemoveAnalyticsInterface(&uploader);
    LegacyFeatures::StripAnalyticsKeyUnderscores.Reset();
    benchmark::DoNotOptimize(referenceBytes);
    const double count = double(state.iterations()) * EventsPerIteration;
    state.counters["event_ns"] = uploaded / count;
    state.counters["reference_ns"] = reference / count;
    // Both totals cover the same number of events, so their quotient is also the ratio per event.
    state.counters["ratio"] = reference > 0.0 ? uploaded / reference : 0.0;
    state.counters["body_bytes"] = double(sink.bytes) / count;
}
BENCHMARK(BM_EventToRequestBody)->Unit(benchmark::kMillisecond);

// Runs the work on 4 threads at once; the wall time until all have ended.
template <typename Work> double OnFourThreads(Work work)
{
    // Taken before the threads are created, so starting and joining them counts in both figures
    // alike.
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back(work, t);
    // The work captures the caller's locals by reference, so no thread may still run when this
    // returns.
    for (std::thread& thread : threads)
        thread.join();
    return Nanoseconds(start);
}

void BM_LogFromFourThreads(benchmark::State& state)
{
    const std::string crashLog =
        (std::filesystem::temp_directory_path() / "skyrally-bench-analytics-crash.log").string();
    JZAnalytics_CrashReporter crashReporter(crashLog);
    CEventManager events;
    CBodySink sink;
    JZAnalytics_Redshift uploader(&sink, &events, true, true, true);
    JZAnalytics& analytics = *JZAnalytics::GetInstance();
    analytics.AddAnalyticsInterface(&crashReporter, "bench-crash-reporter", SVersionNumber(100), true);
    analytics.AddAnalyticsInterface(&uploader, JZAnalytics_Redshift::BackEndName, SVersionNumber(100), true);
    // The arguments of both loops must keep this order: two strings around the thread number, then
    // the message.
    const char* format = "ERROR: %s(%d) %s %s";
    double logged = 0.0;
    double reference = 0.0;
    for (auto _ : state)
    {
        logged += OnFourThreads(
            [&](int thread)
            {
                for (int i = 0; i < LinesPerThread; ++i)
                    analytics.Log(format, "AnalyticsPath.cpp", thread, "BM_LogFromFourThreads",
                                  "a line of the engine's log, as long as most");
            });
        // Starts after the logging threads have been joined, so the two measurements never compete
        // for the processor.
        reference += OnFourThreads(
            [&](int thread)
            {
                for (int i = 0; i < LinesPerThread; ++i)
                    benchmark::DoNotOptimize(StringHelper::Format(format, "AnalyticsPath.cpp", thread,
                                                                  "BM_LogFromFourThreads",
                                                                  "a line of the engine's log, as long as most"));
            });
    }
    // Both interfaces are locals registered with the shared analytics object, so they are removed
    // before they go out of scope.
    analytics.RemoveAnalyticsInterface(&uploader);
    analytics.RemoveAnalyticsInterface(&crashReporter);
    std::remove(crashLog.c_str());
    // Wall time is divided by the lines of all threads: if four threads ran fully in parallel at
    // 400 ns a line, line_ns would show 100.
    const double count = double(state.iterations()) * Threads * LinesPerThread;
    state.counters["line_ns"] = logged / count;
    state.counters["reference_ns"] = reference / count;
    state.counters["ratio"] = reference > 0.0 ? logged / reference : 0.0;
}
// The time the library itself prints covers logging and reference together; the counters tell them
// apart.
BENCHMARK(BM_LogFromFourThreads)->Unit(benchmark::kMillisecond);
} // namespace
