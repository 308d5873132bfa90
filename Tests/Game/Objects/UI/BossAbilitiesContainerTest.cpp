#include "Game/Objects/UI/BossAbilitiesContainer.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/ExplodedPoppingObject.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/UI/BossAbilityCooldown.h"
#include "Game/Objects/UI/ScissorObject.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Support/ContentRegistryWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using Ability = CBossAbilitiesContainer::eAbility;
constexpr Ability AllBossAbilities[] = {CBossAbilitiesContainer::Chill, CBossAbilitiesContainer::Bane,
                                        CBossAbilitiesContainer::Blast, CBossAbilitiesContainer::Weaken};
constexpr CVec2 AbilitiesShownAt{458.0f, 120.0f};
constexpr CVec2 AbilitiesHiddenAt{470.0f, 120.0f};

// The shipped game's host tower with its boss weapons, and the panel over it; a change made to
// the tower before the panel is built (a weapon taken away, a price set) comes first.
struct BossAbilitiesWorld : ContentRegistryWorld
{
    explicit BossAbilitiesWorld(const std::function<void(CBaseTower&)>& prepare = {})
        : host(registry->m_pTowerFactory->InstantiateByName("GameDummy.tower", 0))
    {
        if (host && prepare)
            prepare(*host);
        panel = std::make_unique<CBossAbilitiesContainer>(registry.get(), nullptr, host.get(), false,
                                                          AbilitiesShownAt, AbilitiesHiddenAt);
    }

    void Frames(int32_t count) { ContentRegistryWorld::Frames(*panel, count); }

    // A tap on the ability's button, as its own delegate hears it.
    void Tap(CSpriteButton* button)
    {
        SButtonCB callback;
        callback.event = BUTTON_EVENT_TAPPED;
        panel->ButtonPressed(button, callback);
    }

    void OpenTrayFully()
    {
        panel->OpenTray(true);
        Frames(60);
    }

    std::unique_ptr<CBaseTower> host;
    std::unique_ptr<CBossAbilitiesContainer> panel;
};

void RemoveWeaponOfType(CBaseTower& tower, uint32_t type)
{
    for (size_t i = 0; i < tower.GetWeaponSlotCount(); ++i)
        if (CWeaponSlot* slot = tower.GetWeaponSlot(i);
            slot && slot->GetWeapon() && slot->GetWeapon()->Settings.WeaponType == type)
            slot->ReleaseWeapon();
}
} // namespace

// Each ability takes the host tower's weapon of its own type, whatever the slot order, with the
// shipped price and cooldown.
TEST(BossAbilitiesContainer, EachAbilityFiresTheWeaponOfItsOwnType)
{
    BossAbilitiesWorld world;
    ASSERT_NE(world.host, nullptr) << "the shipped GameDummy.tower";
    const struct
    {
        Ability ability;
        uint32_t type;
        const char* button;
    } cases[] = {{CBossAbilitiesContainer::Chill, WeaponType::BossChill, "AbilitiesChill"},
                 {CBossAbilitiesContainer::Bane, WeaponType::BossBane, "AbilitiesBane"},
                 {CBossAbilitiesContainer::Blast, WeaponType::BossBlast, "AbilitiesBlast"},
                 {CBossAbilitiesContainer::Weaken, WeaponType::BossWeaken, "AbilitiesWeaken"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        const CWeapon* weapon = world.panel->GetWeapon(c.ability);
        ASSERT_NE(weapon, nullptr);
        EXPECT_EQ(weapon->Settings.WeaponType, c.type);
        EXPECT_TRUE(weapon->Settings.ManuallyFired);
        EXPECT_EQ(weapon->Settings.CostToFire, 400u);
        EXPECT_FLOAT_EQ(world.panel->CooldownLength(c.ability), 45.0f);
        EXPECT_EQ(world.panel->GetAbilityButton(c.ability)->GetName(), c.button);
        EXPECT_NE(world.panel->GetCooldown(c.ability)->GetPriceIcon(), nullptr) << "a price shows its icon";
    }
}

// Blast fired in a round puts Chill, Bane and Weaken on cooldown with it; only Blast's price
// pops out. A press outside a round, before the first frame or while cooling does nothing.
TEST(BossAbilitiesContainer, BlastPutsTheOtherThreeOnCooldown)
{
    BossAbilitiesWorld world;
    ASSERT_NE(world.host, nullptr);
    CSpriteButton* blast = world.panel->GetAbilityButton(CBossAbilitiesContainer::Blast);
    CRoundManager& rounds = *world.registry->m_pRoundManager;
    rounds.SetRoundRunning(true);
    world.Tap(blast);
    EXPECT_EQ(world.panel->GetWeapon(CBossAbilitiesContainer::Blast)->GetState(), CWeapon::STATE_READY)
        << "before the first frame";
    world.Frames(1);
    rounds.SetRoundRunning(false);
    world.Tap(blast);
    EXPECT_EQ(world.panel->GetWeapon(CBossAbilitiesContainer::Blast)->GetState(), CWeapon::STATE_READY)
        << "outside a round";

    rounds.SetRoundRunning(true);
    world.Tap(blast);
    world.Frames(40);
    for (Ability ability : AllBossAbilities)
    {
        SCOPED_TRACE(CBossAbilitiesContainer::ButtonName(ability));
        EXPECT_GT(world.panel->RemainingCooldown(ability), 0.0f);
        EXPECT_TRUE(world.panel->GetAbilityButton(ability)->IsDisabled());
        EXPECT_EQ(world.panel->GetPricePop(ability)->GetState(),
                  ability == CBossAbilitiesContainer::Blast ? CPoppingObject::HIDDEN : CPoppingObject::SHOWN);
    }
    EXPECT_EQ(world.panel->GetWeapon(CBossAbilitiesContainer::Chill)->GetState(), CWeapon::STATE_COOLDOWN);
    world.Tap(world.panel->GetAbilityButton(CBossAbilitiesContainer::Chill));
    EXPECT_EQ(world.panel->GetWeapon(CBossAbilitiesContainer::Chill)->GetState(), CWeapon::STATE_COOLDOWN)
        << "a cooling ability does not fire";
}

// The overlay covers the share of the cooldown already run and nothing once the ability is ready.
TEST(BossAbilitiesContainer, TheOverlayFollowsTheCooldown)
{
    BossAbilitiesWorld world;
    ASSERT_NE(world.host, nullptr);
    CBossAbilityCooldown* overlay = world.panel->GetCooldown(CBossAbilitiesContainer::Weaken);
    const float height = overlay->GetOverlayHeight();
    const struct
    {
        float remaining;
        float clipHeight;
    } cases[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.25f, 0.75f * height}, {0.5f, 0.5f * height}};
    for (const auto& c : cases)
    {
        overlay->SetCooldownFraction(c.remaining);
        EXPECT_FLOAT_EQ(overlay->GetClipBox()->GetH(), c.clipHeight) << c.remaining;
    }
}

// Closing the tray while the information panel shows slides the panel away first; the tray
// closes on a later frame.
TEST(BossAbilitiesContainer, ClosingWithTheInfoShownHidesTheInfoFirst)
{
    BossAbilitiesWorld world;
    world.Frames(1);
    world.OpenTrayFully();
    ASSERT_EQ(world.panel->GetTrayGroup()->GetState(), CPoppingObject::SHOWN);
    world.Tap(world.panel->GetInfoButton());
    world.Frames(30);
    ASSERT_TRUE(world.panel->IsInfoShown());
    EXPECT_NEAR(world.panel->GetInfoPanel()->GetY(), CBossAbilitiesContainer::InfoShownY, 0.01f);

    world.panel->OpenTray(false);
    EXPECT_FALSE(world.panel->IsInfoShown());
    EXPECT_TRUE(world.panel->IsTrayOpen()) << "the tray waits for the info";
    world.Frames(5);
    EXPECT_TRUE(world.panel->IsTrayOpen());
    world.Frames(60);
    EXPECT_FALSE(world.panel->IsTrayOpen());
    EXPECT_NEAR(world.panel->GetInfoPanel()->GetY(), CBossAbilitiesContainer::InfoHiddenY, 0.01f);
    EXPECT_EQ(world.panel->GetTrayGroup()->GetState(), CPoppingObject::HIDDEN);
}

// An ability whose weapon the host tower lacks is disabled and hidden; the others keep theirs.
TEST(BossAbilitiesContainer, AMissingWeaponGivesADisabledAbility)
{
    BossAbilitiesWorld world([](CBaseTower& tower) { RemoveWeaponOfType(tower, WeaponType::BossBane); });
    ASSERT_NE(world.host, nullptr);
    world.registry->m_pRoundManager->SetRoundRunning(true);
    world.Frames(1);
    world.OpenTrayFully();
    CSpriteButton* bane = world.panel->GetAbilityButton(CBossAbilitiesContainer::Bane);
    EXPECT_EQ(world.panel->GetWeapon(CBossAbilitiesContainer::Bane), nullptr);
    EXPECT_TRUE(bane->IsDisabled());
    EXPECT_FALSE(bane->IsVisible());
    EXPECT_EQ(world.panel->GetCooldown(CBossAbilitiesContainer::Bane)->GetPriceIcon(), nullptr);
    world.Tap(bane);
    EXPECT_FLOAT_EQ(world.panel->RemainingCooldown(CBossAbilitiesContainer::Chill), 0.0f) << "nothing fired";
    world.Tap(world.panel->GetAbilityButton(CBossAbilitiesContainer::Weaken));
    world.Frames(1);
    EXPECT_GT(world.panel->RemainingCooldown(CBossAbilitiesContainer::Chill), 0.0f);
    EXPECT_FALSE(bane->IsVisible());
}

// A price of 0 shows no price icon, in the overlay or in the price group, and a shorter overlay.
TEST(BossAbilitiesContainer, PriceZeroShowsNoPriceIcon)
{
    BossAbilitiesWorld world(
        [](CBaseTower& tower)
        {
            for (size_t i = 0; i < tower.GetWeaponSlotCount(); ++i)
                if (CWeapon* weapon = tower.GetWeaponSlot(i) ? tower.GetWeaponSlot(i)->GetWeapon() : nullptr;
                    weapon && weapon->Settings.WeaponType == WeaponType::BossChill)
                    weapon->Settings.CostToFire = 0;
        });
    ASSERT_NE(world.host, nullptr);
    const CBossAbilityCooldown* free = world.panel->GetCooldown(CBossAbilitiesContainer::Chill);
    const CBossAbilityCooldown* paid = world.panel->GetCooldown(CBossAbilitiesContainer::Bane);
    EXPECT_EQ(free->GetPriceIcon(), nullptr);
    EXPECT_TRUE(world.panel->GetPricePop(CBossAbilitiesContainer::Chill)->GetMembers().empty());
    ASSERT_NE(paid->GetPriceIcon(), nullptr);
    EXPECT_EQ(world.panel->GetPricePop(CBossAbilitiesContainer::Bane)->GetMembers().size(), 1u);
    const float priceHalf = paid->GetPriceIcon()->GetHalfH();
    EXPECT_FLOAT_EQ(paid->GetOverlayHeight() - free->GetOverlayHeight(), priceHalf)
        << "10 gives way to the icon";
}

// Overlays on their own: the flag sets the margin around the icon.
TEST(BossAbilitiesContainer, TheOverlayMarginFollowsItsFlag)
{
    BossAbilitiesWorld world;
    SSpriteInfo* icon = world.registry->m_pTextureManager->GetSpriteInfoPtr("in_game_hud", "boss_chill");
    ASSERT_NE(icon, nullptr);
    const CSprite probe(icon, false, 0.0f, 0.0f);
    const struct
    {
        uint32_t price;
        bool tight;
    } cases[] = {{0, false}, {0, true}};
    for (const auto& c : cases)
    {
        const CBossAbilityCooldown overlay(world.registry.get(), icon, c.price, c.tight);
        const float margin = c.tight ? 2.0f : 4.0f;
        const float inner = probe.GetHalfH() + 10.0f;
        EXPECT_FLOAT_EQ(overlay.GetOverlayHeight(), inner + margin) << c.tight;
        EXPECT_FLOAT_EQ(overlay.GetClipBox()->GetY(), -margin - inner / 2.0f) << c.tight;
    }
}

// The panel slides in like the health bar: invisible until shown, a hide during the slide dropped.
TEST(BossAbilitiesContainer, ItSlidesInWhenShown)
{
    BossAbilitiesWorld world;
    world.Frames(10);
    EXPECT_FALSE(world.panel->IsVisible());
    world.panel->SetShown(true, false);
    world.Frames(3);
    EXPECT_TRUE(world.panel->IsVisible());
    world.panel->SetShown(false, false);
    EXPECT_TRUE(world.panel->IsShown()) << "a hide during the slide is dropped";
    world.Frames(30);
    EXPECT_NEAR(world.panel->GetX(), AbilitiesShownAt.x, 0.01f);
    EXPECT_TRUE(world.panel->IsVisible());
}
