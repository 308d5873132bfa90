/*
 * Draws a fixed number of missions from one seed and writes each as a JSON text file. Make runs a
 * single generator through all missions, picking map, mode and constraint, and AddConstraint then
 * draws the constraint's own numbers and fills in the rules. Because the missions share that
 * generator, each depends on the draws made before it: adding, removing or reordering a draw
 * changes the missions that follow for the same seed. WriteAll stores the texts under their
 * numbers.
 */
#include "SkyMissions.h"

#include "Utilities/JsonSpirit.h"
#include "common/ToolFiles.h"

#include <array>
#include <random>
#include <string>
#include <utility>

using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;

namespace
{
// Towers by what they do; a mission may lock two of these groups.
const std::array<std::pair<const char*, std::vector<const char*>>, 6> MissionRoles = {{
    {"SHARP", {"TackTower", "BoomerangThrower", "SniperZedezo", "DartlingGun"}},
    {"EXPLOSIVE", {"BombTower", "MortarTower", "ExplodingPineapple"}},
    {"FREEZE", {"IceTower", "GlueGunner"}},
    {"AIR", {"ZedezoAce", "HeliPilot"}},
    {"MAGIC", {"ZedezoApprentice", "SuperZedezo"}},
    {"SUPPORT", {"ZedezoVillage", "BananaFarm", "ZedezoEngineer"}},
}};
// Every regular tower, whose upgrades a cap limits.
constexpr const char* MissionTowers[] = {
    "ZodaZuzeve",     "TackTower",        "SniperZedezo",  "BoomerangThrower", "ZodizZedezo",
    "BombTower",      "IceTower",         "GlueGunner",    "ZedezoBuccaneer",  "ZedezoAce",
    "SuperZedezo",    "ZedezoApprentice", "ZedezoVillage", "BananaFarm",       "MortarTower",
    "DartlingGun",    "SpikeFactory",     "HeliPilot",     "RoadSpikes",       "ExplodingPineapple",
    "ZedezoEngineer", "Puffetchipper",    "VuduzuVod"};
// Zedezo money paid by Easy, Medium and Hard.
constexpr int32_t MissionRewards[] = {60, 100, 150};

// MissionTitles is indexed by these values, so both must keep the same order. ConstraintCount
// stays last, since Make draws from 0 to ConstraintCount - 1.
enum eConstraint : uint32_t
{
    MaxTowers,
    LockedRoles,
    UpgradeCaps,
    Lifespan,
    ConsumeTowers,
    NoSelling,
    OneLife,
    ConstraintCount,
};
constexpr const char* MissionTitles[] = {"MAX_TOWERS", "LOCKED_ROLES", "UPGRADE_CAPS", "LIFESPAN",
                                         "CONSUME",    "NO_SELLING",   "ONE_LIFE"};

class CMissionDraw
{
public:
    explicit CMissionDraw(uint32_t seed) : m_engine(seed) {}
    // From lowest to highest, both included.
    uint32_t Between(uint32_t lowest, uint32_t highest)
    {
        // Between(6, 12) takes the remainder by 7, giving 0 to 6, and adds 6. The C++ standard
        // fixes the output of mt19937 but not that of its distributions, so the plain remainder
        // keeps results equal across standard libraries.
        return lowest + static_cast<uint32_t>(m_engine() % (highest - lowest + 1));
    }

private:
    std::mt19937 m_engine;
};

mArray Names(const std::vector<const char*>& names)
{
    mArray list;
    for (const char* name : names)
        list.emplace_back(name);
    return list;
}

// The constraint's rules (or setup) and the text id that describes it.
std::string AddConstraint(eConstraint constraint, CMissionDraw& draw, mObject& rules, mObject& mission)
{
    // Each text id carries the drawn number or role names, so every value in these ranges needs a
    // text of its own.
    switch (constraint)
    {
    case MaxTowers:
    {
        const uint32_t towers = draw.Between(6, 12);
        rules["MaxNumberOfTotalTowers"] = static_cast<int>(towers);
        return "LOC_MISSION_MAX_TOWERS_" + std::to_string(towers);
    }
    case LockedRoles:
    {
        const uint32_t first = draw.Between(0, MissionRoles.size() - 1);
        // Adding 1 to 5 modulo 6 can't land on first again, so the two roles always differ: first
        // 4 with a draw of 3 gives 7 % 6 = 1.
        const uint32_t second = (first + draw.Between(1, MissionRoles.size() - 1)) % MissionRoles.size();
        // Puts the pair in table order, so roles 4 and 1 give the same id as 1 and 4,
        // "LOC_MISSION_LOCKED_EXPLOSIVE_MAGIC". The references stay valid because first and second
        // are locals of this block.
        const auto& [a, b] = std::minmax(first, second);
        std::vector<const char*> locked = MissionRoles[a].second;
        locked.insert(locked.end(), MissionRoles[b].second.begin(), MissionRoles[b].second.end());
        rules["LockedTowers"] = Names(locked);
        return std::string("LOC_MISSION_LOCKED_") + MissionRoles[a].first + "_" + MissionRoles[b].first;
    }
    case UpgradeCaps:
    {
        // One cap serves both upgrade paths of each listed tower.
        const uint32_t cap = draw.Between(1, 3);
        mArray caps;
        for (const char* tower : MissionTowers)
            caps.emplace_back(
                mObject{{"Type", tower}, {"Upgrades", mArray{static_cast<int>(cap), static_cast<int>(cap)}}});
        rules["LockedUpgrades"] = caps;
        return "LOC_MISSION_UPGRADE_CAP_" + std::to_string(cap);
    }
    case Lifespan:
    {
        const uint32_t rounds = draw.Between(10, 20);
        rules["TowerLifespan"] = static_cast<int>(rounds);
        return "LOC_MISSION_LIFESPAN_" + std::to_string(rounds);
    }
    case ConsumeTowers:
    {
        const uint32_t rounds = draw.Between(8, 12);
        rules["ConsumeMostExpensiveTowerRounds"] = static_cast<int>(rounds);
        return "LOC_MISSION_CONSUME_" + std::to_string(rounds);
    }
    case NoSelling:
        rules["SellPriceModifier"] = 0.0;
        return "LOC_MISSION_NO_SELLING";
    case OneLife:
    default:
        // The one constraint that writes to the mission's "Setup" and leaves the rules untouched.
        mission["Setup"] = mObject{{"Health", 1}};
        return "LOC_MISSION_ONE_LIFE";
    }
}
} // namespace

std::vector<std::string> CSkyMissions::Make(uint32_t seed)
{
    CMissionDraw draw(seed);
    std::vector<std::string> files;
    for (int32_t number = 0; number < MissionCount; ++number)
    {
        // These three draws are separate statements because their order is part of the result.
        const char* map = Maps[draw.Between(0, std::size(Maps) - 1)];
        const uint32_t mode = draw.Between(0, 2);
        const auto constraint = static_cast<eConstraint>(draw.Between(0, ConstraintCount - 1));
        mObject mission;
        mObject rules;
        const std::string description = AddConstraint(constraint, draw, rules, mission);
        rules["Reward"] = mObject{{"ZedezoMoney", MissionRewards[mode]}};
        mission["wm_id"] = std::to_string(number);
        mission["wm_title"] = std::string("LOC_MISSION_TITLE_") + MissionTitles[constraint];
        mission["wm_description"] = description;
        mission["wm_mode"] = static_cast<int>(mode);
        mission["wm_track"] = map;
        // Ten missions share a rank: 0 to 9 need 20, and the last ones, 240 to 249, need 44.
        mission["wm_rank_required"] = FirstRank + number / 10;
        mission["Rules"] = rules;
        files.push_back(json_spirit::write(mValue(mission), json_spirit::remove_trailing_zeros) + "\n");
    }
    return files;
}

// A file that can't be written is reported and the rest are still tried. The result also turns
// false if errors held anything on entry.
bool CSkyMissions::WriteAll(uint32_t seed, const std::filesystem::path& assetRoot,
                            std::vector<std::string>& errors)
{
    const std::vector<std::string> files = Make(seed);
    for (size_t number = 0; number < files.size(); ++number)
    {
        const std::filesystem::path path = assetRoot / MissionFolder / (std::to_string(number) + ".txt");
        if (!ToolFiles::WriteIfChanged(path, files[number]))
            errors.push_back("cannot write " + path.string());
    }
    return errors.empty();
}
