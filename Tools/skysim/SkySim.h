#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// skysim plays waves of puffets on a map without a screen and prints what happens: a line per
// second, "ESCAPE t=<seconds>" per escape and a closing "END" line with the state hash.
struct SSkySimOptions
{
    std::string AssetRoot;
    std::string Map = "zedezo_lane";
    std::string Difficulty = "Medium";
    std::vector<std::string> Modes; // replaces the difficulty's list when given
    std::string Waves;
    int32_t Round = 1;
    double PopEvery = 0.0; // seconds between single hits on the first puffet; 0: none
    double Seconds = 60.0;
    uint32_t Seed = 1;
};

// Fills options from the command line; false, with the reason, for a bad one.
bool ParseSkySimArguments(const std::vector<std::string>& arguments, SSkySimOptions& options,
                          std::string& error);
// Runs the game and prints to out; the exit status.
int RunSkySim(const SSkySimOptions& options, std::FILE* out);
