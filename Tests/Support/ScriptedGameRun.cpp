/*
 * Runs the launcher as a separate process on a scripted game and compares what it leaves behind
 * with kept results. The run helpers build on one another, from the shell command up to a whole
 * game. The two checks then look at either the last printed line or a captured picture. A fixed
 * seed and a fixed time step are passed so that runs can be compared.
 */
#include "Support/ScriptedGameRun.h"

#include "Support/GoldenImage.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <cstdlib>
#include <fstream>

// The shell splits arguments and environment into words, so one string can carry several options
// or variables. The launcher starts only if the change of folder succeeds.
std::string LauncherCommand(const TempFolder& folder, const std::string& arguments,
                            const std::string& environment)
{
    // The variables go on the command line rather than into this process's environment, so that
    // runs in folders of their own may go side by side on threads. The shell becomes the launcher,
    // so that the launcher has the shell's process id.
    return "cd " + folder.Path() + " && exec env XDG_DATA_HOME=" + (folder / "data") +
           " XDG_CACHE_HOME=" + (folder / "cache") + " ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy " +
           environment + " " + SKYRALLY_LAUNCHER + " " + arguments + " 2>/dev/null";
}

SCommandRun RunLauncher(const TempFolder& folder, const std::string& arguments,
                        const std::string& environment)
{
    return RunCommand(LauncherCommand(folder, arguments, environment));
}

SCommandRun RunScriptedGame(const TempFolder& folder, const std::string& assetRoot, const std::string& game,
                            const std::string& script, const std::string& view)
{
    // view is appended straight after the seed, so it must start with a space, as " --fixed-dt
    // 0.05" does; otherwise it would run into the 1.
    return RunLauncher(folder, "--headless --seed 1" + view + " --asset-root " + assetRoot + " --game " +
                                   game + " --script " + script);
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines, const std::string& start)
{
    std::vector<std::string> found;
    // rfind with position 0 tests just the start of the line, so it is a prefix check; an empty
    // start matches every line.
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0)
            found.push_back(line);
    return found;
}

std::string ResultLine(const SCommandRun& run)
{
    return run.lines.empty() ? "" : run.lines.back();
}

std::string ScriptPath(const std::string& name)
{
    return std::string(SKYRALLY_TEST_DATA_DIR) + "/Scripts/" + name;
}

testing::AssertionResult MatchesKeptResult(const SCommandRun& run, const std::string& name)
{
    const std::string path = ScriptPath(name + ".result");
    const std::string result = ResultLine(run);
    const char* update = std::getenv("SKYRALLY_UPDATE_GOLDENS");
    // Exactly "1" switches to writing; any other value still compares. In writing mode the check
    // succeeds without looking at the old result.
    if (update != nullptr && std::string(update) == "1")
    {
        std::ofstream(path) << result << '\n';
        return testing::AssertionSuccess() << "wrote " << path;
    }
    std::string kept;
    // Just the first line is read, without its line break. A missing file leaves kept empty, so a
    // run that printed a RESULT line then fails.
    std::getline(std::ifstream(path), kept);
    if (result != kept)
        return testing::AssertionFailure()
               << "RESULT line\n  " << result << "\nkept in " << path << "\n  " << kept
               << "\n(SKYRALLY_UPDATE_GOLDENS=1 writes it after a deliberate change)";
    return testing::AssertionSuccess();
}

testing::AssertionResult ScriptedCaptureMatchesGolden(const std::string& script, const std::string& picture,
                                                      const std::string& golden)
{
    // The capture is written in this folder, so the folder has to live until the comparison at the
    // end.
    TempFolder folder;
    // Passing a view replaces NarrowScriptedView altogether: no --size is given, so the default
    // window applies.
    const SCommandRun run = RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy",
                                            ScriptPath(script), " --fixed-dt 0.05");
    // Checked first, so a failed run is reported by its status and not as a picture mismatch.
    if (run.status != 0)
        return testing::AssertionFailure() << script << " ended with status " << run.status;
    return MatchesGolden(folder / picture, golden);
}
