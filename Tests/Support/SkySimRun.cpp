/*
 * Runs shell commands and gathers their standard output as lines. RunSkySim builds on RunCommand,
 * checks the exit status and puts the line ends back; LinkShippedArchive prepares a root folder
 * for such a run.
 */
#include "Support/SkySimRun.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <utility>

bool ReadOutputLine(std::FILE* output, std::string& line)
{
    line.clear();
    // A line longer than the buffer arrives in pieces.
    char piece[512];
    // One call reads at most 511 characters, so a line of 600 comes as 511 and then 89 with its
    // line end.
    while (std::fgets(piece, sizeof piece, output))
    {
        line += piece;
        if (line.back() == '\n')
        {
            line.pop_back();
            return true;
        }
    }
    // Text after the last line end still counts as a line. An empty line has already returned true
    // above.
    return !line.empty();
}

SCommandRun RunCommand(const std::string& command)
{
    SCommandRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::string line;
    // The moved-from string can be reused because ReadOutputLine clears it first.
    while (ReadOutputLine(pipe, line))
        run.lines.push_back(std::move(line));
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> RunSkySim(const std::string& arguments, const std::string& root)
{
    // The shell splits the arguments, so one string can carry several options.
    const std::string command =
        std::string(SKYRALLY_SKYSIM) + " --asset-root " + root + " " + arguments + " 2>/dev/null";
    SCommandRun run = RunCommand(command);
    EXPECT_EQ(run.status, 0) << command;
    for (std::string& line : run.lines)
        line += '\n';
    return run.lines;
}

void LinkShippedArchive(const TempFolder& root)
{
    std::filesystem::create_directories(root / "Assets");
    std::filesystem::create_symlink(std::string(SKYRALLY_ASSET_ROOT) + "/Assets/ZLT5.jet",
                                    root / "Assets/ZLT5.jet");
}
