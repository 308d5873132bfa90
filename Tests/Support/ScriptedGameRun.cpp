#include "Support/ScriptedGameRun.h"

#include "Support/GoldenImage.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <cstdlib>

SCommandRun RunLauncher(const TempFolder& folder, const std::string& arguments,
                        const std::string& environment)
{
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return RunCommand("cd " + folder.Path() + " && " + environment + " " + SKYRALLY_LAUNCHER + " " +
                      arguments + " 2>/dev/null");
}

SCommandRun RunScriptedGame(const TempFolder& folder, const std::string& assetRoot, const std::string& game,
                            const std::string& script, const std::string& view)
{
    return RunLauncher(folder, "--headless --seed 1" + view + " --asset-root " + assetRoot + " --game " +
                                   game + " --script " + script);
}

std::string ScriptPath(const std::string& name)
{
    return std::string(SKYRALLY_TEST_DATA_DIR) + "/Scripts/" + name;
}

testing::AssertionResult ScriptedCaptureMatchesGolden(const std::string& script, const std::string& picture,
                                                      const std::string& golden)
{
    TempFolder folder;
    const SCommandRun run = RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy",
                                            ScriptPath(script), " --fixed-dt 0.05");
    if (run.status != 0)
        return testing::AssertionFailure() << script << " ended with status " << run.status;
    return MatchesGolden(folder / picture, golden);
}
