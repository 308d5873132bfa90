/*
 * Opens the hint popup over a parent screen and steps frames to check what closes it: a tap once
 * it has stood long enough, its own time running out, or a round starting. Each opening waits
 * until the popup is static, so the times in the tests count from there.
 */
#include "Game/Screens/Hints/HintsScreen.h"

#include "Events/EventManager.h"
#include "Graphics/Objects/TextObject.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

namespace
{
class HintsScreenTest : public EndOfGameTest
{
protected:
    HintsScreenTest() { services.app.m_pEventManager = &p.events; }
    ~HintsScreenTest() override { services.app.m_pEventManager = nullptr; }

    CHintsScreen* OpenHint(float seconds)
    {
        parent->CopyPointers(services.app);
        SHintsPopupData data;
        data.Text = "Towers near the bends see the most.";
        data.Seconds = seconds;
        auto* hint = new CHintsScreen(&p.registry);
        Open(hint, &data);
        EXPECT_TRUE(RunUntil(*hint, CPopupScreenBase::POPUP_STATIC));
        return hint;
    }
    void RunSeconds(float seconds)
    {
        // Stopping half a step early absorbs float rounding: a time of n steps runs n frames even
        // when the summed t falls just short of it.
        for (float t = 0.0f; t < seconds - Step / 2.0f; t += Step)
            Frame();
    }
};
} // namespace

TEST_F(HintsScreenTest, ATapClosesTheHintOnlyAfterHalfASecond)
{
    struct Case
    {
        float standing;
        bool closes;
    };
    // The two times lie on either side of the half second.
    const Case cases[] = {{0.4f, false}, {0.6f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.standing);
        CHintsScreen* hint = OpenHint(12.0f);
        EXPECT_EQ(hint->GetTextObject()->GetText(), "Towers near the bends see the most.");
        RunSeconds(c.standing);
        Tap(CVec2(240.0f, 160.0f));
        Frame();
        EXPECT_EQ(hint->GetPopupState() == CPopupScreenBase::POPUP_CLOSING, c.closes);
        parent->KillScreen(hint);
        Frame();
    }
}

TEST_F(HintsScreenTest, TheHintGoesByItselfAndWhenARoundStarts)
{
    CHintsScreen* hint = OpenHint(5.0f);
    // The game beneath is neither dimmed nor held.
    EXPECT_FALSE(CPopupScreenBase::IsAnyPopupOpen());
    RunSeconds(4.9f);
    EXPECT_EQ(hint->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    // 4.9 and 0.2 seconds make 5.1, just past the 5 the hint was given.
    RunSeconds(0.2f);
    EXPECT_EQ(hint->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    parent->KillScreen(hint);
    Frame();

    hint = OpenHint(12.0f);
    // No frame is run after the event, so the hint must start closing while the event is handled.
    p.events.SendEvent(new CRoundStartedEvent(2, 30.0f));
    EXPECT_EQ(hint->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
}
