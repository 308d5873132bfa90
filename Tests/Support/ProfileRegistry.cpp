#include "Support/ProfileRegistry.h"

#include "Game/Managers/SpecialsManager.h"
#include "Game/Profile/FakeSubscriptionManager.h"

namespace
{
IBasePointers Services(CBaseFileIO* fileIO, CEventManager* events)
{
    IBasePointers services;
    services.m_pFileIO = fileIO;
    services.m_pEventManager = events;
    return services;
}
} // namespace

STowerInfo* FakeTowerFactory::GetTowerInfo(uint64_t type)
{
    auto found = infos.find(type);
    return found == infos.end() ? nullptr : &found->second;
}

std::vector<uint64_t> FakeTowerFactory::GetPopUnlockTowerTypes()
{
    std::vector<uint64_t> types;
    for (const auto& [type, info] : infos)
        if (info.PopsToUnlock > 0)
            types.push_back(type);
    return types;
}

ProfileRegistry::ProfileRegistry()
    : registry(Services(t.io.get(), &events),
               {.PlayerProfile = new CPlayerProfileV1(), .FakeSubscriptions = new CFakeSubscriptionManager()})
{
    Profile().m_fileName = "Profile.save";
    Profile().SetClock(&clock);
    registry.m_pTowerFactory = &towers;
    CSpecialsManager::GetInstance()->Init(&registry, "ZLT5");
    CSpecialsManager::GetInstance()->ClearSpecials();
}

ProfileRegistry::~ProfileRegistry()
{
    registry.m_pTowerFactory = nullptr; // the test's own

    CSpecialsManager::GetInstance()->ClearSpecials();
    CSpecialsManager::GetInstance()->Init(nullptr, "");
}
