#include "Support/ProfileRegistry.h"
#include "Support/ScriptedGameRun.h"
#include "Support/SkySimRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include "Game/Factories/Vocabulary/TowerVocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The protected save of a profile as the test shapes it, written as "Profile.save" under the
// folder's path.
void WriteLabProfile(const TempFolder& folder, const std::string& path, void (*shape)(CPlayerProfileV1&))
{
    ProfileRegistry player;
    shape(player.Profile());
    ASSERT_TRUE(player.Profile().InternalSave(player.t.io.get(), true, true));
    folder.Write(path, player.t.folder.Read(TestFileIO::DocumentFolder() + "Profile.save"));
}

bool HasLabLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The first line of the second 1 of the run.
std::string SecondOneLine(const std::vector<std::string>& lines)
{
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.rfind("t=1 ", 0) == 0; });
    return found == lines.end() ? std::string() : *found;
}
} // namespace

// A saved profile with the Pin Tosser unlocked, the Dart Training Facility at tier I active and Starting Cash and Attack
// Speed at level 1: the Pin Tosser reaches 8 % farther, attacks 2 % faster and costs 5 % more
// (180 x 1.05, rounded to 190), and the game starts with 50 more cash.
TEST(LabSpecialtyGameTest, SkySimPlaysUnderTheProfilesLabItemsAndSpecialty)
{
    TempFolder folder;
    WriteLabProfile(folder, "Profile.save",
                    [](CPlayerProfileV1& profile)
                    {
                        for (const char* item : {"StartingCash", "AttackSpeed"})
                        {
                            profile.AddLabXP(item, 1.0f);
                            profile.SetLabItemActive(item, true);
                        }
                        profile.UnlockTower(TowerType::ZodaZuzeve);
                        profile.AddSpecialty("SpecialtyLand.json");
                        profile.AddSpecialty("DartTrainingFacility.json");
                        profile.SetSpecialtyActive("DartTrainingFacility.json", true);
                    });
    const std::string game =
        " --map zedezo_lane --difficulty Medium --place ZodaZuzeve@80,140 --stats 1 --wave 1R@0/1 --seconds 2";
    const std::vector<std::string> bought = RunSkySim("--profile " + folder / "Profile.save" + game);
    EXPECT_TRUE(HasLabLine(bought, "STATS t=0.00 ZodaZuzeve@80,140 range=69.1 cooldown=0.833 pierce=2\n"));
    EXPECT_NE(SecondOneLine(bought).find(" cash=560"), std::string::npos) << SecondOneLine(bought);

    const std::vector<std::string> plain = RunSkySim(game.substr(1));
    EXPECT_TRUE(HasLabLine(plain, "STATS t=0.00 ZodaZuzeve@80,140 range=64.0 cooldown=0.850 pierce=2\n"));
    EXPECT_NE(SecondOneLine(plain).find(" cash=520"), std::string::npos) << SecondOneLine(plain);
}

// From the launch on a profile with 30 tokens and 2,000 zedezo money: the lab building's Starting
// Cash for a token, the specialty plot's land and Dart Training Facility (250 + 400), and quick
// play on zedezo_lane Easy starts with 800 + 50 cash.
TEST(LabSpecialtyGameTest, TheLabAndTheSpecialtyPlotReachAQuickPlayGame)
{
    TempFolder folder;
    WriteLabProfile(folder, "data/skyrally/Documents/Profile.save",
                    [](CPlayerProfileV1& profile)
                    {
                        profile.Tokens = 30;
                        profile.ZedezoMoney = 2000;
                    });
    const SCommandRun run =
        RunLauncher(folder, std::string("--headless --seed 1") + NarrowScriptedView + " --script " +
                                ScriptPath("lab_specialty.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    for (const char* held : {"EXPECT step 18 held", "EXPECT step 29 held", "EXPECT step 35 held",
                             "EXPECT step 48 held"})
        EXPECT_EQ(LinesStartingWith(run.lines, held).size(), 1u) << held;
}
