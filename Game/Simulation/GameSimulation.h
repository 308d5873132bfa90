#pragma once

#include "Events/EventManager.h"
#include "Events/Observer.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Objects/Maps/Paths/Graph/SparseGraph.h"
#include "Game/Objects/Maps/Paths/Path.h"
#include "Game/Simulation/WaveShorthand.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBaseFileIO;
class CGameProfile;
class CGameRules;
class CGameSystemPointers;

// What a game is played on and under.
struct SSimulationSetup
{
    std::string Map = "zedezo_lane";
    // Mode files, most general first; empty: the default, the difficulty's and the map's file.
    std::vector<std::string> Modes;
    std::string Difficulty = "Medium";
    int32_t Round = 1;
    uint32_t Seed = 1;
};

// What the game has seen so far.
struct SSimulationTally
{
    uint32_t Spawned = 0;
    uint32_t Pops = 0;
    uint32_t Escaped = 0;
    int32_t LivesLost = 0;
    std::vector<double> EscapeTimes; // game seconds
};

// The game's combat without a screen: rules from a mode list, the map's path, waves of puffets
// in fixed steps of 1/60 s, escapes costing lives and pops paying cash. Screens and tools
// drive it; it draws nothing. Main thread only.
class CGameSimulation : public CObserver<CPuffetEscapedEvent>, public CObserver<CPuffetPoppedEvent>
{
public:
    static constexpr double StepSeconds = 1.0 / 60.0;
    // The grid of the puffet manager covers this screen, at offset (0, 0).
    static constexpr int32_t ScreenWidth = 480;
    static constexpr int32_t ScreenHeight = 320;

    // Reads its files (the data archive, mounted by the caller, or loose ones) through fileIO.
    explicit CGameSimulation(CBaseFileIO* fileIO);
    ~CGameSimulation() override;
    CGameSimulation(const CGameSimulation&) = delete;
    CGameSimulation& operator=(const CGameSimulation&) = delete;

    // False, logged, when the rules or the map's path do not load.
    bool Setup(const SSimulationSetup& setup);
    // Waves start counting from the current time.
    void AddWaves(const std::vector<SWaveSpec>& waves);
    // Spawns what is due, then advances the game by one step.
    void Step();
    // Damage with no damage type (no immunity applies) to the puffet furthest along; false
    // when there is none.
    bool DamageFirst(float amount);

    // FNV-1a over lives, cash, round and each live puffet's type, health, effects and distance
    // (to 1/64), in the manager's order; never ids or addresses.
    uint64_t StateHash() const;

    double GetTime() const { return static_cast<double>(m_Steps) * StepSeconds; }
    uint64_t GetSteps() const { return m_Steps; }
    const SSimulationTally& GetTally() const { return m_Tally; }
    const CGameProfile& GetGame() const { return *m_pGame; }
    size_t LivePuffets() const;
    CGameSystemPointers& Registry() { return *m_pRegistry; }

    void HandleEvent(CPuffetEscapedEvent* event) override;
    void HandleEvent(CPuffetPoppedEvent* event) override;

private:
    struct SPendingSpawn
    {
        double Time;
        uint32_t PuffetType;
        bool Camo;
        bool Regrow;
    };

    bool LoadPath(const std::string& map);
    bool LoadRules(const std::vector<std::string>& modes);
    void ReadStartingValues(const std::vector<std::string>& modes);
    void SpawnDue();
    void Spawn(const SPendingSpawn& spawn);
    // Cash of one pop worth value under the rules of the current round.
    void PayCash(float value);

    CBaseFileIO* m_pFileIO;
    CEventManager m_Events;
    std::unique_ptr<CGameSystemPointers> m_pRegistry;
    std::unique_ptr<CGameRules> m_pRules;
    std::unique_ptr<CGameProfile> m_pGame;
    CSparseGraph m_Graph;
    std::unique_ptr<CPath> m_pPath;
    std::vector<SPendingSpawn> m_Pending; // by time, then by order of adding
    uint64_t m_Steps = 0;
    SSimulationTally m_Tally;
};
