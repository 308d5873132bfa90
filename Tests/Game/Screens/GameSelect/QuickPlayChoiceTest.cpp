/*
 * Checks how quick play picks a map and a difficulty from a track list, the player's medals, rank
 * and unlock switch, and a random generator. Each test builds a small list and profile by hand,
 * calls the chooser directly, and compares its answer with the one map the search can end on or
 * with the set it may draw from. The last test covers lists that hold no track open to the player.
 */
#include "Game/Screens/GameSelect/QuickPlayChoice.h"

#include "Game/Factories/TrackList.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Math/RandomNumberGenerator.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Rows of (difficulty group, id, required rank) in list order.
CTrackList Tracks(const std::vector<std::tuple<int32_t, std::string, int32_t>>& rows)
{
    CTrackList list;
    for (const auto& [group, id, rank] : rows)
    {
        STrack track;
        track.Difficulty = group;
        track.ID = id;
        track.RankRequirement = rank;
        list.Tracks.emplace_back(id, track);
    }
    return list;
}

// Each number sets one medal flag on the map's progress entry, which is created on demand.
// Anything other than Easy, Medium or Hard ends up in HasZarodazeze, so a mistyped number would
// still give a medal.
void GiveMedals(CPlayerProfileV1& profile, const std::string& map, std::vector<int32_t> difficulties)
{
    SMapProgress& progress = profile.GetOrCreateMapProgress(map);
    for (int32_t difficulty : difficulties)
        (difficulty == EasyDifficulty     ? progress.HasBronze
         : difficulty == MediumDifficulty ? progress.HasSilver
         : difficulty == HardDifficulty   ? progress.HasGold
                                          : progress.HasZarodazeze) = true;
}
} // namespace

TEST(QuickPlayChoiceTest, TheLowestDifficultyWithAMissingMedalIsSearchedGroupByGroup)
{
    const CTrackList list = Tracks(
        {{0, "zedezo_lane", 0}, {0, "meadow", 0}, {1, "brook", 5}, {1, "harbour", 12}, {3, "deep", 30}});
    const std::vector<int32_t> all = {0, 1, 2, 3};
    struct Case
    {
        const char* name;
        bool usedQuickPlay;
        int32_t rank;
        bool unlockAll;
        std::vector<std::pair<std::string, std::vector<int32_t>>> medals;
        // Empty when several maps are equally valid; the loop then checks that the result belongs
        // to the allowed set.
        std::string map;
        int32_t difficulty;
    };
    // Except for the new player's row, a row that names a map leaves exactly one fitting track, so
    // the random draw cannot change the result. With rank 11, for example, harbour (12) and deep
    // (30) are closed and the three open tracks have their Easy medals. The search moves on to
    // Medium, where meadow is already won in group 0, leaving zedezo_lane.
    const Case cases[] = {
        {"a new player's first", false, 1, false, {}, "zedezo_lane", EasyDifficulty},
        {"first Easy medal already won", false, 1, false, {{"zedezo_lane", {0}}}, "meadow", EasyDifficulty},
        {"the first group's Easy before the next group's",
         true,
         40,
         false,
         {{"zedezo_lane", {0}}},
         "meadow",
         EasyDifficulty},
        {"the next group on Easy before Medium",
         true,
         40,
         false,
         {{"zedezo_lane", {0}}, {"meadow", {0}}, {"brook", {0}}},
         "harbour",
         EasyDifficulty},
        {"a track above the rank is skipped",
         true,
         11,
         false,
         {{"zedezo_lane", {0}}, {"meadow", {0, 1}}, {"brook", {0}}},
         "zedezo_lane",
         MediumDifficulty},
        {"the switch lifts the rank",
         true,
         1,
         true,
         {{"zedezo_lane", all}, {"meadow", all}, {"brook", all}, {"harbour", all}},
         "deep",
         EasyDifficulty},
        {"Zarodazeze is the last difficulty searched",
         true,
         5,
         false,
         {{"zedezo_lane", all}, {"meadow", all}, {"brook", {0, 1, 2}}},
         "brook",
         ZarodazezeDifficulty},
        {"every medal won: Hard",
         true,
         5,
         false,
         {{"zedezo_lane", all}, {"meadow", all}, {"brook", all}},
         "",
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPlayerProfileV1 profile;
        profile.UsedQuickPlay = c.usedQuickPlay;
        profile.Rank = c.rank;
        profile.UnlockAll = c.unlockAll;
        for (const auto& [map, difficulties] : c.medals)
            GiveMedals(profile, map, difficulties);
        // A new generator with the same seed for each row keeps the rows independent of their
        // order.
        CRandomNumberGenerator random(3);
        const SQuickPlayGame game = ChooseQuickPlayGame(list, profile, random);
        EXPECT_EQ(game.difficulty, c.difficulty);
        if (!c.map.empty())
            EXPECT_EQ(game.map, c.map);
        else
            EXPECT_TRUE((std::set<std::string>{"zedezo_lane", "meadow", "brook"}.contains(game.map)))
                << game.map;
    }
}

TEST(QuickPlayChoiceTest, EveryCandidateOfTheSearchCanComeUp)
{
    const CTrackList list =
        Tracks({{0, "zedezo_lane", 0}, {0, "meadow", 0}, {0, "lake", 0}, {1, "brook", 0}});
    CPlayerProfileV1 profile;
    profile.UsedQuickPlay = true;
    // One generator serves all the draws, so its state advances from pick to pick; seeding it
    // inside the loop would repeat the same pick 60 times.
    CRandomNumberGenerator random(11);
    std::set<std::string> picked;
    for (int i = 0; i < 60; ++i)
        picked.insert(ChooseQuickPlayGame(list, profile, random).map);
    // brook must stay out: group 0 still lacks Easy medals, so the search stops there and draws
    // from its three tracks.
    EXPECT_EQ(picked, (std::set<std::string>{"zedezo_lane", "meadow", "lake"}));
}

TEST(QuickPlayChoiceTest, WithNoTrackTheRankAllowsTheFirstMapIsPlayedOnEasy)
{
    LogCapture log;
    CPlayerProfileV1 profile;
    profile.UsedQuickPlay = true;
    profile.Rank = 3;
    CRandomNumberGenerator random(1);
    // Rank 3 is below both requirements, 5 and 30, and the second list is empty. Neither list
    // contains zedezo_lane, so that name has to come from the chooser's fallback, not from a
    // track.
    for (const CTrackList& list : {Tracks({{1, "brook", 5}, {3, "deep", 30}}), CTrackList()})
    {
        const SQuickPlayGame game = ChooseQuickPlayGame(list, profile, random);
        EXPECT_EQ(game.map, "zedezo_lane");
        EXPECT_EQ(game.difficulty, EasyDifficulty);
    }
    EXPECT_TRUE(log.Contains("rank allows no track"));
}
