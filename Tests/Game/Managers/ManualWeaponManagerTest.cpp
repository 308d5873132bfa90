#include "Game/Managers/ManualWeaponManager.h"

#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Weapons/WeaponWorld.h"
#include "Game/Profile/GameProfile.h"

namespace
{
// The register listening on the weapon world's event manager, beside a tower manager.
class ManualWeaponManagerTest : public WeaponWorld
{
protected:
    ManualWeaponManagerTest()
    {
        registry->m_pTowerManager = &towers;
        towers.SetSystemPointers(registry.get());
        abilities.SetSystemPointers(registry.get());
        abilities.SubscribeToEvents();
    }
    ~ManualWeaponManagerTest() override
    {
        towers.Clear();
        registry->m_pTowerManager = nullptr;
        registry->m_pGameProfile = nullptr;
    }

    CBaseTower* PlaceArmed(int32_t player, int weapons)
    {
        auto* placed = new CBaseTower(player);
        placed->SetSystemPointers(registry.get());
        for (int i = 0; i < weapons; ++i)
            AddTestWeapon(factory, *placed, "ability" + std::to_string(++definitions),
                          R"("ManuallyFired": true)", R"([{"Type": "ResetCooldown"}])");
        towers.Add(placed);
        return placed;
    }

    CTowerManager towers;
    CManualWeaponManager abilities;
    CGameProfile game{nullptr, 0};
};
} // namespace

// A weapon announces itself when its tower joins the manager; the local player's are kept, a
// partner's only when no game record says who is local.
TEST_F(ManualWeaponManagerTest, OnlyTheLocalPlayersAbilitiesAreRegistered)
{
    const struct
    {
        const char* name;
        bool gameRecord;
        int32_t player;
        bool registered;
    } cases[] = {
        {"local tower", true, 0, true},
        {"partner's tower", true, 1, false},
        {"no game loaded", false, 1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        abilities.Clear();
        registry->m_pGameProfile = c.gameRecord ? &game : nullptr;
        const CBaseTower* placed = PlaceArmed(c.player, 1);
        EXPECT_EQ(abilities.GetWeaponsOfTower(placed).size(), c.registered ? 1u : 0u);
    }
}

// Selling (the tower's removal) takes every ability of the tower out of the register, though
// its slots still hold the weapons; a released slot takes out its own. Type keys stay.
TEST_F(ManualWeaponManagerTest, RemovingATowerRemovesItsAbilities)
{
    registry->m_pGameProfile = &game;
    CBaseTower* sold = PlaceArmed(0, 2);
    CBaseTower* kept = PlaceArmed(0, 2);
    ASSERT_EQ(abilities.GetWeaponsOfTower(sold).size(), 2u);
    sold->AddReference(); // still held, so its slots have not released anything
    sold->SetDying();
    towers.Process(GameTime{});
    EXPECT_TRUE(abilities.GetWeaponsOfTower(sold).empty());
    EXPECT_EQ(abilities.GetWeaponsOfTower(kept).size(), 2u);
    sold->RemoveReference();
    kept->GetWeaponSlot(0)->SetWeapon(nullptr);
    EXPECT_EQ(abilities.GetWeaponsOfTower(kept).size(), 1u);
    ASSERT_EQ(abilities.GetWeaponsByType().size(), 1u);
    EXPECT_EQ(abilities.GetWeaponsByType().begin()->second.size(), 1u);
}
