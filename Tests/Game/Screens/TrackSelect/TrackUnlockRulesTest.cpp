/*
 * Checks which track classes are open, the text a locked one shows, and how completion is
 * reckoned. Each test builds a RulesWorld, edits its profile and puts questions to a
 * CTrackUnlockRules made over the same registry. Profile edits such as an unlocked tower show up
 * in rules that already exist, while beaten tracks and medals go through counters that have to be
 * filled by CountBeatenTracks or CountTile before they are asked about.
 */
#include "Game/Screens/TrackSelect/TrackUnlockRules.h"

#include "BuildPaths.h"
#include "Game/Factories/TrackList.h"
#include "Game/Screens/TrackSelect/MapTileInfo.h"
#include "Loc/Loc.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"
#include "skyloc/LocCompiler.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The five medals that make up a track's full completion. ClassicMedal is left out, so adding it
// to this set must not raise a percentage.
constexpr uint32_t AllCountedMedals = SMapProgress::EasyMedal | SMapProgress::MediumMedal |
                                      SMapProgress::HardMedal | SMapProgress::ReverseMedal |
                                      SMapProgress::ZarodazezeMedal;

// A profile with the shipped texts, and the rules over it.
struct RulesWorld
{
    RulesWorld()
    {
        world.DefineTower({.name = "ZodaZuzeve"});
        const std::string source = SKYRALLY_SOURCE_DIR;
        // An empty list means the texts compiled without errors. The expected strings in the tests
        // come from these shipped texts, so editing the English wording can break them.
        EXPECT_EQ(CompileLocalisation(source + "/Content/Loc", source + "/Content/Fonts/fonts.json",
                                      world.t.folder / (TestFileIO::AssetFolder() + "Assets/Loc")),
                  std::vector<std::string>());
        loc = std::make_unique<CLoc>(world.t.io.get());
        // The registry gets a plain pointer; the unique_ptr in this struct stays the owner.
        world.registry.m_pLoc = loc.get();
    }

    STrack Track(int32_t difficulty, const std::string& id, int32_t requirement = 0, int32_t rank = 0)
    {
        STrack track;
        track.Difficulty = difficulty;
        track.ID = id;
        track.UnlockRequirement = requirement;
        track.RankRequirement = rank;
        return track;
    }

    // Creates the progress entry if the key is new. The default EasyMedal is enough to make a
    // track count as beaten.
    void Beat(const std::string& key, uint32_t medals = SMapProgress::EasyMedal)
    {
        world.Profile().GetOrCreateMapProgress(key).SetMedals(medals);
    }

    ProfileRegistry world;
    // Declared after world so that it is destroyed first, while the io it was given still exists.
    std::unique_ptr<CLoc> loc;
};
} // namespace

TEST(TrackUnlockRulesTest, MasteryModeOpensTheClassesBelowTheUnlockedLevelOnly)
{
    RulesWorld w;
    w.world.Profile().Mastery.Enabled = true;
    // Level 2 opens classes 0 and 1. Class 2 is the first closed one, and its text names level 3,
    // the class number plus one.
    w.world.Profile().Mastery.UnlockedLevel = 2;
    w.world.Profile().Rank = 50;
    CTrackUnlockRules rules(&w.world.registry, false);
    ASSERT_TRUE(rules.IsMasteryMode());
    for (int32_t difficulty = 0; difficulty < CTrackUnlockRules::DifficultyClasses; ++difficulty)
        EXPECT_EQ(rules.IsTrackUnlocked(difficulty, 0, {}, 0), difficulty < 2) << "class " << difficulty;
    EXPECT_EQ(rules.GetTrackUnlockText(2, 0, 0, false), "Unlock mastery level 3 to play");
    EXPECT_EQ(rules.GetProgressKey("z_factor", true), "z_factor_mastery");

    // Mastery is still enabled in the profile, but co-op overrides it: class 3 opens because rank
    // 50 meets the required 20, and the key ends in _coop.
    CTrackUnlockRules coop(&w.world.registry, true);
    EXPECT_FALSE(coop.IsMasteryMode());
    EXPECT_TRUE(coop.IsTrackUnlocked(3, 0, {}, 20));
    EXPECT_EQ(coop.GetProgressKey("z_factor", true), "z_factor_coop");
}

TEST(TrackUnlockRulesTest, ALockedRequiredTowerLocksEveryClass)
{
    RulesWorld w;
    w.world.Profile().Rank = 50;
    CTrackUnlockRules rules(&w.world.registry, false);
    // Runs one step past both ends of the class range, because the tower check has to hold even
    // for classes that have no rule of their own. An unknown tower name locks as well.
    for (int32_t difficulty = -1; difficulty <= CTrackUnlockRules::DifficultyClasses; ++difficulty)
    {
        EXPECT_FALSE(rules.IsTrackUnlocked(difficulty, 0, {"ZodaZuzeve"}, 0)) << "class " << difficulty;
        EXPECT_FALSE(rules.IsTrackUnlocked(difficulty, 0, {"NoSuchTower"}, 0)) << "class " << difficulty;
        EXPECT_TRUE(rules.IsTrackUnlocked(difficulty, 0, {}, 0)) << "class " << difficulty;
    }
    w.world.Profile().UnlockTower(w.world.towers.GetFlagFromString(0, "ZodaZuzeve"));
    EXPECT_TRUE(rules.IsTrackUnlocked(2, 0, {"ZodaZuzeve"}, 0));
}

TEST(TrackUnlockRulesTest, CountRulesOpenByBeatenTracksAndRank)
{
    RulesWorld w;
    w.world.Profile().Rank = 18;
    CTrackUnlockRules rules(&w.world.registry, false);
    const std::vector<STrack> tracks = {w.Track(0, "a"), w.Track(0, "b"), w.Track(0, "c"), w.Track(1, "d")};

    // Nothing beaten yet: the class-1 padlock asks for all three.
    rules.CountBeatenTracks(tracks, false);
    // A class opens by the beaten count of the class before it, so class 1 looks at the three
    // class 0 tracks.
    EXPECT_FALSE(rules.IsTrackUnlocked(1, 3, {}, 0));
    EXPECT_EQ(rules.GetTrackUnlockText(1, 0, 3, false), "Beat 3 more Beginner tracks to unlock");

    w.Beat("a");
    w.Beat("b", SMapProgress::ZarodazezeMedal);
    w.Beat("c", SMapProgress::ClassicMedal | SMapProgress::ReverseMedal); // neither beats a track
    // The tracks are counted again after the profile changed: a and b count, c does not, which
    // leaves 3 - 2 = 1 to beat and the singular text.
    rules.CountBeatenTracks(tracks, false);
    EXPECT_EQ(rules.GetCounters(0).beaten, 2);
    EXPECT_FALSE(rules.IsTrackUnlocked(1, 3, {}, 0));
    EXPECT_TRUE(rules.IsTrackUnlocked(1, 2, {}, 0));
    EXPECT_EQ(rules.GetTrackUnlockText(1, 0, 3, false), "Beat 1 more Beginner track to unlock");
    EXPECT_FALSE(rules.IsTrackUnlocked(2, 1, {}, 0)); // class 1 has nothing beaten
    EXPECT_EQ(rules.GetTrackUnlockText(2, 0, 1, false), "Beat 1 more Intermediate track to unlock");
    EXPECT_EQ(rules.GetTrackUnlockText(1, 0, 3, true), "");

    // The rank limit is inclusive: rank 18 meets 18 but not 19.
    EXPECT_TRUE(rules.IsTrackUnlocked(3, 0, {}, 18));
    EXPECT_FALSE(rules.IsTrackUnlocked(4, 0, {}, 19));
    rules.AddRankRequirement(4, 30);
    rules.AddRankRequirement(4, 40);
    // Index 1 picks the second requirement added for the class, hence 40 and not 30.
    EXPECT_EQ(rules.GetTrackUnlockText(4, 1, 0, false), "Reach rank 40 to unlock");
}

TEST(TrackUnlockRulesTest, TextsOutsideTheRulesAreEmptyAndLogged)
{
    RulesWorld w;
    CTrackUnlockRules rules(&w.world.registry, false);
    EXPECT_TRUE(rules.IsTrackUnlocked(7, 99, {}, 99)); // classes outside 1-4 have no rule
    {
        // Each block has its own capture, so a message from one check cannot satisfy the other.
        LogCapture log;
        EXPECT_EQ(rules.GetTrackUnlockText(7, 0, 99, false), "");
        EXPECT_TRUE(log.Contains("Found no unlock text for pack: 7, index: 0"));
    }
    {
        // The rank list holds the shown tracks of class 3 only; none was shown.
        LogCapture log;
        EXPECT_EQ(rules.GetTrackUnlockText(3, 2, 0, false), "");
        EXPECT_TRUE(log.Contains("Found no rank requirement for pack: 3, index: 2"));
    }
}

TEST(TrackUnlockRulesTest, CompletionCountsFiveMedalsATrackAndNeverClassic)
{
    RulesWorld w;
    CTrackUnlockRules rules(&w.world.registry, false);
    struct Case
    {
        const char* name;
        std::vector<uint32_t> tiles; // medal flags of the class's tiles
        // Whole percent, rounded down: 5 + 2 + 0 medals out of 3 * 5 is 46.67, giving 46.
        int32_t percent;
    };
    const Case cases[] = {
        {"no medals", {0, 0}, 0},
        {"classic only", {SMapProgress::ClassicMedal, SMapProgress::ClassicMedal}, 0},
        {"every counted medal", {AllCountedMedals, AllCountedMedals | SMapProgress::ClassicMedal}, 100},
        {"one of ten", {SMapProgress::ReverseMedal, 0}, 10},
        {"seven of fifteen", {AllCountedMedals, SMapProgress::EasyMedal | SMapProgress::HardMedal, 0}, 46},
        {"no tracks", {}, 0},
    };
    for (const Case& c : cases)
    {
        // The rules object is shared by all cases, so without this the tiles of earlier cases
        // would add up.
        rules.ResetCounters();
        for (uint32_t medals : c.tiles)
            rules.CountTile(2, medals);
        EXPECT_EQ(rules.GetCompletionPercent(2), c.percent) << c.name;
        // Class 1 is never fed a tile, so this also covers a total of zero medals, which must give
        // 0.
        EXPECT_EQ(rules.GetCompletionPercent(1), 0) << c.name;
        EXPECT_EQ(rules.GetCounters(2).tracks, static_cast<int32_t>(c.tiles.size())) << c.name;
    }
    EXPECT_EQ(rules.GetCompletionPercent(5), 0);
    EXPECT_EQ(rules.GetCompletionPercent(-1), 0);
}

TEST(TrackUnlockRulesTest, ATrackIsPlayableWhenUnlocked)
{
    RulesWorld w;
    CTrackUnlockRules rules(&w.world.registry, false);
    SMapTileInfo record("x_thumb", "x_thumb", "x", "", "X", CVec3(), 1, 0, 1, 0);
    EXPECT_FALSE(rules.IsTrackPlayable(record, false)); // no collectible or hunt event runs
    // Nothing else changes between the two checks, so the unlock requirement alone was holding the
    // track back.
    record.UnlockRequirement = 0;
    EXPECT_TRUE(rules.IsTrackPlayable(record, false));
}
