// The first game headless on the fixed step, played from the launch by m1_win.json (or the script
// SKYRALLY_BENCH_SCRIPT names) as the launcher plays it, drawing only the frames it captures, then
// again with every frame drawn as in a window; each game in a process of its own, as the launcher
// has it. Measured: the time of every frame from its start to the render thread's hand-over (the
// waits for loading between frames are no frames) and the resident memory from the first frame to
// the game's peak. Counters: frames, the frame time's median, 99th percentile and maximum in
// milliseconds and the frame that took longest, the frames over 100 ms, the resident memory at the
// first frame, at its peak and the growth between them in MiB, and the CPU seconds of the game's
// process (all its threads). The label is the script's RESULT line.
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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr double LongFrameMs = 100.0;

double ResidentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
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
            m_firstFrameResident = ResidentMiB();
        m_milliseconds.push_back(seconds * 1000.0);
    }

    // The share (0 to 1) of frames at or below the value returned.
    double Percentile(double share) const
    {
        std::vector<double> sorted = m_milliseconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0.0 : sorted[static_cast<size_t>(share * double(sorted.size() - 1))];
    }
    // The longest frame's index; 0 without frames.
    size_t LongestFrame() const
    {
        return static_cast<size_t>(std::max_element(m_milliseconds.begin(), m_milliseconds.end()) -
                                   m_milliseconds.begin());
    }
    double Longest() const { return m_milliseconds.empty() ? 0.0 : m_milliseconds[LongestFrame()]; }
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

// What a game's process hands back: plain values, written whole through a pipe.
struct SGameFigures
{
    int status = -1;
    double frames = 0.0, medianMs = 0.0, ninetyNinthPercentileMs = 0.0, longestMs = 0.0, longestFrame = 0.0,
           over100Ms = 0.0;
    double residentFirstMiB = 0.0;
    char result[160] = {};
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

// The first game's script, or the one of Tests/Data/Scripts that SKYRALLY_BENCH_SCRIPT names (CI's
// check of this program plays a short one).
std::string ScriptFile()
{
    const char* name = std::getenv("SKYRALLY_BENCH_SCRIPT");
    return std::string(SKYRALLY_SCRIPT_DIR "/") + (name != nullptr && *name != '\0' ? name : "m1_win.json");
}

SGameFigures PlayFirstGame(bool drawEveryFrame)
{
    SGameFigures figures;
    const std::filesystem::path home = BenchHome("skyrally-bench-headless-game");
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    // The script's captures land beside its output.
    std::filesystem::current_path(home);
    std::string error;
    auto steps = ReadPlayerScript(ScriptFile(), error);
    if (!steps)
    {
        std::snprintf(figures.result, sizeof figures.result, "%s", error.c_str());
        return figures;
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
    if (drawEveryFrame)
        RenderSystem::AddFrameObserver(&everyFrame);
    {
        CDesktopRunner runner(launch);
        figures.status = runner.Run([&] { return std::make_unique<CTimedGame>(start, frames); });
    }
    RenderSystem::RemoveFrameObserver(&everyFrame);
    start.driver.reset();
    std::fclose(scriptOutput);

    figures.frames = double(frames.Frames());
    figures.medianMs = frames.Percentile(0.5);
    figures.ninetyNinthPercentileMs = frames.Percentile(0.99);
    figures.longestMs = frames.Longest();
    figures.longestFrame = double(frames.LongestFrame());
    figures.over100Ms = double(frames.CountOver(LongFrameMs));
    figures.residentFirstMiB = frames.FirstFrameResident();
    std::snprintf(figures.result, sizeof figures.result, "%s", LastLine(output).c_str());
    return figures;
}

// One game per process: the engine's services are made once in a process's life. The child's
// peak memory and CPU time come from its exit.
SGameFigures PlayInChildProcess(bool drawEveryFrame, rusage& usage)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    // Nothing buffered here is written twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        close(pipeEnds[0]);
        const SGameFigures figures = PlayFirstGame(drawEveryFrame);
        const bool written = write(pipeEnds[1], &figures, sizeof figures) == sizeof figures;
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    SGameFigures figures;
    size_t got = 0;
    while (child > 0 && got < sizeof figures)
    {
        const ssize_t n = read(pipeEnds[0], reinterpret_cast<char*>(&figures) + got, sizeof figures - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(pipeEnds[0]);
    int exitStatus = 0;
    if (child > 0)
        wait4(child, &exitStatus, 0, &usage);
    if (got != sizeof figures)
        figures = SGameFigures{};
    return figures;
}

double Seconds(const timeval& time)
{
    return double(time.tv_sec) + double(time.tv_usec) * 1e-6;
}

void BM_HeadlessFirstGame(benchmark::State& state, bool drawEveryFrame)
{
    SGameFigures figures;
    rusage usage{};
    for (auto _ : state)
        figures = PlayInChildProcess(drawEveryFrame, usage);
    if (figures.status != 0)
    {
        state.SkipWithError(
            ("the game ended with status " + std::to_string(figures.status) + ": " + figures.result).c_str());
        return;
    }
    const double peak = double(usage.ru_maxrss) / 1024.0;
    state.counters["frames"] = figures.frames;
    state.counters["median_ms"] = figures.medianMs;
    state.counters["percentile_99_ms"] = figures.ninetyNinthPercentileMs;
    state.counters["longest_ms"] = figures.longestMs;
    state.counters["longest_frame"] = figures.longestFrame;
    state.counters["over_100ms"] = figures.over100Ms;
    state.counters["rss_first_MiB"] = figures.residentFirstMiB;
    state.counters["rss_peak_MiB"] = peak;
    state.counters["rss_growth_MiB"] = peak - figures.residentFirstMiB;
    state.counters["cpu_s"] = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    state.SetLabel(figures.result);
}
BENCHMARK_CAPTURE(BM_HeadlessFirstGame, as_launched, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_HeadlessFirstGame, every_frame_drawn, true)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace
