/*
 * Checks how mastery levels are earned, climbed and saved, and how lab items become active again
 * from the shop file and the profile's LabXP. The fixture replaces the registry's track list with
 * a known one and writes a shop file; a test then sets medals or LabXP in the profile, calls the
 * manager and reads the outcome from the profile, the log or the save file. MedalUpTo fills only
 * tracks without a record, so medals a test has already placed stay as they are.
 */
#include "Game/Managers/MasteryManager.h"

#include "Game/Factories/TrackList.h"
#include "Support/FaultyFileIO.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace
{
// A track list of 60 tracks, 20, 14, 14, 9 and 3 of the difficulties 0 to 4 ("d<class>_<n>"),
// with the profile's medals set track by track. The lab shop names "Darts", "Bombs" and "Ice".
class MasteryManagerTest : public ::testing::Test
{
protected:
    // The constructor and MedalUpTo both walk these counts, so changing one shifts which tracks
    // each test leaves without a medal.
    static constexpr int32_t TracksOfClass[] = {20, 14, 14, 9, 3};
    // ClassicMedal is not part of the mask: a track counts as complete with or without it.
    static constexpr uint32_t Complete = SMapProgress::EasyMedal | SMapProgress::MediumMedal |
                                         SMapProgress::HardMedal | SMapProgress::ZarodazezeMedal |
                                         SMapProgress::ReverseMedal;

    MasteryManagerTest()
    {
        CTrackList& list = *world.registry.m_pTrackList;
        list.Tracks.clear();
        for (int32_t difficulty = 0; difficulty < 5; ++difficulty)
            for (int32_t n = 0; n < TracksOfClass[difficulty]; ++n)
            {
                STrack track;
                track.Difficulty = difficulty;
                track.ID = Name(difficulty, n);
                list.Tracks.emplace_back(track.ID, track);
            }
        WriteLabShop(R"({"LabItems": [{"Type": "Darts", "DisplayOffset": [1, 2]}, {"Type": "Bombs"},
                                      {"Type": "Ice"}]})");
    }

    static std::string Name(int32_t difficulty, int32_t n)
    {
        // Track IDs and progress records meet through this text, such as "d0_16", so both sides
        // have to build it here.
        return "d" + std::to_string(difficulty) + "_" + std::to_string(n);
    }
    void Give(int32_t difficulty, int32_t n, uint32_t medals)
    {
        world.Profile().GetOrCreateMapProgress(Name(difficulty, n)).SetMedals(medals);
    }
    // The first `count` tracks of the class get the medals.
    void GiveClass(int32_t difficulty, int32_t count, uint32_t medals)
    {
        for (int32_t n = 0; n < count; ++n)
            Give(difficulty, n, medals);
    }
    // Bronze on tracks without a record, from the last track of the list backwards, until
    // `medalled` tracks hold a medal.
    void MedalUpTo(int32_t medalled)
    {
        // Medals already placed count towards the target. A record with no medal is neither
        // counted here nor filled below.
        int32_t held = 0;
        for (const STrack& track : world.registry.m_pTrackList->GetTracks())
            if (const SMapProgress* progress = world.Profile().GetMapProgress(track.ID))
                held += progress->GetMedals() != 0;
        for (int32_t difficulty = 4; difficulty >= 0 && held < medalled; --difficulty)
            for (int32_t n = TracksOfClass[difficulty] - 1; n >= 0 && held < medalled; --n)
                if (!world.Profile().GetMapProgress(Name(difficulty, n)))
                {
                    Give(difficulty, n, SMapProgress::EasyMedal);
                    ++held;
                }
        // Fails when the tracks without a record run out first or when more than `medalled` were
        // held from the start. The assertion ends only this helper; the calling test runs on.
        ASSERT_EQ(held, medalled);
    }
    void WriteLabShop(const std::string& text)
    {
        world.t.folder.Write(TestFileIO::AssetFolder() + CMasteryManager::LabShopFile, text);
    }
    bool ProfileSaved() const
    {
        return std::filesystem::exists(world.t.folder / (TestFileIO::DocumentFolder() + "Profile.save"));
    }

    ProfileRegistry world;
    // Bound through `world` during construction, so it must stay declared after it.
    CMasteryManager& mastery = *world.registry.m_pMasteryManager;
};
} // namespace

TEST_F(MasteryManagerTest, LevelOneNeedsFiftySixMedalledTracksAndSeventeenCompleteBeginnerOnes)
{
    GiveClass(0, 20, Complete);
    // Twenty are held, so 35 more are filled: 3, 9 and 14 of difficulties 4 to 2, then d1_13 down
    // to d1_5. That leaves d1_0 without a record for the step below.
    MedalUpTo(55);
    EXPECT_FALSE(mastery.IsMasteryLevelEarned(1)) << "55 medalled tracks";
    EXPECT_FALSE(mastery.UpdateMasteryLevel());
    EXPECT_EQ(world.Profile().Mastery.UnlockedLevel, 0);
    EXPECT_FALSE(ProfileSaved());

    // Classic alone is a medal.
    ASSERT_EQ(world.Profile().GetMapProgress(Name(1, 0)), nullptr);
    Give(1, 0, SMapProgress::ClassicMedal);
    EXPECT_TRUE(mastery.IsMasteryLevelEarned(1));
    EXPECT_FALSE(mastery.IsMasteryLevelEarned(0));
    EXPECT_FALSE(mastery.IsMasteryLevelEarned(2)) << "no intermediate track is complete";
    EXPECT_FALSE(mastery.IsMasteryLevelEarned(3)) << "above the unlocked level + 1";
}

TEST_F(MasteryManagerTest, ACompleteTrackNeedsTheReverseMedalAndClassicPlaysNoPart)
{
    GiveClass(0, 15, Complete);
    Give(0, 16, Complete & ~SMapProgress::ReverseMedal);
    Give(0, 17, Complete | SMapProgress::ClassicMedal);
    Give(0, 18, SMapProgress::ReverseMedal | SMapProgress::ClassicMedal);
    // Bronze goes to d0_15 and d0_19 as well, so all 60 tracks hold a medal and only the number of
    // complete ones can refuse the level.
    MedalUpTo(60);
    EXPECT_FALSE(mastery.IsMasteryLevelEarned(1)) << "the seventeenth holds no reverse medal";
    // Sixteen complete (one with classic too): one more reverse medal makes seventeen.
    Give(0, 16, Complete);
    EXPECT_TRUE(mastery.IsMasteryLevelEarned(1));
}

TEST_F(MasteryManagerTest, OneCallClimbsThroughEveryEarnedLevelAndSavesOnce)
{
    GiveClass(0, 17, Complete);
    GiveClass(1, 13, Complete);
    // 17 + 13 = 30 are held; the other 26 are exactly the tracks of difficulties 4, 3 and 2. The
    // advanced ones therefore hold only the easy medal, which stops the climb at level 2.
    MedalUpTo(56);
    // An LabXP above zero marks an item as bought, so of these two only "Darts" may become active.
    world.Profile().LabXP["Darts"] = 40.0f;
    world.Profile().LabXP["Bombs"] = 0.0f;
    // The first reading of the lab shop fails: the item comes back with the second level's.
    FaultyFileIO files;
    files.SetAssetRoot(world.t.folder / "assets");
    // Only the first open fails. Level 1's reading uses that up, and level 2's finds the shop file
    // the fixture wrote.
    files.FailOpens("LabShop.json", FILE_READ, ENOENT, 1);
    world.registry.m_pFileIO = &files;

    EXPECT_TRUE(mastery.UpdateMasteryLevel());
    // `files` is a local of this test, so the registry must stop pointing at it before the test
    // ends.
    world.registry.m_pFileIO = world.t.io.get();
    EXPECT_EQ(world.Profile().Mastery.UnlockedLevel, 2);
    EXPECT_EQ(files.FailedOpens(), 1);
    EXPECT_EQ(world.Profile().GetLabItems(), std::vector<std::string>{"Darts"});
    EXPECT_TRUE(ProfileSaved());
    EXPECT_FALSE(world.Profile().HasPendingSave()) << "a second save within the second waits";
    EXPECT_FALSE(mastery.UpdateMasteryLevel()) << "level 3 needs 14 complete advanced tracks";
}

TEST_F(MasteryManagerTest, AMissingLevelStopsTheClimbAndTheLastLevelReturnsAtOnce)
{
    GiveClass(0, 17, Complete);
    GiveClass(2, 14, Complete);
    // 17 + 14 = 31 are held; the 25 added are 3, 9 and then d1_13 down to d1_1. No intermediate
    // track is complete, so level 2 fails while level 3's own tracks are all there.
    MedalUpTo(56);
    EXPECT_TRUE(mastery.UpdateMasteryLevel());
    EXPECT_EQ(world.Profile().Mastery.UnlockedLevel, 1) << "level 2 missing, level 3 met";

    world.Profile().SetMasteryLevel(5);
    EXPECT_FALSE(mastery.UpdateMasteryLevel());
    // Level 6 is the unlocked level + 1, yet it is refused because 5 is the last.
    EXPECT_FALSE(mastery.IsMasteryLevelEarned(6));
    EXPECT_EQ(world.Profile().Mastery.UnlockedLevel, 5);
}

TEST_F(MasteryManagerTest, TheLabShopReactivatesBoughtItemsAndABadEntryStopsTheRest)
{
    world.Profile().LabXP = {{"Darts", 3.0f}, {"Bombs", 0.0f}, {"Ice", 7.0f}};
    mastery.ResetLabItemActivity();
    EXPECT_EQ(world.Profile().GetLabItems(), (std::vector<std::string>{"Darts", "Ice"}));
    // Items that were not bought keep their LabXP entry; only the active list leaves them out.
    EXPECT_EQ(world.Profile().LabXP.size(), 3u);

    // Emptied so that "Darts" below can only come from the new reading, which stops at the entry
    // without "Type" and never reaches "Ice".
    world.Profile().LabItems.clear();
    WriteLabShop(R"({"LabItems": [{"Type": "Darts"}, {"Kind": "Bombs"}, {"Type": "Ice"}]})");
    LogCapture log;
    mastery.ResetLabItemActivity();
    EXPECT_EQ(world.Profile().GetLabItems(), std::vector<std::string>{"Darts"});
    EXPECT_TRUE(log.Contains("void CMasteryManager::ResetLabItemActivity()"));
    EXPECT_TRUE(log.Contains("\"Type\""));

    for (const char* broken : {"not json", R"({"Items": []})", R"({"LabItems": {}})"})
    {
        // LabItems is not emptied between these rounds: an unreadable shop must neither add items
        // nor remove the active "Darts".
        WriteLabShop(broken);
        log.Clear();
        mastery.ResetLabItemActivity();
        EXPECT_TRUE(log.Contains("ResetLabItemActivity")) << broken;
        EXPECT_EQ(world.Profile().GetLabItems(), std::vector<std::string>{"Darts"});
    }
}
