#pragma once

#include "BaseApplication/BasePointers.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class C_AdManager;
class CAircraftManager;
class CBossManager;
class CCloudSaveSystem;
class CDailyQuestManager;
class CDailyRewardsManager;
class CFakeSubscriptionManager;
class CGameProfile;
class CGameRules;
class CGameScreen;
class CLabFactory;
class CManualWeaponManager;
class CMap;
class CMasteryManager;
class CMixNMatchManager;
class CNewsFeed;
class COdysseyManager;
class CPathManager;
class CPlayerProfileV1;
class CPreferredZedezoManager;
class CProjectileSkinDataList;
class CPuffetAbilityFactory;
class CPuffetAbilityManager;
class CPuffetFactory;
class CPuffetManager;
class CPuffetvasionManager;
class CRoundFactory;
class CRoundManager;
class CSocialLeaderboard;
class CSpecialtyFactory;
class CTheCrucibleManager;
class CTowerFactory;
class CTowerManager;
class CTrackList;
class CUpgradeFactory;
class CWeaponFactory;
class CWeaponTaskManager;
class CZedezoTeamManager;
class JZAnalytics_Redshift;
struct GameTime;

// The parts of a game step, in the order they run.
enum class eGameStepPart : uint8_t
{
    Puffets,
    Tasks,
    Towers,
    Rounds,
    Aircraft,
    PuffetAbilities,
    DeadTargets,
    Count
};

// Told as each part of a game step ends (benchmarks time the parts between the calls).
class IGameStepWatcher
{
public:
    virtual void PartDone(eGameStepPart part) = 0;

protected:
    ~IGameStepWatcher() = default;
};

// The local player's slot and the partner's loadout in a co-op game.
struct SCoopMatchRecord
{
    int32_t LocalSlot = 0;
    std::map<std::string, int32_t> PartnerSpecialties; // building name → level
    std::vector<std::string> PartnerPremiumUpgrades;
    std::map<std::string, uint32_t> PartnerLabItems; // lab item name → XP
};

// Where one player's towers may stand.
struct SPlayArea
{
    float MinX = 0.0f;
    float MaxX = 0.0f;
    float MinY = 0.0f;
    float MaxY = 0.0f;
};

// The long-lived objects a registry is made with, in its members' order. The registry owns
// them unless its members say otherwise; a subsystem not built yet leaves its entry null.
struct SGameSystemMembers
{
    CPlayerProfileV1* PlayerProfile = nullptr;
    CCloudSaveSystem* CloudSave = nullptr;
    C_AdManager* AdManager = nullptr;
    CPuffetManager* PuffetManager = nullptr;
    CWeaponTaskManager* WeaponTaskManager = nullptr;
    CTowerManager* TowerManager = nullptr;
    CRoundManager* RoundManager = nullptr;
    CPathManager* PathManager = nullptr;
    CAircraftManager* AircraftManager = nullptr;
    CManualWeaponManager* ManualWeaponManager = nullptr;
    COdysseyManager* OdysseyManager = nullptr;
    CMasteryManager* MasteryManager = nullptr;
    CDailyQuestManager* DailyQuestManager = nullptr;
    CDailyRewardsManager* DailyRewardsManager = nullptr;
    CTowerFactory* TowerFactory = nullptr;
    CWeaponFactory* WeaponFactory = nullptr;
    CPuffetFactory* PuffetFactory = nullptr;
    CRoundFactory* RoundFactory = nullptr;
    CUpgradeFactory* UpgradeFactory = nullptr;
    CSpecialtyFactory* SpecialtyFactory = nullptr;
    CLabFactory* LabFactory = nullptr;
    CSocialLeaderboard* SocialLeaderboard = nullptr;
    CPuffetAbilityManager* PuffetAbilities = nullptr;
    CPuffetAbilityFactory* PuffetAbilityFactory = nullptr;
    CBossManager* BossManager = nullptr;
    CPuffetvasionManager* PuffetvasionManager = nullptr;
    CPreferredZedezoManager* PreferredZedezoManager = nullptr;
    CTheCrucibleManager* CrucibleManager = nullptr;
    CMixNMatchManager* MixNMatchManager = nullptr;
    CZedezoTeamManager* ZedezoTeamManager = nullptr;
    CFakeSubscriptionManager* FakeSubscriptions = nullptr;
};

// The one object through which the game reaches the engine services (copied from the
// application) and its own long-lived managers, factories and lists, read directly by every
// part of the game. It steps and clears the in-game managers. Main thread only.
class CGameSystemPointers : public IBasePointers
{
public:
    // Takes the members and hands itself to them, then loads the one-player and co-op track lists.
    CGameSystemPointers(const IBasePointers& services, const SGameSystemMembers& members);
    ~CGameSystemPointers() override;
    CGameSystemPointers(const CGameSystemPointers&) = delete;
    CGameSystemPointers& operator=(const CGameSystemPointers&) = delete;

    // Hands the registry to every member that keeps it.
    void DistributeSystemPointers();
    // One simulation step of the game being played; the watcher, when given, hears each part end.
    void ProcessGameObjects(const GameTime& time, IGameStepWatcher* watcher = nullptr);
    // Empties the in-game managers between games; the map is let go, not deleted.
    void ResetGameObjects();
    // Start-up, before anything reads the profile: the pop effects, the rank table,
    // "Profile.save", then the tower definitions.
    void LoadPlayerProfile();
    // Reads every tower definition of the tower CacheList afresh.
    void CacheTowerDefinitions();
    // Start-up: builds every definition listed in the CacheLists read at start (specialties and
    // both skin lists).
    // A missing or broken list is logged and leaves that cache empty.
    void CacheStartUpDefinitions();
    // A new game's look for one player: the named tower skins, combined, give that player's
    // weapon factory its projectile sprites and the tower factory its tower sprites.
    void ApplyPlayerSkins(const std::vector<std::string>& towerSkinNames, uint32_t playerSlot);

    CPuffetManager* m_pPuffetManager = nullptr;
    CWeaponTaskManager* m_pWeaponTaskManager = nullptr;
    CTowerManager* m_pTowerManager = nullptr;
    CRoundManager* m_pRoundManager = nullptr;
    CPathManager* m_pPathManager = nullptr;
    CAircraftManager* m_pAircraftManager = nullptr;
    CManualWeaponManager* m_pManualWeaponManager = nullptr;
    COdysseyManager* m_pOdysseyManager = nullptr;
    CMasteryManager* m_pMasteryManager = nullptr;
    CDailyQuestManager* m_pDailyQuestManager = nullptr;
    CDailyRewardsManager* m_pDailyRewardsManager = nullptr;
    CTowerFactory* m_pTowerFactory = nullptr;
    // The player's, then the co-op partner's (made for a co-op game).
    std::array<CWeaponFactory*, 2> m_pWeaponFactory{};
    CPuffetFactory* m_pPuffetFactory = nullptr;
    CRoundFactory* m_pRoundFactory = nullptr;
    CUpgradeFactory* m_pUpgradeFactory = nullptr;
    CSpecialtyFactory* m_pSpecialtyFactory = nullptr;
    CLabFactory* m_pLabFactory = nullptr;
    CPuffetAbilityFactory* m_pPuffetAbilityFactory = nullptr;
    CPlayerProfileV1* m_pPlayerProfile = nullptr;
    // The game being played, published by whoever runs it (not owned).
    CGameProfile* m_pGameProfile = nullptr;
    CGameRules* m_pGameRules = nullptr;
    // The game's, let go by ResetGameObjects; the registry deletes one still set when it goes.
    CMap* m_pMap = nullptr;
    CCloudSaveSystem* m_pCloudSave = nullptr; // not owned
    C_AdManager* m_pAdManager = nullptr;      // not owned
    CGameScreen* m_pGameScreen = nullptr;     // not owned
    CSocialLeaderboard* m_pSocialLeaderboard = nullptr;
    CNewsFeed* m_pNewsFeed = nullptr; // the application's
    JZAnalytics_Redshift* m_pAnalytics = nullptr;
    CPuffetAbilityManager* m_pPuffetAbilities = nullptr;
    // The special-event managers live with the process.
    CBossManager* m_pBossManager = nullptr;
    CPuffetvasionManager* m_pPuffetvasionManager = nullptr;
    CTheCrucibleManager* m_pCrucibleManager = nullptr;
    CMixNMatchManager* m_pMixNMatchManager = nullptr;
    CPreferredZedezoManager* m_pPreferredZedezoManager = nullptr;
    CZedezoTeamManager* m_pZedezoTeamManager = nullptr;
    CFakeSubscriptionManager* m_pFakeSubscriptions = nullptr;
    CProjectileSkinDataList* m_pProjectileSkins = nullptr;
    CProjectileSkinDataList* m_pTowerSkins = nullptr;
    CTrackList* m_pTrackList = nullptr;
    CTrackList* m_pCoopTrackList = nullptr;
    // A co-op game's match record and each player's play area; null in a one-player game.
    SCoopMatchRecord* m_pCoopMatch = nullptr;
    std::array<SPlayArea*, 2> m_pPlayAreas{};
    // Live tasks that follow the player's touch; the HUD shows its touch marker while any run.
    int32_t m_TouchFollowingTasks = 0;
};
