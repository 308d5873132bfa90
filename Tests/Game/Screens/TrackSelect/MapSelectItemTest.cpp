#include "Game/Screens/TrackSelect/MapSelectItem.h"

#include "Game/Profile/ProfileRecords.h"
#include "Support/ContentServices.h"

#include <gtest/gtest.h>

namespace
{
// A tile as the scroller holds it: its scroller deletes the tile's tree, as this fixture does.
struct MapSelectItemTest : testing::Test
{
    ~MapSelectItemTest() override { tile.DestroyChildren(); }

    void Frame()
    {
        GameTime time;
        time.deltaSeconds = 1.0f / 60.0f;
        tile.Process(time);
    }

    ContentServices services;
    SMapTileInfo record{
        "zedezo_lane_thumb", "zedezo_lane_thumb", "zedezo_lane", "", "Zedezo Lane", CVec3(), 0, 0, 0, 0};
    CMapSelectItem tile{&services.app, nullptr, nullptr, record, false, false, nullptr};
};
} // namespace

TEST_F(MapSelectItemTest, TiltsAddUpWithinFortyFiveDegreesAndDieDownByAFactorAFrame)
{
    tile.ShowMedal(SMapProgress::HardMedal);
    tile.TiltMedals(30.0f);
    tile.TiltMedals(30.0f);
    EXPECT_FLOAT_EQ(tile.GetMedalAngle(SMapProgress::HardMedal), 45.0f);
    EXPECT_FLOAT_EQ(tile.GetMedalAngle(SMapProgress::EasyMedal), 0.0f); // no medal there to turn
    Frame();
    EXPECT_FLOAT_EQ(tile.GetMedalAngle(SMapProgress::HardMedal), 45.0f * 0.65f);
    Frame();
    EXPECT_FLOAT_EQ(tile.GetMedalAngle(SMapProgress::HardMedal), 45.0f * 0.65f * 0.65f);
    for (int i = 0; i < 3; ++i)
        tile.TiltMedals(-40.0f);
    EXPECT_FLOAT_EQ(tile.GetMedalAngle(SMapProgress::HardMedal), -45.0f);
}

TEST_F(MapSelectItemTest, OnlyTheSixMedalFlagsNameAMedal)
{
    tile.AddMedal(2);
    tile.ShowMedal(2);
    EXPECT_EQ(tile.GetWaitingMedalCount(), 0u);
    tile.StartMedalPopIn();
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_FALSE(tile.HasLiveSparkles()); // nothing waited to pop in: no sparkle
    for (uint32_t flag : {1u, 4u, 8u, 16u, 32u, 64u})
        EXPECT_FALSE(tile.IsMedalVisible(flag)) << flag;

    tile.ShowMedal(SMapProgress::ClassicMedal);
    EXPECT_TRUE(tile.IsMedalVisible(SMapProgress::ClassicMedal));
    tile.AddMedal(SMapProgress::ClassicMedal); // waits at scale 0 for its pop-in
    EXPECT_EQ(tile.GetWaitingMedalCount(), 1u);
    EXPECT_FALSE(tile.IsMedalVisible(SMapProgress::ClassicMedal));
    tile.SetMasteryView(true); // the mastery set's classic medal has not been shown
    EXPECT_FALSE(tile.IsMedalVisible(SMapProgress::ClassicMedal));
}

TEST_F(MapSelectItemTest, ALockedTileShowsItsPadlockWhichSwingsForASecond)
{
    tile.SetLocked(true);
    tile.SetLockText("Reach rank 18 to unlock");
    EXPECT_TRUE(tile.IsLocked());
    EXPECT_EQ(tile.GetLockText(), "Reach rank 18 to unlock");
    Frame();
    EXPECT_FLOAT_EQ(tile.GetPadlockAngle(), 0.0f); // at rest until wiggled

    tile.WigglePadlock();
    float largest = 0.0f;
    float smallest = 0.0f;
    for (int i = 0; i < 60; ++i)
    {
        Frame();
        largest = std::max(largest, tile.GetPadlockAngle());
        smallest = std::min(smallest, tile.GetPadlockAngle());
    }
    EXPECT_FLOAT_EQ(largest, CMapSelectItem::PadlockSwingLimit);
    EXPECT_FLOAT_EQ(smallest, -CMapSelectItem::PadlockSwingLimit);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_FLOAT_EQ(tile.GetPadlockAngle(), 0.0f);

    tile.SetLocked(false);
    EXPECT_FALSE(tile.IsLocked());
}

TEST_F(MapSelectItemTest, ANewMedalPopsInAfterHalfASecondAndTheEndIsToldOnce)
{
    tile.ShowMedal(SMapProgress::MediumMedal);
    tile.AddMedal(SMapProgress::MediumMedal);
    tile.StartMedalPopIn();
    for (int i = 0; i < 29; ++i) // 29/60 s: still waiting
        Frame();
    EXPECT_FALSE(tile.IsMedalVisible(SMapProgress::MediumMedal));
    EXPECT_FALSE(tile.IsMedalPopInDone());
    for (int i = 0; i < 20; ++i) // past the swell and the settle
        Frame();
    EXPECT_TRUE(tile.IsMedalVisible(SMapProgress::MediumMedal));
    EXPECT_EQ(tile.GetWaitingMedalCount(), 0u);
    // The medal sparkled at the swell's peak: the pop-in is done once its sparkles have died.
    EXPECT_TRUE(tile.HasLiveSparkles());
    EXPECT_FALSE(tile.IsMedalPopInDone());
    for (int i = 0; i < 90 && tile.HasLiveSparkles(); ++i)
        Frame();
    EXPECT_FALSE(tile.HasLiveSparkles());
    EXPECT_TRUE(tile.IsMedalPopInDone());
    EXPECT_FALSE(tile.IsMedalPopInDone());
}

// A row processes every tile each frame, and a tile at rest out of view skips its work: one that
// is animating keeps animating out of view, and one that came to rest starts again when told.
TEST_F(MapSelectItemTest, OutOfViewTheSwingsAndThePopInRunOnAndStartAgainAfterRest)
{
    tile.inView = false;
    tile.ShowMedal(SMapProgress::HardMedal);
    tile.TiltMedals(30.0f);
    Frame();
    EXPECT_FLOAT_EQ(tile.GetMedalAngle(SMapProgress::HardMedal), 30.0f * 0.65f);
    for (int i = 0; i < 40; ++i)
        Frame();
    ASSERT_EQ(tile.GetMedalAngle(SMapProgress::HardMedal), 0.0f); // the decay comes to rest
    tile.TiltMedals(-20.0f);
    Frame();
    EXPECT_FLOAT_EQ(tile.GetMedalAngle(SMapProgress::HardMedal), -20.0f * 0.65f);

    for (int swing = 0; swing < 2; ++swing)
    {
        tile.WigglePadlock();
        Frame();
        EXPECT_GT(tile.GetPadlockAngle(), 0.0f) << swing;
        for (int i = 0; i < 90; ++i)
            Frame();
        EXPECT_FLOAT_EQ(tile.GetPadlockAngle(), 0.0f) << swing;
    }

    tile.AddMedal(SMapProgress::HardMedal);
    tile.StartMedalPopIn();
    for (int i = 0; i < 49; ++i)
        Frame();
    EXPECT_TRUE(tile.IsMedalVisible(SMapProgress::HardMedal));
    EXPECT_TRUE(tile.HasLiveSparkles());
    for (int i = 0; i < 90 && tile.HasLiveSparkles(); ++i)
        Frame();
    EXPECT_TRUE(tile.IsMedalPopInDone());
    EXPECT_FLOAT_EQ(tile.GetScale().x, 1.0f); // out of view: not scaled by its distance
}


// Out of view, a tile at rest tells its row it need not be stepped, until a swing, a pop-in or
// the present's fade starts.
TEST_F(MapSelectItemTest, AtRestOutOfViewTheTileNeedsNoStepsUntilSomethingStarts)
{
    tile.inView = false;
    tile.ShowMedal(SMapProgress::HardMedal);
    tile.ShowPresent();
    const struct
    {
        const char* name;
        void (*start)(CMapSelectItem&);
    } starts[] = {{"medal swing", [](CMapSelectItem& t) { t.TiltMedals(10.0f); }},
                  {"padlock swing", [](CMapSelectItem& t) { t.WigglePadlock(); }},
                  {"medal pop-in", [](CMapSelectItem& t) { t.StartMedalPopIn(); }},
                  {"present fade", [](CMapSelectItem& t) { ASSERT_TRUE(t.ResumePresentAnimation()); }}};
    for (const auto& start : starts)
    {
        SCOPED_TRACE(start.name);
        for (int i = 0; i < 240 && !tile.restsOutOfView; ++i)
            Frame();
        ASSERT_TRUE(tile.restsOutOfView);
        start.start(tile);
        EXPECT_FALSE(tile.restsOutOfView);
        Frame();
        EXPECT_FALSE(tile.restsOutOfView) << "still moving a frame later";
    }
}
