/*
 * Checks the parcel popup that hands over a tower once the player has popped enough. The fixture
 * defines a tower that needs 50000 pops, and each test sets the profile's count and opens the
 * popup. Below the threshold the tag tells how many pops remain and the tower stays locked. At the
 * threshold the opening animation runs, and the unlock, its event, its analytics entry and the
 * save are checked against the animation's progress.
 */
#include "Game/Screens/Unlocks/PresentPopUp.h"

#include "Game/Events/PopupEvents.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/AnalyticsRecorder.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"
#include "Utilities/StringHelper.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class PresentPopUpTest : public EndOfGameTest
{
protected:
    PresentPopUpTest()
    {
        p.DefineTower({.name = "VuduzuVod", .popsToUnlock = 50000});
        // The parent gets the same event manager that ReceivedEvents listens to, so the unlock
        // announcement reaches the test.
        parent->m_pEventManager = &p.events;
    }
    CPresentPopUp* OpenParcel(uint32_t pops)
    {
        // The count is stored before the popup is built, so the popup finds it from the start.
        p.Profile().TowerUnlockPopCount["VuduzuVod"] = pops;
        auto* present = Open(new CPresentPopUp(&p.registry), nullptr);
        EXPECT_TRUE(RunUntil(*present, CPopupScreenBase::POPUP_STATIC));
        return present;
    }
    int32_t OpenParcelEvents() const
    {
        int32_t count = 0;
        for (const SAnalyticsEvent& event : analytics.queuedEvents)
            count += event.name == "OpenParcel" && event.parameters.at("Tower") == "VuduzuVod";
        return count;
    }
    AnalyticsRecorder analytics;
};
} // namespace

// Short of the pops the tag says how many remain, with the thousands grouped.
TEST_F(PresentPopUpTest, TheTagSaysHowManyPopsRemain)
{
    // One pop remains, which has a text of its own, without a number to fill in.
    CPresentPopUp* present = OpenParcel(49999);
    ASSERT_NE(present->GetTagText(), nullptr);
    EXPECT_FALSE(present->CanOpen());
    EXPECT_EQ(present->GetTagText()->GetText(), loc.GetText(60));
    present->ClosePopup();
    RunUntilGone(*parent, CPresentPopUp::ScreenName);

    // 48766 pops leave 1234, which the tag shows as "1,234".
    present = OpenParcel(50000 - 1234);
    EXPECT_EQ(present->GetTagText()->GetText(), StringHelper::Format(loc.GetText(59), "1,234"));
    EXPECT_FALSE(p.Profile().IsTowerUnlocked(TowerType::VuduzuVod));
}

// With the pops the parcel opens: input is ignored until the description has appeared, and the
// tower is unlocked, saved, announced and reported once, as the opening passes 1.2.
TEST_F(PresentPopUpTest, OpeningTheParcelUnlocksTheTowerOnce)
{
    ReceivedEvents<CTowerUnlockedEvent> unlocked(p.events);
    CPresentPopUp* present = OpenParcel(50000);
    ASSERT_TRUE(present->CanOpen());
    ASSERT_NE(present->GetOpening()->GetAnimation(), nullptr);
    EXPECT_TRUE(present->IsBusy());
    EXPECT_FALSE(p.Profile().IsTowerUnlocked(TowerType::VuduzuVod));
    int32_t frames = 0;
    // At most 1280 frames run, so a popup that stays busy fails the check below and does not hang
    // the test.
    for (; frames < 64 * 20 && present->IsBusy(); ++frames)
    {
        // Checked before each frame: the tower is unlocked exactly when the animation has passed
        // RevealAt or the opening is no longer shown.
        EXPECT_EQ(p.Profile().IsTowerUnlocked(TowerType::VuduzuVod),
                  present->GetOpening()->GetAnimation()->GetTime() > CPresentPopUp::RevealAt ||
                      !present->GetOpening()->IsVisible());
        Frame();
    }
    EXPECT_FALSE(present->IsBusy());
    EXPECT_GT(frames, 64);
    EXPECT_TRUE(present->GetDescription()->IsVisible());
    EXPECT_TRUE(p.Profile().IsTowerUnlocked(TowerType::VuduzuVod));
    // Another 128 frames give a repeated unlock time to show up before the events are counted.
    for (int32_t i = 0; i < 128; ++i)
        Frame();
    EXPECT_EQ(OpenParcelEvents(), 1);
    ASSERT_EQ(unlocked.events.size(), 1u);
    EXPECT_EQ(unlocked.events[0].TowerType, TowerType::VuduzuVod);
    EXPECT_TRUE(p.t.folder.Exists(p.t.DocumentFolder() + "Profile.save"));
}
