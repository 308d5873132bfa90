#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// skysim plays a game's rounds on a map without a screen and prints what happens. With
// --rounds A-B it plays round A and each next one once the last has released every puffet and
// none is left, printing "ROUND n spawned= escaped= lives_lost= lives=" for each; otherwise it
// plays the start round (or the --wave round) for --seconds, printing a line per second and
// "ESCAPE t=<seconds>" per escape. A closing "END" line carries the totals and the state hash.
struct SSkySimOptions
{
    std::string AssetRoot;
    std::string Map = "zedezo_lane";
    std::string Difficulty = "Medium";
    std::vector<std::string> Modes; // replaces the difficulty's list when given
    std::string Waves;
    int32_t Round = 0; // 0: the setup's start round
    int32_t FirstRound = 0;
    int32_t LastRound = -1; // below FirstRound: no --rounds, play for Seconds
    double PopEvery = 0.0;  // seconds between single hits on the first puffet; 0: none
    double Seconds = 60.0;
    uint32_t Seed = 1;
};

// Fills options from the command line; false, with the reason, for a bad one.
bool ParseSkySimArguments(const std::vector<std::string>& arguments, SSkySimOptions& options,
                          std::string& error);
// Runs the game and prints to out; the exit status.
int RunSkySim(const SSkySimOptions& options, std::FILE* out);
