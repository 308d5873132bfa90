#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

// skyweb: the game's web-API client on the command line, against the services of a services file
// or of the local server it starts.
struct SSkyWebOptions
{
    bool localServer = false;
    std::string servicesFile;
    std::string command;
    // The analytics command's event: its name and parameters.
    std::string eventName;
    std::vector<std::pair<std::string, std::string>> parameters;
    // The download command's address.
    std::string url;
    // The settings command's attempt after a first cycle without settings; 0 for none.
    int32_t attempt = 0;
};

// False with a message for a bad command line.
bool ParseSkyWebArguments(const std::vector<std::string>& arguments, SSkyWebOptions& options,
                          std::string& error);
std::string SkyWebUsage();

// Runs the command and prints its result; the exit status (0 when it succeeded).
int RunSkyWeb(const SSkyWebOptions& options, std::ostream& out);
