/*
 * Checks how a CPlayerProfileV1 keeps results, medals and missions. A track result goes through
 * RecordTrackResult, which creates the track's record or decides whether the stored one gives way.
 * Medals lie in the same records and are read per track as bits or counted over the tracks, where
 * co-op and mastery records, told apart by the ending of their key, are left out. Missions are
 * kept by number or by name, and a repeat does not count again.
 */
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/TrackKeys.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

TEST(ProfileTracks, TrackResultsKeepTheBetterResult)
{
    struct Case
    {
        const char* name;
        bool stored;
        int32_t storedDifficulty, storedRound;
        int32_t difficulty, round;
        int32_t keptDifficulty, keptRound;
    };
    const int32_t target = 50;
    // A result is finished once its round reaches the target of 50. A finished result replaces an
    // unfinished one at any difficulty, and an unfinished one never replaces a finished one.
    // Between two finished results the higher difficulty wins, then the higher round. Between two
    // unfinished ones the new result must be no worse in both difficulty and round: 0/40 gives way
    // to 2/41, but 2/45 stays against 3/3.
    const Case cases[] = {
        {"first result", false, 0, 0, 1, 12, 1, 12},
        {"higher difficulty wins at a lower round", true, 0, 60, 1, 55, 1, 55},
        {"lower difficulty loses at a higher round", true, 2, 50, 1, 80, 2, 50},
        {"same difficulty, higher round", true, 1, 50, 1, 62, 1, 62},
        {"same difficulty, lower round", true, 1, 50, 1, 49, 1, 50},
        {"an unfinished game improves an unfinished result", true, 1, 20, 1, 31, 1, 31},
        {"unfinished, higher difficulty and round, improves an unfinished result", true, 0, 40, 2, 41, 2, 41},
        {"unfinished, higher difficulty at the same round, improves an unfinished result", true, 0, 40, 2, 40,
         2, 40},
        {"unfinished at a higher difficulty but a lower round keeps the stored result", true, 2, 45, 3, 3, 2,
         45},
        {"unfinished at a higher round but a lower difficulty keeps the stored result", true, 2, 20, 1, 30, 2,
         20},
        {"the same unfinished result changes nothing", true, 1, 20, 1, 20, 1, 20},
        {"short of the target never replaces a finished result", true, 0, 50, 3, 49, 0, 50},
        {"reaching the target at a higher difficulty replaces it", true, 0, 50, 3, 50, 3, 50},
        {"a finished result at a lower difficulty replaces an unfinished one", true, 2, 45, 0, 50, 0, 50},
        {"a negative round reads as 0", false, 0, 0, 0, -3, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProfileRegistry world;
        CPlayerProfileV1& profile = world.Profile();
        // Rows without a stored result leave the record absent, so RecordTrackResult has to create
        // it.
        if (c.stored)
        {
            SMapProgress& record = profile.GetOrCreateMapProgress("zedezo_lane");
            record.DifficultyLevel = c.storedDifficulty;
            record.HighestRound = c.storedRound;
            record.HasBronze = true;
        }
        profile.RecordTrackResult("zedezo_lane", c.difficulty, c.round, target);
        const SMapProgress* record = profile.GetMapProgress("zedezo_lane");
        // Stops here on null because the lines below dereference the record.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->DifficultyLevel, c.keptDifficulty);
        EXPECT_EQ(record->HighestRound, c.keptRound);
        EXPECT_EQ(record->HasBronze, c.stored); // medals are not the result's business
    }
}

TEST(ProfileTracks, MedalsCountOnlyTracksPlayedAlone)
{
    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    // Looking up a track that was never played gives null, while the medal query accepts the
    // missing record and answers with no bits.
    EXPECT_EQ(profile.GetMapProgress("zedezo_lane"), nullptr);
    EXPECT_EQ(profile.GetMapMedals("zedezo_lane"), 0u);
    // The assignment replaces the whole record, so the fields not named here go back to their
    // defaults.
    profile.GetOrCreateMapProgress("zedezo_lane") = {.HasBronze = true, .HasGold = true, .HasClassic = true};
    profile.GetOrCreateMapProgress("snowy_backyard") = {
        .HasGold = true, .HasZarodazeze = true, .HasReverse = true};
    profile.GetOrCreateMapProgress(GetCoopTrackName("zedezo_lane")) = {.HasGold = true};
    profile.GetOrCreateMapProgress(GetMasteryTrackName("snowy_backyard")) = {.HasGold = true, .HasZarodazeze = true};
    // Bronze is 1, gold 8, reverse 16, zarodazeze 32 and classic 64, so the first track gives 73
    // and the second 56.
    EXPECT_EQ(profile.GetMapMedals("zedezo_lane"), 1u | 8u | 64u);
    EXPECT_EQ(profile.GetMapMedals("snowy_backyard"), 8u | 32u | 16u);
    // A mastery record still answers for its own medals when asked by its full key; it is left out
    // of the counts below and nowhere else.
    EXPECT_EQ(profile.GetMapMedals(GetMasteryTrackName("snowy_backyard")), 8u | 32u);

    // Four records hold gold, which is the hard medal, but one is co-op and one is mastery, so 2
    // remain.
    EXPECT_EQ(profile.GetMedalCount(SMapProgress::HardMedal), 2);
    EXPECT_EQ(profile.GetMedalCount(SMapProgress::ZarodazezeMedal), 1);
    EXPECT_EQ(profile.GetMedalCount(SMapProgress::EasyMedal), 1);
    EXPECT_EQ(profile.GetMedalCount(SMapProgress::MediumMedal), 0);
    // No medal asked for means none counted. A check of the form (medals & mask) == mask would be
    // true for all tracks when the mask is 0.
    EXPECT_EQ(profile.GetMedalCount(0), 0);
}

TEST(ProfileTracks, MissionsAreRecordedOnce)
{
    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    profile.AddRandomMissionCompleted(12);
    profile.AddRandomMissionCompleted(12);
    profile.AddRandomMissionCompleted(3);
    EXPECT_TRUE(profile.IsRandomMissionCompleted(12));
    EXPECT_FALSE(profile.IsRandomMissionCompleted(4));
    // The three calls name two different missions, 12 and 3, so the count is 2.
    EXPECT_EQ(profile.GetRandomMissionsCompletedCount(), 2);
    profile.ClearRandomMissionsCompleted();
    EXPECT_EQ(profile.GetRandomMissionsCompletedCount(), 0);

    profile.AddSpecialMissionCompleted("vazi_madness");
    profile.AddSpecialMissionCompleted("vazi_madness");
    // An empty name is not recorded, which keeps the count below at 1.
    profile.AddSpecialMissionCompleted("");
    EXPECT_TRUE(profile.IsSpecialMissionCompleted("vazi_madness"));
    EXPECT_EQ(profile.GetSpecialMissionsCompletedCount(), 1);
}
