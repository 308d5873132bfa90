/*
 * Checks how the hints JSON becomes localised round hints, tips and game-over lists. The fixture
 * writes a small language table and one JSON text into the test's asset folder, loads them through
 * a real CLoc, and compares what the getters give back. The last test reads the shipped assets
 * instead, so it finds gaps in the data rather than in the reader.
 */
#include "Game/Screens/Hints/HintsData.h"

#include "Loc/Loc.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"
#include "Support/ShippedUi.h"

#include <gtest/gtest.h>

namespace
{
// The hints file of the test and an English holding a text for every id it names: the text is the
// id in lower case, so a test sees which id was chosen.
class HintsDataTest : public ::testing::Test
{
protected:
    HintsDataTest()
    {
        std::string texts;
        for (const char* id : {"LOC_A", "LOC_B", "LOC_EASY", "LOC_HARD", "LOC_LOWER", "LOC_FIRST",
                               "LOC_LATER", "LOC_TIP", "LOC_TITLE", "LOC_GO"})
        {
            std::string text = id;
            // The cast to unsigned char is needed because std::tolower is undefined for negative
            // char values.
            for (char& c : text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            texts += std::string("<T id=\"") + id + "\" l=\"0\">" + text + "</T>";
        }
        // Both language files are on disk before CLoc is built, so it does not matter when it
        // reads them.
        WriteAsset("Assets/Loc/Languages.xml",
                   R"(<Languages><L lang="en" file="English">English</L></Languages>)");
        WriteAsset("Assets/Loc/English.xml",
                   "<LocData><Language><IDS>" + texts + "</IDS></Language><FontDefinitions/></LocData>");
        loc = std::make_unique<CLoc>(p.t.io.get());
        p.registry.m_pLoc = loc.get();
        hints.Init(&p.registry);
    }
    // loc is declared after p and so is destroyed before it; clearing the pointer keeps the
    // registry from holding a dead CLoc while p is torn down.
    ~HintsDataTest() override { p.registry.m_pLoc = nullptr; }

    void WriteAsset(const std::string& path, const std::string& text)
    {
        p.t.folder.Write(TestFileIO::AssetFolder() + path, text);
    }
    void Load(const std::string& json)
    {
        WriteAsset(CHintsData::FileName, json);
        hints.Load();
    }

    ProfileRegistry p;
    std::unique_ptr<CLoc> loc;
    CHintsData hints;
    LogCapture log;
};
} // namespace

TEST_F(HintsDataTest, RoundHintsTakeTheDifficultysOwnTextElseTheDefault)
{
    // The optional third value maps difficulty names to texts, and the match heeds case.
    // Difficulty 2 looks for "Hard", so round 3 with its "hard" falls back to LOC_A, while
    // difficulty 0 finds "Easy" and gives LOC_EASY.
    Load(R"({"Hints": [[1, "LOC_A"],
                      [2, "LOC_B", {"Hard": "LOC_HARD"}],
                      [3, "LOC_A", {"hard": "LOC_LOWER", "Easy": "LOC_EASY"}],
                      [4, "LOC_FIRST"], [4, "LOC_LATER"]],
             "Tips": [], "GameOver": []})");
    struct Case
    {
        uint32_t round;
        int32_t difficulty;
        const char* expected;
    };
    const Case cases[] = {
        {1, 0, "loc_a"},     {1, 1, "loc_a"},    {1, 2, "loc_a"}, {1, 3, "loc_a"}, // two values
        {2, 2, "loc_hard"},  {2, 0, "loc_b"},    {2, 1, "loc_b"}, {2, 3, "loc_b"}, // "Hard" alone
        {3, 2, "loc_a"},     {3, 0, "loc_easy"},                                   // "hard" ignored
        {4, 1, "loc_later"},                                                       // the later wins
        {5, 0, ""},                                                                // no hint
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "round " << c.round << " difficulty " << c.difficulty);
        EXPECT_EQ(hints.GetHint(c.round, c.difficulty), c.expected);
    }
}

TEST_F(HintsDataTest, TipsAndGameOverHintsAreReadByPosition)
{
    // A tip is picture, text id, title id in that order; a game-over entry is icon, then text id.
    Load(R"({"Hints": [],
             "Tips": [["present.json", "LOC_TIP", "LOC_TITLE"], ["present", "LOC_TIP", "LOC_TITLE"], ["", "LOC_TIP", "LOC_TITLE"]],
             "GameOver": [["go_camo", "LOC_GO"], ["go_lead", "LOC_A"]]})");
    ASSERT_EQ(hints.GetTipCount(), 3u);
    EXPECT_EQ(hints.GetTipText(1), "loc_tip");
    EXPECT_EQ(hints.GetTipTitle(1), "loc_title");
    EXPECT_EQ(hints.GetTipImage(0), "present.json");
    EXPECT_TRUE(CHintsData::IsLayoutImage(hints.GetTipImage(0)));
    EXPECT_FALSE(CHintsData::IsLayoutImage(hints.GetTipImage(1)));
    // An extension with no name before it does not count as a layout.
    EXPECT_FALSE(CHintsData::IsLayoutImage(".json"));
    EXPECT_EQ(hints.GetTipImage(2), "");
    // One past the last tip.
    EXPECT_EQ(hints.GetTipText(3), "");
    EXPECT_EQ(hints.GetTipTitle(3), "");
    EXPECT_EQ(hints.GetTipImage(3), "");
    EXPECT_EQ(hints.GetGameOverIcons(), (std::vector<std::string>{"go_camo", "go_lead"}));
    // Game-over texts come back as ids, unlike tip texts, which are already localised; the caller
    // looks them up.
    EXPECT_EQ(hints.GetGameOverTexts(), (std::vector<std::string>{"LOC_GO", "LOC_A"}));
}

TEST_F(HintsDataTest, AFaultStopsTheLoadAndKeepsWhatWasRead)
{
    struct Case
    {
        const char* name;
        const char* json;
        const char* logged;
        size_t tips;
    };
    // Loading runs in order and ends at the first fault. In the first case tip "a" is complete and
    // counts, tip "b" lacks its title, so one tip remains. With the round given as text the load
    // ends before the tips are reached, so there are none.
    const Case cases[] = {
        {"tip of two values",
         R"({"Hints": [[1, "LOC_A"]], "Tips": [["a", "LOC_TIP", "LOC_TITLE"], ["b", "LOC_TIP"]], "GameOver": []})",
         "No property or adjustment could be found at this index", 1},
        {"no tips", R"({"Hints": [[1, "LOC_A"]]})", "No property or adjustment could be found by this name",
         0},
        {"round as text", R"({"Hints": [["1", "LOC_A"]], "Tips": []})", "Error reading property", 0},
        {"not JSON", "{\"Hints\": [", "No property or adjustment could be found by this name", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new object for each case, so that no tips of the case before can be counted.
        CHintsData fresh;
        fresh.Init(&p.registry);
        WriteAsset(CHintsData::FileName, c.json);
        // Cleared just before the load, so that the messages found below come from this case
        // alone.
        log.Clear();
        EXPECT_NO_THROW(fresh.Load());
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_TRUE(log.Contains("Assets/JSON/hints.json stops here"));
        EXPECT_EQ(fresh.GetTipCount(), c.tips);
    }
    // The hint before the faulty tip stays.
    CHintsData kept;
    kept.Init(&p.registry);
    WriteAsset(CHintsData::FileName, cases[0].json);
    kept.Load();
    EXPECT_EQ(kept.GetHint(1, 0), "loc_a");
}

TEST(ShippedHintsTest, EveryTipAndGameOverHintHasItsTextsAndItsPicture)
{
    ShippedUi ui;
    ProfileRegistry p;
    // The registry borrows the file access and texts of the shipped UI; both pointers are taken
    // back at the end, before p is torn down.
    p.registry.m_pFileIO = ui.services.app.m_pFileIO;
    p.registry.m_pLoc = &ui.loc;
    CHintsData hints;
    hints.Init(&p.registry);
    hints.Load();
    // A load that met a fault would stop early and give fewer tips, so the count also proves that
    // the tips were read to the end.
    ASSERT_EQ(hints.GetTipCount(), 20u);
    for (uint32_t tip = 0; tip < 20; ++tip)
    {
        SCOPED_TRACE(tip);
        EXPECT_FALSE(hints.GetTipText(tip).empty());
        EXPECT_FALSE(hints.GetTipTitle(tip).empty());
        const std::string image = hints.GetTipImage(tip);
        // An empty name means a tip without a picture, and a layout is a file of its own, so only
        // plain sprite names are looked up in the sheet.
        if (!image.empty() && !CHintsData::IsLayoutImage(image))
        {
            EXPECT_TRUE(ui.Textures()->SpriteExists(CHintsData::TipSheet, image));
        }
    }
    ASSERT_EQ(hints.GetGameOverTexts().size(), 8u);
    for (size_t i = 0; i < hints.GetGameOverTexts().size(); ++i)
    {
        SCOPED_TRACE(hints.GetGameOverIcons()[i]);
        EXPECT_FALSE(ui.loc.GetText(hints.GetGameOverTexts()[i]).empty());
        EXPECT_TRUE(ui.Textures()->SpriteExists(CHintsData::GameOverSheet, hints.GetGameOverIcons()[i]));
    }
    for (uint32_t round : {1u, 35u, 53u, 79u})
        EXPECT_FALSE(hints.GetHint(round, 0).empty());
    // Round 35 must have a text of its own for at least one of these two difficulties, or both
    // would give the default.
    EXPECT_NE(hints.GetHint(35, 0), hints.GetHint(35, 1));
    p.registry.m_pFileIO = nullptr;
    p.registry.m_pLoc = nullptr;
}
