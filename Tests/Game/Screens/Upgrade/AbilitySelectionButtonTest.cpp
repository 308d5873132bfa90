/*
 * Checks the button that stands for a group of hand-fired weapons: its count of ready weapons, its
 * cooldown sector and what a tap fires. The fixture makes the weapons, puts them into the wanted
 * state and hands the button a set of pointers to them. The button reads their states when it is
 * built and again in Process, so a test that changes a weapon afterwards must call Process before
 * looking.
 */
#include "Game/Screens/Upgrade/AbilitySelectionButton.h"

#include "BaseApplication/GameTime.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Graphics/Objects/DebugCircle.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/ShippedUi.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Tower-less hand-fired weapons (they fire without a target) in the states a test puts them in.
class AbilitySelectionButtonTest : public testing::Test
{
protected:
    CWeapon& Weapon(float cooldown)
    {
        auto weapon = std::make_unique<CWeapon>(nullptr, nullptr);
        weapon->Settings.ManuallyFired = true;
        weapon->Settings.RequiresTargetToFire = false;
        weapon->Settings.CooldownTime = cooldown;
        weapons.push_back(std::move(weapon));
        // The reference stays valid when more weapons are added, because the vector moves only the
        // owning pointers and not the weapons.
        return *weapons.back();
    }
    static void Cooling(CWeapon& weapon, float secondsLeft)
    {
        // The timer counts up towards the cooldown time: 2 s left of 10 sets it to 8. It is set
        // after the cooldown starts, so that this value is the one that stands.
        weapon.StartCooldown();
        weapon.SetTimer(weapon.Settings.CooldownTime - secondsLeft);
    }
    // The set holds plain pointers, so the weapons must outlive any button built from it.
    CAbilitySelectionButton::tWeaponSet Set() const
    {
        CAbilitySelectionButton::tWeaponSet set;
        for (const auto& weapon : weapons)
            set.insert(weapon.get());
        return set;
    }

    ShippedUi ui;
    std::vector<std::unique_ptr<CWeapon>> weapons;
};

TEST_F(AbilitySelectionButtonTest, TheCountShowsFromTwoReadyAndATapFiresOne)
{
    Weapon(10.0f);
    Weapon(10.0f);
    CAbilitySelectionButton button(nullptr, ui.Font(), Set());
    EXPECT_EQ(button.GetReadyCount(), 2);
    EXPECT_TRUE(button.GetReadyText()->IsVisible());
    EXPECT_EQ(button.GetReadyText()->GetText(), "2");
    EXPECT_FALSE(button.GetCooldownSector()->IsVisible());

    std::vector<CWeapon*> fired;
    button.Fire([&](CWeapon& weapon) { fired.push_back(&weapon); });
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0]->GetState(), CWeapon::STATE_FIRING_DELAY);
    // The fired weapon is now in its firing delay, so one ready weapon is left and the number is
    // hidden again.
    button.Process(GameTime{});
    EXPECT_EQ(button.GetReadyCount(), 1);
    EXPECT_FALSE(button.GetReadyText()->IsVisible());
}

TEST_F(AbilitySelectionButtonTest, TheSectorFollowsTheLeastRemainingTime)
{
    struct SCase
    {
        const char* name;
        float firstCooldown, firstLeft, secondCooldown, secondLeft;
        float fraction;
    };
    const std::vector<SCase> cases = {
        {"2 s of 10 against 5 s of 20: the least time, not the least share", 10.0f, 2.0f, 20.0f, 5.0f, 0.2f},
        {"a single weapon half way", 8.0f, 4.0f, 8.0f, 8.0f, 0.5f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The weapons of the last case can go, because the button that pointed to them ended with
        // its loop pass.
        weapons.clear();
        Cooling(Weapon(c.firstCooldown), c.firstLeft);
        Cooling(Weapon(c.secondCooldown), c.secondLeft);
        CAbilitySelectionButton button(nullptr, ui.Font(), Set());
        EXPECT_EQ(button.GetReadyCount(), 0);
        EXPECT_TRUE(button.GetCooldownSector()->IsVisible());
        // A full circle is -360 degrees. With 2 s left of 10 the sweep is -72, and with 4 s left
        // of 8 it is -180.
        EXPECT_FLOAT_EQ(button.GetCooldownSector()->GetSweep(), -360.0f * c.fraction);
    }
}

TEST_F(AbilitySelectionButtonTest, AGroupNeitherReadyNorCoolingShowsAFullDiscAndATapFiresNothing)
{
    CWeapon& weapon = Weapon(10.0f);
    // Firing without a target works because the fixture turned RequiresTargetToFire off.
    ASSERT_TRUE(weapon.TryFireAt(nullptr));
    ASSERT_EQ(weapon.GetState(), CWeapon::STATE_FIRING_DELAY);
    CAbilitySelectionButton button(nullptr, ui.Font(), Set());
    EXPECT_TRUE(button.GetCooldownSector()->IsVisible());
    EXPECT_FLOAT_EQ(button.GetCooldownSector()->GetSweep(), -360.0f);
    bool told = false;
    button.Fire([&](CWeapon&) { told = true; });
    EXPECT_FALSE(told);

    weapon.SetReady();
    button.Process(GameTime{});
    EXPECT_FALSE(button.GetCooldownSector()->IsVisible());
}
} // namespace
