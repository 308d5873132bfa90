#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CGameSystemPointers;
struct SMapTileInfo;
struct STrack;

// The medals and tracks of one difficulty class, as the last count of the tiles found them.
struct SDifficultyCounters
{
    int32_t tracks = 0;
    int32_t beaten = 0; // tracks holding a bronze, silver, gold or impoppable medal
    int32_t reverse = 0;
    int32_t classic = 0;
    int32_t impoppable = 0;
    int32_t gold = 0;
    int32_t silver = 0;
    int32_t bronze = 0;
};

// When a track of the track selection screen may be played, what its padlock says and how much
// of each difficulty class the player has won, from the player's profile. Classes 1 and 2 open
// by the number of beaten tracks of the class below, 3 and 4 by rank; in mastery mode only the
// unlocked mastery level counts.
class CTrackUnlockRules
{
public:
    static constexpr int32_t DifficultyClasses = 5;
    static constexpr int32_t ExtremeClass = 4;

    CTrackUnlockRules(CGameSystemPointers* registry, bool coop);

    // Not co-op and mastery mode switched on in the profile.
    bool IsMasteryMode() const;
    // The key of a map's progress record: "_coop" in co-op, else "_mastery" in mastery mode.
    std::string GetProgressKey(const std::string& mapID, bool mastery) const;

    bool IsTrackUnlocked(int32_t difficulty, int32_t requirement, const std::vector<std::string>& towers,
                         int32_t rankRequirement) const;
    bool IsTrackRecordUnlocked(const SMapTileInfo& record) const;
    // Unlocked, or (outside mastery mode) holding a collectible or a puffet to hunt today.
    bool IsTrackPlayable(const SMapTileInfo& record, bool mastery) const;

    // Counts the beaten tracks of the list from their progress records, so that the present
    // tracks whose rule is already met get their tiles when the tiles are first built.
    void CountBeatenTracks(const std::vector<STrack>& tracks, bool mastery);
    void ResetCounters();
    // One tile of a difficulty class holding these medal flags (those of SMapProgress).
    void CountTile(int32_t difficulty, uint32_t medals);
    // The rank requirements of the shown tracks of each class, in list order.
    void ClearRankRequirements();
    void AddRankRequirement(int32_t difficulty, int32_t rank);

    std::string GetTrackUnlockText(int32_t difficulty, int32_t indexInClass, int32_t requirement,
                                   bool present) const;
    // Counted medals (all but classic) out of five a track; 0 for a class outside 0-4.
    int32_t GetCompletionPercent(int32_t difficulty) const;

    // Class 0-4; another class reads as an empty class.
    const SDifficultyCounters& GetCounters(int32_t difficulty) const;
    int32_t GetTotalTiles() const { return m_totalTiles; }

private:
    bool AreTowersUnlocked(const std::vector<std::string>& towers) const;
    static bool IsClass(int32_t difficulty) { return difficulty >= 0 && difficulty < DifficultyClasses; }
    std::string FormatLocalised(uint32_t id, int32_t value) const;
    std::string GetRankUnlockText(uint32_t id, int32_t difficulty, int32_t indexInClass) const;

    CGameSystemPointers* m_registry;
    bool m_coop;
    std::array<SDifficultyCounters, DifficultyClasses> m_counters{};
    std::array<std::vector<int32_t>, DifficultyClasses> m_rankRequirements;
    int32_t m_totalTiles = 0;
};
