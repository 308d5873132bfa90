/*
 * Keeps the engine services copied from the application together with the profile and the
 * subscription manager, both of which it deletes. The constructor hands this registry to those
 * members, and LoadPlayerProfile, called afterwards, needs a profile.
 */
#include "Game/Application/GameSystemPointers.h"

#include "Game/Profile/FakeSubscriptionManager.h"
#include "Game/Profile/PlayerProfileV1.h"

CGameSystemPointers::CGameSystemPointers(const IBasePointers& services, CPlayerProfileV1* playerProfile,
                                         CCloudSaveSystem* cloudSave)
    : IBasePointers(services), m_pPlayerProfile(playerProfile), m_pCloudSave(cloudSave),
      m_pFakeSubscriptions(new CFakeSubscriptionManager())
{
    DistributeSystemPointers();
}

CGameSystemPointers::~CGameSystemPointers()
{
    delete m_pFakeSubscriptions;
    m_pFakeSubscriptions = nullptr;
    delete m_pPlayerProfile;
    m_pPlayerProfile = nullptr;
}

void CGameSystemPointers::DistributeSystemPointers()
{
    // The profile may be null here; the subscription manager was made in the initialiser list.
    if (m_pPlayerProfile)
        m_pPlayerProfile->m_pSystemPointers = this;
    m_pFakeSubscriptions->m_pSystemPointers = this;
}

void CGameSystemPointers::LoadPlayerProfile()
{
    m_pPlayerProfile->LoadRankGateways(m_pFileIO);
    m_pPlayerProfile->Load(m_pFileIO, true);
}
