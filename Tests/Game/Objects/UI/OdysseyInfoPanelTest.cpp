/*
 * Checks how the odyssey info panel lays out its rewards, scrolls its path strip, tells taps from
 * drags, and writes its note and time left. Each test fills in a PanelWorld first and builds the
 * panel from it afterwards, because the panel's first scroll already depends on the odyssey's
 * status and progress. Step then moves world and panel on together in frames of a sixtieth of a
 * second. The panel works on pointers into the world, so the world is declared first and outlives
 * it.
 */
#include "Game/Objects/UI/OdysseyInfoPanel.h"

#include "BaseApplication/Input.h"
#include "Game/Objects/UI/OdysseyPathDisplay.h"
#include "Game/Objects/UI/OdysseyTrackInfoScrollerItem.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/ProfileRegistry.h"
#include "Utilities/StringHelper.h"
#include "Support/ShippedUi.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr float PanelFrame = 1.0f / 60.0f;

// The shipped sheets, layouts and texts, an odyssey whose path 0 has three maps, and the
// registry the panel reads it through, with an input for drags and taps.
struct PanelWorld
{
    explicit PanelWorld(eOdysseyStatus status = OdysseyInProgress, int32_t progress = 0)
    {
        world.registry.m_pTextureManager = ui.Textures();
        world.registry.m_pTransitions = &ui.transitions;
        world.registry.m_pLoc = &ui.loc;
        world.registry.m_pInput = &input;
        world.registry.m_pOdysseyManager = &odyssey;
        odyssey.SetSystemPointers(&world.registry);
        odyssey.Paths[0].Maps = {{"zedezo_lane", 0}, {"z_factor", 0}, {"twin_brook", 0}};
        odyssey.Status = status;
        odyssey.Progress[0] = progress;
        odyssey.PathIndex = 0;
        odyssey.Health = 150;
        // Three days ahead of the test clock, in milliseconds, so a test can move the clock on by
        // a day and still have time left to show.
        odyssey.EndTime = world.clock.serverTimeMs + 3 * 86'400'000LL;
    }
    // The odyssey and the input are declared after the registry's holder and so are destroyed
    // before it; clearing the pointers here keeps the registry from holding on to dead objects.
    ~PanelWorld()
    {
        world.registry.m_pOdysseyManager = nullptr;
        world.registry.m_pTextureManager = nullptr;
        world.registry.m_pTransitions = nullptr;
        world.registry.m_pLoc = nullptr;
        world.registry.m_pInput = nullptr;
    }
    std::unique_ptr<COdysseyInfoPanel> Panel()
    {
        auto panel = std::make_unique<COdysseyInfoPanel>(&world.registry, &world.registry, ui.Font(), ui.Font(), false);
        panel->SetXY(240.0f, 160.0f);
        return panel;
    }
    // Transitions move first, so the panel processes their new values in the same frame. The input
    // frame is closed last, after the panel has read the touches queued before the call.
    void Step(COdysseyInfoPanel& panel, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            ui.transitions.Process(PanelFrame);
            GameTime time;
            time.deltaSeconds = PanelFrame;
            panel.ProcessInput(time);
            panel.Process(time);
            input.EndFrame();
        }
    }

    ShippedUi ui;
    ProfileRegistry world;
    CInput input;
    COdysseyManager odyssey;
};
} // namespace

// K reward pairs stand 80 apart around the middle of the border.
TEST(OdysseyInfoPanel, RewardGroupsAreCentredEightyApart)
{
    struct SCase
    {
        int32_t money, tokens, agents;
        std::vector<float> xs;
    };
    // The first group's x is -80 * (K - 1) / 2: three rewards start at -80, while a lone one
    // stands at 0. Amounts of zero get no group, so the second case expects one group and not
    // three.
    for (const SCase& c : {SCase{600, 3, 4, {-80.0f, 0.0f, 80.0f}}, SCase{600, 0, 0, {0.0f}}})
    {
        SCOPED_TRACE(c.xs.size());
        PanelWorld w;
        w.odyssey.MoneyTotal = c.money;
        w.odyssey.TokensTotal = c.tokens;
        w.odyssey.AgentCount = c.agents;
        const std::unique_ptr<COdysseyInfoPanel> panel = w.Panel();
        panel->Refresh();
        const std::vector<CBasePositionableObject*>& groups = panel->GetRewardGroups();
        ASSERT_EQ(groups.size(), c.xs.size());
        for (size_t i = 0; i < groups.size(); ++i)
        {
            EXPECT_FLOAT_EQ(groups[i]->GetX(), c.xs[i]) << i;
            EXPECT_FLOAT_EQ(groups[i]->GetY(), 46.0f) << i;
        }
    }
}

// The strip starts scrolled to the current map, within the drag margins; a completed path shows
// its end, clamped to 150 short of the display's width while dragging is on.
TEST(OdysseyInfoPanel, TheFirstScrollFollowsTheProgress)
{
    struct SCase
    {
        eOdysseyStatus status;
        int32_t progress;
        float initial;
    };
    // Each map further on scrolls 112 more to the left: -100 at progress 1, -324 at progress 3.
    // With a display 496 wide the drag bounds are -346 and -150, so -324 stands, -100 is held at
    // -150 and -496 is held at -346.
    for (const SCase& c : {SCase{OdysseyInProgress, 3, -324.0f}, SCase{OdysseyInProgress, 1, -100.0f},
                           SCase{OdysseyPathComplete, 3, -496.0f}})
    {
        SCOPED_TRACE(c.progress);
        PanelWorld w(c.status, c.progress);
        const std::unique_ptr<COdysseyInfoPanel> panel = w.Panel();
        EXPECT_FLOAT_EQ(panel->InitialScrollX(), c.initial);
        const float width = static_cast<float>(panel->GetPathDisplay()->GetDisplayWidth());
        EXPECT_FLOAT_EQ(panel->GetPathLayer()->GetX(), std::clamp(c.initial, 150.0f - width, -150.0f));
    }
    PanelWorld locked(OdysseyPathComplete, 3);
    const std::unique_ptr<COdysseyInfoPanel> panel = locked.Panel();
    panel->m_bDragEnabled = false;
    // The bounds take effect when the scroll is worked out again, so the refresh has to follow the
    // change of the drag flag.
    panel->Refresh();
    EXPECT_FLOAT_EQ(panel->GetPathLayer()->GetX(), -496.0f) << "without dragging the bounds are 0 and -width";
    panel->LockPathLayer();
    EXPECT_FLOAT_EQ(panel->GetPathLayer()->GetY(), -50.0f);
    EXPECT_FALSE(panel->m_bDragEnabled);
}

// A touch that moves less than 10 points reaches the strip as a tap on the card under it; a
// longer drag scrolls the strip and taps nothing.
TEST(OdysseyInfoPanel, ShortTouchesTapAndLongOnesScroll)
{
    for (const float moved : {9.0f, 40.0f})
    {
        SCOPED_TRACE(moved);
        PanelWorld w(OdysseyInProgress, 1);
        ReceivedEvents<CPressedMapEvent> pressed(w.world.events);
        const std::unique_ptr<COdysseyInfoPanel> panel = w.Panel();
        panel->ShowPath();
        // A second and a half lets the cards finish popping in; the touch is only meaningful once
        // the panel is no longer busy.
        w.Step(*panel, 90);
        ASSERT_FALSE(panel->IsBusy());
        COdysseyTrackInfoScrollerItem* card = panel->GetPathDisplay()->GetCards()[1];
        // Brings the card's matrix up to date before its absolute position is read, as the touch
        // has to land on the card where it now stands.
        card->UpdateMatrix(true);
        const CVec3 at = card->GetAbsolutePosition();
        const float before = panel->GetPathLayer()->GetX();
        w.input.TouchBegan(0, 7, 0, at.x, at.y, 1.0f);
        w.Step(*panel);
        w.input.TouchMoved(0, 7, 0, at.x - moved, at.y, 1.0f);
        w.Step(*panel);
        w.input.TouchEnded(0, 7, 0, at.x - moved, at.y);
        w.Step(*panel);
        // Even the 9 point touch shifts the strip by its full distance; being a tap only adds the
        // event. The strip stops at its left bound, 150 - 496 = -346.
        EXPECT_FLOAT_EQ(panel->GetPathLayer()->GetX(), std::max(before - moved, -346.0f));
        if (moved < COdysseyInfoPanel::TapDistance)
        {
            ASSERT_EQ(pressed.events.size(), 1u);
            EXPECT_EQ(pressed.events[0].mapIndex, 1);
        }
        else
        {
            EXPECT_TRUE(pressed.events.empty());
        }
    }
}

// The note fades in once: a second call neither restarts nor hurries it.
TEST(OdysseyInfoPanel, TheNoteShowsOnce)
{
    PanelWorld w(OdysseyPathComplete, 3);
    const std::unique_ptr<COdysseyInfoPanel> panel = w.Panel();
    ASSERT_NE(panel->GetNote(), nullptr);
    EXPECT_FALSE(panel->GetNote()->IsVisible());
    panel->ShowNote(true);
    w.Step(*panel, 30);
    EXPECT_TRUE(panel->GetNote()->IsVisible());
    panel->ShowNote(false);
    w.Step(*panel, 10);
    // Forty frames, about 0.67 s, have passed since the first call: the note already counts as
    // visible but is still fully transparent. Ninety more bring it to full opacity.
    EXPECT_EQ(panel->GetNote()->GetTopColour().a, 0) << "still waiting out the first call's delay";
    w.Step(*panel, 90);
    EXPECT_EQ(panel->GetNote()->GetTopColour().a, 255);
}

// The time left is written every frame but takes a new text only when it reads otherwise; with
// the reward granted the note repeats it.
TEST(OdysseyInfoPanel, AnUnchangedTimeTextIsNotLaidOutAgain)
{
    for (const eOdysseyStatus status : {OdysseyInProgress, OdysseyRewardsAwarded})
    {
        SCOPED_TRACE(status);
        PanelWorld w(status, status == OdysseyInProgress ? 1 : 3);
        const std::unique_ptr<COdysseyInfoPanel> panel = w.Panel();
        // Counts the texts that carry the time: the panel's own, and the note as well once the
        // rewards are granted. Each is laid out once over the first 20 frames.
        const int32_t texts = status == OdysseyInProgress ? 1 : 2;
        w.Step(*panel, 20);
        EXPECT_EQ(panel->GetTimeTextLayouts(), texts);
        EXPECT_EQ(panel->GetTimeLeftText()->GetText(),
                  StringHelper::Format(w.ui.loc.GetText(302), w.odyssey.GetTimeLeftText().c_str()));
        // A day less to go changes the wording, so each text is laid out exactly once more,
        // however many frames follow.
        w.world.clock.serverTimeMs += 86'400'000LL;
        w.Step(*panel, 20);
        EXPECT_EQ(panel->GetTimeTextLayouts(), 2 * texts);
        if (status == OdysseyRewardsAwarded)
        {
            EXPECT_EQ(panel->GetNote()->GetText(),
                      StringHelper::Format(w.ui.loc.GetText(310), w.odyssey.GetTimeLeftText().c_str()));
        }
    }
}
