/*
 * Exercises round building from text to finished files, plus mission generation. CSkyRounds::Parse
 * turns lines into rounds and appends problems to an error list, and CSkyRounds::Write turns
 * rounds into JSON. BuildAll runs over whole folders and also compares stated strengths with the
 * puffet definitions. CSkyMissions::Make is tested apart from these: it returns mission texts from
 * a seed, which are parsed again here and looked up in the shipped language.
 */
#include "skyrounds/SkyRounds.h"
#include "skyrounds/SkyMissions.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Loc/Loc.h"
#include "Support/ProfileRegistry.h"
#include "Support/TempFolder.h"
#include "Support/TestJson.h"
#include "common/ToolFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

TEST(SkyRounds, WritesEachRoundAtItsIndexWithRoundOneAgainAtZero)
{
    // Parse and BuildAll report through this list, so a test that reuses it must know it is still
    // empty or clear it first.
    std::vector<std::string> errors;
    const auto rounds =
        CSkyRounds::Parse("# rounds\n\n2: 3Bc@1.5/2 ;1Xr/0.5 = 9\n1: 18R/14  # the first\n", errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(
        CSkyRounds::Write(rounds),
        R"({"Rounds":[)"
        R"({"Hint":"","Round":0,"Waves":[{"Count":18,"Duration":14,"IsCamo":false,"IsRegen":false,"Puffet":"Red","StartTime":0}]},)"
        R"({"Hint":"","Round":1,"Waves":[{"Count":18,"Duration":14,"IsCamo":false,"IsRegen":false,"Puffet":"Red","StartTime":0}]},)"
        R"({"Hint":"","Round":2,"Waves":[{"Count":3,"Duration":2,"IsCamo":true,"IsRegen":false,"Puffet":"Blue","StartTime":1.5},)"
        R"({"Count":1,"Duration":0.5,"IsCamo":false,"IsRegen":true,"Puffet":"DADE","StartTime":0}]}]})"
        "\n");

    const auto withZero = CSkyRounds::Parse("0: 1R/1\n1: 2B/1\n", errors);
    ASSERT_EQ(withZero.size(), 2u);
    EXPECT_EQ(withZero[0].Waves[0].PuffetType, PuffetType::Red);
}

TEST(SkyRounds, RefusesLinesItCannotRead)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"18R/14", "line 1: expected \"<round>: <waves>\""},
        {"-1: 18R/14", "line 1: expected \"<round>: <waves>\""},
        {"1: 18Q/14", "line 1: bad wave \"18Q/14\""},
        {"1: 18R/14;", "line 1: bad wave \"\""},
        {"1: 18R/14 = x", "line 1: the strength after \"=\" must be a whole number"},
        {"1: 1R/1\n\n1: 2R/1", "line 3: round 1 is already defined on line 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<std::string> errors;
        CSkyRounds::Parse(c.text, errors);
        ASSERT_EQ(errors.size(), 1u);
        // rfind with position 0 matches only at the start, so a message may go on after the
        // expected text.
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
    }
}

TEST(SkyRounds, StrengthsAreCheckedAgainstThePuffetDefinitions)
{
    TempFolder folder;
    folder.Write("puffets/Red.puffet", R"({"Type":"Red","RPE":1})");
    folder.Write("puffets/Blue.puffet", R"({"Type":"Blue","RPE":2})");
    // Without "RPE" this definition is rejected, which leaves Green undefined and causes the
    // second error for Bad.txt.
    folder.Write("puffets/Broken.puffet", R"({"Type":"Green"})");
    folder.Write("rounds/Good.txt", "1: 3R/1; 2B/1 = 7\n2: 1R/1\n");
    folder.Write("rounds/Bad.txt", "1: 3R/1; 2B/1 = 8\n2: 1G/1 = 3\n");

    const std::filesystem::path base(folder.Path());
    std::vector<std::string> errors;
    EXPECT_FALSE(CSkyRounds::BuildAll(base / "rounds", base / "root", base / "puffets", errors));
    EXPECT_EQ(errors,
              (std::vector<std::string>{"Broken.puffet: needs \"Type\" and a whole \"RPE\"",
                                        "Bad.txt: line 1: round 1: the waves add up to 7, the line says 8",
                                        "Bad.txt: line 2: round 2: no puffet definition of Green"}));
    const std::filesystem::path written = base / "root" / CSkyRounds::RoundFolder;
    // One bad file makes BuildAll return false, yet the good file is still written and only the
    // bad one is held back.
    EXPECT_TRUE(std::filesystem::exists(written / "Good.rounds"));
    EXPECT_FALSE(std::filesystem::exists(written / "Bad.rounds"));
    const json_spirit::mObject good = ParseJsonObject(ToolFiles::ReadAll(written / "Good.rounds"));
    // Two lines give three entries, because round 1 is repeated at index 0.
    EXPECT_EQ(good.at("Rounds").get_array().size(), 3u);

    errors.clear();
    folder.Write("rounds/Bad.txt", "1: 3R/1; 2B/1 = 8\n");
    // This call is not given the puffets folder, and the sum of 8 that failed above now passes:
    // strengths are compared only when there are definitions to compare with.
    EXPECT_TRUE(CSkyRounds::BuildAll(base / "rounds", base / "root", "", errors));
    EXPECT_TRUE(errors.empty());
}

// The random missions: one constraint each on a shipped map, the rank rising by one every ten
// missions, every text one the shipped language has, and the same files for the same seed.
TEST(SkyRounds, MissionsFollowTheSeedAndNameShippedMapsAndTexts)
{
    const std::vector<std::string> files = CSkyMissions::Make(62);
    ASSERT_EQ(files.size(), 250u);
    EXPECT_EQ(CSkyMissions::Make(62), files);
    EXPECT_NE(CSkyMissions::Make(63), files);
    ProfileRegistry shipped;
    // The texts must be loaded before the loop looks up titles and descriptions through
    // shipped.texts.
    ASSERT_TRUE(shipped.UseShippedTexts());
    std::set<std::string> constraints;
    for (size_t number = 0; number < files.size(); ++number)
    {
        SCOPED_TRACE(number);
        json_spirit::mValue mission;
        ASSERT_TRUE(json_spirit::read(files[number], mission));
        const json_spirit::mObject& object = mission.get_obj();
        const std::string track = object.at("wm_track").get_str();
        EXPECT_NE(std::find(std::begin(CSkyMissions::Maps), std::end(CSkyMissions::Maps), track),
                  std::end(CSkyMissions::Maps));
        // Integer division keeps the rank level for ten missions: numbers 0 to 9 need rank 20,
        // number 10 needs 21 and the last, 249, needs 44.
        EXPECT_EQ(object.at("wm_rank_required").get_int(), 20 + static_cast<int>(number) / 10);
        EXPECT_LE(object.at("wm_mode").get_int(), 2);
        for (const char* key : {"wm_title", "wm_description"})
            EXPECT_NE(shipped.texts->GetTextEntry(object.at(key).get_str()), nullptr) << key;
        constraints.insert(object.at("wm_title").get_str());
        EXPECT_EQ(object.at("Rules").get_obj().count("Reward"), 1u);
    }
    // Titles stand in for constraints here, so all seven must turn up among the 250 missions for
    // this seed.
    EXPECT_EQ(constraints.size(), 7u);
}
