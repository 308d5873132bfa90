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
// --place TYPE@X,Y buys a tower before the game starts ("PLACED TYPE@X,Y" or "REFUSED
// TYPE@X,Y: <reason>"), and TYPE@X,Y:A/B then buys A upgrades on path A and B on path B
// ("UPGRADED TYPE@X,Y a/b" each, or "REFUSED upgrade TYPE@X,Y A|B: <reason>"); each second
// line is then followed by one line per tower with its target's id (or "none"), its shots and
// its pops so far, and the "END" line closes with "TYPE@X,Y=<pops>" per tower. --script FILE
// plays timed lines (SimulationScript.h) in place of --rounds or --seconds, printing the
// placement, upgrade, aim ("TARGET TYPE@X,Y X,Y"), hand-firing ("FIRED TYPE@X,Y slot S" or
// "REFUSED fire ...") and round lines; "collect" taps every pickup ("COLLECTED n drawn=D granted=G")
// and "choose N M" hands tower N's waiting task tower M ("CHOSE ..." or "REFUSED choose ...").
// Towers are numbered by purchase, --place first. --stats N prints "STATS t=T TYPE@X,Y range=R
// cooldown=C pierce=P" whenever tower N's modified values change; "ADDED TYPE@X,Y t=T" is printed
// when a tower made by a task joins the map and "REMOVED TYPE@X,Y t=T" when any tower leaves it.
// --profile FILE plays as the player of a profile (a JSON object of the keys of a profile save):
// a tower it has not unlocked is refused as "locked", an upgrade its rank or tower experience does
// not open as "rank R needed" or "experience X needed"; without it nothing is locked.
// --boss TYPE (with --boss-level L and --boss-health H, 0 for the type's default) plays a boss
// attack in place of the start round: the boss walks the boss path, and each second line is
// followed by "BOSS health= section= shield= rebuilds= releases= volleys= stunned= slowed=
// flying=" (or "BOSS gone" once it has popped or escaped).
struct SSkySimPlacement
{
    std::string Type;
    float X = 0.0f;
    float Y = 0.0f;
    uint32_t Upgrades[2] = {0, 0}; // levels bought on paths A and B after placing
};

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
    bool Reverse = false; // puffets walk the track the other way
    // --cache-weapons: a weapon caching run, as at the game's start-up, before the game is set up.
    bool CacheWeapons = false;
    std::vector<SSkySimPlacement> Places;
    std::string Script;  // a script file to play in place of --rounds or --seconds
    std::string Profile; // a profile file the game is played under
    std::string Boss;    // a boss type to play in place of the start round
    int32_t BossLevel = 1;
    float BossHealth = 0.0f;
    // --stats N (repeatable): tower N's modified range, cooldown and pierce, printed as they change.
    std::vector<uint32_t> Stats;
};

// Fills options from the command line; false, with the reason, for a bad one.
bool ParseSkySimArguments(const std::vector<std::string>& arguments, SSkySimOptions& options,
                          std::string& error);
// Runs the game and prints to out; the exit status.
int RunSkySim(const SSkySimOptions& options, std::FILE* out);
