/*
 * Wires together, steps, resets and finally destroys the subsystems of a game, which find one
 * another through this registry. The constructor takes over ready-made objects, gives them their
 * pointer back to the registry, and makes the track and skin lists itself. Start-up then fills the
 * skin lists, the specialty cache, the profile and the tower cache. ProcessGameObjects advances
 * play one step at a time, and ResetGameObjects empties the board while keeping the subsystems.
 * Nearly all members may be null and are tested before use, and the order of calls in each method
 * follows who refers to whom.
 */
#include "Game/Registry/GameSystemPointers.h"

#include "Game/Factories/LabFactory.h"
#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Factories/PuffetAbilityFactory.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/RoundFactory.h"
#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/TrackList.h"
#include "Game/Factories/UpgradeFactory.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/DailyQuestManager.h"
#include "Game/Managers/DailyRewardsManager.h"
#include "Game/Managers/ManualWeaponManager.h"
#include "Game/Managers/MasteryManager.h"
#include "Game/Managers/MixNMatchManager.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Managers/PathManager.h"
#include "Game/Managers/PreferredZedezoManager.h"
#include "Game/Managers/PuffetAbilityManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/PuffetvasionManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/SocialLeaderboard.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Managers/ZedezoTeamManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Profile/FakeSubscriptionManager.h"
#include "Game/Profile/PlayerProfileV1.h"

namespace
{
// Takes the member by reference so that the registry itself forgets the object: a destructor that
// runs later and tests the member finds null, not a dangling address. While the delete runs, the
// member still holds the old address. Deleting null does nothing, so subsystems that were not
// supplied need no test.
template <typename T> void DeleteMember(T*& member)
{
    delete member;
    member = nullptr;
}
} // namespace

// Copies pointers, not objects: whatever the destructor deletes must have come from new and must
// not be deleted by the caller as well. Slot 0 of m_pWeaponFactory comes from members, while slot
// 1 starts as null.
CGameSystemPointers::CGameSystemPointers(const IBasePointers& services, const SGameSystemMembers& members)
    : IBasePointers(services), m_pPuffetManager(members.PuffetManager),
      m_pWeaponTaskManager(members.WeaponTaskManager), m_pTowerManager(members.TowerManager),
      m_pRoundManager(members.RoundManager), m_pPathManager(members.PathManager),
      m_pAircraftManager(members.AircraftManager), m_pManualWeaponManager(members.ManualWeaponManager),
      m_pOdysseyManager(members.OdysseyManager), m_pMasteryManager(members.MasteryManager),
      m_pDailyQuestManager(members.DailyQuestManager), m_pDailyRewardsManager(members.DailyRewardsManager),
      m_pTowerFactory(members.TowerFactory), m_pWeaponFactory{members.WeaponFactory, nullptr},
      m_pPuffetFactory(members.PuffetFactory), m_pRoundFactory(members.RoundFactory),
      m_pUpgradeFactory(members.UpgradeFactory), m_pSpecialtyFactory(members.SpecialtyFactory),
      m_pLabFactory(members.LabFactory), m_pPuffetAbilityFactory(members.PuffetAbilityFactory),
      m_pPlayerProfile(members.PlayerProfile), m_pCloudSave(members.CloudSave),
      m_pAdManager(members.AdManager), m_pSocialLeaderboard(members.SocialLeaderboard),
      m_pPuffetAbilities(members.PuffetAbilities), m_pBossManager(members.BossManager),
      m_pPuffetvasionManager(members.PuffetvasionManager), m_pCrucibleManager(members.CrucibleManager),
      m_pMixNMatchManager(members.MixNMatchManager),
      m_pPreferredZedezoManager(members.PreferredZedezoManager),
      m_pZedezoTeamManager(members.ZedezoTeamManager), m_pFakeSubscriptions(members.FakeSubscriptions)
{
    // Runs before the track and skin lists below are made, so a subsystem must not reach for them
    // while it is being given its pointers.
    DistributeSystemPointers();
    m_pTrackList = new CTrackList();
    m_pTrackList->Load(m_pFileIO, CTrackList::SinglePlayerFile);
    m_pCoopTrackList = new CTrackList();
    m_pCoopTrackList->Load(m_pFileIO, CTrackList::CoopFile);
    m_pProjectileSkins = new CProjectileSkinDataList();
    m_pProjectileSkins->ListName = "ProjectileSkins";
    m_pTowerSkins = new CProjectileSkinDataList();
    m_pTowerSkins->ListName = "TowerSkins";
}

// Members of subsystems still to come are null here and join these lists with them.
CGameSystemPointers::~CGameSystemPointers()
{
    // A weapon caching run builds towers from the factories and the profile: it ends first.
    if (m_pTowerFactory)
        m_pTowerFactory->StopWeaponCaching();
    // Abilities hold modifiers on towers: they end while the towers stand.
    if (m_pPuffetAbilities)
        m_pPuffetAbilities->Clear();
    // Tasks hold counted towers and read puffets: they go first.
    DeleteMember(m_pWeaponTaskManager);
    // Aircraft hold their parent towers.
    DeleteMember(m_pAircraftManager);
    // Towers hold their weapons, whose removal the manual weapon register hears of.
    DeleteMember(m_pTowerManager);
    DeleteMember(m_pManualWeaponManager);
    DeleteMember(m_pPuffetManager);
    // After the puffets, whose destruction removes their abilities.
    DeleteMember(m_pPuffetAbilities);
    // Towers, aircraft, tasks and puffets are gone by now, and their members are null. The round
    // manager, the factories and the profile still stand while these managers are destroyed.
    DeleteMember(m_pBossManager);
    DeleteMember(m_pOdysseyManager);
    DeleteMember(m_pPreferredZedezoManager);
    DeleteMember(m_pCrucibleManager);
    DeleteMember(m_pMixNMatchManager);
    DeleteMember(m_pZedezoTeamManager);
    DeleteMember(m_pPuffetvasionManager);
    // After the puffets, which walk its paths.
    DeleteMember(m_pPathManager);
    DeleteMember(m_pRoundManager);
    // The factories outlive the towers and puffets deleted above, and go before the profile.
    DeleteMember(m_pTowerFactory);
    // Slot 1, the partner's copy, belongs to the co-op game that makes it.
    DeleteMember(m_pWeaponFactory[0]);
    DeleteMember(m_pPuffetFactory);
    DeleteMember(m_pRoundFactory);
    DeleteMember(m_pUpgradeFactory);
    DeleteMember(m_pSpecialtyFactory);
    DeleteMember(m_pLabFactory);
    DeleteMember(m_pPuffetAbilityFactory);
    // Its quests leave the event manager; its last records are already in the profile.
    DeleteMember(m_pDailyQuestManager);
    DeleteMember(m_pDailyRewardsManager);
    DeleteMember(m_pPlayerProfile);
    // Whoever runs a game lets go of its map when the game ends; one still set has no other owner.
    DeleteMember(m_pMap);
    // The plan manager is made with the registry and has nobody else to end it.
    DeleteMember(m_pFakeSubscriptions);
    // From here on the profile, the map and the factories deleted above no longer exist, so the
    // destructors of these last objects cannot count on them.
    DeleteMember(m_pMasteryManager);
    DeleteMember(m_pTrackList);
    DeleteMember(m_pCoopTrackList);
    DeleteMember(m_pSocialLeaderboard);
    // Like the two track lists, both skin lists were made by the constructor and did not come in
    // through members.
    DeleteMember(m_pProjectileSkins);
    DeleteMember(m_pTowerSkins);
}

// Gives the subsystems that are present their way back to the registry, by one of three routes:
// SetSystemPointers for managers, AssignServices with the texture manager and file access for
// factories, and a plain assignment of m_pSystemPointers for the last three. They are served one
// after another, so a subsystem cannot assume during its own call that those further down are
// wired yet.
void CGameSystemPointers::DistributeSystemPointers()
{
    if (m_pPuffetManager)
        m_pPuffetManager->SetSystemPointers(this);
    if (m_pRoundManager)
        m_pRoundManager->SetSystemPointers(this);
    if (m_pPathManager)
        m_pPathManager->SetSystemPointers(this);
    if (m_pTowerFactory)
        m_pTowerFactory->AssignServices(this, m_pTextureManager, m_pFileIO);
    // Only slot 0 is served; a factory placed in slot 1 gets nothing from this method.
    if (m_pWeaponFactory[0])
        m_pWeaponFactory[0]->AssignServices(this, m_pTextureManager, m_pFileIO);
    if (m_pPuffetFactory)
        m_pPuffetFactory->AssignServices(this, m_pTextureManager, m_pFileIO);
    if (m_pRoundFactory)
        m_pRoundFactory->AssignServices(this, m_pTextureManager, m_pFileIO);
    if (m_pWeaponTaskManager)
        m_pWeaponTaskManager->SetSystemPointers(this);
    if (m_pTowerManager)
        m_pTowerManager->SetSystemPointers(this);
    if (m_pAircraftManager)
        m_pAircraftManager->SetSystemPointers(this);
    if (m_pManualWeaponManager)
    {
        // It learns of the player's abilities only from the tower and weapon events.
        m_pManualWeaponManager->SetSystemPointers(this);
        // Subscribing comes second, so that the manager already knows the registry when the first
        // event can reach it.
        m_pManualWeaponManager->SubscribeToEvents();
    }
    if (m_pMasteryManager)
        m_pMasteryManager->SetSystemPointers(this);
    if (m_pDailyQuestManager)
        m_pDailyQuestManager->SetSystemPointers(this);
    if (m_pDailyRewardsManager)
        m_pDailyRewardsManager->SetSystemPointers(this);
    if (m_pBossManager)
        m_pBossManager->SetSystemPointers(this);
    if (m_pOdysseyManager)
        m_pOdysseyManager->SetSystemPointers(this);
    if (m_pPreferredZedezoManager)
        m_pPreferredZedezoManager->SetSystemPointers(this);
    if (m_pCrucibleManager)
        m_pCrucibleManager->SetSystemPointers(this);
    if (m_pMixNMatchManager)
        m_pMixNMatchManager->SetSystemPointers(this);
    if (m_pZedezoTeamManager)
        m_pZedezoTeamManager->SetSystemPointers(this);
    if (m_pPuffetvasionManager)
        m_pPuffetvasionManager->SetSystemPointers(this);
    if (m_pUpgradeFactory)
        m_pUpgradeFactory->AssignServices(this, m_pTextureManager, m_pFileIO);
    if (m_pSpecialtyFactory)
        m_pSpecialtyFactory->AssignServices(this, m_pTextureManager, m_pFileIO);
    if (m_pLabFactory)
        m_pLabFactory->AssignServices(this, m_pTextureManager, m_pFileIO);
    if (m_pPuffetAbilityFactory)
        m_pPuffetAbilityFactory->AssignServices(this, m_pTextureManager, m_pFileIO);
    if (m_pPlayerProfile)
        m_pPlayerProfile->m_pSystemPointers = this;
    if (m_pSocialLeaderboard)
        m_pSocialLeaderboard->m_pSystemPointers = this;
    if (m_pFakeSubscriptions)
        m_pFakeSubscriptions->m_pSystemPointers = this;
}

// Advances play by one step, handing the same time to each part in a fixed order. Tasks and towers
// therefore run after the puffets have been processed for this step. The task manager has already
// had its turn when the towers run, so a task a tower adds now waits for the next step's Process.
void CGameSystemPointers::ProcessGameObjects(const GameTime& time, IGameStepWatcher* watcher)
{
    // Reports a part as done even when its manager is null, so a watcher receives the same seven
    // reports in the same order at each step. A null watcher simply turns the reports off.
    const auto done = [watcher](eGameStepPart part)
    {
        if (watcher)
            watcher->PartDone(part);
    };
    if (m_pPuffetManager)
        m_pPuffetManager->Process(time);
    done(eGameStepPart::Puffets);
    if (m_pWeaponTaskManager)
        m_pWeaponTaskManager->Process(time);
    done(eGameStepPart::Tasks);
    if (m_pTowerManager)
        m_pTowerManager->Process(time);
    done(eGameStepPart::Towers);
    if (m_pRoundManager)
        m_pRoundManager->Process(time);
    done(eGameStepPart::Rounds);
    if (m_pAircraftManager)
        m_pAircraftManager->Process(time);
    done(eGameStepPart::Aircraft);
    if (m_pPuffetAbilities)
        m_pPuffetAbilities->Process(time);
    done(eGameStepPart::PuffetAbilities);
    // Last, so that no live task keeps a puffet that left play during this step.
    if (m_pWeaponTaskManager)
        m_pWeaponTaskManager->ReleaseDeadTargets();
    done(eGameStepPart::DeadTargets);
}

// Empties the board but deletes no subsystem, so the registry can serve another game. The order
// respects the same ties as the destructor: tasks go before the puffets and towers they refer to,
// aircraft before their parent towers, and paths after the puffets that walk them.
void CGameSystemPointers::ResetGameObjects()
{
    if (m_pWeaponTaskManager)
        m_pWeaponTaskManager->Clear();
    if (m_pPuffetManager)
        m_pPuffetManager->Clear();
    // What puffets left behind goes before the towers it holds modifiers on.
    if (m_pPuffetAbilities)
        m_pPuffetAbilities->Clear();
    if (m_pAircraftManager)
        m_pAircraftManager->Clear();
    if (m_pTowerManager)
        m_pTowerManager->Clear();
    if (m_pPathManager)
        m_pPathManager->Reset();
    if (m_pRoundManager)
        m_pRoundManager->Reset();
    // Comes after the towers, because the removal of their weapons is reported to this register.
    if (m_pManualWeaponManager)
        m_pManualWeaponManager->Clear();
    // Forgets the map without deleting it. The destructor deletes only a map that is still set, so
    // after this line the map's lifetime rests entirely with whoever runs the game.
    m_pMap = nullptr;
}

// Needs m_pPlayerProfile to be set, as it is used without a test. The rank gateways are read ahead
// of the profile itself, and the tower definitions come last.
void CGameSystemPointers::LoadPlayerProfile()
{
    if (m_pPuffetManager)
        m_pPuffetManager->CreatePopEffects();
    m_pPlayerProfile->LoadRankGateways(m_pFileIO);
    m_pPlayerProfile->Load(m_pFileIO, true);
    CacheTowerDefinitions();
}

// Tower prototypes carry the specialty buildings the player owns, so they are read once the
// profile is.
void CGameSystemPointers::CacheTowerDefinitions()
{
    if (!m_pTowerFactory)
        return;
    try
    {
        // A JSON_PropertyException ends here as a log line, so one bad definition does not stop
        // the profile from loading; exceptions of other types pass on to the caller.
        m_pTowerFactory->RebuildCache();
    }
    catch (const JSON_PropertyException& error)
    {
        SKY_LOG("%s%s: %s; tower definitions are read when first asked for", CTowerFactory::TowerFolder,
                CTowerFactory::CacheListName, error.what());
    }
}

// Fills the two skin lists, which the constructor only made and named, and then the specialty
// cache. The skins come before the test for the specialty factory, so they are built even when
// there is none.
void CGameSystemPointers::CacheStartUpDefinitions()
{
    m_pProjectileSkins->BuildFromFolderData(CProjectileSkinDataList::ProjectileSkinFolder, this);
    m_pTowerSkins->BuildFromFolderData(CProjectileSkinDataList::TowerSkinFolder, this);
    if (!m_pSpecialtyFactory)
        return;
    try
    {
        m_pSpecialtyFactory->RebuildCache();
    }
    catch (const JSON_PropertyException& error)
    {
        SKY_LOG("%s%s: %s; no specialty definitions", CSpecialtyFactory::SpecialtyFolder,
                CSpecialtyFactory::CacheListName, error.what());
    }
}

// Merges the named tower skins into one set of skin data and applies it to one player's weapons
// and towers. The names are looked up through m_pTowerSkins, so CacheStartUpDefinitions has to
// fill that list first.
void CGameSystemPointers::ApplyPlayerSkins(const std::vector<std::string>& towerSkinNames,
                                           uint32_t playerSlot)
{
    // Only 1 selects the partner; 0, 2 or any larger number falls back to slot 0, which keeps the
    // index within m_pWeaponFactory.
    const uint32_t slot = playerSlot == 1 ? 1 : 0;
    // The data is freed when this method returns, so the factories must copy whatever they keep of
    // it. It is dereferenced without a test, so BuildCombinedSkinData has to return an object even
    // for an empty list of names.
    const std::unique_ptr<SProjectileSkinInfo> combined =
        m_pTowerSkins->BuildCombinedSkinData(nullptr, towerSkinNames);
    // Slot 1 stays null until a co-op game makes the partner's factory. Until then a call for slot
    // 1 skips the weapons, yet still reaches the one tower factory, which serves both players and
    // is told the slot.
    if (m_pWeaponFactory[slot])
        m_pWeaponFactory[slot]->SetProjectileSkin(*combined);
    if (m_pTowerFactory)
        m_pTowerFactory->ApplyTowerSkin(*combined, slot);
}
