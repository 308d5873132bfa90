#include "Support/SkySimRun.h"

#include <gtest/gtest.h>

#include <cstdio>

std::vector<std::string> RunSkySim(const std::string& arguments, const std::string& root)
{
    const std::string command =
        std::string(SKYRALLY_SKYSIM) + " --asset-root " + root + " " + arguments + " 2>/dev/null";
    std::vector<std::string> lines;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
        lines.emplace_back(line);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return lines;
}
