/*
 * Assembles the game's system registry, creating a default manager or factory for each slot tested
 * here that the caller left null. A caller can so hand in its own object for one slot and take the
 * defaults for the rest. When the slots are filled, the registry is constructed from the services
 * and the members, and three event managers then set up their built-in track lists. That last step
 * needs the finished registry, so it cannot move up among the null checks.
 */
#include "Game/Application/GameSystemBuilder.h"

#include "Game/Factories/LabFactory.h"
#include "Game/Factories/PuffetAbilityFactory.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/RoundFactory.h"
#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Factories/TowerFactory.h"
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
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Profile/FakeSubscriptionManager.h"

// The members come by value, so the defaults created here do not appear in the caller's own
// struct; they are reached through the returned registry. A slot that is already filled is taken
// as it is, and the default's constructor does not run for it.
std::unique_ptr<CGameSystemPointers> BuildGameSystemPointers(const IBasePointers& services,
                                                             SGameSystemMembers members)
{
    // In the game's start-up order.
    if (!members.PuffetManager)
        members.PuffetManager = new CPuffetManager();
    if (!members.WeaponTaskManager)
        members.WeaponTaskManager = new CWeaponTaskManager();
    if (!members.TowerManager)
        members.TowerManager = new CTowerManager();
    if (!members.RoundManager)
        members.RoundManager = new CRoundManager();
    if (!members.AircraftManager)
        members.AircraftManager = new CAircraftManager();
    if (!members.PathManager)
        members.PathManager = new CPathManager();
    if (!members.ManualWeaponManager)
        members.ManualWeaponManager = new CManualWeaponManager();
    if (!members.MasteryManager)
        members.MasteryManager = new CMasteryManager();
    if (!members.TowerFactory)
        members.TowerFactory = new CTowerFactory();
    if (!members.WeaponFactory)
        members.WeaponFactory = new CWeaponFactory();
    if (!members.PuffetFactory)
        members.PuffetFactory = new CPuffetFactory();
    if (!members.RoundFactory)
        members.RoundFactory = new CRoundFactory();
    if (!members.UpgradeFactory)
        members.UpgradeFactory = new CUpgradeFactory();
    if (!members.SpecialtyFactory)
        members.SpecialtyFactory = new CSpecialtyFactory();
    if (!members.LabFactory)
        members.LabFactory = new CLabFactory();
    if (!members.SocialLeaderboard)
        members.SocialLeaderboard = new CSocialLeaderboard();
    if (!members.PuffetAbilities)
        members.PuffetAbilities = new CPuffetAbilityManager();
    if (!members.PuffetAbilityFactory)
        members.PuffetAbilityFactory = new CPuffetAbilityFactory();
    if (!members.BossManager)
        members.BossManager = new CBossManager();
    if (!members.PreferredZedezoManager)
        members.PreferredZedezoManager = new CPreferredZedezoManager();
    if (!members.CrucibleManager)
        members.CrucibleManager = new CTheCrucibleManager();
    if (!members.MixNMatchManager)
        members.MixNMatchManager = new CMixNMatchManager();
    if (!members.ZedezoTeamManager)
        members.ZedezoTeamManager = new CZedezoTeamManager();
    if (!members.PuffetvasionManager)
        members.PuffetvasionManager = new CPuffetvasionManager();
    if (!members.DailyQuestManager)
        members.DailyQuestManager = new CDailyQuestManager();
    if (!members.OdysseyManager)
        members.OdysseyManager = new COdysseyManager();
    if (!members.DailyRewardsManager)
        members.DailyRewardsManager = new CDailyRewardsManager();
    if (!members.FakeSubscriptions)
        members.FakeSubscriptions = new CFakeSubscriptionManager();
    // The registry is built from the members as they stand at this line, so a newly added slot
    // needs its null check above it.
    auto registry = std::make_unique<CGameSystemPointers>(services, members);
    // The rotating events' built-in map pools come from the track list the registry loaded.
    registry->m_pPreferredZedezoManager->SetupBuiltInTrackLists();
    // These calls go through the registry's pointers without a null test. They rely on the checks
    // above having filled the three slots, so dropping one of those defaults would break this
    // step.
    registry->m_pMixNMatchManager->SetupBuiltInTrackLists();
    registry->m_pZedezoTeamManager->SetupBuiltInTrackLists();
    // Ownership of the registry passes to the caller, who gets it only after the track lists are
    // in place.
    return registry;
}
