#pragma once

#include "Events/EventManager.h"
#include "Events/Observer.h"
#include "Game/Application/GameSystemPointers.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Support/ProfileFixtures.h"
#include "Support/TestFileIO.h"

#include <map>
#include <vector>

// Tower definitions made by the test: the definitions it puts in, and the unlock checks asked
// of it. Types with pops to unlock are the pop-unlock types.
struct FakeTowerFactory : CTowerFactory
{
    STowerInfo* GetTowerInfo(uint64_t type) override;
    std::vector<uint64_t> GetPopUnlockTowerTypes() override;
    void CheckTowerUnlocks(uint64_t rank) override { checkedRanks.push_back(rank); }

    std::map<uint64_t, STowerInfo> infos;
    std::vector<uint64_t> checkedRanks;
};

// Keeps a copy of every event of type T the manager delivers.
template <typename T> struct ReceivedEvents : CObserver<T>
{
    explicit ReceivedEvents(CEventManager& manager) { this->Subscribe(&manager); }
    void HandleEvent(T* event) override { events.push_back(*event); }
    std::vector<T> events;
};

// A profile in its registry, as the game holds it: documents in a temporary folder, an event
// manager, a clock and tower definitions the test drives, and the specials list pointed at it
// (emptied before and after).
struct ProfileRegistry
{
    ProfileRegistry();
    ~ProfileRegistry();

    CPlayerProfileV1& Profile() { return *registry.m_pPlayerProfile; }

    TestFileIO t;
    CEventManager events;
    FakeProfileClock clock;
    FakeTowerFactory towers;
    CGameSystemPointers registry;
};
