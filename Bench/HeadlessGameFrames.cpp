// The first game headless on the fixed step, played from the launch by m1_win.json as the
// launcher plays it, but with every frame drawn as in a window (the launcher draws only the frames
// it captures): the time of every frame from its start to the render thread's hand-over (the
// waits for loading between frames are no frames), and the resident memory from the first frame
// to the process's peak. Counters: frames, the frame time's median, p99 and maximum in
// milliseconds, the frames over 100 ms, and the resident memory at the first frame, at its peak
// and the growth between them in MiB. The label is the script's RESULT line.
#include "Game/Application/SkyrallyGame.h"
#include "Game/Simulation/ScriptedPlayer.h"
#include "Graphics/FrameObserver.h"
#include "Graphics/Render/RenderSystem.h"
#include "Platform/Linux/DesktopRunner.h"
#include "Utilities/TimerTracker.h"

#include "Support/BenchGameScreen.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double LongFrameMs = 100.0;

// A field of /proc/self/status ("VmRSS", "VmHWM") in MiB.
double ResidentMiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024.0;
    return 0.0;
}

// The frame times the application reports once a frame.
class CFrameTimes : public ITimerTrackerListener
{
public:
    CFrameTimes() { m_milliseconds.reserve(1 << 16); }

    void TimerTracker(const STimerTable& table) override
    {
        const auto frame = table.timers.find("Frame");
        if (frame == table.timers.end())
            return;
        double seconds = 0.0;
        for (const auto& [name, part] : frame->second->subEntries)
            seconds += part->accumulated;
        if (m_milliseconds.empty())
            m_firstFrameResident = ResidentMiB("VmRSS");
        m_milliseconds.push_back(seconds * 1000.0);
    }

    // The share (0 to 1) of frames at or below the value returned.
    double Percentile(double share) const
    {
        std::vector<double> sorted = m_milliseconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0.0 : sorted[static_cast<size_t>(share * double(sorted.size() - 1))];
    }
    double Longest() const
    {
        return m_milliseconds.empty() ? 0.0 : *std::max_element(m_milliseconds.begin(), m_milliseconds.end());
    }
    long CountOver(double milliseconds) const
    {
        return std::count_if(m_milliseconds.begin(), m_milliseconds.end(),
                             [milliseconds](double frame) { return frame > milliseconds; });
    }
    size_t Frames() const { return m_milliseconds.size(); }
    double FirstFrameResident() const { return m_firstFrameResident; }

private:
    std::vector<double> m_milliseconds;
    double m_firstFrameResident = 0.0;
};

// Reads every frame, so that the headless view draws them all.
struct SEveryFrame : IFrameObserver
{
};

// The game as the launcher makes it, reporting its frames to the listener from its start-up on.
class CTimedGame : public CSkyrallyGame
{
public:
    CTimedGame(const SGameStartOptions& start, CFrameTimes& frames) : CSkyrallyGame(start), m_frames(frames)
    {
    }

    bool Initialise() override
    {
        if (!CSkyrallyGame::Initialise())
            return false;
        GetTimerTracker()->AddListener(&m_frames);
        return true;
    }

private:
    CFrameTimes& m_frames;
};

std::string LastLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty())
            last = line;
    return last;
}

void BM_HeadlessFirstGame(benchmark::State& state)
{
    const std::filesystem::path home = BenchHome("skyrally-bench-headless-game");
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    // The script's captures land beside its output.
    std::filesystem::current_path(home);
    std::string error;
    auto steps = ReadPlayerScript(SKYRALLY_SCRIPT_DIR "/m1_win.json", error);
    if (!steps)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::filesystem::path output = home / "script.txt";
    std::FILE* scriptOutput = std::fopen(output.c_str(), "w");
    SGameStartOptions start;
    start.seed = 1;
    start.driver =
        std::make_shared<CScriptedPlayer>(std::move(*steps), CScriptedPlayer::eStart::Launch, scriptOutput);
    SLaunchOptions launch;
    launch.headless = true;
    launch.fixedDt = 0.05;
    launch.assetRoot = SKYRALLY_ASSET_ROOT;

    CFrameTimes frames;
    SEveryFrame everyFrame;
    RenderSystem::AddFrameObserver(&everyFrame);
    int status = 0;
    for (auto _ : state)
    {
        CDesktopRunner runner(launch);
        status = runner.Run([&] { return std::make_unique<CTimedGame>(start, frames); });
    }
    RenderSystem::RemoveFrameObserver(&everyFrame);
    start.driver.reset();
    std::fclose(scriptOutput);
    if (status != 0)
        state.SkipWithError(("the game ended with status " + std::to_string(status)).c_str());

    const double peak = ResidentMiB("VmHWM");
    state.counters["frames"] = double(frames.Frames());
    state.counters["median_ms"] = frames.Percentile(0.5);
    state.counters["p99_ms"] = frames.Percentile(0.99);
    state.counters["longest_ms"] = frames.Longest();
    state.counters["over_100ms"] = double(frames.CountOver(LongFrameMs));
    state.counters["rss_first_MiB"] = frames.FirstFrameResident();
    state.counters["rss_peak_MiB"] = peak;
    state.counters["rss_growth_MiB"] = peak - frames.FirstFrameResident();
    state.SetLabel(LastLine(output));
}
BENCHMARK(BM_HeadlessFirstGame)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace
