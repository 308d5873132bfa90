#include "Support/SkySimRun.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <utility>

SCommandRun RunCommand(const std::string& command)
{
    SCommandRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    // A line longer than the buffer arrives in pieces.
    char piece[512];
    std::string text;
    while (std::fgets(piece, sizeof piece, pipe))
    {
        text += piece;
        if (text.back() != '\n')
            continue;
        text.pop_back();
        run.lines.push_back(std::move(text));
        text.clear();
    }
    if (!text.empty())
        run.lines.push_back(std::move(text));
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> RunSkySim(const std::string& arguments, const std::string& root)
{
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
