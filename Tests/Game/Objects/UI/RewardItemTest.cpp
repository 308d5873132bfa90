/*
 * Builds a reward item from an icon, an amount and a format, and checks the label's text and
 * colour, the icon's scale and the optional glow.
 */
#include "CardWorld.h"

#include "Game/Objects/UI/RewardItem.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/TextObject.h"

#include <gtest/gtest.h>

TEST_F(CardWorld, ARewardShowsItsIconAtHalfSizeAndItsAmountInTheFormat)
{
    const struct
    {
        std::string format;
        bool glow;
        // The amount goes in only where the format has %d; a format with %s comes back unchanged.
        std::string text;
    } cases[] = {{"x%d", true, "x250"}, {"$%d", false, "$250"}, {"%s", false, "%s"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        auto* icon = new CSprite(ui.Frame("shared_sheet", "zedezo_money_icon_shared"), false, 0.0f, 0.0f);
        // An uneven scale set beforehand shows that the item replaces the icon's scale with 0.5
        // and does not multiply it.
        icon->SetScale(3.0f, 2.0f);
        CRewardItem reward(&registry, icon, ui.Font(), 250, c.format, SPRITE_ALIGN_CENTRE, 1.0f, 0.8f, 0.0f,
                           1.0f, c.glow);
        EXPECT_EQ(reward.GetAmountLabel()->GetText(), c.text);
        EXPECT_EQ(reward.GetAmountLabel()->GetTopColour(), CRGBA(255, 204, 0, 255));
        EXPECT_EQ(icon->GetScale(), CVec2(0.5f, 0.5f));
        ASSERT_EQ(reward.GetGlow() != nullptr, c.glow);
        if (!c.glow)
            continue;
        const CAnimationSystem* turning = reward.GetGlow()->GetAnimation();
        ASSERT_NE(turning, nullptr);
        // Seven seconds on, the animation must still be looping and not have stopped at its end.
        Run(reward, 7.0f);
        EXPECT_EQ(turning->GetState(), ANIMATION_LOOPING) << "the glow keeps turning";
    }
}
