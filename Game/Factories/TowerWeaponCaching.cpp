#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Platform/Core.h"
#include "Platform/CrashReporter.h"

#include <algorithm>
#include <future>

CTowerFactory::~CTowerFactory()
{
    StopWeaponCaching();
    if (CachingThread.joinable())
        CachingThread.join();
}

void CTowerFactory::StartWeaponCaching()
{
    bool running = false;
    {
        // A run holds RunLock to its end, so this waits for it.
        const std::lock_guard run(RunLock);
        running = CachingInProgress.load();
    }
    if (running)
        return;
    if (CachingThread.joinable())
        CachingThread.join();
    // Returns only once the run holds RunLock, so that a stop or a wait right after the start
    // waits for this run.
    std::promise<void> holding;
    std::future<void> held = holding.get_future();
    CachingThread = std::thread(
        [this, &holding]
        {
            const std::lock_guard run(RunLock);
            holding.set_value();
            WeaponCachingThread();
        });
    held.wait();
}

void CTowerFactory::StopWeaponCaching()
{
    // Raised before waiting for the type lock: a mutex is not fair, and the run could otherwise
    // take it again for several more types before this call got it.
    AbortCaching = true;
    {
        const std::lock_guard type(TypeLock);
    }
    WaitForWeaponCaching();
}

void CTowerFactory::WaitForWeaponCaching()
{
    const std::lock_guard run(RunLock);
}

void CTowerFactory::WeaponCachingThread()
{
    CCrashReporter::PrepareThread();
    CCore::SetThreadName("Weapon Caching");
    OnCachingStarted();
    for (uint32_t index = FirstCachedIndex; index <= LastCachedIndex; ++index)
    {
        // A stop takes effect between two types.
        const std::lock_guard type(TypeLock);
        if (AbortCaching)
            break;
        CacheTowerType(uint64_t{1} << index);
    }
    OnCachingFinished();
}

void CTowerFactory::OnCachingStarted()
{
    CachingInProgress = true;
}

void CTowerFactory::OnCachingFinished()
{
    CachingInProgress = false;
}

std::unique_ptr<CBaseTower> CTowerFactory::BuildUpgradedTower(STowerInfo* info, uint32_t levelA,
                                                              uint32_t levelB)
{
    std::unique_ptr<CBaseTower> tower = Instantiate(info, 0);
    if (!tower)
        return nullptr;
    // A path shorter than the level asked for, or one whose upgrade is refused, stays at its last
    // level; the levels a type does not define are not asked for at all.
    const uint32_t levels[2] = {levelA, levelB};
    for (uint32_t path = 0; path < 2; ++path)
    {
        const auto defined = static_cast<uint32_t>(info->UpgradeNames[path].size());
        for (uint32_t level = 0; level < std::min(levels[path], defined); ++level)
        {
            if (!ApplyUpgrade(info, tower.get(), {path, level}, path))
                break;
            tower->RaiseUpgradeLevel(path);
        }
    }
    return tower;
}

void CTowerFactory::CacheTowerType(uint64_t type)
{
    CWeaponFactory* weapons = SystemPointers ? SystemPointers->m_pWeaponFactory[0] : nullptr;
    STowerInfo* info = weapons ? GetTowerInfo(type) : nullptr;
    if (!info)
        return;
    for (uint32_t a = 0; a <= TopCachedLevel; ++a)
        for (uint32_t b = 0; b <= TopCachedLevel; ++b)
        {
            const std::unique_ptr<CBaseTower> tower =
                IsCachedPair(a, b) ? BuildUpgradedTower(info, a, b) : nullptr;
            if (!tower)
                continue;
            for (size_t slot = 0; slot < tower->GetWeaponSlotCount(); ++slot)
                if (const CWeapon* weapon = tower->GetWeaponSlot(slot)->GetWeapon())
                    weapons->PrebuildWeaponTasks(*weapon);
        }
}
