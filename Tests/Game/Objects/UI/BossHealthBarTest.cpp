/*
 * Drives a boss health bar over the shipped content and checks what its setters, frames and events
 * do to it. A fraction sets both the width of the clip box and the time of the layout's animation,
 * while show and hide requests start slides that take effect as frames are stepped. Events reach
 * the bar through the world's event manager, with no call from the test to the bar itself.
 */
#include "Game/Objects/UI/BossHealthBar.h"

#include "Events/EventManager.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/UI/ScissorObject.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Support/ContentRegistryWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
constexpr CVec2 BarShownAt{240.0f, 16.0f};
constexpr CVec2 BarHiddenAt{240.0f, -40.0f};

// A Vortex bar over the shipped content, stepped as the HUD steps it.
struct BossBarWorld : ContentRegistryWorld
{
    BossBarWorld()
        : bar(std::make_unique<CBossHealthBar>(registry.get(), "", PuffetType::Vortex, BarShownAt, BarHiddenAt))
    {
    }

    // This name hides the base's Frames, so the base version has to be called by its qualified
    // name.
    void Frames(int32_t count) { ContentRegistryWorld::Frames(*bar, count); }

    std::unique_ptr<CBossHealthBar> bar;
};
} // namespace

TEST(BossHealthBar, TheFractionClipsTheBarAndPosesTheLayout)
{
    BossBarWorld world;
    ASSERT_NE(world.bar->GetLayout()->GetAnimation(), nullptr) << "the shipped layout is read";
    struct SCase
    {
        float fraction;
        float clipWidth;
        float poseTime;
    };
    // Width is 559 times the fraction and time is 4 times what is missing: 0.25 gives 139.75 and
    // 3.0. Values outside 0 to 1 are clamped first, so 1.5 poses as full, and NaN counts as empty.
    const SCase cases[] = {{0.5f, 279.5f, 2.0f},
                           {1.0f, 559.0f, 0.0f},
                           {0.25f, 139.75f, 3.0f},
                           {1.5f, 559.0f, 0.0f},
                           {-0.5f, 0.0f, 4.0f},
                           {std::numeric_limits<float>::quiet_NaN(), 0.0f, 4.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.fraction);
        world.bar->SetHealthFraction(c.fraction);
        EXPECT_FLOAT_EQ(world.bar->GetClipBox()->GetW(), c.clipWidth);
        EXPECT_FLOAT_EQ(world.bar->GetClipBox()->GetH(), CBossHealthBar::ClipHeight);
        EXPECT_FLOAT_EQ(world.bar->GetLayout()->GetAnimation()->GetTime(), c.poseTime);
    }
    EXPECT_FALSE(world.bar->GetArmourGauge()->IsVisible()) << "a boss without a shield shows no armour";
}

TEST(BossHealthBar, HealthOverAMaximumOfZeroIsEmpty)
{
    // A maximum of zero or less gives 0 instead of a division, and the quotient is clamped:
    // 3000/2500 would be 1.2 but yields 1.
    const struct
    {
        float health;
        float maximum;
        float fraction;
    } cases[] = {{1250.0f, 2500.0f, 0.5f}, {10.0f, 0.0f, 0.0f}, {10.0f, -5.0f, 0.0f}, {3000.0f, 2500.0f, 1.0f},
                 {-1.0f, 2500.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CBossHealthBar::HealthFraction(c.health, c.maximum), c.fraction) << c.health << "/" << c.maximum;
}

TEST(BossHealthBar, ItSlidesInWhenShownAndStaysHiddenUntilThen)
{
    BossBarWorld world;
    world.bar->SetHealthFraction(0.7f);
    world.Frames(30);
    EXPECT_FALSE(world.bar->IsVisible()) << "never shown, it stays invisible";
    EXPECT_EQ(world.bar->GetXY(), BarHiddenAt);

    // Unforced, a request counts only while no slide is running; three frames leave this one
    // unfinished, so the hide below is dropped.
    world.bar->SetShown(true, false);
    world.Frames(3);
    EXPECT_TRUE(world.bar->IsVisible());
    world.bar->SetShown(false, false);
    EXPECT_TRUE(world.bar->IsShown()) << "a hide during the slide is dropped";
    world.Frames(30);
    EXPECT_TRUE(world.bar->IsVisible());
    EXPECT_NEAR(world.bar->GetY(), BarShownAt.y, 0.01f);

    world.bar->SetShown(false, false);
    world.Frames(3);
    world.bar->SetShown(true, true);
    EXPECT_TRUE(world.bar->IsShown()) << "forced, a show during the slide out is taken";
    // Forced again in the same moment, the hide replaces the show just taken, and the frames below
    // carry the bar out.
    world.bar->SetShown(false, true);
    world.Frames(30);
    EXPECT_FALSE(world.bar->IsShown());
    EXPECT_FALSE(world.bar->IsVisible());
    EXPECT_NEAR(world.bar->GetY(), BarHiddenAt.y, 0.01f);
}

TEST(BossHealthBar, APoppedBossEmptiesItAndAnyOtherPuffetLeavesIt)
{
    BossBarWorld world;
    world.bar->SetHealthFraction(0.6f);
    CPuffet ordinary(nullptr, 0.0f, 0.0f);
    world.events.SendEvent(new CPuffetPoppedEvent(&ordinary, nullptr, false));
    EXPECT_FLOAT_EQ(world.bar->GetHealthFraction(), 0.6f);
    CPuffet boss(nullptr, 0.0f, 0.0f);
    boss.IsBoss = true;
    world.events.SendEvent(new CPuffetPoppedEvent(&boss, nullptr, false));
    // No frame is stepped after the event, so fraction and clip must both change while it is being
    // sent.
    EXPECT_FLOAT_EQ(world.bar->GetHealthFraction(), 0.0f);
    EXPECT_FLOAT_EQ(world.bar->GetClipBox()->GetW(), 0.0f);
}
