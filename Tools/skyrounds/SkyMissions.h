#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// skyrounds --missions <seed> <asset root>: the 250 random missions,
// Assets/JSON/GameModeDefinitions/missions/<n>.txt, drawn from the seed. Each is a game on one of the
// default maps at Easy, Medium or Hard with one constraint: a cap on the towers built, two roles of
// towers locked, capped upgrades, towers that last some rounds, the most expensive tower eaten every
// few rounds, no selling, or a single life. "wm_track", "wm_title" and "wm_description" are always
// set (the texts are the missions' shared ones), and "wm_rank_required" is 20 + number / 10. The
// same seed writes the same files.
class CSkyMissions
{
public:
    static constexpr int32_t MissionCount = 250;
    static constexpr int32_t FirstRank = 20;
    static constexpr const char* MissionFolder = "Assets/JSON/GameModeDefinitions/missions/";
    static constexpr const char* Maps[] = {"zedezo_lane",     "z_factor",       "twin_brook",
                                           "lantern_harbour", "hollow_tunnels", "challenger_deep"};

    // The mission files' texts, by number.
    static std::vector<std::string> Make(uint32_t seed);
    static bool WriteAll(uint32_t seed, const std::filesystem::path& assetRoot,
                         std::vector<std::string>& errors);
};
