#pragma once

#include "Game/Profile/GameKinds.h"
#include "Networking/WMAPI/SpecialEvents.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CGameSystemPointers;
class CLoc;
class CRandomNumberGenerator;
class JSON_PropertyReader;

// The special-event type keys of the game, one table for every part of it.
namespace SpecialEventType
{
enum : size_t
{
    Odyssey,
    MultiplyMM,
    MultiplyTokens,
    Promo,
    ProAgent,
    IAPSale,
    News,
    Collectible,
    Puffetvasion,
    Boss,
    PuffetHunt,
    WeeklyLeaderboard,
    PreferredZedezo,
    PreferredZedezoSkin,
    ZedezoTeam,
    TheCrucible,
    MixNMatch,
    Count
};
inline constexpr const char* Keys[Count] = {"zlt5_od",
                                            "zlt5_multiplyMM",
                                            "zlt5_multiplyTokens",
                                            "zlt5_promo",
                                            "zlt5_proAgent",
                                            "zlt5_IAPSale",
                                            "zlt5_news",
                                            "zlt5_collectible",
                                            "zlt5_puffetvasion",
                                            "zlt5_boss",
                                            "zlt5_puffethunt",
                                            "zlt5_weeklyleaderboard",
                                            "zlt5_preferredzedezo",
                                            "zlt5_preferredzedezoskin",
                                            "zlt5_zedezoteam",
                                            "zlt5_thecrucible",
                                            "zlt5_mixnmatch"};
} // namespace SpecialEventType

// The game's special-event list: builds the game's own kinds of event from their type, with
// the fields each reads from its "metadata". Events of the types without a kind of their own
// (odyssey, news, the specials) stay plain events.
class CZLT5SpecialEvents : public CSpecialEvents
{
public:
    // Difficulty names in difficulty order, for data keyed by difficulty.
    static constexpr const auto& DifficultyNames = GameDifficultyNames;

    // Collectibles gathered on the event's maps, exchanged for its rewards level by level.
    class CollectibleEvent : public SpecialEvent
    {
    public:
        explicit CollectibleEvent(const json_spirit::mObject& object);

        // Whole days since the start (0 on the first day); -1 outside the event.
        int32_t GetDayIndex(uint64_t time) const;
        // Whether the map is open on day (or progress step) index; the lists repeat.
        bool IsMapOnDay(uint32_t index, const std::string& map) const;
        std::string GetValueDescription(uint32_t count, const CLoc& loc) const;
        uint32_t GetRewardsForDifficulty(int32_t difficulty) const;
        // Seconds until the next map opens after a win.
        uint32_t GetRefreshTimeForDifficulty(int32_t difficulty) const;

        std::vector<json_spirit::mObject> rewards;
        // The player is done with the event once the reward index reaches their count.
        std::vector<uint32_t> rewardLevels;
        std::vector<uint32_t> rewardsForDifficulty;
        std::vector<uint32_t> refreshTimeForDifficulty;
        std::vector<std::vector<std::string>> mapsOnDayIndex;
        std::string titleStringID;
        std::string introStringID;
        std::string buttonTextID;
        std::string uiicon;
        std::string mapIcon;
        std::string valueDescIDSingle;
        std::string valueDescIDMultiple;
        std::string introSheet = "easter_update";
        std::string introTexture = "easter_update";
        std::string texture;
        std::string uiLayoutLocation;
        bool canShowInCoop = false;
        // true: the maps follow the day; false: the player's own progress, one map per win.
        bool usesDailyMaps = true;
        int32_t expiryTimer = 14400; // seconds a map stays open once begun

    private:
        void Read(JSON_PropertyReader& reader);
    };

    // A golden puffet that appears on some maps and pays zedezo money and an agent when popped.
    class PuffetHuntEvent : public SpecialEvent
    {
    public:
        struct SRewardTier
        {
            float mmMinDrop = 7.0f;
            float mmMaxDrop = 15.0f;
            uint32_t mmAvailable = 150;
            std::vector<std::string> agents; // tower type names
        };

        explicit PuffetHuntEvent(const json_spirit::mObject& object);

        // Whether the map is in the rotation list of the player's hunt count; the lists repeat.
        bool IsRewardAvailableForMap(const std::string& map, uint32_t index) const;
        std::pair<float, float> GetMMDropRange(int32_t difficulty) const;
        uint32_t GetMMAvailable(int32_t difficulty) const;
        // One of the tier's agents, drawn from the game's generator, as a tower flag; 0 (logged)
        // for a difficulty outside 0-3, a tier without agents or a name that is no tower.
        uint64_t GetRandomAgentRewardForDifficulty(int32_t difficulty, const CGameSystemPointers& pointers,
                                                   CRandomNumberGenerator& random) const;

        std::string puffetType = "Golden";
        uint32_t rankUnlock = 25;
        uint32_t roundRangeMin = 30;
        uint32_t roundRangeMax = 40;
        uint32_t respawnTimerSecs = 14400;
        json_spirit::mObject additionalRules;
        std::vector<std::vector<std::string>> mapsRotation;
        std::array<SRewardTier, 4> rewardTiers;

    private:
        void Read(JSON_PropertyReader& reader);
        const SRewardTier* Tier(int32_t difficulty) const;
    };

    // The invasion: one day of prizes and towers after another, day 1 first.
    class PuffetvasionEvent : public SpecialEvent
    {
    public:
        struct SDayRewards
        {
            std::vector<std::string> rewards;       // reward names, normally 7
            std::vector<std::string> allowedTowers; // tower type names
        };

        explicit PuffetvasionEvent(const json_spirit::mObject& object);

        std::vector<SDayRewards> days;
        std::string track;
        json_spirit::mObject extraRules;

    private:
        void Read(JSON_PropertyReader& reader);
    };

    // A series of boss attacks, each on its map with its boss and reward.
    class BossEvent : public SpecialEvent
    {
    public:
        static constexpr const char* BossTypeNames[] = {"Vedezidozav", "Vurizodivuzido", "Vortex", "Raruzerizev"};

        explicit BossEvent(const json_spirit::mObject& object);

        static bool IsValidBossName(const std::string& name);
        // The boss of an attack: the one boss of a single-boss event, else the list repeats.
        std::string GetBossName(uint32_t attack) const;
        bool IsSingleBossEvent() const { return bossesActive.size() == 1; }

        json_spirit::mObject newsData;
        std::vector<std::string> attackData;
        std::vector<std::string> rewardsData;
        std::vector<std::string> bossesActive;
        std::string mapSelection;
        // Attacks past the reward list wrap round to its start (else they keep its last entry).
        bool wrapAttackData = false;
        bool wrapRewardsData = false;
        uint64_t timeAvailableInSecs = 0; // 0: the boss manager's own default
        // The in-game boss abilities panel is offered in this event's games.
        bool abilitiesEnabled = false;

    private:
        void Read(JSON_PropertyReader& reader);
    };

    // A week's leaderboard: the towers, puffets and tracks it plays and its prizes by rank.
    class LeaderboardEvent : public SpecialEvent
    {
    public:
        explicit LeaderboardEvent(const json_spirit::mObject& object);

        std::vector<std::string> towers;
        std::vector<std::string> puffets;
        std::vector<std::string> trackTypes;
        std::vector<std::string> zarodazezeRewards;
        std::vector<std::string> goldRewards;
        std::vector<std::string> silverRewards;
        std::vector<std::string> bronzeRewards;
        // Empty, or Zarodazeze, Gold, Silver and Bronze.
        std::vector<float> percentiles;
        std::array<bool, 4> difficulties{};

    private:
        void Read(JSON_PropertyReader& reader);
    };

    enum class ePreferredBuildingMode : int32_t
    {
        Never = 0,
        Always = 1,
        Random = 2,
    };

    // Play with a preferred tower type for a discount and a reward bonus, on a cycle of hours.
    class PreferredZedezoEvent : public SpecialEvent
    {
    public:
        explicit PreferredZedezoEvent(const json_spirit::mObject& object);

        uint32_t rankUnlock = 25;
        std::vector<std::string> mapSelectors;
        std::vector<std::string> mapBlacklist;
        std::vector<uint32_t> zedezoCounts{1}; // the allowed numbers of preferred towers, 1 to 3
        std::vector<std::string> towerPool;
        int32_t minIndividualZedezos = 1;
        int32_t maxIndividualZedezos = 1;
        int32_t maxTotalZedezos = 6;
        ePreferredBuildingMode preferredBuildingMode = ePreferredBuildingMode::Never;
        float refreshHours = 24.0f;
        // Copied as one block by the manager.
        float discount = 0.20f;
        float upgradesDiscount = 0.20f;
        float rewardMultiplier = 2.0f;
        float buildingBonus = 0.10f;

    private:
        void Read(JSON_PropertyReader& reader);
    };

    // Play with a set team of towers, on a cycle of hours.
    class ZedezoTeamEvent : public SpecialEvent
    {
    public:
        explicit ZedezoTeamEvent(const json_spirit::mObject& object);

        uint32_t rankUnlock = 25;
        std::vector<std::string> mapSelectors;
        std::vector<std::string> mapBlacklist;
        std::vector<std::string> team; // distinct tower type names
        float refreshHours = 24.0f;
        float discount = 0.20f;
        float upgradesDiscount = 0.20f;
        float rewardMultiplier = 4.0f;

    private:
        void Read(JSON_PropertyReader& reader);
    };

    // Cycle rewards drawn from a pool, in the crucible.
    class TheCrucibleEvent : public SpecialEvent
    {
    public:
        explicit TheCrucibleEvent(const json_spirit::mObject& object);

        std::vector<std::string> rewardsPool;
        std::string eventName = "the_crucible";
        float refreshHours = 4.0f;
        uint32_t rewardAmount = 1; // rewards per cycle, at most 3

    private:
        void Read(JSON_PropertyReader& reader);
    };

    // Cycle rewards drawn from a pool, on maps of a pool.
    class MixNMatchEvent : public SpecialEvent
    {
    public:
        explicit MixNMatchEvent(const json_spirit::mObject& object);

        std::vector<std::string> rewardsPool;
        std::vector<std::string> mapPool;
        std::vector<std::string> mapBlacklist;
        float refreshHours = 4.0f;
        uint32_t rewardAmount = 1; // at most 3
        uint32_t unlockRank = 22;
        bool halloweenMode = false;
        bool christmasMode = true;

    private:
        void Read(JSON_PropertyReader& reader);
    };

    // The reward of a cycle whose pool names none.
    static constexpr const char* DefaultRewardName = "zedezoMoney_100";
    // The towers of a pool or team that ends up empty: the tower names of bits 1 to 23 but the
    // road spikes and the pineapple.
    static const std::vector<std::string>& DefaultTowerSet();

    // The kind of event the type names, else the engine's plain event.
    std::unique_ptr<SpecialEvent> CreateEvent(const std::string& type,
                                              const json_spirit::mObject& object) override;
};
