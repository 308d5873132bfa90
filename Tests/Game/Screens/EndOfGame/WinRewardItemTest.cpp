/*
 * Steps a reward item of the win popup through its life at 60 frames a second and checks what its
 * icon, texts, strike and sparkles do. An item stays at scale zero until Start, then grows to full
 * size, after which the icon pulses between two scales while the text holds still. Make builds an
 * item from shipped art and Run advances it by whole frames, so the tests can look between any two
 * of them.
 */
#include "Game/Screens/EndOfGame/WinRewardItem.h"

#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Support/ProfileRegistry.h"
#include "Support/ShippedUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
constexpr float ItemFrame = 1.0f / 60.0f;

class WinRewardItemTest : public testing::Test
{
protected:
    WinRewardItemTest()
    {
        p.registry.m_pTransitions = &ui.transitions;
        p.registry.m_pTextureManager = ui.Textures();
    }
    ~WinRewardItemTest() override
    {
        // The registry only borrows these from the ui member, so they are cleared before either is
        // destroyed.
        p.registry.m_pTransitions = nullptr;
        p.registry.m_pTextureManager = nullptr;
    }

    // The defaults give an item without a fade cycle whose icon pulses between 1 and 1.15.
    std::unique_ptr<CWinRewardItem> Make(const std::string& text, const std::string& bonus, bool sparkle,
                                         TRANS_ID fade = InvalidTransition, float from = 1.0f,
                                         float to = 1.15f, bool fadeAlways = false)
    {
        auto* icon = new CSprite(ui.Frame("shared_sheet", "tokens_icon_shared"), false, 0.0f, 0.0f);
        return std::make_unique<CWinRewardItem>(
            &p.registry, icon, ui.Font("oetztype_30"), text, bonus,
            sparkle ? ui.Frame("congrats_rewards_popup", "sparkle") : nullptr, fade, from, to, fadeAlways);
    }
    void Run(CWinRewardItem& item, float seconds)
    {
        // The half-frame margin absorbs rounding in the sum, so 0.25 seconds gives 15 steps and
        // one ItemFrame gives exactly one.
        for (float t = 0.0f; t < seconds - ItemFrame / 2.0f; t += ItemFrame)
            ui.Step(item, ItemFrame);
    }

    ShippedUi ui;
    ProfileRegistry p;
};
} // namespace

TEST_F(WinRewardItemTest, APulseEndBelowOneGrowsToItAndPulsesUnderIt)
{
    auto item = Make("X1", "", false, InvalidTransition, 0.6f, 0.7f);
    item->Start();
    // 0.6 seconds and two more frames are 38 steps, by which the item must have appeared.
    Run(*item, 0.6f + 2.0f * ItemFrame);
    ASSERT_TRUE(item->HasAppeared());
    EXPECT_FLOAT_EQ(item->GetTextContainer()->GetScale().x, 0.7f);
    // Starting values outside the pulse's range, so the first sample replaces both. The 120 frames
    // last two seconds, in which the icon must come within 0.01 of both ends.
    float low = 1.0f;
    float high = 0.0f;
    for (int i = 0; i < 120; ++i)
    {
        Run(*item, ItemFrame);
        low = std::min(low, item->GetIcon()->GetScale().x);
        high = std::max(high, item->GetIcon()->GetScale().x);
        EXPECT_FLOAT_EQ(item->GetTextContainer()->GetScale().x, 0.7f);
    }
    EXPECT_NEAR(low, 0.6f, 0.01f);
    EXPECT_NEAR(high, 0.7f, 0.01f);
}

TEST_F(WinRewardItemTest, ABonusValueStrikesThePlainOneUnlessTheyAreEqual)
{
    struct Case
    {
        const char* text;
        const char* bonus;
        bool struck;
    };
    // A bonus equal to the plain value, or an empty one, changes nothing. Only a different value
    // strikes the plain text, moves it to one side of zero and puts the bonus on the other.
    const Case cases[] = {{"$50", "$50", false}, {"$50", "", false}, {"$50", "$150", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.bonus);
        auto item = Make(c.text, c.bonus, true);
        EXPECT_EQ(item->GetBonusText()->IsVisible(), c.struck);
        EXPECT_EQ(item->GetStrike() != nullptr, c.struck);
        if (c.struck)
        {
            EXPECT_LT(item->GetText()->GetY(), 0.0f);
            EXPECT_GT(item->GetBonusText()->GetY(), 0.0f);
            // The strike is 4 wider than the text it crosses.
            EXPECT_FLOAT_EQ(item->GetStrike()->GetScaledW(), item->GetText()->GetScaledW() + 4.0f);
        }
    }
}

TEST_F(WinRewardItemTest, TheSparklesBurstOnlyWithASparkleAndThePulseStartsEitherWay)
{
    for (bool sparkle : {true, false})
    {
        SCOPED_TRACE(sparkle ? "sparkle" : "no sparkle");
        auto item = Make("X1", "", sparkle);
        item->Start();
        Run(*item, 0.6f + 2.0f * ItemFrame);
        ASSERT_TRUE(item->HasAppeared());
        EXPECT_EQ(item->GetEmitter() != nullptr, sparkle);
        if (sparkle)
        {
            EXPECT_TRUE(item->GetEmitter()->HasLiveParticles());
        }
        // Measured after the item has appeared, so the growth in the next 15 frames comes from the
        // pulse and not from the appearance.
        const float before = item->GetIcon()->GetScale().x;
        Run(*item, 0.25f);
        EXPECT_GT(item->GetIcon()->GetScale().x, before);
    }
}

TEST_F(WinRewardItemTest, AnItemNeverStartedStaysInvisible)
{
    auto item = Make("X1", "", true);
    // Two seconds is far longer than the appearance takes, so a scale still at zero shows that
    // only Start sets it off.
    Run(*item, 2.0f);
    EXPECT_FALSE(item->HasAppeared());
    EXPECT_EQ(item->GetIcon()->GetScale().x, 0.0f);
    EXPECT_EQ(item->GetTextContainer()->GetScale().x, 0.0f);
}

TEST_F(WinRewardItemTest, APausedFadeCycleActsOnlyWhenAlwaysApplied)
{
    const TRANS_ID cycle = ui.transitions.CreateTransition(0, true);
    ui.transitions.AddStep(cycle, TRANSITION_LINEAR, 0.0f, 0.0f, 3.0f);
    // The cycle is paused at value 0. An item that applies it anyway shows alpha 0, and one that
    // follows it only while it runs keeps alpha 1.
    ui.transitions.PauseTransition(cycle);
    for (bool always : {false, true})
    {
        SCOPED_TRACE(always ? "always" : "while running");
        auto item = Make("X1", "", false, cycle, 1.0f, 1.15f, always);
        item->Start();
        Run(*item, 0.7f);
        const auto* icon = static_cast<const CSprite*>(item->GetIcon());
        EXPECT_FLOAT_EQ(icon->GetAlpha(0), always ? 0.0f : 1.0f);
    }
    // Each item dies at the end of its loop pass, so none still refers to the cycle when it is
    // deleted.
    ui.transitions.DeleteTransition(cycle);
}
