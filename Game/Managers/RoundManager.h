#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CGameSystemPointers;
class CRound;
class CRoundBonus;
class CRoundFactory;
struct SSpecialtyInventoryBonus;
struct GameTime;

// Holds the round being played: builds it from the game's round files (or has the round
// factory make one up), runs it every step and announces its start. It also keeps the round
// bonuses: tower agents given every few rounds or at given rounds. Main thread only.
class CRoundManager
{
public:
    explicit CRoundManager(CGameSystemPointers* systemPointers = nullptr);
    ~CRoundManager();
    CRoundManager(const CRoundManager&) = delete;
    CRoundManager& operator=(const CRoundManager&) = delete;

    void SetSystemPointers(CGameSystemPointers* systemPointers) { m_pSystemPointers = systemPointers; }

    // Round files are tried in the order added; a name already listed is not added again.
    void AddRoundFile(const std::string& name);
    const std::vector<std::string>& GetRoundFiles() const { return m_RoundFiles; }

    // Builds round n (nothing for n below 0) at the level the rules' "RoundStep" gives it: in
    // the endless mode a generated round, otherwise from the first round file that defines the
    // level, else a freeplay round. Sends CRoundStartedEvent.
    void StartRound(int32_t round);
    void StartNextRound() { StartRound(m_RoundNumber + 1); }
    // Runs the round, unless the game has finished.
    void Process(const GameTime& time);

    // True without a round.
    bool IsRoundComplete() const;
    float GetRoundDuration() const;
    int32_t GetStrengthTotal() const;
    const CRound* GetCurrentRound() const { return m_pCurrentRound.get(); }

    int32_t GetRoundNumber() const { return m_RoundNumber; }
    // For a game resumed at a round; the round itself is built by StartRound.
    void SetRoundNumber(int32_t round) { m_RoundNumber = round; }
    bool IsRoundRunning() const { return m_RoundRunning; }
    // The game screen clears it when a round is over.
    void SetRoundRunning(bool running) { m_RoundRunning = running; }

    // At a game's start or load: round files are read afresh and the bonuses set up again.
    // A new game also gets the bonuses given once at the start.
    void ResetRoundBonuses(bool newGame);
    // Applies the bonus stored under the round, when the rules give free towers.
    void ApplyRoundBonus(uint32_t round);
    // Applies, in ascending period, each periodic bonus whose period divides the round; a period
    // of 0 applies at round 0 only.
    void ApplyPeriodicBonuses(uint32_t round);
    // Stores a bonus given every period rounds, replacing (and deleting) one of the same period.
    void SetPeriodicBonus(uint32_t period, std::unique_ptr<CRoundBonus> bonus);
    // Stores a bonus given at one round, replacing one stored there. ResetRoundBonuses makes
    // these afresh.
    void SetRoundBonus(uint32_t round, std::unique_ptr<CRoundBonus> bonus);

    // Between games: no round, no round files, not running, round 0, no periodic bonuses. The
    // bonuses of given rounds stay until ResetRoundBonuses.
    void Reset();

    // The round factory's index for a round number: "RoundStep" × (round − 1) + 1, truncated.
    uint32_t GetRoundLevel(int32_t round) const;

private:
    std::unique_ptr<CRound> BuildRound(CRoundFactory& factory);
    void SetupRoundBonuses(bool newGame);
    void SetupSpecialtyBonuses(bool newGame);
    std::unique_ptr<CRoundBonus> MakeInventoryBonus(const SSpecialtyInventoryBonus& bonus) const;
    void SetupFreeTowers(bool newGame);

    CGameSystemPointers* m_pSystemPointers;
    std::unique_ptr<CRound> m_pCurrentRound;
    std::vector<std::string> m_RoundFiles;
    int32_t m_RoundNumber = 0;
    bool m_RoundRunning = false;
    std::map<uint32_t, std::unique_ptr<CRoundBonus>> m_PeriodicBonuses; // by period
    std::map<uint32_t, std::unique_ptr<CRoundBonus>> m_RoundBonuses;    // by round
};
