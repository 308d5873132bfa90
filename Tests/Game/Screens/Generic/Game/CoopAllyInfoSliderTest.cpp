#include "Game/Screens/Generic/Game/CoopAllyInfoSlider.h"

#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
// The panel in a co-op game's registry, stepped frame by frame; what it sends is kept.
class CoopAllySliderTest : public EndOfGameTest
{
protected:
    CoopAllySliderTest()
    {
        p.registry.m_pFontManager = &fonts;
        p.registry.m_pTextureManager = services.app.m_pTextureManager;
        p.registry.m_pEventManager = &p.events;
        UseGameScreen(true);
        game.m_pSentNetworkMessages = &sent;
        SetNetworkEventsEnabled(true);
        slider = std::make_unique<CCoopAllyInfoSlider>(&p.registry, 120.0f);
    }
    ~CoopAllySliderTest() override
    {
        slider.reset();
        SetNetworkEventsEnabled(false);
        p.registry.m_pTextureManager = nullptr;
        p.registry.m_pFontManager = nullptr;
    }

    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += Step)
        {
            transitions.Process(Step);
            slider->Process(GameTime{.deltaSeconds = Step});
        }
    }
    void Press(CBaseButton* button)
    {
        SButtonCB callback;
        slider->ButtonPressed(button, callback);
    }
    void OpenPanel()
    {
        Press(slider->GetToggleButton());
        Run(0.35f);
        ASSERT_EQ(slider->GetState(), CCoopAllyInfoSlider::Open);
    }
    template <typename R> void Receive(const R& record)
    {
        p.events.SendEvent(new CGameNetworkEvent<R::Number>(&record));
    }
    std::vector<double> GiftsSent() const
    {
        std::vector<double> gifts;
        for (const CNetworkMessage& message : sent)
            if (const std::optional<SAllyGaveMoney> gift = ReadCoopRecord<SAllyGaveMoney>(message))
                gifts.push_back(gift->Amount);
        return gifts;
    }

    std::vector<CNetworkMessage> sent;
    std::unique_ptr<CCoopAllyInfoSlider> slider;
};
} // namespace

// Under 500 the whole units go, from 500 to 4999 500, from 5000 on 5000.
TEST(CoopAllySendAmount, TheAmountFollowsTheCash)
{
    const struct
    {
        double cash, amount;
    } cases[] = {{0.0, 0.0},       {0.9, 0.0},       {499.9, 499.0},     {500.0, 500.0},
                 {4999.99, 500.0}, {5000.0, 5000.0}, {12000.0, 5000.0}, {-3.0, 0.0}};
    for (const auto& c : cases)
        EXPECT_EQ(CCoopAllyInfoSlider::SendAmount(c.cash), c.amount) << c.cash;
}

// Each press gives the amount, without a cooldown; with no cash it still sends a gift of 0,
// which the partner's panel does not show.
TEST_F(CoopAllySliderTest, SendCashGivesTheAmountEveryPress)
{
    OpenPanel();
    record.m_Cash = 499.9;
    Press(slider->GetGiveButton());
    EXPECT_NEAR(record.m_Cash, 0.9, 1e-6);
    Press(slider->GetGiveButton());
    EXPECT_EQ(GiftsSent(), (std::vector<double>{499.0, 0.0}));

    Receive(SAllyGaveMoney{0.0});
    Run(0.1f);
    EXPECT_FALSE(slider->GetGiftText()->IsVisible());
    Receive(SAllyGaveMoney{500.0});
    Run(0.1f);
    EXPECT_TRUE(slider->GetGiftText()->IsVisible());
    EXPECT_EQ(slider->GetGiftText()->GetText(), "+$500");
    Run(0.7f);
    EXPECT_FALSE(slider->GetGiftText()->IsVisible());

    Press(slider->GetRequestButton());
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(PeekCoopMessageNumber(sent.back()), eNET_AllyRequestCash);
}

// A request while the face flashes changes nothing; one after the 2.2 s flash flashes again.
TEST_F(CoopAllySliderTest, TwoRequestsFlashOnce)
{
    Receive(SAllyRequestCash{});
    Run(1.0f);
    EXPECT_TRUE(slider->GetAlert()->IsVisible());
    Receive(SAllyRequestCash{});
    Run(1.3f);
    EXPECT_FALSE(slider->GetAlert()->IsVisible()) << "the second request did not start the flash again";
    Receive(SAllyRequestCash{});
    Run(0.5f);
    EXPECT_TRUE(slider->GetAlert()->IsVisible());
}

// A second Toggle during the 0.3 s slide is ignored, as are the give and request buttons.
TEST_F(CoopAllySliderTest, PressesDuringTheSlideAreIgnored)
{
    EXPECT_TRUE(slider->GetGiveButton()->IsDisabled());
    Press(slider->GetToggleButton());
    EXPECT_EQ(slider->GetState(), CCoopAllyInfoSlider::Opening);
    Run(0.1f);
    Press(slider->GetToggleButton());
    record.m_Cash = 800.0;
    Press(slider->GetGiveButton());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(slider->GetState(), CCoopAllyInfoSlider::Opening);
    Run(0.25f);
    EXPECT_EQ(slider->GetState(), CCoopAllyInfoSlider::Open);
    EXPECT_FLOAT_EQ(slider->GetContainer()->GetX(), 120.0f);
    EXPECT_FALSE(slider->GetGiveButton()->IsDisabled());
    EXPECT_FALSE(slider->GetRequestButton()->IsDisabled());
}

// The partner lost while open: the panel slides closed in 0.3 s, then hides for good.
TEST_F(CoopAllySliderTest, ADisconnectionClosesAndHidesThePanel)
{
    OpenPanel();
    p.events.SendEvent(new CDisconnectGameEvent("gone"));
    Run(0.1f);
    EXPECT_EQ(slider->GetState(), CCoopAllyInfoSlider::Closing);
    EXPECT_TRUE(slider->IsVisible());
    Run(0.3f);
    EXPECT_EQ(slider->GetState(), CCoopAllyInfoSlider::Closed);
    EXPECT_FALSE(slider->IsVisible());
    EXPECT_TRUE(slider->GetToggleButton()->IsDisabled());
    Press(slider->GetToggleButton());
    EXPECT_EQ(slider->GetState(), CCoopAllyInfoSlider::Closed);
}

// The give label is written on the first frame and again only when the amount changes.
TEST_F(CoopAllySliderTest, TheGiveLabelIsWrittenOnlyWhenTheAmountChanges)
{
    record.m_Cash = 100.0;
    Run(0.1f);
    EXPECT_EQ(slider->GetGiveLabelWrites(), 1u);
    EXPECT_EQ(slider->GetGiveLabel()->GetText(), StringHelper::Format(loc.GetText(473), 100.0));
    record.m_Cash = 600.0;
    Run(0.1f);
    record.m_Cash = 4000.0;
    Run(0.1f);
    EXPECT_EQ(slider->GetGiveLabelWrites(), 2u);
    EXPECT_EQ(slider->GetGiveLabel()->GetText(), StringHelper::Format(loc.GetText(473), 500.0));

    Receive(SAllySentMoneyUpdate{1234.4});
    EXPECT_EQ(slider->GetAllyCashText()->GetText(), "1234");
}

// A tap on the face, where a player or a script finds it, opens the panel.
TEST_F(CoopAllySliderTest, ATapOnTheFaceOpensThePanel)
{
    slider->SetXY(0.0f, 130.0f);
    slider->UpdateMatrixRecursive();
    for (int i = 0; i < 2; ++i)
        CPuffetsBaseScreen::ProcessButtonsInput(slider.get(), GameTime{.deltaSeconds = Step});
    const std::optional<CVec2> centre = slider->GetToggleButton()->GetScreenCentre();
    ASSERT_TRUE(centre.has_value());
    Tap(*centre);
    CPuffetsBaseScreen::ProcessButtonsInput(slider.get(), GameTime{.deltaSeconds = Step});
    input.EndFrame();
    EXPECT_EQ(slider->GetState(), CCoopAllyInfoSlider::Opening);
}
