#pragma once

#include "Game/Events/PuffetEvents.h"
#include "Game/Objects/Weapons/Weapon.h"

#include <cstdint>
#include <memory>
#include <vector>

// A weapon that swallows what it fires at: it keeps the puffets it captured while its tasks shred
// them inside the tower, and fires only while they leave it room. A VAZI-class puffet fills it
// alone; Ceramic and Golden weigh 3, the rest 1. Puffets leave the list when they pop, escape or
// are thrown back out; one that regrows is followed to its new form; a reset empties it.
class CPuffetStore : public CWeapon,
                     public CObserver<CPuffetEscapedEvent>,
                     public CObserver<CPuffetPoppedEvent>,
                     public CObserver<CPuffetLeftStoreEvent>,
                     public CObserver<CPuffetUpgradedEvent>,
                     public CObserver<CPuffetsClearedEvent>
{
public:
    static constexpr uint32_t DefaultCapacity = 10;

    // With an empty sprite; a definition's "DefaultSprite" replaces it.
    CPuffetStore(CGameSystemPointers* systemPointers, CWeaponFactory* factory);
    ~CPuffetStore() override;

    // Capacity 10 and nothing held, whatever the source holds; the range display, spotting,
    // target-mode and payout settings keep their first values.
    std::unique_ptr<CWeapon> Clone() const override;
    // Also joins the puffet events. The store keeps the factory it was built with.
    void SetTower(CBaseTower* tower, bool subscribe) override;
    // The firing cycle, held in its firing delay while the store is full.
    bool Process(const GameTime& time) override;

    bool HasRoom() const;
    const std::vector<CPuffet*>& GetHeldPuffets() const { return m_HeldPuffets; }
    uint32_t GetCapacity() const { return m_Capacity; }
    void SetCapacity(uint32_t capacity) { m_Capacity = capacity; }

    using CWeapon::HandleEvent;
    void HandleEvent(CPuffetEscapedEvent* event, bool& consumed) override;
    void HandleEvent(CPuffetPoppedEvent* event, bool& consumed) override;
    void HandleEvent(CPuffetLeftStoreEvent* event, bool& consumed) override;
    void HandleEvent(CPuffetUpgradedEvent* event, bool& consumed) override;
    void HandleEvent(CPuffetsClearedEvent* event, bool& consumed) override;
    using CObserver<CPuffetEscapedEvent>::HandleEvent;
    using CObserver<CPuffetPoppedEvent>::HandleEvent;
    using CObserver<CPuffetLeftStoreEvent>::HandleEvent;
    using CObserver<CPuffetUpgradedEvent>::HandleEvent;
    using CObserver<CPuffetsClearedEvent>::HandleEvent;

private:
    void Forget(const CPuffet* puffet);
    // The tower turns to its target only while there is room, and not in the first seconds after
    // its manually fired ability went off.
    void UpdateTowerTurning(bool room) const;
    bool RunCycle(float seconds, bool room);
    void TurnSprite();

    std::vector<CPuffet*> m_HeldPuffets; // not owned, in capture order
    uint32_t m_Capacity = DefaultCapacity;
};
