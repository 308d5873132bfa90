#pragma once

#include "Game/Profile/GameKinds.h"
#include "Networking/WMAPI/SpecialEvents.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CLoc;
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
// the fields each reads from its "metadata". The collectible and puffet-hunt kinds are built
// here; events of the other types stay plain events.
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

    std::unique_ptr<SpecialEvent> CreateEvent(const std::string& type,
                                              const json_spirit::mObject& object) override;
};
