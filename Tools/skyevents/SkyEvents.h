#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// skyevents: the special events as the game sees them at a moment, from the local server (its
// clock started there) or from a settings file.
struct SSkyEventsOptions
{
    bool localServer = false;
    std::string settingsFile;
    std::string command;
    int64_t nowMS = 0;
    // Where the game's texts are (the build's content).
    std::string assetRoot;
};

// False with a message for a bad command line.
bool ParseSkyEventsArguments(const std::vector<std::string>& arguments, SSkyEventsOptions& options,
                             std::string& error);
std::string SkyEventsUsage();

// Runs the command and prints its result; the exit status (0 when it succeeded).
int RunSkyEvents(const SSkyEventsOptions& options, std::ostream& out);
