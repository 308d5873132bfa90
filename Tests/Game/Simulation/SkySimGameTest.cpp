/*
 * Runs the skysim program with command-line arguments and judges the game by the lines it prints.
 * Tests pick out lines by how they start, such as ROUND, REFUSED or PLACED, and read totals from
 * the END line that closes a run; the helpers at the top do this picking. Runs use the shipped
 * assets, a temporary asset root with extra files, or the test pack. Several tests run the same
 * arguments twice and expect identical output, so anything in the simulation that varies from run
 * to run breaks them. Lines from RunSkySim keep their newline, which the expected strings must
 * carry.
 */
#include "Support/SkySimRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The "ROUND" lines of a run.
std::vector<std::string> RoundLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> rounds;
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test; the other helpers use it the same way.
    for (const std::string& line : lines)
        if (line.rfind("ROUND ", 0) == 0)
            rounds.push_back(line);
    return rounds;
}

// The time of the first escape in seconds, or -1 when nothing escaped. The 9 is the length of
// "ESCAPE t=", and stod stops by itself at the first character that is no part of the number.
double FirstEscape(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        if (line.rfind("ESCAPE t=", 0) == 0)
            return std::stod(line.substr(9));
    return -1.0;
}

// Despite the name the text may stand anywhere in the last line, which must be an END line.
// Callers therefore put the separators into the text: "pops=1" alone would also match "pops=10",
// while " pops=1 " does not. Empty output gives false.
bool EndsWith(const std::vector<std::string>& lines, const std::string& text)
{
    return !lines.empty() && lines.back().rfind("END ", 0) == 0 &&
           lines.back().find(text) != std::string::npos;
}

// The number after " name" (as " held=" or ",FROZEN_HIT:") on the END line; -1 when absent.
double EndFigure(const std::vector<std::string>& lines, const std::string& name)
{
    if (lines.empty() || lines.back().rfind("END ", 0) != 0)
        return -1.0;
    // The name is searched as plain text, so it has to bring its own separators; without them a
    // longer figure that ends in the same letters could be found first.
    const size_t at = lines.back().find(name);
    return at == std::string::npos ? -1.0 : std::stod(lines.back().substr(at + name.size()));
}
} // namespace

TEST(SkySimGameTest, RedsWalkTheLaneAndEscape)
{
    const std::vector<std::string> lines =
        RunSkySim("--map zedezo_lane --difficulty Medium --wave 5R@0/5 --seconds 40");
    const double escape = FirstEscape(lines);
    // The window is 0.2 s wide, so a change to the Reds' speed or the lane's length shows up here
    // before it upsets the fuller games below.
    EXPECT_GE(escape, 33.3);
    EXPECT_LE(escape, 33.5);
    EXPECT_TRUE(EndsWith(lines, "spawned=5 pops=0 escaped=5 lives_lost=5 "))
        << (lines.empty() ? "" : lines.back());
    EXPECT_EQ(lines.size(), 40u + 5u + 1u); // a line per second, per escape and the end
    EXPECT_EQ(RunSkySim("--map zedezo_lane --difficulty Medium --wave 5R@0/5 --seconds 40"), lines);

    // The data archive alone holds everything the game reads.
    TempFolder archiveOnly;
    // copy_file does not make missing folders, so Assets has to exist first.
    std::filesystem::create_directories(archiveOnly / "Assets");
    std::filesystem::copy_file(std::string(SKYRALLY_ASSET_ROOT) + "/Assets/ZLT5.jet",
                               archiveOnly / "Assets/ZLT5.jet");
    // The same arguments over a root with nothing but the archive must print the very lines of the
    // full asset root.
    EXPECT_EQ(
        RunSkySim("--map zedezo_lane --difficulty Medium --wave 5R@0/5 --seconds 40", archiveOnly.Path()),
        lines);
}

// Ten Reds in a line before a Sniper whose chain is on (0/4): each is popped once and credited
// once, though the shot's chain jumps back to the Red the shot has just popped.
TEST(SkySimGameTest, APiercingSniperIsCreditedOnePopPerRed)
{
    // A root of its own lets the test add a mode file next to the linked archive. The mode sets
    // the money to 100000, so that cash cannot stop the Sniper's four upgrades on the second path.
    TempFolder root;
    LinkShippedArchive(root);
    root.Write("Assets/JSON/GameModeDefinitions/Difficulty/Rich.mode",
               R"({"Rules": {}, "Setup": {"Money": 100000}})");
    const std::vector<std::string> lines =
        RunSkySim("--map zedezo_lane --modes Default/Default.mode,Difficulty/Rich.mode,Maps/zedezo_lane.mode "
                  "--wave 10R@0/10 --place SniperZedezo@80,140:0/4 --seconds 30",
                  root.Path());
    EXPECT_TRUE(EndsWith(lines, " pops=10 escaped=0 ")) << (lines.empty() ? "" : lines.back());
    // The total above and the tower's own credit are counted apart. Crediting the Red again when
    // the chain jumps back to it would push this figure past 10 while ten puffets were popped.
    EXPECT_EQ(EndFigure(lines, " SniperZedezo@80,140="), 10.0) << (lines.empty() ? "" : lines.back());
}

// Two ceramics make 214 pops, 107 for each, because the puffets that come out of a popped one are
// counted too. With no escapes, nothing from inside them is left over to reach the exit.
TEST(SkySimGameTest, HitsPopWholeCeramicTrees)
{
    const std::string arguments =
        "--map zedezo_lane --difficulty Medium --wave 2C@0/2 --pop-every 0.02 --seconds 20";
    const std::vector<std::string> lines = RunSkySim(arguments);
    EXPECT_TRUE(EndsWith(lines, "pops=214 escaped=0 ")) << (lines.empty() ? "" : lines.back());
    EXPECT_EQ(RunSkySim(arguments), lines);
}

TEST(SkySimGameTest, RoundsComeFromTheSetupsRoundFileAndEndWhenTheTrackIsClear)
{
    // Lives carry over from round to round: 132 after losing 18 means a start of 150, then 132 -
    // 27 = 105 and 105 - 32 = 73. In round 3 the 26 escapes cost 32 lives, so an escape can cost
    // more than one.
    EXPECT_EQ(RoundLines(RunSkySim("--map zedezo_lane --difficulty Easy --rounds 1-3")),
              (std::vector<std::string>{"ROUND 1 spawned=18 escaped=18 lives_lost=18 lives=132\n",
                                        "ROUND 2 spawned=27 escaped=27 lives_lost=27 lives=105\n",
                                        "ROUND 3 spawned=26 escaped=26 lives_lost=32 lives=73\n"}));
    // No difficulty is given here, and 82 left after losing 18 means a start of 100, the same as
    // in the Medium run below.
    EXPECT_EQ(RoundLines(RunSkySim("--map z_factor --rounds 1-1")),
              (std::vector<std::string>{"ROUND 1 spawned=18 escaped=18 lives_lost=18 lives=82\n"}));
    // Two entrances: every puffet of each round comes out at the one exit.
    EXPECT_EQ(RoundLines(RunSkySim("--map twin_brook --difficulty Medium --rounds 1-3")),
              (std::vector<std::string>{"ROUND 1 spawned=18 escaped=18 lives_lost=18 lives=82\n",
                                        "ROUND 2 spawned=27 escaped=27 lives_lost=27 lives=55\n",
                                        "ROUND 3 spawned=26 escaped=26 lives_lost=32 lives=23\n"}));
}

// The same seed has to give the same rounds, and seeds 7 and 8 different ones. The difference is a
// fact about this pair: two other seeds could happen to print equal ROUND lines.
TEST(SkySimGameTest, FreeplayRoundsFollowTheGamesSeed)
{
    const std::vector<std::string> seven = RoundLines(RunSkySim("--rounds 95-96 --seed 7"));
    // Without this, two runs that printed no ROUND line would compare as equal.
    ASSERT_EQ(seven.size(), 2u);
    EXPECT_EQ(RoundLines(RunSkySim("--rounds 95-96 --seed 7")), seven);
    EXPECT_NE(RoundLines(RunSkySim("--rounds 95-96 --seed 8")), seven);
}

TEST(SkySimGameTest, MapsOffTheTrackListAreRefused)
{
    // Only the exit status matters here, so both output streams are thrown away. std::system
    // returns a wait status, from which WEXITSTATUS takes the program's own code.
    const std::string command = std::string(SKYRALLY_SKYSIM) + " --asset-root " + SKYRALLY_ASSET_ROOT +
                                " --map no_such_map --rounds 1-1 >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
}

TEST(SkySimGameTest, PlacedTowersReportTheirTargetEverySecond)
{
    const std::vector<std::string> lines =
        RunSkySim("--map zedezo_lane --place ZodaZuzeve@80,140 --wave 3R@0/3 --seconds 6");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "PLACED ZodaZuzeve@80,140\n");
    // Each second line is followed by the tower's line; it shoots once a puffet comes by.
    bool shot = false;
    for (size_t i = 1; i + 1 < lines.size(); i += 2)
    {
        SCOPED_TRACE(lines[i]);
        ASSERT_EQ(lines[i].rfind("t=", 0), 0u);
        EXPECT_EQ(lines[i + 1].rfind("  tower ", 0), 0u);
        EXPECT_NE(lines[i + 1].find(" ZodaZuzeve@80,140 target="), std::string::npos);
        shot = shot || lines[i + 1].find(" shots=0 ") == std::string::npos;
    }
    EXPECT_TRUE(shot);
}

TEST(SkySimGameTest, RefusedPlacementsNameTheRule)
{
    // One spot or type for each rule, with the rule's name after the colon. The spots belong to
    // zedezo_lane: if its path, water or obstacles move, these coordinates have to move with them.
    const struct
    {
        const char* Place;
        const char* Line;
    } cases[] = {
        {"ZodaZuzeve@110,175", "REFUSED ZodaZuzeve@110,175: path\n"},
        {"ZodaZuzeve@420,165", "REFUSED ZodaZuzeve@420,165: water\n"},
        {"ZodaZuzeve@476,200", "REFUSED ZodaZuzeve@476,200: play area\n"},
        {"ZodaZuzeve@40,205", "REFUSED ZodaZuzeve@40,205: blocked\n"},
        {"Catapult@80,140", "REFUSED Catapult@80,140: no tower definition\n"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.Place);
        // One second is enough, since the answer to a placement is printed ahead of the first
        // second line.
        const std::vector<std::string> lines =
            RunSkySim(std::string("--map zedezo_lane --seconds 1 --place ") + test.Place);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), test.Line);
    }
    // Two towers on one spot: the second overlaps the first.
    const std::vector<std::string> twice =
        RunSkySim("--map zedezo_lane --seconds 1 --place ZodaZuzeve@80,140 --place ZodaZuzeve@84,140");
    ASSERT_GE(twice.size(), 2u);
    EXPECT_EQ(twice[1], "REFUSED ZodaZuzeve@84,140: overlap\n");
}

TEST(SkySimGameTest, ReversedGamesEnterAtTheOtherEnd)
{
    // A tower beside the lane's first bend shoots at the puffet early one way, late the other.
    const auto firstAim = [](const std::vector<std::string>& lines)
    {
        // Starts at 1 because the time is taken from the line before the tower's, a "t=" line
        // whose first two characters are cut off. A tower that never shoots gives -1, which fails
        // both the forward and the backward check.
        for (size_t i = 1; i < lines.size(); ++i)
            if (lines[i].rfind("  tower ", 0) == 0 && lines[i].find(" shots=0 ") == std::string::npos)
                return std::stod(lines[i - 1].substr(2));
        return -1.0;
    };
    const std::string run = "--map zedezo_lane --wave 1R@0/1 --seconds 40 --place ZodaZuzeve@80,140";
    const double forward = firstAim(RunSkySim(run)), backward = firstAim(RunSkySim(run + " --reverse"));
    EXPECT_GT(forward, 0.0);
    EXPECT_LT(forward, 10.0);
    EXPECT_GT(backward, 20.0);
}

TEST(SkySimGameTest, ATowerBesideTheLanePopsTheRedItAimsAt)
{
    const std::vector<std::string> lines =
        RunSkySim("--map zedezo_lane --wave 1R@0/1 --place ZodaZuzeve@80,140 --seconds 20");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "PLACED ZodaZuzeve@80,140\n");
    EXPECT_TRUE(EndsWith(lines, " pops=1 escaped=0 ")) << lines.back();
    // The newline closes the figure, so "=1" cannot match a credit of 10 or more. It also pins the
    // tower's entry as the last thing on the END line.
    EXPECT_TRUE(EndsWith(lines, " ZodaZuzeve@80,140=1\n")) << lines.back();
}

TEST(SkySimGameTest, AScriptedLayoutHoldsTheFirstRoundsOnMedium)
{
    const std::string script = "--script " SKYRALLY_TEST_DATA_DIR "/sim/m1_medium.sim";
    const std::vector<std::string> lines = RunSkySim(script);
    // The placements are looked up anywhere in the output, so their order in the script may change
    // without touching this test.
    for (const char* placed : {"PLACED ZodaZuzeve@196,216\n", "PLACED TackTower@140,220\n",
                               "PLACED SniperZedezo@290,120\n", "PLACED BombTower@290,210\n"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), placed), lines.end()) << placed;
    EXPECT_EQ(RoundLines(lines).size(), 5u);
    EXPECT_TRUE(EndsWith(lines, " lives_lost=0 ")) << (lines.empty() ? "" : lines.back());
    EXPECT_EQ(RunSkySim(script), lines);
}

TEST(SkySimGameTest, UpgradedTowersHoldFifteenRoundsOnMedium)
{
    const std::string script = "--script " SKYRALLY_TEST_DATA_DIR "/sim/m1_medium_upgrades.sim";
    const std::vector<std::string> lines = RunSkySim(script);
    EXPECT_EQ(RoundLines(lines).size(), 15u);
    // Shows that the script did buy upgrades; otherwise plain towers that happened to hold fifteen
    // rounds would pass too.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.rfind("UPGRADED ", 0) == 0; }),
              lines.end());
    EXPECT_TRUE(EndsWith(lines, " lives_lost=0 ")) << (lines.empty() ? "" : lines.back());
    EXPECT_EQ(RunSkySim(script), lines);
}

// A player of rank 13 with the cash of a test mode buys Shock Core and Titan Breaker with the rest
// of the defence before the first round: the camo rounds are seen, the stuns and the cripples
// hold the late rounds, and the game ends with lives left. Rank 12 still locks Shock Core.
TEST(SkySimGameTest, TheFirstFourTowersPlayFortyFiveRoundsOnMedium)
{
    TempFolder root;
    LinkShippedArchive(root);
    std::ifstream cash(SKYRALLY_TEST_DATA_DIR "/sim/M1CompleteCash.mode");
    // The mode is kept with the test data and copied under the root, where --modes looks for it by
    // its path. The stream iterators read the file character by character and keep its white
    // space.
    root.Write("Assets/JSON/GameModeDefinitions/Difficulty/M1CompleteCash.mode",
               std::string(std::istreambuf_iterator<char>(cash), {}));
    const std::string game =
        "--modes Default/Default.mode,Difficulty/Medium.mode,Difficulty/M1CompleteCash.mode,"
        "Maps/zedezo_lane.mode --script " SKYRALLY_TEST_DATA_DIR "/sim/m1_complete.sim";
    const std::vector<std::string> lines =
        RunSkySim(game + " --profile " SKYRALLY_TEST_DATA_DIR "/sim/rank13.profile", root.Path());
    const std::vector<std::string> rounds = RoundLines(lines);
    ASSERT_EQ(rounds.size(), 45u);
    // A refused purchase would only print a line and let the game go on with a weaker defence, so
    // the test insists that there is none.
    EXPECT_EQ(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.rfind("REFUSED ", 0) == 0; }),
              lines.end());
    for (const char* bought : {"UPGRADED SniperZedezo@92,284 4/1\n", "UPGRADED BombTower@172,180 4/0\n"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), bought), lines.end()) << bought;
    // EndFigure gives -1 for a missing figure, so these two checks fail both when the effect never
    // happened and when it is no longer reported.
    EXPECT_GT(EndFigure(lines, " stunned="), 0.0) << lines.back();
    EXPECT_GT(EndFigure(lines, " crippled="), 0.0) << lines.back();
    // The search text cannot hit " lives_lost=" on the same line, because there an underscore
    // follows "lives" and not the equals sign.
    const size_t lives = rounds.back().find(" lives=");
    ASSERT_NE(lives, std::string::npos);
    EXPECT_GT(std::stoi(rounds.back().substr(lives + std::strlen(" lives="))), 0) << rounds.back();

    root.Write("rank12.profile", R"({"Rank": 12, "UnlockedTowers": {"ZodaZuzeve": true, "TackTower": true,
        "SniperZedezo": true, "BombTower": true}, "Towers": {"ZodaZuzeve": 7000, "TackTower": 7000,
        "SniperZedezo": 7000, "BombTower": 10500}})");
    // The four buys on path A reach for the 4/0 that the game of rank 13 was sold above.
    root.Write("shock.sim", "at 0 place BombTower 172 180\nat 0 upgrade 1 A\nat 0 upgrade 1 A\n"
                            "at 0 upgrade 1 A\nat 0 upgrade 1 A\n");
    // The / of TempFolder binds tighter than +, so each file's path is put together before it
    // joins the arguments.
    const std::vector<std::string> rankTwelve = RunSkySim(
        "--modes Default/Default.mode,Difficulty/M1CompleteCash.mode,Maps/zedezo_lane.mode --script " +
            root / "shock.sim" + " --profile " + root / "rank12.profile",
        root.Path());
    EXPECT_NE(std::find(rankTwelve.begin(), rankTwelve.end(),
                        "REFUSED upgrade BombTower@172,180 A: rank 13 needed\n"),
              rankTwelve.end());
}

TEST(SkySimGameTest, TheFirstFourTowersLoseLivesOnEasyOnlyInItsCamoRounds)
{
    // Bought as the cash, the rank and the towers' experience allow. Only Spotter Scope sees camo,
    // one layer a shot, so the camo rounds leak; every other round, the last one included, is held.
    const std::vector<std::string> lines =
        RunSkySim("--difficulty Easy --script " SKYRALLY_TEST_DATA_DIR "/sim/m1_easy.sim");
    const std::vector<std::string> rounds = RoundLines(lines);
    EXPECT_EQ(rounds.size(), 36u);
    EXPECT_EQ(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.rfind("REFUSED ", 0) == 0; }),
              lines.end());
    // The check runs one way: a round that loses lives must be in this list, but a listed round
    // may lose none. Round numbers are read from the lines themselves, so they count from 1.
    const std::vector<int> camoRounds = {17, 19, 22, 26, 31, 35};
    for (const std::string& line : rounds)
    {
        SCOPED_TRACE(line);
        const int round = std::stoi(line.substr(std::strlen("ROUND ")));
        const size_t lost = line.find(" lives_lost=");
        ASSERT_NE(lost, std::string::npos);
        if (std::stoi(line.substr(lost + std::strlen(" lives_lost="))) > 0)
        {
            EXPECT_NE(std::find(camoRounds.begin(), camoRounds.end(), round), camoRounds.end());
        }
    }
}

TEST(SkySimGameTest, PathTacksInTheCamoRoundsWinEasyWithTheFirstFourTowers)
{
    // The same towers, and the tacks the game's rank opens laid for rounds 26, 31 and 35: they see
    // camo, so round 35 holds, rounds 26 and 31 leak less than without them, and round 36 ends with
    // lives left.
    const std::vector<std::string> rounds =
        RoundLines(RunSkySim("--difficulty Easy --script " SKYRALLY_TEST_DATA_DIR "/sim/m1_easy_tacks.sim"));
    // The script without tacks is played as well, to have losses to compare with. Both runs need
    // all 36 rounds before they can be indexed.
    const std::vector<std::string> without =
        RoundLines(RunSkySim("--difficulty Easy --script " SKYRALLY_TEST_DATA_DIR "/sim/m1_easy.sim"));
    ASSERT_EQ(rounds.size(), 36u);
    ASSERT_EQ(without.size(), 36u);
    const auto livesLost = [](const std::string& line)
    {
        const size_t lost = line.find(" lives_lost=");
        // A line without the figure gives -1, which no real loss can be.
        return lost == std::string::npos ? -1 : std::stoi(line.substr(lost + std::strlen(" lives_lost=")));
    };
    // Indices count from 0, so 34 is round 35, and the 25 and 30 below are rounds 26 and 31.
    EXPECT_EQ(livesLost(rounds[34]), 0) << rounds[34];
    for (const size_t round : {25u, 30u})
    {
        // Needed before the comparison: the -1 of a missing figure would otherwise pass as a
        // smaller loss.
        EXPECT_GE(livesLost(rounds[round]), 0) << rounds[round];
        EXPECT_LT(livesLost(rounds[round]), livesLost(without[round])) << rounds[round] << without[round];
    }
    const size_t lives = rounds.back().find(" lives=");
    ASSERT_NE(lives, std::string::npos);
    EXPECT_GT(std::stoi(rounds.back().substr(lives + std::strlen(" lives="))), 0) << rounds.back();
}

TEST(SkySimGameTest, AFrostBellHoldsPuffetsForThePinsToHit)
{
    // The bell stands at 80,140, where other tests put a Pin Tosser, and the Pin Tosser 40 units
    // below it.
    const std::vector<std::string> lines = RunSkySim(
        "--map zedezo_lane --wave 10R@0/10 --place IceTower@80,140 --place ZodaZuzeve@80,180 --seconds 30");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "PLACED IceTower@80,140\n");
    EXPECT_EQ(lines[1], "PLACED ZodaZuzeve@80,180\n");
    // The first figure shows that the bell held puffets at all, the second that shots landed on
    // frozen ones. Pops are not pinned, so the balance between the two towers can change without
    // breaking this test.
    EXPECT_GT(EndFigure(lines, " held="), 0.0) << lines.back();
    EXPECT_GT(EndFigure(lines, "FROZEN_HIT:"), 0.0) << lines.back();
}

TEST(SkySimGameTest, ScriptedPurchasesArePaidAndRefusedWhenShort)
{
    TempFolder folder;
    // Medium starts with 700: 180 + 300 leave 220, too little for a second 300.
    folder.Write(
        "short.sim",
        "at 0 place ZodaZuzeve 196 216\nat 0 place TackTower 140 220\nat 1 place TackTower 290 120\n");
    const std::vector<std::string> lines = RunSkySim("--script " + folder / "short.sim");
    // Two placements, the refusal and END: the script starts no round, so no ROUND line comes
    // between them. The refused purchase must leave the 220 untouched, as the END line confirms.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "REFUSED TackTower@290,120: too expensive (300, cash 220)\n");
    EXPECT_TRUE(EndsWith(lines, " cash=220 ")) << lines.back();
}

// The test pack under its own modes (500 to start; the test tower's upgrades cost 50 each).
constexpr const char* TestPackRun = "--map TestMap --modes Default/Default.mode,Maps/TestMap.mode ";

// 1/1 asks for one upgrade on each path, and they are bought one at a time with path A first. 2/0
// asks for a second upgrade on path A, which the test tower does not have: the first is still
// bought and the refusal costs nothing.
TEST(SkySimGameTest, PlacedTowersBuyTheirUpgradesPathAFirst)
{
    const std::vector<std::string> lines = RunSkySim(
        std::string(TestPackRun) + "--seconds 1 --place TestTower@300,100:1/1 --place TestTower@300,200:2/0",
        SKYRALLY_TEST_PACK_DIR);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "PLACED TestTower@300,100\n");
    EXPECT_EQ(lines[1], "UPGRADED TestTower@300,100 1/0\n");
    EXPECT_EQ(lines[2], "UPGRADED TestTower@300,100 1/1\n");
    EXPECT_EQ(lines[3], "PLACED TestTower@300,200\n");
    EXPECT_EQ(lines[4], "UPGRADED TestTower@300,200 1/0\n");
    EXPECT_EQ(lines[5], "REFUSED upgrade TestTower@300,200 A: no further upgrade\n");
    EXPECT_TRUE(EndsWith(lines, " cash=150 ")) << lines.back(); // 500 - 100 - 50 - 50 - 100 - 50
}

TEST(SkySimGameTest, ScriptedUpgradesAimsAndHandFiringActOnTheTowersBought)
{
    TempFolder folder;
    // A tower's number is the position of its place command, so the refused Catapult uses up
    // number 2 and later commands for it find no tower. Two place commands leave no tower 3
    // either. The two shots from slot 1 come at the same moment: the first goes off, and the
    // second finds the slot not ready.
    folder.Write("acts.sim", "at 0 place MortarTower 300 100\n"
                             "at 0 place Catapult 240 20\n" // refused, and still tower 2
                             "at 0 upgrade 2 A\n"
                             "at 0 upgrade 1 B\n"
                             "at 0 target 1 240 150\n"
                             "at 0 round 1\n"
                             "at 0.5 fire 1 1\n"
                             "at 0.5 fire 1 1\n"
                             "at 0.5 fire 1 3\n"
                             "at 0.5 fire 3 0\n");
    const std::vector<std::string> lines =
        RunSkySim(std::string(TestPackRun) + "--script " + folder / "acts.sim", SKYRALLY_TEST_PACK_DIR);
    const std::vector<std::string> expected = {
        "PLACED MortarTower@300,100\n",
        "REFUSED Catapult@240,20: no tower definition\n",
        "REFUSED upgrade 2 A: no tower 2\n",
        "REFUSED upgrade MortarTower@300,100 B: no further upgrade\n",
        "TARGET MortarTower@300,100 240,150\n",
        "FIRED MortarTower@300,100 slot 1\n",
        "REFUSED fire MortarTower@300,100 slot 1: not ready\n",
        "REFUSED fire MortarTower@300,100 slot 3: no weapon in the slot\n",
        "REFUSED fire 3 slot 0: no tower 3\n",
    };
    // Has to come before the comparison, which would step past the end of a shorter output. Only
    // the opening lines are compared; what round 1 prints after them is left open.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
}

// The first line that starts with the text; "" when none does.
std::string FirstLineStarting(const std::vector<std::string>& lines, const std::string& text)
{
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.rfind(text, 0) == 0; });
    return found == lines.end() ? std::string() : *found;
}

TEST(SkySimGameTest, FigGroveCashIsCollectedAsDrawn)
{
    TempFolder folder;
    // The farm is set down at 120 s and collected 12 s later. At one bundle every 5 s, three of
    // them span 10 s and fit into that time, and 3 x 20 makes the 60 expected below.
    folder.Write("figs.sim", "at 0 place ZodaZuzeve 196 216\nat 0 round 1\nat 60 round 2\n"
                             "at 120 place BananaFarm 290 120\nat 120 round 3\nat 132 collect\n");
    const std::string run = "--difficulty Easy --stats 1 --script " + folder / "figs.sim";
    const std::vector<std::string> lines = RunSkySim(run);
    // The first STATS line belongs to time 0, before the farm exists, and so gives the Pin
    // Tosser's plain figures.
    EXPECT_EQ(FirstLineStarting(lines, "STATS "),
              "STATS t=0.00 ZodaZuzeve@196,216 range=64.0 cooldown=0.850 pierce=2\n");
    EXPECT_EQ(FirstLineStarting(lines, "COLLECTED "), "COLLECTED 3 drawn=60 granted=60\n") << "$20 every 5 s";
    EXPECT_EQ(RunSkySim(run), lines);
}

TEST(SkySimGameTest, TinkerSentriesLastTwentySecondsOfRoundTime)
{
    TempFolder folder;
    // The engineer is the second tower placed, so "upgrade 2 A" is its purchase, and "choose 2 1"
    // asks it to pick the Pin Tosser. It has no task waiting for a choice at that moment, which is
    // the refusal checked first.
    folder.Write("sentries.sim",
                 "at 0 place ZodaZuzeve 196 216\nat 0 place ZedezoEngineer 140 220\nat 0 round 1\n"
                 "at 60 upgrade 2 A\nat 60 choose 2 1\nat 60 round 2\nat 120 round 3\n");
    const std::vector<std::string> lines = RunSkySim("--difficulty Easy --script " + folder / "sentries.sim");
    EXPECT_EQ(FirstLineStarting(lines, "REFUSED choose"),
              "REFUSED choose ZedezoEngineer@140,220 ZodaZuzeve@196,216: no task waits on a choice\n");
    const std::string added = FirstLineStarting(lines, "ADDED ZedezoEngineerSentry@");
    ASSERT_FALSE(added.empty());
    // Cuts out the text between "ADDED ", 6 characters long, and " t=". Searching for REMOVED with
    // that same label ties both times to one sentry, though others may come and go during the run.
    const std::string label = added.substr(6, added.find(" t=") - 6);
    const std::string removed = FirstLineStarting(lines, "REMOVED " + label + " t=");
    ASSERT_FALSE(removed.empty()) << label;
    // Made just after 60 s in round 2, which runs past 80 s: all 20 s are round time.
    const auto timeOf = [](const std::string& line) { return std::stod(line.substr(line.find(" t=") + 3)); };
    // Both times are printed figures of a game that moves in steps, so the 20 s are met to within
    // 0.05 s.
    EXPECT_NEAR(timeOf(removed) - timeOf(added), 20.0, 0.05);
}

TEST(SkySimGameTest, AMalformedScriptNamesItsLine)
{
    TempFolder folder;
    folder.Write("bad.sim", "# fine\nat 0 round 1\nat 0 round one\n");
    const std::string path = folder / "bad.sim";
    // The error stream is merged into the output so that the message can be read whichever stream
    // carries it.
    const std::string command =
        std::string(SKYRALLY_SKYSIM) + " --asset-root " + SKYRALLY_ASSET_ROOT + " --script " + path + " 2>&1";
    const SCommandRun run = RunCommand(command);
    // A script that cannot be read ends with 2, unlike the unknown map, which ends with 1. The
    // expected message has no newline, because RunCommand hands its lines back without one.
    EXPECT_EQ(run.status, 2);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.front(), "skysim: " + path + ": line 3: bad round \"one\"");
}

// The support towers on zedezo_lane: Tinker's sentries leave 20 s after they were made, Fig Grove's
// bundles tapped through "collect" pay exactly what they drew, Beacon Camp widens a Pin Tosser's
// range, the Loop Flyer's plane pops for it, and two runs are the same.
TEST(SkySimGameTest, SupportTowersPayAndBuildAsScripted)
{
    const std::string script =
        "--difficulty Easy --script " SKYRALLY_TEST_DATA_DIR "/sim/support.sim --stats 1";
    const std::vector<std::string> lines = RunSkySim(script);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[2], "STATS t=0.00 ZodaZuzeve@196,216 range=64.0 cooldown=0.850 pierce=2\n");
    // Beacon Camp, set down at 660 s, widens the Pin Tosser's range by a tenth.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "STATS t=660.03 ZodaZuzeve@196,216 range=70.4 cooldown=0.850 pierce=2\n"),
              lines.end());

    // The first sentry is made as its upgrade is bought at 60 s, while round 2 runs, and leaves 20 s
    // of round time later.
    const auto removed = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& line)
                                      { return line.rfind("REMOVED ZedezoEngineerSentry@", 0) == 0; });
    // Stops the test here when no sentry ever left, before the iterator is read.
    ASSERT_NE(removed, lines.end());
    const double leaves = std::stod(removed->substr(removed->rfind(" t=") + 3));
    // Bought at 60 s plus 20 s of round time gives 80; the upper bound leaves one second for the
    // sentry to be made after its purchase.
    EXPECT_GE(leaves, 80.0);
    EXPECT_LT(leaves, 81.0);

    uint64_t collected = 0;
    for (const std::string& line : lines)
    {
        unsigned count = 0;
        unsigned long long drawn = 0;
        unsigned long long granted = 0;
        // sscanf returns 3 only when the fixed words and all three numbers were matched, so lines
        // of other kinds are skipped without a test of their own.
        if (std::sscanf(line.c_str(), "COLLECTED %u drawn=%llu granted=%llu", &count, &drawn, &granted) == 3)
        {
            EXPECT_EQ(granted, drawn) << line;
            // Adds up bundles and not money. The sum matters only in the check after the loop:
            // without any COLLECTED line the loop would compare nothing and still pass.
            collected += count;
        }
    }
    EXPECT_GT(collected, 0u);

    // The Loop Flyer has no gun of its own: the pops on its END entry are its plane's.
    const std::string& end = lines.back();
    // The leading space and the equals sign frame the whole label, and the number right behind it
    // is the tower's credit. ASSERT_NE keeps the offset from being computed from npos.
    const size_t flyer = end.find(" ZedezoAce@60,160=");
    ASSERT_NE(flyer, std::string::npos) << end;
    EXPECT_GT(std::stoul(end.substr(flyer + std::strlen(" ZedezoAce@60,160="))), 0u);
    // Played once more from the start: sentries, bundles and the plane must all repeat exactly,
    // down to the printed times.
    EXPECT_EQ(RunSkySim(script), lines);
}
