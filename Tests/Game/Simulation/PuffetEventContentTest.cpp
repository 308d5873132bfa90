/*
 * Checks shipped content in two ways: by playing a reward drop through a simulated game, and by
 * loading layouts, frames and texts without one. In the first test the factories build a puffet
 * and a tower, two of the tower's weapons fire at the puffet, and a step and a collect turn the
 * drops into events that listeners on the game's event manager record. The second test looks up
 * each entry of its tables and names the one that is missing.
 */
#include "Events/EventManager.h"
#include "Game/Events/RewardEvents.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Loc/Loc.h"
#include "Support/ContentServices.h"
#include "Support/ProfileRegistry.h"
#include "Support/SimulatedGame.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace
{
// A game on the quick-play map of the shipped content, where hunts are played.
SSimulationSetup OnHuntMap()
{
    // Only the difficulty is set; the other fields keep the defaults of the setup.
    SSimulationSetup setup;
    setup.Difficulty = "Easy";
    return setup;
}
} // namespace

// The hunt's golden puffet takes the rules' health, and the dummy tower's drops scatter the hunt's
// whole zedezo money in five pickups and one special agent around it.
TEST(PuffetEventContent, TheGoldenPuffetAndTheDummyTowersDropsGiveTheHuntsRewards)
{
    CSimulatedGame simulated(SKYRALLY_ASSET_ROOT, OnHuntMap(), "1R@0/0");
    ASSERT_TRUE(simulated.Ready());
    CGameSimulation& game = simulated.Game();
    CGameSystemPointers& registry = game.Registry();
    // The test owns the puffet and the weapons below get a plain pointer to it. It is declared
    // before the tower, so it is destroyed after it.
    std::unique_ptr<CPuffet> golden = registry.m_pPuffetFactory->InstantiateByName("Golden.puffet", 0);
    ASSERT_NE(golden, nullptr);
    EXPECT_EQ(golden->GetType(), PuffetType::Golden);
    EXPECT_FLOAT_EQ(golden->Health, 400.0f);
    golden->SetXY(200.0f, 240.0f);

    std::unique_ptr<CBaseTower> dummy = registry.m_pTowerFactory->InstantiateByName("GameDummy.tower", 0);
    ASSERT_NE(dummy, nullptr);
    // Slots 8 and 9 are read next, so ten is the smallest count that makes both indexes valid.
    ASSERT_GE(dummy->GetWeaponSlotCount(), 10u);
    CWeapon* drop = dummy->GetWeaponSlot(8)->GetWeapon();
    CWeapon* agent = dummy->GetWeaponSlot(9)->GetWeapon();
    ASSERT_NE(drop, nullptr);
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(drop->Settings.WeaponType, WeaponType::PuffetHuntDrop);
    EXPECT_EQ(agent->Settings.WeaponType, WeaponType::AgentDrop);

    // The listeners must stand before the shots and the collect, or the events sent there would go
    // unrecorded.
    ReceivedEvents<CGiveZedezoMoneyEvent> money(*registry.m_pEventManager);
    ReceivedEvents<CGiveAgentEvent> agents(*registry.m_pEventManager);
    // The pool covers the whole volley and not one shot: five shots must add up to 150, not to 5 x
    // 150 = 750.
    drop->PayoutPool = 150;
    drop->PayoutRange[0] = 7.0f;
    drop->PayoutRange[1] = 15.0f;
    drop->PayoutCount = 5;
    drop->CurrentTarget = golden.get();
    agent->CurrentTarget = golden.get();
    for (int shot = 0; shot < 5; ++shot)
        drop->Fire();
    agent->Fire();
    game.Step();
    // Five money pickups and one agent make six.
    EXPECT_EQ(game.CollectAll(), 6u);
    uint32_t granted = 0;
    // The amounts are summed rather than compared one by one, so the split of the pool between
    // pickups may be uneven.
    for (const CGiveZedezoMoneyEvent& event : money.events)
        granted += event.Amount;
    EXPECT_EQ(money.events.size(), 5u);
    EXPECT_EQ(granted, 150u);
    // This must stop the test on a wrong count, as the first event is read right after it.
    ASSERT_EQ(agents.events.size(), 1u);
    // The tolerance holds on each axis by itself: X may lie from 159 to 241 and Y from 199 to 281.
    EXPECT_NEAR(agents.events[0].X, 200.0f, 41.0f);
    EXPECT_NEAR(agents.events[0].Y, 240.0f, 41.0f);
    // The pickups' text effects hold the dummy tower: they go before it does.
    registry.m_pWeaponTaskManager->Clear();
}

// Every layout and frame the invasion and hunt popups and the hunt's introduction read ships.
TEST(PuffetEventContent, ThePopupsLayoutsFramesAndTextsShip)
{
    ContentServices services;
    CTextureManager& textures = *services.app.m_pTextureManager;
    const struct
    {
        // The order of the rows matters in one place: the progress layout is taken as layouts[1]
        // further down, so a row put in before it would change which layout is animated.
        const char* folder;
        const char* file;
    } layouts[] = {
        {"Assets/JSON/UILayout/", "panel_back_gold.json"},
        {"Assets/JSON/UILayout/Puffetvasion/", "puffetvasion_progress.json"},
        {"Assets/JSON/UILayout/", "collection_Golden.json"},
        {"Assets/JSON/UILayout/", "puffet_hunt_popup.json"},
        {"Assets/JSON/UILayout/", "puffet_hunt_properties_camo.json"},
        {"Assets/JSON/UILayout/", "puffet_hunt_properties_ceramic.json"},
        {"Assets/JSON/UILayout/", "puffet_hunt_properties_lead.json"},
        {"Assets/JSON/ScreenDefinitions/MapSelectScreen/", "unlock_rotating_glow_compoundsprite.json"}};
    for (const auto& layout : layouts)
        EXPECT_NE(textures.LoadCompound(layout.folder, layout.file, false), nullptr) << layout.file;
    // The invasion popup moves its progress bar along the layout's animation.
    CCompoundSprite progress(CVec2(), textures.LoadCompound(layouts[1].folder, layouts[1].file, false),
                             nullptr);
    // A layout without an animation ends the test here, before its length is read through the
    // pointer.
    ASSERT_NE(progress.GetAnimation(), nullptr);
    // With a length of 1, a point half way along the animation is at time 0.5.
    EXPECT_FLOAT_EQ(progress.GetAnimation()->GetLength(), 1.0f);
    const struct
    {
        const char* sheet;
        const char* frame;
    } frames[] = {{"newshared", "puffetvasion_icon"},
                  {"newshared", "tower_thumbs_box"},
                  {"newshared", "tower_locked"},
                  {"newshared", "warning_icon"},
                  {"newshared", "newshared_box"},
                  {"newshared", "newshared_box_selected"},
                  {"prize_sheet", "reward_circle"},
                  {"map_select", "gold_title_bar"},
                  {"shared_sheet", "daily_challenge_complete"},
                  {"puffethunt_sheet", "collection_Golden"},
                  {"puffethunt_sheet", "golden_puffet_glow"},
                  {"puffethunt_sheet", "golden_puffet_sparkle"}};
    // A missing frame does not stop the loop, so one run reports all the missing ones by sheet and
    // name.
    for (const auto& frame : frames)
        EXPECT_TRUE(textures.SpriteExists(frame.sheet, frame.frame)) << frame.sheet << " " << frame.frame;

    ProfileRegistry world;
    ASSERT_TRUE(world.UseShippedTexts());
    for (const char* id : {"LOC_PUFFETHUNTEVENT_INFOTITLE_Golden", "LOC_PUFFETHUNTEVENT_INFODESC_Golden"})
    {
        // A text counts as shipped only if it is neither empty nor the id itself, so a lookup that
        // merely hands back its key fails too.
        const std::string text = world.registry.m_pLoc->GetText(id);
        EXPECT_FALSE(text.empty()) << id;
        EXPECT_NE(text, id);
    }
}
