/*
 * Builds the game's registry with BuildGameSystemPointers and checks what it holds, how it loads a
 * profile, and how it steps and clears its objects. The fixture supplies the files and the event
 * manager, which the registry reaches through plain pointers. Objects are then put into its
 * managers, ProcessGameObjects runs one step, and ResetGameObjects empties them.
 */
#include "Game/Application/GameSystemBuilder.h"

#include "Events/EventManager.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/SocialLeaderboard.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/RecordingTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Profile/FakeSubscriptionManager.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Support/TestFileIO.h"

#include <gtest/gtest.h>

namespace
{
// Owns what the services point at. A registry is a local of the test body and so is destroyed
// before these members, which keeps its pointers valid to the end.
struct RegistryFixture : ::testing::Test
{
    RegistryFixture()
    {
        services.m_pFileIO = files.io.get();
        services.m_pEventManager = &events;
    }

    TestFileIO files;
    CEventManager events;
    IBasePointers services;
};
} // namespace

TEST_F(RegistryFixture, BuilderMakesTheMembersAndHandsThemTheRegistry)
{
    // Nothing in the test deletes the profile; handing it to the builder passes it to the
    // registry.
    auto* profile = new CPlayerProfileV1();
    const auto registry = BuildGameSystemPointers(services, {.PlayerProfile = profile});
    // The checks on the members are ASSERTs because later lines dereference some of them, and a
    // null would crash the test instead of failing it.
    ASSERT_NE(registry->m_pPuffetManager, nullptr);
    ASSERT_NE(registry->m_pPuffetFactory, nullptr);
    ASSERT_NE(registry->m_pRoundManager, nullptr);
    ASSERT_NE(registry->m_pRoundFactory, nullptr);
    ASSERT_NE(registry->m_pFakeSubscriptions, nullptr);
    ASSERT_NE(registry->m_pWeaponTaskManager, nullptr);
    ASSERT_NE(registry->m_pSpecialtyFactory, nullptr);
    ASSERT_NE(registry->m_pWeaponFactory[0], nullptr);
    ASSERT_NE(registry->m_pTowerManager, nullptr);
    ASSERT_NE(registry->m_pManualWeaponManager, nullptr);
    ASSERT_NE(registry->m_pAircraftManager, nullptr);
    ASSERT_NE(registry->m_pSocialLeaderboard, nullptr);
    EXPECT_EQ(registry->m_pSocialLeaderboard->m_pSystemPointers, registry.get());
    EXPECT_EQ(registry->m_pPlayerProfile, profile);
    // The link runs both ways: the registry knows the profile, and the profile was given the
    // registry, through which it can reach the other members.
    EXPECT_EQ(profile->m_pSystemPointers, registry.get());
    EXPECT_EQ(registry->m_pFakeSubscriptions->m_pSystemPointers, registry.get());
    EXPECT_EQ(registry->m_pEventManager, &events);
    // The partner's weapon factory is made for a co-op game only.
    EXPECT_EQ(registry->m_pWeaponFactory[1], nullptr);
    // The builder leaves these null when none are passed in, so code that runs without a game has
    // to expect that.
    EXPECT_EQ(registry->m_pGameRules, nullptr);
    EXPECT_EQ(registry->m_pCoopMatch, nullptr);
    EXPECT_EQ(registry->m_pPlayAreas[0], nullptr);
}

TEST_F(RegistryFixture, TheWeaponFactoryReadsThroughTheRegistrysFiles)
{
    // The folder is named after the tower and the file after the weapon, matching the two types in
    // the lookup below. The file is written before the registry is built, so it is there whenever
    // the factory reads it.
    files.folder.Write(TestFileIO::AssetFolder() + CWeaponFactory::WeaponFolder +
                           "TestTower/TestWeapon.weapon",
                       R"({"Type": "TestWeapon", "TargetRange": 80, "CooldownTime": 1, "FireDelayTime": 0,
                           "Tasks": []})");
    const auto registry = BuildGameSystemPointers(services, {});
    const SWeaponInfo* info =
        registry->m_pWeaponFactory[0]->GetWeaponInfo(TowerType::TestTower, WeaponType::TestWeapon);
    ASSERT_TRUE(info);
    EXPECT_FLOAT_EQ(info->Prototype->Settings.TargetRange, 50.0f);
}

TEST_F(RegistryFixture, LoadingTheProfileMakesThePopEffectsFirst)
{
    auto* profile = new CPlayerProfileV1();
    profile->m_fileName = "Profile.save";
    const auto registry = BuildGameSystemPointers(services, {.PlayerProfile = profile});
    // Building the registry alone does not make the pop effects; they appear with
    // LoadPlayerProfile. This check shows that the one after the load is not true from the start.
    EXPECT_EQ(registry->m_pPuffetManager->GetPopEffects(), nullptr);
    registry->LoadPlayerProfile();
    EXPECT_NE(registry->m_pPuffetManager->GetPopEffects(), nullptr);
}

TEST_F(RegistryFixture, ResetWithoutAGameLeavesEverythingEmpty)
{
    const auto registry = BuildGameSystemPointers(services, {});
    // Any number but 0 will do: it makes the 0 expected after the reset a real change.
    registry->m_pRoundManager->SetRoundNumber(12);
    // No map was set, so the reset also has to cope with a null m_pMap.
    registry->ResetGameObjects();
    EXPECT_TRUE(registry->m_pPuffetManager->GetObjects().empty());
    EXPECT_EQ(registry->m_pRoundManager->GetRoundNumber(), 0);
    EXPECT_EQ(registry->m_pMap, nullptr);
}

// A map nobody let go of has no other owner: LeakSanitizer would report it were it left.
TEST_F(RegistryFixture, AMapStillSetGoesWithTheRegistry)
{
    // Not const, unlike the registry in the other tests, so that reset can destroy it within the
    // body.
    auto registry = BuildGameSystemPointers(services, {});
    registry->m_pMap = new CMap(registry.get());
    registry.reset();
}

TEST_F(RegistryFixture, TheStepRunsTheTasksAndResetDeletesThem)
{
    const auto registry = BuildGameSystemPointers(services, {});
    // Declared after the registry, the journal is destroyed before it. The task writes to the
    // journal even when it is deleted, so it has to be gone by then, and ResetGameObjects below
    // sees to that.
    TaskJournal journal;
    // The manager takes the task over: the test never deletes it and learns of its deletion from
    // the journal.
    registry->m_pWeaponTaskManager->Add(new CRecordingTask(&journal, "task"));
    GameTime time;
    time.deltaSeconds = 1.0f / 60.0f;
    registry->ProcessGameObjects(time);
    EXPECT_TRUE(journal.Has("process task"));
    registry->ResetGameObjects();
    EXPECT_TRUE(registry->m_pWeaponTaskManager->GetObjects().empty());
    EXPECT_TRUE(journal.Has("delete task"));
}

// The step removes a tower that died; the reset deletes the rest, deferred ones too.
TEST_F(RegistryFixture, TheStepRunsTheTowersAndResetDeletesThem)
{
    const auto registry = BuildGameSystemPointers(services, {});
    CTowerManager& towers = *registry->m_pTowerManager;
    // The pointer is kept just to mark the tower as dying. The step removes that tower, so the
    // pointer must not be used afterwards.
    auto* dying = new CBaseTower(0);
    towers.Add(dying);
    towers.Add(new CBaseTower(0));
    towers.AddDeferred(new CBaseTower(0));
    dying->SetDying();
    registry->ProcessGameObjects(GameTime{});
    EXPECT_EQ(towers.GetLiveTowers().size(), 1u);
    // Of the two towers added, one died, which leaves 1. The deferred tower is in a list of its
    // own and the step does not move it over, or this would be 2.
    EXPECT_EQ(towers.GetAllTowers().size(), 1u);
    registry->ResetGameObjects();
    // Both lists are checked because a reset that cleared the added towers alone would leave the
    // deferred one behind.
    EXPECT_TRUE(towers.GetAllTowers().empty());
    EXPECT_TRUE(towers.GetDeferredTowers().empty());
}
