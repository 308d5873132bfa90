#include "Support/GoldenImage.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"
#include "Tests/Game/Screens/TrackSelect/TrackSelectionFixture.h"

#include <gtest/gtest.h>

// The track selection screen of the default window (568 x 320 points, two pixels a point) as the
// play menu's new game opens it, centred on zedezo_lane with a bronze and a silver medal: the walls
// and cogs, the row with its thumbnails streamed in, the class title, the best round and the
// padlocked mastery toggle (twin_brook's unlock was shown before).
TEST(TrackSelectionGolden, TheRowCentredOnZedezoLaneWithTwoMedals)
{
    TempFolder folder;
    WriteTrackProfile(folder, 1, {{"zedezo_lane", SMapProgress::EasyMedal | SMapProgress::MediumMedal}}, 0,
                      {"twin_brook"});
    const SCommandRun run =
        RunLauncher(folder, std::string("--headless --seed 1 --fixed-dt 0.05 --asset-root ") +
                                SKYRALLY_ASSET_ROOT + " --script " + ScriptPath("tracks_golden.json"));
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(MatchesGolden(folder / "tracks.png", "track_selection_568x320"));
}
