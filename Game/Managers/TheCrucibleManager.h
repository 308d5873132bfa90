#pragma once

#include "Events/Observer.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Managers/CycleRewardEventManager.h"
#include "Game/Profile/CycleEventInfo.h"

#include <cstdint>
#include <memory>
#include <string>

class CBaseTower;
class CWeapon;
struct SGameScreenPacket;

// Runs the crucible event ("zlt5_thecrucible"): each cycle is a game on the event's map with a
// reward drawn for the cycle. In the game it previews the crucible's boost on a tower dragged
// into the crucible area, and a tower placed there turns the crucible to it, fires the crucible
// weapon, lights the plinth on its side and is reported. One per process; main thread only.
class CTheCrucibleManager : public CCycleRewardEventManager,
                            public CObserver<CTowerMovedEvent>,
                            public CObserver<CTowerSpawnedEvent>,
                            public CObserver<CTowerRemovedEvent>
{
public:
    using TheCrucibleEvent = CZLT5SpecialEvents::TheCrucibleEvent;

    CTheCrucibleManager();

    // Reads "globalRewardSelectors"; ready, and following tower events, when it is not empty.
    void SetupSKUData();

    // By id, else the active event; the crucible has no rank gate.
    const TheCrucibleEvent* GetCurrentEvent(const std::string& id) const;

    CTheCrucibleInfo GetTheCrucibleInfoForCycle(uint32_t cycle, const std::string& id);
    // The cycle at a time (0: now) of an event (empty: the current one), with that event's reward.
    CTheCrucibleInfo GetTheCrucibleInfo(uint64_t time, const std::string& id);
    // The cycle of now of the current event, as GetTheCrucibleInfo(0, "") gives it, without a copy.
    const CTheCrucibleInfo& GetCurrentTheCrucibleInfo();
    // The reward of a cycle of the current event (-1: the current cycle); empty for none.
    CGameRewardData GetRewardDataForJustCompletedCycle(int32_t cycle);
    // The reward of the crucible game being played.
    CGameRewardData GetRewardDataForCurrentGame();
    // A game of the active event's cycle; null without an active event.
    std::unique_ptr<SGameScreenPacket> CreateGamePacket(int32_t cycle) const;

    using CObserver<CTowerMovedEvent>::HandleEvent;
    using CObserver<CTowerSpawnedEvent>::HandleEvent;
    using CObserver<CTowerRemovedEvent>::HandleEvent;
    void HandleEvent(CTowerMovedEvent* event) override;
    void HandleEvent(CTowerSpawnedEvent* event) override;
    void HandleEvent(CTowerRemovedEvent* event) override;

    // A tower landed in the crucible area: the crucible takes it (for the types it takes).
    void PlaceTowerInCrucible(CBaseTower* tower, CBaseTower* dummyTower);
    // A game starts or ends: no tower keeps a preview.
    void ForgetPreview();

    bool HasPreview() const { return appliedModifierID != -1; }

    // The crucible weapon's type in a game of the type ("CrucibleBoost" in crucible games, else
    // "GenericCrucibleBoost").
    static uint32_t CrucibleWeaponType(int32_t gameType);

protected:
    const CSpecialEvents::SpecialEvent* FindCurrentEvent(const std::string& id) const override;
    float RefreshHoursOf(const CSpecialEvents::SpecialEvent& event) const override;
    SCycleTables BuildTables(const CSpecialEvents::SpecialEvent& event) const override;

private:
    bool CrucibleRulesOn() const;
    void ApplyPreview(CBaseTower& tower);
    void RemovePreview(CBaseTower& tower);
    CWeapon* FindReadyCrucibleWeapon(const CBaseTower& dummyTower) const;
    void LightPlinth(const CBaseTower& tower, bool left);

    bool subscribed = false;
    int32_t appliedModifierID = -1;
    // Compared with the towers of events only, never followed: it may be gone.
    const CBaseTower* previewTower = nullptr;
    CycleEvents::CKeptOffer<CTheCrucibleInfo> m_CurrentOffer;
};
