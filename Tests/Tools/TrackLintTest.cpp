/*
 * Runs the track list checks over a temporary pack with one map, "m", and compares the messages
 * given for the plain track list. WritePack puts the same header and rows into the plain and the
 * co-op list, and TrackMessages keeps the issues of the plain one, so a mistake written to both
 * shows up once. The tests then spoil a row, a map file, the header or the list itself. Files have
 * to be written or removed before TrackMessages is called, as it checks the folder at that moment.
 */
#include "skylint/TrackLint.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Members without the outer braces, so that WritePack can put them in front of "Tracks" and a test
// can pass a faulty header in their place.
const std::string Header =
    R"("Size":[150,100],"DifficultyColours":[[110,200,80]],"DifficultyDescriptions":["A"])";

// A pack with the map "m" (its mode file and its map folder) and both lists holding the rows.
void WritePack(const TempFolder& root, const std::string& rows, const std::string& header = Header)
{
    root.Write("Assets/JSON/GameModeDefinitions/Maps/m.mode", R"({"Rules":{}})");
    // Empty objects are enough here: the track check accepts the folder when the four files are
    // there.
    for (const char* ending : {".path", ".mask", ".map", ".props"})
        root.Write(std::string("Assets/JSON/LevelDefinitions/m/m") + ending, "{}");
    // The rows are pasted between the brackets of "Tracks", so several rows need commas between
    // them and an empty text gives an empty array.
    for (const char* list : {"Assets/JSON/tracklist.json", "Assets/JSON/coop_tracklist.json"})
        root.Write(list, "{" + header + R"(,"Tracks":[)" + rows + "]}");
}

std::vector<std::string> TrackMessages(const TempFolder& root)
{
    std::vector<SLintIssue> issues;
    CheckTrackLists(root.Path(), issues);
    std::vector<std::string> messages;
    // Issues for coop_tracklist.json and other paths are dropped, so a test can expect exact
    // lists.
    for (const SLintIssue& issue : issues)
        if (issue.path == "Assets/JSON/tracklist.json")
            messages.push_back(issue.message);
    return messages;
}
} // namespace

TEST(TrackLintTest, AcceptsRowsOfSevenToNineElements)
{
    TempFolder root;
    // The first row has the minimum of seven elements. The second has nine: element 7 is true, as
    // the required towers in element 8 demand.
    WritePack(root,
              R"([0,"m","LOC_MAP_m",0,0,false,true],[4,"m","LOC_MAP_m",0,28,true,true,true,["VuduzuVod"]])");
    EXPECT_TRUE(TrackMessages(root).empty());
}

TEST(TrackLintTest, ReportsRowsTheReaderWouldDropOrMisread)
{
    struct Case
    {
        const char* row;
        const char* message;
    };
    const Case cases[] = {
        {R"([0,"m","L",0,0,false])",
         "track 0: must be an array of at least seven elements (the reader drops it)"},
        {R"("m")", "track 0: must be an array of at least seven elements (the reader drops it)"},
        {R"([0,"m","L",0,0,0,true])", "track 0: has water must be true or false"},
        {R"([1.5,"m","L",0,0,false,true])", "track 0: difficulty must be an integer"},
        {R"([0,"m","L",0,0,false,true,true,["Nobody"]])",
         "track 0: required towers must be a list of tower type names"},
        {R"([0,"m","L",0,0,false,true,false,["VuduzuVod"]])",
         "track 0: a track with required towers sets element 7 (hidden when locked)"},
        {R"([0,"x","L",0,0,false,true])", "track 0: \"x\" has no GameModeDefinitions/Maps/x.mode"},
    };
    // A fresh pack per row. The map "m" is complete in it, so the row itself is what is wrong.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        TempFolder root;
        WritePack(root, c.row);
        std::vector<std::string> messages = TrackMessages(root);
        // An assertion that ends the test, because front() on an empty vector is undefined.
        ASSERT_FALSE(messages.empty());
        // The first message alone is compared, as a row may break several rules. Map "x" has
        // neither a mode file nor a folder, and the mode file is expected to be reported first.
        EXPECT_EQ(messages.front(), c.message);
    }
    TempFolder noFolder;
    WritePack(noFolder, R"([0,"x","L",0,0,false,true])");
    // With the mode file in place the absent folder is the one thing left to report.
    noFolder.Write("Assets/JSON/GameModeDefinitions/Maps/x.mode", R"({"Rules":{}})");
    EXPECT_EQ(TrackMessages(noFolder),
              std::vector<std::string>{"track 0: \"x\" has no map folder LevelDefinitions/x/"});

    // Each of the four files of a map folder is required.
    for (const char* ending : {".path", ".mask", ".map", ".props"})
    {
        SCOPED_TRACE(ending);
        TempFolder root;
        WritePack(root, R"([0,"m","L",0,0,false,true])");
        // The other three files stay, so the expected list holds a single message that names the
        // removed ending.
        std::filesystem::remove(root / (std::string("Assets/JSON/LevelDefinitions/m/m") + ending));
        EXPECT_EQ(TrackMessages(root), std::vector<std::string>{std::string("track 0: \"m\" has no "
                                                                            "LevelDefinitions/m/m") +
                                                                ending});
    }
}

TEST(TrackLintTest, ReportsAMissingListAndABadHeader)
{
    TempFolder root;
    // Without rows the issues can come from the header alone: one size instead of two, a colour
    // part of 300 above 255, and a number where a text belongs.
    WritePack(root, "", R"("Size":[150],"DifficultyColours":[[300,0,0]],"DifficultyDescriptions":[1])");
    EXPECT_EQ(TrackMessages(root),
              (std::vector<std::string>{"\"Size\" must hold two numbers",
                                        "a difficulty colour must hold three numbers 0-255: [300,0,0]",
                                        "\"DifficultyDescriptions\" must be an array of texts"}));
    std::filesystem::remove(root / "Assets/JSON/tracklist.json");
    // An absent list gives this one message and no complaints about its header or rows.
    EXPECT_EQ(TrackMessages(root), std::vector<std::string>{"missing"});
}
