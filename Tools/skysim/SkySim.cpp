/*
 * Runs the game simulation without a screen from command-line options and prints what happens as
 * text lines. ParseSkySimArguments fills the options; RunSkySim reads the input files, sets up the
 * game, places the towers and then plays either a script, into which a round range is also turned,
 * or a fixed number of seconds. In both cases CSkySimRun advances the game one step at a time,
 * while CSkySimTowers carries out actions on towers and reports changes between steps. Progress
 * goes to the given output and complaints about input to stderr.
 */
#include "SkySim.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Collectables/CollectableTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/PuffetsBaseScreen.h"
#include "Game/Simulation/GameSimulation.h"
#include "Game/Simulation/PlayerScript.h"
#include "Game/Simulation/SimulatedBoss.h"
#include "Game/Simulation/SimulationScript.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Utilities/Compression/ZipArchive.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JsonSpirit.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

namespace
{
constexpr const char* DataArchive = "Assets/ZLT5.jet";

// Needs the whole text to be a number: "5s" fails on the end pointer and an empty text on the
// error code.
template <typename T> bool ParseNumber(const std::string& text, T& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Empty items are dropped, so "a,,b" gives a and b, and "," gives an empty list.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    for (size_t begin = 0; begin <= text.size();)
    {
        const size_t end = std::min(text.find(',', begin), text.size());
        if (end > begin)
            items.push_back(text.substr(begin, end - begin));
        // When no comma is left, end equals the text's size, so begin moves past it and the loop
        // stops.
        begin = end + 1;
    }
    return items;
}

// The asset root's data archive, in front of its loose files, when it has one.
void MountDataArchive(CLinuxFileIO& files)
{
    const std::string archive = files.GetFullPath(eFileLocation::Asset, DataArchive);
    // Having no archive is not an error: the game then reads the loose files alone.
    if (std::filesystem::is_regular_file(archive) && files.OpenArchive(archive, 0, FILE_READ))
        files.AssetPolicy.AddPath(CFilePolicy::ENTRY_ARCHIVE, archive);
}

// "TYPE@X,Y".
std::string TowerLabel(const CBaseTower& tower)
{
    char label[96];
    // Coordinates are rounded to whole units and a label longer than the buffer is cut off, so
    // labels are for reading; towers are told apart by their ids.
    std::snprintf(label, sizeof label, "%s@%.0f,%.0f", NameOfBit(TowerType::Names, tower.m_TowerType),
                  tower.GetX(), tower.GetY());
    return label;
}

// The target of the tower's first armed weapon, the shots of all its weapons and its pops.
void PrintTower(std::FILE* out, const CBaseTower& tower)
{
    const CPuffet* target = nullptr;
    uint32_t shots = 0;
    for (size_t i = 0; i < tower.GetWeaponSlotCount(); ++i)
        if (const CWeapon* weapon = tower.GetWeaponSlot(i)->GetWeapon())
        {
            // Keeps the first target that is not null, so a weapon without a target leaves the
            // choice to the next slot. Shots are summed over all armed slots regardless.
            target = target ? target : weapon->CurrentTarget;
            shots += weapon->ShotsFired;
        }
    const std::string aimedAt = target ? std::to_string(target->GetId()) : "none";
    std::fprintf(out, "  tower %d %s target=%s shots=%u pops=%u\n", tower.GetTowerId(),
                 TowerLabel(tower).c_str(), aimedAt.c_str(), shots, tower.GetPopCount());
}

// An aircraft's own shots and pops, which its parent tower's count includes.
void PrintAircraft(std::FILE* out, const CAircraft& aircraft)
{
    uint32_t shots = 0;
    for (size_t i = 0; i < aircraft.GetWeaponSlotCount(); ++i)
        if (const CWeapon* weapon = aircraft.GetWeaponSlot(i)->GetWeapon())
            shots += weapon->ShotsFired;
    const CBaseTower* parent = aircraft.GetParentTower();
    std::fprintf(out, "  aircraft %d %s of=%d shots=%u pops=%u\n", aircraft.GetTowerId(),
                 TowerLabel(aircraft).c_str(), parent ? parent->GetTowerId() : 0, shots,
                 aircraft.GetOwnPopCount());
}

// Puffet-seconds under effects, so far.
void PrintEffectSeconds(std::FILE* out, const SSimulationTally& tally)
{
    std::fprintf(out, " held=%.1f slowed=%.1f burning=%.1f stunned=%.1f crippled=%.1f", tally.HeldSeconds,
                 tally.SlowedSeconds, tally.BurningSeconds, tally.StunnedSeconds, tally.CrippledSeconds);
}

// " cues=NAME:n,..." for every cue played, in cue order.
void PrintCues(std::FILE* out, const SSimulationTally& tally)
{
    // Doubles as a flag: the first cue printed brings the heading, later ones a comma, and with no
    // cues nothing is printed at all.
    const char* separator = " cues=";
    for (size_t cue = 0; cue < tally.Cues.size(); ++cue)
        if (tally.Cues[cue])
        {
            std::fprintf(out, "%s%s:%u", separator, SoundCue::Names[cue], tally.Cues[cue]);
            separator = ",";
        }
}

void PrintSecond(std::FILE* out, CGameSimulation& game)
{
    const SSimulationTally& tally = game.GetTally();
    std::fprintf(out, "t=%.0f live=%zu spawned=%u pops=%u escaped=%u lives=%d cash=%.0f", game.GetTime(),
                 game.LivePuffets(), tally.Spawned, tally.Pops, tally.Escaped, game.GetGame().m_Health,
                 std::floor(game.GetGame().m_Cash));
    PrintEffectSeconds(out, tally);
    std::fputc('\n', out);
    for (const CBaseTower* tower : game.Registry().m_pTowerManager->GetLiveTowers())
        PrintTower(out, *tower);
    // The aircraft manager may be absent. The cast relies on its list holding nothing but
    // aircraft.
    if (const CAircraftManager* aircraft = game.Registry().m_pAircraftManager)
        for (const CBaseTower* flying : aircraft->GetLiveTowers())
            PrintAircraft(out, static_cast<const CAircraft&>(*flying));
}

// The totals, the state hash, the effect seconds, the cues played and each live tower's pops.
void PrintEnd(CGameSimulation& game, std::FILE* out)
{
    const SSimulationTally& tally = game.GetTally();
    std::fprintf(out, "END spawned=%u pops=%u escaped=%u lives_lost=%d cash=%.0f hash=%016" PRIx64,
                 tally.Spawned, tally.Pops, tally.Escaped, tally.LivesLost, std::floor(game.GetGame().m_Cash),
                 game.StateHash());
    PrintEffectSeconds(out, tally);
    PrintCues(out, tally);
    for (const CBaseTower* tower : game.Registry().m_pTowerManager->GetLiveTowers())
        std::fprintf(out, " %s=%u", TowerLabel(*tower).c_str(), tower->GetPopCount());
    std::fputc('\n', out);
}

// The pierce of the weapon's first projectile, depth first through its live task tree; -1 when it
// fires none.
int32_t FirstProjectilePierce(CWeapon& weapon)
{
    CWeaponFactory* factory = weapon.GetFactory();
    if (!factory)
        return -1;
    // Builds a separate set of tasks just to look at them. They are owned here and destroyed on
    // return, so the live weapon's own tasks are not used up.
    std::vector<std::unique_ptr<CWeaponTask>> pending = factory->CreateWeaponTasks(weapon);
    while (!pending.empty())
    {
        std::unique_ptr<CWeaponTask> task = std::move(pending.front());
        pending.erase(pending.begin());
        if (task->m_TaskType == TaskType::Projectile)
            return static_cast<const CProjectile&>(*task).m_Settings.PersistCount;
        std::vector<std::unique_ptr<CWeaponTask>> children = factory->CreateSubTasks(*task);
        // Children go to the front in their own order, which makes the search depth first: with A
        // and B pending, and A having A1 and A2, the list becomes A1, A2, B.
        for (size_t i = 0; i < children.size(); ++i)
            pending.insert(pending.begin() + static_cast<std::ptrdiff_t>(i), std::move(children[i]));
    }
    return -1;
}

// "TYPE@X,Y range=R cooldown=C pierce=P": the first weapon's values through the tower's modifiers.
std::string TowerStats(const CBaseTower& tower)
{
    // Slot 0 alone is looked at; a tower with no slots, or with an empty first one, is reported as
    // having no weapon.
    const CWeaponSlot* slot = tower.GetWeaponSlotCount() ? tower.GetWeaponSlot(0) : nullptr;
    CWeapon* weapon = slot ? slot->GetWeapon() : nullptr;
    if (!weapon)
        return TowerLabel(tower) + " no weapon";
    const CModifierStack& stack = tower.GetModifierStack();
    const int32_t pierce = FirstProjectilePierce(*weapon);
    // The -1 of a weapon without a projectile must not pass through the modifiers, which could
    // turn it into a believable number.
    const std::string shownPierce =
        pierce < 0 ? std::string("none")
                   : std::to_string(stack.ModifyPoppingPower(static_cast<float>(pierce)));
    char line[192];
    std::snprintf(line, sizeof line, "%s range=%.1f cooldown=%.3f pierce=%s", TowerLabel(tower).c_str(),
                  stack.ModifyTargetRange(weapon->Settings.TargetRange),
                  stack.ModifyCooldown(weapon->Settings.CooldownTime), shownPierce.c_str());
    return line;
}

// "TYPE@X,Y", optionally followed by ":A/B".
bool ParsePlacement(const std::string& text, SSkySimPlacement& placement)
{
    // Each search starts where the last one ended, so the separators must come in this order. A
    // search from npos finds nothing, which lets one check below cover the earlier failures.
    const size_t at = text.find('@'), comma = text.find(',', at), colon = text.find(':', comma);
    if (at == std::string::npos || at == 0 || comma == std::string::npos)
        return false;
    placement.Type = text.substr(0, at);
    // Without a colon the length passed to the second substr is huge, and substr clips it to the
    // end of the text.
    if (!ParseNumber(text.substr(at + 1, comma - at - 1), placement.X) ||
        !ParseNumber(text.substr(comma + 1, colon - comma - 1), placement.Y))
        return false;
    if (colon == std::string::npos)
        return true;
    // Once a colon is there both levels are needed: "TackTower@100,50:2/1" asks for two upgrades
    // on path A and one on B, while ":2" alone is refused. A failure may leave placement partly
    // filled.
    const size_t slash = text.find('/', colon);
    return slash != std::string::npos &&
           ParseNumber(text.substr(colon + 1, slash - colon - 1), placement.Upgrades[0]) &&
           ParseNumber(text.substr(slash + 1), placement.Upgrades[1]);
}

// The towers a run bought, by purchase number from 1 (refused purchases keep their number), and
// what it does to them. Towers are found by id, so one that has gone is simply not found.
class CSkySimTowers
{
public:
    // Keeps a reference to the game and doesn't own the output; both must outlive this object.
    CSkySimTowers(CGameSimulation& game, std::FILE* out) : m_Game(game), m_Out(out) {}

    void Place(const std::string& type, float x, float y)
    {
        std::string refusal;
        const CBaseTower* tower = m_Game.PlaceTower(type, CVec2(x, y), refusal);
        // A refused purchase still takes a place in the list, so the numbers used by later script
        // lines don't shift.
        m_Ids.push_back(tower ? std::optional<int32_t>(tower->GetTowerId()) : std::nullopt);
        if (tower)
            std::fprintf(m_Out, "PLACED %s@%g,%g\n", type.c_str(), x, y);
        else
            std::fprintf(m_Out, "REFUSED %s@%g,%g: %s\n", type.c_str(), x, y, refusal.c_str());
    }

    // The last tower placed, when it was bought, gets its upgrades, path A first.
    void UpgradeLastPlaced(const uint32_t (&levels)[2])
    {
        // The size of m_Ids is the number of the latest purchase. Levels 2 and 1 give the calls A,
        // A, B, each with its own output line; after a refused purchase each of them prints a
        // refusal.
        for (uint32_t path = 0; path < 2; ++path)
            for (uint32_t level = 0; level < levels[path]; ++level)
                Upgrade(static_cast<uint32_t>(m_Ids.size()), path);
    }

    void Upgrade(uint32_t number, uint32_t path)
    {
        const char pathName = path == 0 ? 'A' : 'B';
        CBaseTower* tower = Find(number);
        // This text survives only when the tower isn't found; otherwise UpgradeTower runs and can
        // put its own reason there.
        std::string refusal = "no tower " + std::to_string(number);
        if (tower && m_Game.UpgradeTower(*tower, path, refusal))
            std::fprintf(m_Out, "UPGRADED %s %d/%d\n", TowerLabel(*tower).c_str(), tower->GetUpgradeLevel(0),
                         tower->GetUpgradeLevel(1));
        else
            std::fprintf(m_Out, "REFUSED upgrade %s %c: %s\n", Name(tower, number).c_str(), pathName,
                         refusal.c_str());
    }

    // As the player's touch aims a tower of a position mode.
    void Target(uint32_t number, float x, float y)
    {
        CBaseTower* tower = Find(number);
        if (!tower)
        {
            std::fprintf(m_Out, "REFUSED target %u: no tower %u\n", number, number);
            return;
        }
        tower->SetTargetPosition(x, y);
        std::fprintf(m_Out, "TARGET %s %g,%g\n", TowerLabel(*tower).c_str(), x, y);
    }

    // As the ability bar fires a weapon.
    void Fire(uint32_t number, uint32_t slotIndex)
    {
        CBaseTower* tower = Find(number);
        const CWeaponSlot* slot = tower ? tower->GetWeaponSlot(slotIndex) : nullptr;
        CWeapon* weapon = slot ? slot->GetWeapon() : nullptr;
        // Picks the reason before the attempt: a missing tower first, then an empty slot. "not
        // ready" is left for the case where the weapon exists but the attempt below fails.
        const std::string refusal = !tower    ? "no tower " + std::to_string(number)
                                    : !weapon ? std::string("no weapon in the slot")
                                              : std::string("not ready");
        if (weapon && TryFireWeaponAtTarget(weapon, &m_Game.Registry()))
            std::fprintf(m_Out, "FIRED %s slot %u\n", TowerLabel(*tower).c_str(), slotIndex);
        else
            std::fprintf(m_Out, "REFUSED fire %s slot %u: %s\n", Name(tower, number).c_str(), slotIndex,
                         refusal.c_str());
    }

    // As the player's taps on every pickup: what the pickups drew and what the game credited.
    void Collect()
    {
        // Summed before CollectAll, while the pickups can still be collected. Each amount is cut
        // to a whole number by itself: two pickups of 25 at a multiplier of 1.5 count 37 each, 74
        // together and not 75.
        uint64_t drawn = 0;
        for (const CWeaponTask* task : m_Game.Registry().m_pWeaponTaskManager->GetObjects())
            if (task->m_TaskType == TaskType::Collectable)
                if (const auto* collectable = static_cast<const CCollectableTask*>(task);
                    collectable->CanCollect())
                    drawn += static_cast<uint64_t>(collectable->MoneyMultiplier *
                                                   static_cast<float>(collectable->MoneyAmount));
        // The tally counts from the start of the game, so the credit of this collection is the
        // difference around the call.
        const uint64_t before = m_Game.GetTally().CashGranted;
        const uint32_t collected = m_Game.CollectAll();
        std::fprintf(m_Out, "COLLECTED %u drawn=%" PRIu64 " granted=%" PRIu64 "\n", collected, drawn,
                     m_Game.GetTally().CashGranted - before);
    }

    // As a choice screen's tap: tower number's waiting task takes tower chosen.
    void Choose(uint32_t number, uint32_t chosenNumber)
    {
        CBaseTower* tower = Find(number);
        CBaseTower* chosen = Find(chosenNumber);
        bool taken = false;
        // Offers the choice to each live task of the tower until one takes it; stopping there
        // keeps a single tap from answering two tasks.
        if (tower && chosen)
            for (CWeaponTask* task : m_Game.Registry().m_pWeaponTaskManager->GetObjects())
                if (task->GetTower() == tower && !task->IsTerminated() && task->TakeTowerChoice(*chosen))
                {
                    taken = true;
                    break;
                }
        if (taken)
            std::fprintf(m_Out, "CHOSE %s -> %s\n", TowerLabel(*tower).c_str(), TowerLabel(*chosen).c_str());
        else
            std::fprintf(m_Out, "REFUSED choose %s %s: %s\n", Name(tower, number).c_str(),
                         Name(chosen, chosenNumber).c_str(),
                         !tower || !chosen ? "no such tower" : "no task waits on a choice");
    }

    // After each step: "STATS" when a watched tower's values change, "ADDED" when a tower made by a
    // task joins, "REMOVED" when any tower leaves.
    void Watch(const std::vector<uint32_t>& statsTowers)
    {
        // The stored text starts empty, so a tower's first look prints a STATS line. A number that
        // isn't found, because the purchase was refused or the tower has gone, is passed over in
        // silence.
        for (uint32_t number : statsTowers)
            if (const CBaseTower* tower = Find(number))
                if (std::string stats = TowerStats(*tower); stats != m_LastStats[number])
                {
                    std::fprintf(m_Out, "STATS t=%.2f %s\n", m_Game.GetTime(), stats.c_str());
                    m_LastStats[number] = std::move(stats);
                }
        // Compares the live towers with those of the previous call. Towers placed by purchase get
        // no ADDED line, as Place has already reported them, but they are remembered here for
        // REMOVED.
        std::map<int32_t, std::string> live;
        for (const CBaseTower* tower : m_Game.Registry().m_pTowerManager->GetLiveTowers())
        {
            live.emplace(tower->GetTowerId(), TowerLabel(*tower));
            if (tower->m_CreatedByTask && !m_LiveLabels.contains(tower->GetTowerId()))
                std::fprintf(m_Out, "ADDED %s t=%.2f\n", TowerLabel(*tower).c_str(), m_Game.GetTime());
        }
        // The tower object may no longer exist, so its label comes from the copy saved at the last
        // call.
        for (const auto& [id, label] : m_LiveLabels)
            if (!live.contains(id))
                std::fprintf(m_Out, "REMOVED %s t=%.2f\n", label.c_str(), m_Game.GetTime());
        m_LiveLabels = std::move(live);
    }

    // Returns null for number 0, a number not yet reached, a refused purchase or a tower that has
    // left. The pointer is looked up anew for each action and not stored, because towers can go
    // away between steps.
    CBaseTower* Find(uint32_t number) const
    {
        if (number == 0 || number > m_Ids.size() || !m_Ids[number - 1])
            return nullptr;
        return m_Game.Registry().m_pTowerManager->FindTowerById(*m_Ids[number - 1]);
    }

private:
    // Falls back to the purchase number, so that a refusal can name a tower that isn't there.
    static std::string Name(const CBaseTower* tower, uint32_t number)
    {
        return tower ? TowerLabel(*tower) : std::to_string(number);
    }

    CGameSimulation& m_Game;
    std::FILE* m_Out;
    // Index is the purchase number minus 1; an empty entry is a refused purchase.
    std::vector<std::optional<int32_t>> m_Ids;
    std::map<uint32_t, std::string> m_LastStats;
    // Tower id to label, as of the last Watch.
    std::map<int32_t, std::string> m_LiveLabels;
};

// "A-B" with 0 <= A <= B.
bool ParseRoundRange(const std::string& text, int32_t& first, int32_t& last)
{
    const size_t dash = text.find('-');
    // A range starting with a dash fails, since the text before it is empty; "5-3" fails on the
    // order and "4-4" is one round.
    return dash != std::string::npos && ParseNumber(text.substr(0, dash), first) &&
           ParseNumber(text.substr(dash + 1), last) && first >= 0 && first <= last;
}

// A round that has not ended after an hour of game time is given up.
constexpr uint64_t MaxRoundSteps = 3600 * 60;

// Steps the game once, after the hits on the first puffet that fall before the step's end.
class CSkySimRun
{
public:
    // Escapes are shown on escapesOut as they happen (a timed run); a run of rounds sums them
    // per round and passes null.
    CSkySimRun(CGameSimulation& game, const SSkySimOptions& options, std::FILE* escapesOut,
               CSimulatedBoss* boss = nullptr)
        : m_Game(game), m_Options(options), m_Out(escapesOut), m_pBoss(boss)
    {
    }

    void Step()
    {
        const double stepEnd = m_Game.GetTime() + CGameSimulation::StepSeconds;
        // The due time is worked out as a multiple of the interval and not by repeated adding, so
        // rounding errors don't pile up: with 0.5 the hits fall at 0.5, 1.0 and 1.5. The small
        // tolerance keeps a hit due exactly at the step's end in this step. An interval of 0 means
        // no hits, and without that test the loop would not end.
        for (;
             m_Options.PopEvery > 0 && static_cast<double>(m_Hits + 1) * m_Options.PopEvery <= stepEnd + 1e-9;
             ++m_Hits)
            m_Game.DamageFirst(1.0f);
        // The game moves before the boss, so the boss acts on the state this step has produced.
        m_Game.Step();
        if (m_pBoss)
            m_pBoss->Step();
        const std::vector<double>& escapes = m_Game.GetTally().EscapeTimes;
        // EscapeTimes grows over the whole run; the counter remembers how much of it is already
        // printed.
        for (; m_Out && m_EscapesShown < escapes.size(); ++m_EscapesShown)
            std::fprintf(m_Out, "ESCAPE t=%.2f\n", escapes[m_EscapesShown]);
    }

private:
    CGameSimulation& m_Game;
    // A reference, so the options must outlive the run.
    const SSkySimOptions& m_Options;
    std::FILE* m_Out; // null: escapes are not shown
    CSimulatedBoss* m_pBoss;
    // Hits dealt since the start; together with PopEvery it gives the time of the next one.
    uint64_t m_Hits = 0;
    size_t m_EscapesShown = 0;
};

// The round being played from a script or a round range, and the totals before it.
struct SSkySimRound
{
    int32_t Number = 0; // 0: none
    uint64_t StartStep = 0;
    // A full copy of the running totals, since the tally isn't reset between rounds; the round's
    // own numbers are differences from it.
    SSimulationTally Before;
};

void StartScriptRound(CGameSimulation& game, SSkySimRound& round, int32_t number)
{
    // The snapshot is taken before StartRound, so that anything the start itself changes counts
    // for this round.
    round = {number, game.GetSteps(), game.GetTally()};
    game.StartRound(number);
}

// Ends the round once it is over (or has run for an hour) and prints its line.
void EndScriptRoundWhenOver(CGameSimulation& game, SSkySimRound& round, std::FILE* out)
{
    const bool over = game.IsRoundOver();
    // The limit is 3600 * 60 = 216000 steps from the round's start. It keeps a round that can't
    // finish from holding up the script for good.
    if (!round.Number || (!over && game.GetSteps() - round.StartStep < MaxRoundSteps))
        return;
    if (!over)
        std::fprintf(stderr, "skysim: round %d did not end within an hour of game time\n", round.Number);
    // Comes before the numbers are read, so that the line includes what ending the round changes.
    game.EndRound();
    const SSimulationTally& after = game.GetTally();
    std::fprintf(out, "ROUND %d spawned=%u escaped=%u lives_lost=%d lives=%d\n", round.Number,
                 after.Spawned - round.Before.Spawned, after.Escaped - round.Before.Escaped,
                 after.LivesLost - round.Before.LivesLost, game.GetGame().m_Health);
    // Marks that no round is running, which lets PlayScript start the next one.
    round.Number = 0;
}

void RunScriptLine(const SScriptLine& line, CSkySimTowers& towers)
{
    switch (line.Action)
    {
    case SScriptLine::eAction::Place:
        towers.Place(line.TowerType, line.X, line.Y);
        break;
    case SScriptLine::eAction::Upgrade:
        towers.Upgrade(line.Tower, line.Path);
        break;
    case SScriptLine::eAction::Target:
        towers.Target(line.Tower, line.X, line.Y);
        break;
    case SScriptLine::eAction::Fire:
        towers.Fire(line.Tower, line.Slot);
        break;
    case SScriptLine::eAction::Collect:
        towers.Collect();
        break;
    case SScriptLine::eAction::Choose:
        towers.Choose(line.Tower, line.Chosen);
        break;
    // Handled by PlayScript, because a round line may have to wait.
    case SScriptLine::eAction::Round:
        break;
    }
}

// Runs each line at its time; a round line also waits for the round before it to be over, and
// the lines after it wait with it. Plays on until the last round is over.
void PlayScript(CGameSimulation& game, CSkySimRun& run, CSkySimTowers& towers,
                const std::vector<SScriptLine>& lines, const std::vector<uint32_t>& statsTowers,
                std::FILE* out)
{
    SSkySimRound round;
    size_t next = 0;
    for (;;)
    {
        // Comes first, so that a round which has just ended lets the next round line start in the
        // same pass, without an idle step between them.
        EndScriptRoundWhenOver(game, round, out);
        // Lines are taken strictly in order and compared with a small tolerance, as the game time
        // is a floating-point number. When a round line has to wait, break leaves next on it, so
        // it is tried again after the following step.
        for (; next < lines.size() && lines[next].Time <= game.GetTime() + 1e-9; ++next)
        {
            const SScriptLine& line = lines[next];
            if (line.Action != SScriptLine::eAction::Round)
                RunScriptLine(line, towers);
            else if (round.Number)
                break;
            else
                StartScriptRound(game, round, line.Round);
        }
        // Runs after the lines and before the exit test, so changes made by the last lines are
        // still reported.
        towers.Watch(statsTowers);
        if (next == lines.size() && !round.Number)
            return;
        run.Step();
    }
}

// "--rounds A-B": each round from the end of the one before.
std::vector<SScriptLine> RoundRangeScript(int32_t first, int32_t last)
{
    // The lines need no times of their own, because PlayScript holds each round line until the
    // round before it is over.
    std::vector<SScriptLine> lines;
    for (int32_t round = first; round <= last; ++round)
    {
        SScriptLine& line = lines.emplace_back();
        line.Action = SScriptLine::eAction::Round;
        line.Round = round;
    }
    return lines;
}

// A profile file: one JSON object, plain or in the save's protected format ("Profile.save").
std::optional<json_spirit::mObject> ReadProfile(const std::string& path)
{
    std::error_code failure;
    std::ifstream file(path, std::ios::binary);
    std::string bytes;
    // The check for a regular file matters because opening a directory as a stream can succeed on
    // Linux; the error code keeps the check from throwing. Whatever goes wrong leaves bytes empty
    // and ends in the one message below.
    if (std::filesystem::is_regular_file(path, failure) && file)
        bytes.assign(std::istreambuf_iterator<char>(file), {});
    json_spirit::mValue value;
    if (!bytes.empty() &&
        CJSONWrapper(nullptr).ParseJSONData(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), value, true) &&
        value.type() == json_spirit::obj_type)
        return value.get_obj();
    std::fprintf(stderr, "skysim: %s: not a profile (a JSON object)\n", path.c_str());
    return std::nullopt;
}

std::optional<std::vector<SScriptLine>> ReadScript(const std::string& path)
{
    std::string error;
    std::optional<std::vector<SScriptLine>> lines;
    // Reading and parsing share the error text, so the message below fits whichever step failed.
    if (const std::optional<std::string> text = ReadScriptFile(path, error))
        lines = ParseSimulationScript(*text, error);
    if (!lines)
        std::fprintf(stderr, "skysim: %s: %s\n", path.c_str(), error.c_str());
    return lines;
}

void PrintBossSecond(std::FILE* out, const CSimulatedBoss& boss)
{
    const SBossReport report = boss.Report();
    if (!report.Present)
        std::fprintf(out, "BOSS gone");
    else
        std::fprintf(out, "BOSS health=%.0f section=%d shield=%.0f", std::ceil(report.Health), report.Section,
                     std::ceil(report.Shield));
    std::fprintf(out, " rebuilds=%u releases=", report.Rebuilds);
    const char* separator = "";
    for (uint32_t type : boss.GetReleased())
    {
        const char* name = NameOfBit(PuffetType::Names, type);
        // NameOfBit may give null for a type without a name, which must not reach the %s.
        std::fprintf(out, "%s%s", separator, name ? name : "?");
        separator = ",";
    }
    std::fprintf(out, " volleys=%u stunned=%zu slowed=%zu flying=%zu\n", report.Volleys, report.Stunned,
                 report.Slowed, report.Flying);
}

// A boss attack plays in place of the start round.
void PlaySeconds(CGameSimulation& game, CSkySimRun& run, CSkySimTowers& towers, const SSkySimOptions& options,
                 std::FILE* out, const CSimulatedBoss* boss)
{
    if (!boss)
        game.StartRound(game.GetStartRound());
    // Rounded, because a division that comes out just below a whole number would lose a step if
    // cut off: 2.5 seconds at 60 steps a second must be 150 steps, not 149.
    const auto steps = static_cast<uint64_t>(std::llround(options.Seconds / CGameSimulation::StepSeconds));
    const auto perSecond = static_cast<uint64_t>(std::llround(1.0 / CGameSimulation::StepSeconds));
    while (game.GetSteps() < steps)
    {
        // Watching before the step also reports the towers as they stand at the start, before
        // anything has moved.
        towers.Watch(options.Stats);
        run.Step();
        // Counting steps instead of comparing times gives one report per full second. A run
        // shorter than that goes straight to the END line.
        if (game.GetSteps() % perSecond != 0)
            continue;
        PrintSecond(out, game);
        if (boss)
            PrintBossSecond(out, *boss);
    }
}

} // namespace

bool ParseSkySimArguments(const std::vector<std::string>& arguments, SSkySimOptions& options,
                          std::string& error)
{
    // Maps each option with a value to a function that stores it and returns whether it is
    // acceptable; the comma expressions assign first and then give the verdict. A repeated option
    // replaces the earlier value, except "--place" and "--stats", which add an entry each time.
    const std::map<std::string, std::function<bool(const std::string&)>> readers = {
        {"--asset-root", [&](const std::string& v) { return options.AssetRoot = v, true; }},
        {"--map", [&](const std::string& v) { return options.Map = v, !v.empty(); }},
        {"--difficulty", [&](const std::string& v) { return options.Difficulty = v, !v.empty(); }},
        {"--modes",
         [&](const std::string& v) { return options.Modes = SplitList(v), !options.Modes.empty(); }},
        {"--wave", [&](const std::string& v) { return options.Waves = v, true; }},
        {"--round", [&](const std::string& v) { return ParseNumber(v, options.Round) && options.Round > 0; }},
        {"--rounds",
         [&](const std::string& v) { return ParseRoundRange(v, options.FirstRound, options.LastRound); }},
        {"--pop-every",
         [&](const std::string& v) { return ParseNumber(v, options.PopEvery) && options.PopEvery >= 0; }},
        {"--seconds",
         [&](const std::string& v) { return ParseNumber(v, options.Seconds) && options.Seconds >= 0; }},
        {"--seed", [&](const std::string& v) { return ParseNumber(v, options.Seed); }},
        {"--place", [&](const std::string& v) { return ParsePlacement(v, options.Places.emplace_back()); }},
        {"--script", [&](const std::string& v) { return options.Script = v, !v.empty(); }},
        {"--profile", [&](const std::string& v) { return options.Profile = v, !v.empty(); }},
        {"--boss", [&](const std::string& v) { return options.Boss = v, !v.empty(); }},
        {"--boss-level",
         [&](const std::string& v) { return ParseNumber(v, options.BossLevel) && options.BossLevel > 0; }},
        {"--boss-health",
         [&](const std::string& v) { return ParseNumber(v, options.BossHealth) && options.BossHealth >= 0; }},
        {"--stats", [&](const std::string& v)
         { return ParseNumber(v, options.Stats.emplace_back()) && options.Stats.back() > 0; }},
    };
    for (size_t i = 0; i < arguments.size();)
    {
        // The switches without a value.
        if (arguments[i] == "--reverse" || arguments[i] == "--cache-weapons")
        {
            (arguments[i] == "--reverse" ? options.Reverse : options.CacheWeapons) = true;
            ++i;
            continue;
        }
        const auto reader = readers.find(arguments[i]);
        // The order of the tests matters: the option must be known and a value must follow before
        // the reader is called. On failure the options may be half changed and shouldn't be used.
        if (reader == readers.end() || i + 1 >= arguments.size() || !reader->second(arguments[i + 1]))
        {
            error = "bad option " + arguments[i];
            return false;
        }
        i += 2;
    }
    // A round range counts as given when LastRound is not below FirstRound; RunSkySim uses the
    // same test.
    if (!options.Script.empty() && options.LastRound >= options.FirstRound)
    {
        error = "--script and --rounds cannot be combined";
        return false;
    }
    return true;
}

// Returns 0 after a full run, 1 when the game can't be set up, and 2 when the waves, script,
// profile or boss are not usable. The waves and files are checked before the game is created, so
// those mistakes end the run early.
int RunSkySim(const SSkySimOptions& options, std::FILE* out)
{
    std::string error;
    const auto waves = ParseWaves(options.Waves, error);
    // The text is parsed even when empty, but a failure counts only if waves were asked for.
    if (!options.Waves.empty() && !waves)
    {
        std::fprintf(stderr, "skysim: %s\n", error.c_str());
        return 2;
    }
    std::optional<std::vector<SScriptLine>> script;
    if (!options.Script.empty() && !(script = ReadScript(options.Script)))
        return 2;
    // A round range becomes a script, so PlayScript serves both and the choice below has just two
    // branches.
    if (!script && options.LastRound >= options.FirstRound)
        script = RoundRangeScript(options.FirstRound, options.LastRound);
    std::optional<json_spirit::mObject> profile;
    if (!options.Profile.empty() && !(profile = ReadProfile(options.Profile)))
        return 2;
    // Declared before the game, which gets a pointer to it, so that it is destroyed after the
    // game. The archive is mounted first, so that setup can already read from it.
    CLinuxFileIO files;
    files.SetAssetRoot(options.AssetRoot);
    MountDataArchive(files);
    CGameSimulation game(&files);
    SSimulationSetup setup{options.Map, options.Modes,  options.Difficulty, options.Round, options.Seed,
                           {},          options.Reverse};
    if (waves)
        setup.Waves = *waves;
    setup.CacheWeapons = options.CacheWeapons;
    setup.Profile = std::move(profile);
    if (!game.Setup(setup))
    {
        std::fprintf(stderr, "skysim: the game could not be set up (see the log)\n");
        return 1;
    }
    CSkySimTowers towers(game, out);
    // The towers are bought before the boss appears and before the first step, and they take the
    // purchase numbers from 1 in the order of the options.
    for (const SSkySimPlacement& place : options.Places)
    {
        towers.Place(place.Type, place.X, place.Y);
        towers.UpgradeLastPlaced(place.Upgrades);
    }
    // Declared after the game it refers to, so it is destroyed first. It stays null without a
    // boss, and CSkySimRun and PlaySeconds both test for that.
    std::unique_ptr<CSimulatedBoss> boss;
    if (!options.Boss.empty())
    {
        boss = std::make_unique<CSimulatedBoss>(game);
        if (!boss->Spawn(options.Boss, options.BossLevel, options.BossHealth, options.Seed, error))
        {
            std::fprintf(stderr, "skysim: %s\n", error.c_str());
            return 2;
        }
    }
    // A script reports escapes as sums per round, so the single ESCAPE lines are turned off with
    // null.
    CSkySimRun run(game, options, script ? nullptr : out, boss.get());
    // A boss given along with a script is still stepped by run, but its lines per second are
    // printed by PlaySeconds alone.
    if (script)
        PlayScript(game, run, towers, *script, options.Stats, out);
    else
        PlaySeconds(game, run, towers, options, out, boss.get());
    PrintEnd(game, out);
    return 0;
}
