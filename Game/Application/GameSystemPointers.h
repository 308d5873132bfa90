#pragma once

#include "BaseApplication/BasePointers.h"

class CCloudSaveSystem;
class CFakeSubscriptionManager;
class CGameRules;
class CPlayerProfileV1;
class CPuffetFactory;
class CPuffetManager;
class CRoundManager;
class CTowerFactory;

// The one object through which the game reaches the engine services (copied from the
// application) and its own long-lived objects. It holds the ones that exist so far.
class CGameSystemPointers : public IBasePointers
{
public:
    // Takes the profile and makes the plan manager; the cloud save system stays its creator's.
    CGameSystemPointers(const IBasePointers& services, CPlayerProfileV1* playerProfile,
                        CCloudSaveSystem* cloudSave);
    ~CGameSystemPointers() override;
    CGameSystemPointers(const CGameSystemPointers&) = delete;
    CGameSystemPointers& operator=(const CGameSystemPointers&) = delete;

    // Hands the registry to every member that keeps it.
    void DistributeSystemPointers();
    // Start-up, before anything reads the profile: the rank table, then "Profile.save".
    void LoadPlayerProfile();

    CPlayerProfileV1* m_pPlayerProfile = nullptr;
    CCloudSaveSystem* m_pCloudSave = nullptr;
    CFakeSubscriptionManager* m_pFakeSubscriptions = nullptr;
    // The tower definitions, from the tower factory once it exists; not owned.
    CTowerFactory* m_pTowerFactory = nullptr;
    CPuffetManager* m_pPuffetManager = nullptr;
    CPuffetFactory* m_pPuffetFactory = nullptr;
    CRoundManager* m_pRoundManager = nullptr;
    // The rules of the game being played; not owned.
    CGameRules* m_pGameRules = nullptr;
};
