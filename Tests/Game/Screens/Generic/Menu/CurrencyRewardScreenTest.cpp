/*
 * Flies a currency amount from one point to another and checks what the player sees on the way and
 * what is announced at the end. Fly starts the screen under the fixture's parent and Run advances
 * it frame by frame. The profile amounts set in the constructor differ from the flown ones, so a
 * result taken from the wrong source shows up.
 */
#include "Game/Screens/Generic/Menu/CurrencyRewardScreen.h"

#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Profile/ProfileEvents.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/ProfileRegistry.h"
#include "Tests/Game/Screens/Popups/PopupFixture.h"

#include <gtest/gtest.h>

namespace
{
class CurrencyRewardScreenTest : public PopupTest
{
protected:
    CurrencyRewardScreenTest()
    {
        // The popup under test formats amounts with these texts, and the parent posts to the same
        // event manager that the listeners below subscribe to.
        p.registry.m_pLoc = &loc;
        parent->m_pEventManager = &p.events;
        p.Profile().ZedezoMoney = 4321;
        p.Profile().Tokens = 12;
    }
    CCurrencyRewardScreen* Fly(uint32_t amount, int32_t kind, CPlayerCurrencyButton* display)
    {
        SCurrencyRewardScreenData data;
        data.amount = amount;
        data.currencyKind = kind;
        data.startPosition = CVec2(100.0f, 200.0f);
        data.targetPosition = CVec2(400.0f, 20.0f);
        data.targetDisplay = display;
        auto* screen = new CCurrencyRewardScreen(&p.registry);
        // The screen is added without starting, then started by hand. The data is a local, so its
        // address is good only until Fly returns.
        parent->AddChildScreen(screen, &data, CBaseScreen::ADD_NO_AUTO_START, -1.0f);
        screen->Start();
        return screen;
    }
    void Run(float seconds)
    {
        // The division is cut to whole frames, so a run may fall short of the asked time by part
        // of a frame.
        for (int i = 0; i < static_cast<int>(seconds / Step); ++i)
            Frame();
    }
    ProfileRegistry p;
};
} // namespace

// The amount waits, pops in, flies and holds; at 2 s the display shows the profile's amount, not
// the flown one, and the screen ends.
TEST_F(CurrencyRewardScreenTest, TheFlightEndsWithTheProfilesAmountOnTheDisplay)
{
    CPlayerCurrencyButton display(&p.registry, &input, "ZedezoMoney", nullptr, false, 0.0f, 0.0f);
    display.SetupAmountText(fonts.GetFont("oetztype_30"), "$0", CRGBA(94, 214, 0, 255), SPRITE_ALIGN_RIGHT,
                            SPRITE_ALIGN_CENTRE, 0.0f, 0.0f);
    CCurrencyRewardScreen* screen = Fly(1500, SCurrencyRewardScreenData::ZedezoMoney, &display);
    ASSERT_NE(screen->GetAmountText(), nullptr);
    // Text 2 is the separator between thousands: 1500 reads as $1, separator, 500.
    EXPECT_EQ(screen->GetAmountText()->GetText(), "$1" + loc.GetText(2) + "500");
    Run(0.03f);
    EXPECT_GT(screen->GetFlyingObject().GetScale().x, 0.0f);
    EXPECT_LT(screen->GetFlyingObject().GetScale().x, 1.0f);
    EXPECT_EQ(screen->GetFlyingObject().GetXY(), CVec2(100.0f, 200.0f)) << "still waiting at the start";
    Run(1.27f);
    EXPECT_EQ(screen->GetFlyingObject().GetScale().x, 1.0f);
    EXPECT_NE(screen->GetFlyingObject().GetXY(), CVec2(100.0f, 200.0f));
    EXPECT_EQ(screen->GetState(), CBaseScreen::STATE_RUNNING);
    // The three runs add up to 2.1 s, just past the end of the flight at 2 s.
    Run(0.8f);
    EXPECT_TRUE(IsDead(*screen));
    EXPECT_EQ(display.GetAmountText()->GetText(), "$4" + loc.GetText(2) + "321");
}

// Tokens without a display tell both the token and the zedezo-money listeners.
TEST_F(CurrencyRewardScreenTest, TokensWithoutADisplayPostBothEvents)
{
    // The listeners must exist before the flight starts, or its events would go unrecorded.
    ReceivedEvents<CTokensUpdated> tokens(p.events);
    ReceivedEvents<CZedezoMoneyUpdated> money(p.events);
    CCurrencyRewardScreen* screen = Fly(5, SCurrencyRewardScreenData::Tokens, nullptr);
    EXPECT_EQ(screen->GetAmountText()->GetText(), "5");
    Run(2.1f);
    ASSERT_EQ(tokens.events.size(), 1u);
    // The event carries the profile's 12 tokens, not the 5 that flew.
    EXPECT_EQ(tokens.events[0].m_tokens, 12u);
    ASSERT_EQ(money.events.size(), 1u);
    EXPECT_EQ(money.events[0].m_zedezoMoney, 4321);
}
