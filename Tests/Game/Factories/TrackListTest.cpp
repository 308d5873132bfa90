/*
 * Checks how track lists are read from JSON at three levels: one row parsed by itself, whole files
 * loaded from a test asset folder, and the two lists a registry loads from a test pack. Bad input
 * is expected to cost only the part that is bad, so the tests pair what was kept with the log
 * lines that name what was not. In the fixture a file is written first and then loaded by its bare
 * name.
 */
#include "Game/Factories/TrackList.h"
#include "TestPaths.h"

#include "Game/Registry/GameSystemPointers.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"
#include "Support/TestJson.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// Counts lines that hold the text, not occurrences, so a line with it twice counts once.
size_t CountLines(LogCapture& log, const std::string& text)
{
    const std::vector<std::string> lines = log.Lines();
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                             [&](const std::string& line)
                                             { return line.find(text) != std::string::npos; }));
}

// Left without its outer braces so that a test can add them together with its own "Tracks" member.
// The 255.9 shows that a channel's fraction is dropped: the loaded colour has 255.
const std::string Header = R"("Size":[150,100],"DifficultyColours":[[255.9,0,128],[1,2,3]],
    "DifficultyDescriptions":["LOC_A","LOC_B"])";

struct TrackListFixture : ::testing::Test
{
    // Writes below CTrackList::Folder, while Load is given the bare name; the list puts the folder
    // in front itself, so the two must agree.
    void List(const std::string& name, const std::string& text)
    {
        files.folder.Write(TestFileIO::AssetFolder() + CTrackList::Folder + name, text);
    }

    TestFileIO files;
    CTrackList list;
};
} // namespace

TEST(TrackListTest, RowsNeedTheirFirstSevenElements)
{
    struct Case
    {
        const char* row;
        bool kept;
        std::vector<std::string> assertions; // the missing positions named
        bool hidden;
        std::vector<std::string> towers;
    };
    // A row with too few elements reports each position it lacks: the three elements of row "e"
    // leave positions 3 to 6 unread, hence four names. Rows "f", "g" and "h" are long enough but
    // hold a value of the wrong kind, so their lists are empty although they are refused.
    const Case cases[] = {
        {R"([1,"a","L",2,3,true,false])", true, {}, false, {}},
        {R"([4,"b","L",0,28,true,true,true,["VuduzuVod","ZodaZuzeve"],"ignored"])",
         true,
         {},
         true,
         {"VuduzuVod", "ZodaZuzeve"}},
        {R"([1,"c","L",2,3,true,false,true])", true, {}, true, {}},
        {R"([1,"d","L",2,3,true])", false, {"IS_NEW"}, false, {}},
        {R"([1,"e","L"])",
         false,
         {"UNLOCK_REQUIREMENT", "RANK_REQUIREMENT", "HAS_WATER", "IS_NEW"},
         false,
         {}},
        {R"([])",
         false,
         {"DIFFICULTY", "ID", "NAME_LOC_ID", "UNLOCK_REQUIREMENT", "RANK_REQUIREMENT", "HAS_WATER", "IS_NEW"},
         false,
         {}},
        {R"([1,"f","L","2",3,true,false])", false, {}, false, {}},
        {R"([1,"g","L",2,3,true,false,1])", false, {}, false, {}},
        {R"([1.0,"h","L",2,3,true,false])", false, {}, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        LogCapture log;
        const auto [kept, track] = CTrackList::ParseTrackFromListJson(ParseJson(c.row).get_array());
        EXPECT_EQ(kept, c.kept);
        // The total and the single match per name work together: each expected position is
        // reported once and no other position is reported at all.
        EXPECT_EQ(CountLines(log, "Failed to read track "), c.assertions.size());
        for (const std::string& name : c.assertions)
            EXPECT_EQ(CountLines(log, "Failed to read track " + name), 1u) << name;
        if (c.kept)
        {
            EXPECT_EQ(track.HiddenWhenLocked, c.hidden);
            EXPECT_EQ(track.RequiredTowers, c.towers);
        }
        else if (c.assertions.empty())
        {
            EXPECT_TRUE(log.Contains("has the wrong kind"));
        }
    }
    const auto [kept, track] =
        CTrackList::ParseTrackFromListJson(ParseJson(R"([2,"id","LOC",5,7,true,true])").get_array());
    ASSERT_TRUE(kept);
    EXPECT_EQ(track.Difficulty, 2);
    EXPECT_EQ(track.ID, "id");
    EXPECT_EQ(track.NameLocID, "LOC");
    EXPECT_EQ(track.UnlockRequirement, 5);
    EXPECT_EQ(track.RankRequirement, 7);
    EXPECT_TRUE(track.HasWater);
    EXPECT_TRUE(track.IsNew);
}

TEST_F(TrackListFixture, LoadsTheListAndKeepsEveryGoodRowInOrder)
{
    // Of the six entries, 0, 4 and 5 are good. Entry 1 is too short, 2 is a string and 3 has a
    // number where the name's text belongs. The log counts from 0 in the file's array, so the
    // string is "track 2".
    List("tracks.json", "{" + Header + R"(,"Tracks":[[0,"same","A",0,0,false,true],[0,"bad"],"no row",
        [0,"wrong",7,0,0,false,true],[1,"other","B",0,0,false,false],[2,"same","C",0,0,true,false]]})");
    LogCapture log;
    list.Load(files.io.get(), "tracks.json");
    std::vector<std::string> ids;
    for (const STrack& track : list.GetTracks())
        ids.push_back(track.ID);
    // A repeated ID is no reason to drop a row: both "same" tracks stay, in file order.
    EXPECT_EQ(ids, (std::vector<std::string>{"same", "other", "same"}));
    EXPECT_EQ(list.Tracks[2].first, "same");
    EXPECT_EQ(list.Tracks[2].second.NameLocID, "C");
    EXPECT_TRUE(list.HasTrack("same"));
    EXPECT_TRUE(list.HasTrack("other"));
    EXPECT_FALSE(list.HasTrack("Same"));
    EXPECT_FALSE(list.HasTrack(""));
    EXPECT_FALSE(list.HasTrack("bad"));
    EXPECT_TRUE(log.Contains("track 2 is not an array"));
    EXPECT_EQ(list.Size, std::make_pair(150.0f, 100.0f));
    EXPECT_EQ(list.DifficultyColours, (std::vector<CRGBA>{CRGBA(255, 0, 128, 255), CRGBA(1, 2, 3, 255)}));
    EXPECT_EQ(list.DifficultyDescriptions, (std::vector<std::string>{"LOC_A", "LOC_B"}));
}

TEST_F(TrackListFixture, ASecondFileAddsTracksAndColoursAndReplacesTheRest)
{
    // Colours are appended, 2 + 1 = 3, while size and descriptions are overwritten. The second
    // file has no "Tracks", which leaves the track of the first in place.
    List("a.json", "{" + Header + R"(,"Tracks":[[0,"a","A",0,0,false,true]]})");
    List("b.json", R"({"Size":[10,20],"DifficultyColours":[[9,9,9]],"DifficultyDescriptions":["X"]})");
    list.Load(files.io.get(), "a.json");
    list.Load(files.io.get(), "b.json");
    EXPECT_EQ(list.Tracks.size(), 1u);
    EXPECT_EQ(list.Size, std::make_pair(10.0f, 20.0f));
    EXPECT_EQ(list.DifficultyColours.size(), 3u);
    EXPECT_EQ(list.DifficultyDescriptions, std::vector<std::string>{"X"});
}

TEST_F(TrackListFixture, AMalformedListIsLoggedAndKeepsWhatReadWell)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* logged;
        size_t tracks;
        size_t colours;
    };
    // The last two columns count what survives the bad part. With colours [1,2,3] and [4,5] the
    // first is stored, the second is not, and the track still loads, giving 1 and 1.
    const Case cases[] = {
        {"no size",
         R"({"DifficultyColours":[[1,2,3]],"DifficultyDescriptions":[],"Tracks":[[0,"a","A",0,0,false,true]]})",
         "\"Size\"", 1, 1},
        {"short size", R"({"Size":[1],"DifficultyColours":[],"DifficultyDescriptions":[]})", "\"Size\"", 0,
         0},
        {"short colour keeps the colours before it",
         R"({"Size":[1,2],"DifficultyColours":[[1,2,3],[4,5]],"DifficultyDescriptions":[],"Tracks":[[0,"a","A",0,0,false,true]]})",
         "\"DifficultyColours\"", 1, 1},
        {"descriptions of another kind",
         R"({"Size":[1,2],"DifficultyColours":[],"DifficultyDescriptions":"x"})",
         "\"DifficultyDescriptions\"", 0, 0},
        {"tracks of another kind",
         R"({"Size":[1,2],"DifficultyColours":[],"DifficultyDescriptions":[],"Tracks":{}})",
         "\"Tracks\" is not an array", 0, 0},
        {"channels outside a byte are held to it",
         R"({"Size":[1,2],"DifficultyColours":[[300,-4,1e300]],"DifficultyDescriptions":[]})",
         "outside 0-255", 0, 1},
        {"not JSON", "{\"Size\":", "\"Size\"", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        List("bad.json", c.text);
        // A new list for each case, since colours add up over loads and would spoil the counts.
        CTrackList bad;
        LogCapture log;
        bad.Load(files.io.get(), "bad.json");
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_EQ(bad.Tracks.size(), c.tracks);
        EXPECT_EQ(bad.DifficultyColours.size(), c.colours);
    }
    CTrackList held;
    // The table checks only how many colours there are; here the values count: 300 becomes 255, -4
    // becomes 0 and 255.9 becomes 255.
    List("held.json", R"({"Size":[1,2],"DifficultyColours":[[300,-4,255.9]],"DifficultyDescriptions":[]})");
    held.Load(files.io.get(), "held.json");
    EXPECT_EQ(held.DifficultyColours, std::vector<CRGBA>{CRGBA(255, 0, 255, 255)});

    LogCapture log;
    CTrackList missing;
    missing.Load(files.io.get(), "missing.json");
    EXPECT_TRUE(log.Contains("Track list \"Assets/JSON/missing.json\" is missing"));
    EXPECT_TRUE(missing.Tracks.empty());
}

TEST(TrackListTest, TheRegistryLoadsBothListsOfItsPack)
{
    // The registry reaches this object through a raw pointer in services, so it is declared first
    // and destroyed last.
    CLinuxFileIO files;
    files.SetAssetRoot(SKYRALLY_TEST_PACK_DIR);
    IBasePointers services;
    services.m_pFileIO = &files;
    const CGameSystemPointers registry(services, {});
    ASSERT_NE(registry.m_pTrackList, nullptr);
    ASSERT_NE(registry.m_pCoopTrackList, nullptr);
    EXPECT_TRUE(registry.m_pTrackList->HasTrack("TestMap"));
    EXPECT_TRUE(registry.m_pCoopTrackList->HasTrack("TestMap"));
    EXPECT_EQ(registry.m_pTrackList->Size, std::make_pair(120.0f, 80.0f));
}
