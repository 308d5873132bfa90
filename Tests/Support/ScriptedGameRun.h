#pragma once

#include "Support/SkySimRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class TempFolder;

// The view every scripted game gets unless it asks for another: the narrow phone on a coarse clock.
inline constexpr const char* NarrowScriptedView = " --size 480x320 --fixed-dt 0.1";

// The shell command that runs skyrally with the arguments (and the environment variables before
// it) in the folder, with its documents and cache there, its standard error dropped.
std::string LauncherCommand(const TempFolder& folder, const std::string& arguments,
                            const std::string& environment = "");

// skyrally with the arguments (and the environment variables before it), run in the folder with
// its documents and cache there; the lines it prints and its status. Runs in different folders may
// go at once.
SCommandRun RunLauncher(const TempFolder& folder, const std::string& arguments,
                        const std::string& environment = "");

// skyrally on the synthetic clock playing the --game game by the script.
SCommandRun RunScriptedGame(const TempFolder& folder, const std::string& assetRoot, const std::string& game,
                            const std::string& script, const std::string& view = NarrowScriptedView);

// The lines a run printed that start with the text given.
std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines, const std::string& start);

// The last line a run printed: a scripted game's RESULT line.
std::string ResultLine(const SCommandRun& run);

// A script of Tests/Data/Scripts.
std::string ScriptPath(const std::string& name);

// The run's RESULT line against the one kept for the script (Tests/Data/Scripts/NAME.result): a
// whole game is played once and compared with its earlier runs. SKYRALLY_UPDATE_GOLDENS=1 in the
// environment writes the line there instead, after a deliberate change of the game.
testing::AssertionResult MatchesKeptResult(const SCommandRun& run, const std::string& name);

// A zedezo_lane game on the default pack and the default window (568 x 320 points, two pixels a
// point) played by the script: it must end with status 0, and the picture its capture step wrote
// must match the golden of that name.
testing::AssertionResult ScriptedCaptureMatchesGolden(const std::string& script, const std::string& picture,
                                                      const std::string& golden);
