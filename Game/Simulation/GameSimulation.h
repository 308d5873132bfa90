#pragma once

#include "Events/EventManager.h"
#include "Events/Observer.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Events/RewardEvents.h"
#include "Game/Events/WeaponEvents.h"
#include "Game/Factories/LabAdjustments.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Simulation/WaveShorthand.h"
#include "Math/Vec2.h"
#include "Utilities/JsonSpirit.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CBaseFileIO;
class CBaseTower;
class CGameProfile;
class CGameRules;
class CGameSystemPointers;
class IGameStepWatcher;
class CMap;
class CTextureLoader;
class CTextureManager;

// What a game is played on and under.
struct SSimulationSetup
{
    std::string Map = "zedezo_lane"; // an id of the track list
    // Mode files, most general first; empty: the default, the difficulty's and the map's file.
    std::vector<std::string> Modes;
    std::string Difficulty = "Medium";
    // 0: the first round of the modes' setup.
    int32_t StartRound = 0;
    // The game's seed: generated rounds and random path modifiers draw from it.
    uint32_t Seed = 1;
    // When given, the only round file: one round of these waves, at the start round.
    std::vector<SWaveSpec> Waves;
    // Puffets walk the track the other way.
    bool Reverse = false;
    // As the game at start-up: a weapon caching run builds the upgraded task trees first.
    bool CacheWeapons = false;
    // The player's profile, as keys of its save over a new profile's: the towers it has unlocked,
    // its rank and its tower experience open towers and upgrades as the game's menus do, and its
    // active lab items and specialty building change the towers, the rules and the setup as in a
    // game. Absent: nothing is locked.
    std::optional<json_spirit::mObject> Profile = std::nullopt;
};

// What the game has seen so far.
struct SSimulationTally
{
    uint32_t Spawned = 0;
    uint32_t Pops = 0;
    uint32_t Escaped = 0;
    int32_t LivesLost = 0;
    std::vector<double> EscapeTimes; // game seconds
    // Puffet-seconds: held in place (frozen, stunned, crippled, carried), slowed below their own
    // speed, burning, and under a stun and a cripple.
    double HeldSeconds = 0.0;
    double SlowedSeconds = 0.0;
    double BurningSeconds = 0.0;
    double StunnedSeconds = 0.0;
    double CrippledSeconds = 0.0;
    // Cash and lives granted by collectables and banks (CGiveMoneyEvent, CGiveLivesEvent).
    uint64_t CashGranted = 0;
    int32_t LivesGranted = 0;
    // The sound cues played, by cue number.
    std::array<uint32_t, SoundCue::Count> Cues{};
};

// The game's combat without a screen: rules and the setup from a mode list, the map (its
// paths, mask, props and definition, with its starting towers), towers placed by the caller,
// rounds from the round files in fixed steps of 1/60 s, escapes costing lives and pops paying
// cash. It stands in for the game screen's round flow. Screens and tools drive it; it draws
// nothing. Main thread only.
class CGameSimulation : public CObserver<CPuffetEscapedEvent>,
                        public CObserver<CPuffetPoppedEvent>,
                        public CObserver<CPuffetSpawnedEvent>,
                        public CObserver<CGiveMoneyEvent>,
                        public CObserver<CGiveLivesEvent>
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

    // False, logged, when the map is not on the track list, or its rules or the map do not load.
    bool Setup(const SSimulationSetup& setup);
    // Buys a tower of the type (a tower definition's name) at the position when the map's
    // placement rules allow it and the cash covers its price, seeded with the game's seed.
    // The tower bought; otherwise null, with the reason: a placement rule's name
    // (PlacementRefusalName), "no tower definition", "locked" (the profile has not unlocked the
    // type), or "too expensive (price, cash cash)".
    CBaseTower* PlaceTower(const std::string& type, const CVec2& position, std::string& refusal);
    // Buys the tower's next upgrade on the path (0 is A, 1 is B) at its price under the rules.
    // Otherwise false, with the reason: "no further upgrade", "rank R needed" or "experience X
    // needed" (the profile's, for the upgrade's gateway), "too expensive (price, cash cash)", or
    // "not applied" when the tower manager refuses it (nothing is charged then).
    bool UpgradeTower(CBaseTower& tower, uint32_t path, std::string& refusal);
    // The setup's first round.
    int32_t GetStartRound() const { return m_StartRound; }

    // Starts round n: its waves release puffets from the next step on.
    void StartRound(int32_t round);
    // Whether the round has released every puffet and none is left in play.
    bool IsRoundOver() const;
    // What the game screen does when a round is over: the round stops running, its end is
    // announced and the round bonus is paid.
    void EndRound();
    // Advances the game by one step; the watcher, when given, hears each part of it end.
    void Step(IGameStepWatcher* watcher = nullptr);
    // Damage with no damage type (no immunity applies) to the puffet furthest along; false
    // when there is none.
    bool DamageFirst(float amount);

    // Taps every collectable on the map that can be collected; how many were.
    uint32_t CollectAll();

    // GameStateHash of this game.
    uint64_t StateHash() const;

    double GetTime() const { return static_cast<double>(m_Steps) * StepSeconds; }
    uint64_t GetSteps() const { return m_Steps; }
    const SSimulationTally& GetTally() const { return m_Tally; }
    const CGameProfile& GetGame() const { return *m_pGame; }
    size_t LivePuffets() const;
    CGameSystemPointers& Registry() { return *m_pRegistry; }
    CMap& GetMap() { return *m_pMap; }

    void HandleEvent(CPuffetEscapedEvent* event) override;
    void HandleEvent(CPuffetPoppedEvent* event) override;
    void HandleEvent(CPuffetSpawnedEvent* event) override;
    // The game screen's rewards: cash while it can be earned, lives while the game runs.
    void HandleEvent(CGiveMoneyEvent* event) override;
    void HandleEvent(CGiveLivesEvent* event) override;

private:
    bool IsOnTrackList(const std::string& map) const;
    bool LoadMap(const SSimulationSetup& setup);
    SLabLoadout ProfileLabLoadout(const SSimulationSetup& setup) const;
    bool LoadRules(const SSimulationSetup& setup, const std::vector<std::string>& modes);
    void StartGame(const SSimulationSetup& setup);
    // The waves as a one-round file that defines the start round.
    void UseWaveRoundFile(const std::vector<SWaveSpec>& waves);
    // "too expensive (price, cash cash)" when the cash does not cover the price.
    // The gateway of the tower's next upgrade on the path holds it back for the profile.
    bool IsUpgradeLocked(const CBaseTower& tower, uint32_t path, std::string& refusal) const;
    bool CanAfford(int32_t price, std::string& refusal) const;
    // Cash of one pop worth value under the rules of the current round.
    void PayCash(float value);
    // Adds one step to the effect seconds of every live puffet.
    void TallyEffects();
    // Counts the cues played since the last step.
    void TallyCues();

    CBaseFileIO* m_pFileIO;
    CEventManager m_Events;
    // Sprite records and compounds (the props, the towers' sprites); nothing is uploaded.
    std::unique_ptr<CTextureLoader> m_pTextureLoader;
    std::unique_ptr<CTextureManager> m_pTextures;
    std::unique_ptr<CGameSystemPointers> m_pRegistry;
    std::unique_ptr<CGameRules> m_pRules;
    std::unique_ptr<CGameProfile> m_pGame;
    // Published in the registry while the game runs.
    std::unique_ptr<CMap> m_pMap;
    uint32_t m_Seed = 1;
    int32_t m_StartRound = 1;
    uint64_t m_Steps = 0;
    SSimulationTally m_Tally;
};
