/*
 * Runs the firing cycle of a weapon that remembers its captures. Process measures the room once
 * per step and passes that answer to the tower's turning and to RunCycle, which adds the target to
 * the held list just before firing. The list shrinks only through the puffet events, so a store
 * that never subscribed in SetTower would fill up and stop firing. The list holds bare pointers,
 * so an entry must be dropped by its event before the puffet is destroyed.
 */
#include "Game/Objects/Weapons/PuffetStore.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Graphics/Objects/CompoundSprite.h"

#include <algorithm>

namespace
{
constexpr uint32_t HeavyLoad = 3;
// While the tower's manually fired ability cools down, the tower does not turn for this long.
constexpr float AbilityTurnPause = 8.0f;

uint32_t StoreLoadOf(const CPuffet& puffet)
{
    const uint32_t type = puffet.GetType();
    return type == PuffetType::Ceramic || type == PuffetType::Golden ? HeavyLoad : 1;
}
} // namespace

CPuffetStore::CPuffetStore(CGameSystemPointers* systemPointers, CWeaponFactory* factory)
    : CWeapon(systemPointers, factory)
{
    SetSprite(std::make_unique<CCompoundSprite>(CVec2(), nullptr, GetEventManager()));
}

CPuffetStore::~CPuffetStore() = default;

std::unique_ptr<CWeapon> CPuffetStore::Clone() const
{
    auto clone = std::make_unique<CPuffetStore>(GetSystemPointers(), GetFactory());
    CopyTo(*clone);
    // A default-built settings block supplies the first values. The resets come after CopyTo so
    // that they win over whatever it copied.
    const SWeaponSettings fresh;
    clone->Settings.ShowRange = fresh.ShowRange;
    clone->Settings.CanSpotFromOtherTowers = fresh.CanSpotFromOtherTowers;
    clone->Settings.DisabledOnTargetModes = fresh.DisabledOnTargetModes;
    clone->PayoutPool = 0;
    clone->PayoutCount = -1;
    clone->PayoutRange[0] = 0.0f;
    clone->PayoutRange[1] = 0.0f;
    return clone;
}

void CPuffetStore::SetTower(CBaseTower* tower, bool subscribe)
{
    CEventManager* events = GetEventManager();
    // Without subscribe, or without an event manager, the tower is still attached but captures are
    // never taken off the list.
    if (subscribe && events)
    {
        CObserver<CPuffetEscapedEvent>::Subscribe(events);
        CObserver<CPuffetPoppedEvent>::Subscribe(events);
        CObserver<CPuffetLeftStoreEvent>::Subscribe(events);
        CObserver<CPuffetUpgradedEvent>::Subscribe(events);
        CObserver<CPuffetsClearedEvent>::Subscribe(events);
    }
    AttachTower(tower, subscribe);
}

bool CPuffetStore::HasRoom() const
{
    uint32_t load = 0;
    for (const CPuffet* puffet : m_HeldPuffets)
    {
        if (!puffet)
            continue;
        // The types are compared by order: one held puffet at or above VAZI closes the store
        // whatever the capacity.
        if (puffet->GetType() >= PuffetType::VAZI)
            return false;
        load += StoreLoadOf(*puffet);
    }
    // The load may overshoot: at capacity 10 a load of 9 still leaves room, and a Ceramic then
    // brings it to 12.
    return load < m_Capacity;
}

bool CPuffetStore::Process(const GameTime& time)
{
    // Measured before the cycle, so a capture made in this step stops the tower's turning from the
    // next step on.
    const bool room = HasRoom();
    // Between rounds such a weapon stands still altogether: neither its timer nor its sprite
    // advances.
    if ((Settings.ManuallyFired || Settings.StartsOnCooldown) && !IsRoundRunning())
        return false;
    UpdateTowerTurning(room);
    const bool fired = RunCycle(time.deltaSeconds, room);
    if (GetSprite())
    {
        AdvanceSprite(time);
        TurnSprite();
    }
    if (!m_HeldPuffets.empty() && GetTower())
        GetTower()->StartFireAnimation();
    return fired;
}

bool CPuffetStore::RunCycle(float seconds, bool room)
{
    switch (GetState())
    {
    case STATE_FIRING_DELAY:
        AdvanceTimer(seconds);
        UpdateAim();
        // A full store waits here, its timer running on, until a puffet leaves.
        if (GetTimer() < ModifiedFireDelay() || !room)
            return false;
        // A target popped during the delay is not captured, yet the shot and the cooldown still
        // follow. The capture is listed before Fire, so that a popped event raised while firing
        // finds it; added afterwards, it would stay behind.
        if (CurrentTarget && !CurrentTarget->Popped)
            m_HeldPuffets.push_back(CurrentTarget);
        Fire();
        StartCooldown();
        return true;
    case STATE_COOLDOWN:
        AdvanceTimer(seconds);
        if (ModifiedCooldown() - GetTimer() > 0.0f)
            return false;
        // Room is not asked for here, unlike in the ready state; the firing delay checks it before
        // any capture. The order of the tests matters: TryFireAt runs only for an enabled weapon
        // that is not manually fired.
        if (Settings.ManuallyFired || !Enabled || !TryFireAt(CurrentTarget) || Settings.FiresOnRoundEnd)
            SetReady();
        return false;
    default:
        if (Enabled && !Settings.ManuallyFired && !Settings.FiresOnRoundEnd && room)
            TryFireAt(CurrentTarget);
        return false;
    }
}

void CPuffetStore::UpdateTowerTurning(bool room) const
{
    CBaseTower* tower = GetTower();
    if (Settings.ManuallyFired || !tower)
        return;
    bool turns = room;
    const size_t slots = tower->GetWeaponSlotCount();
    // Only the last slot is looked at for an ability. The count is checked first because 0 - 1
    // would wrap round to a huge index.
    const CWeaponSlot* last = slots > 0 ? tower->GetWeaponSlot(slots - 1) : nullptr;
    const CWeapon* ability = last ? last->GetWeapon() : nullptr;
    // The ability's timer counts up from the start of its cooldown: at 5 seconds the tower is held
    // still, at 9 the room alone decides.
    if (ability && ability->Settings.ManuallyFired && ability->GetState() == STATE_COOLDOWN &&
        ability->GetTimer() <= AbilityTurnPause)
        turns = false;
    // Written on every step, so a value set elsewhere lasts only until the next one.
    tower->m_Properties.RotatesToTarget = turns;
}

void CPuffetStore::TurnSprite()
{
    if (!Settings.RotatesToTarget)
        return;
    // An independent weapon without a target falls through to the tower's angle.
    if (Settings.TargetsIndependently && CurrentTarget)
    {
        float degrees = CVec2::GetAngle(Aim.x, Aim.y);
        // Negative angles are lifted by a full turn before the quarter turn is added: -30 becomes
        // 330, and the sprite gets 420.
        if (degrees < 0.0f)
            degrees += 360.0f;
        GetSprite()->SetAngle(degrees + 90.0f);
    }
    else if (GetTower())
        GetSprite()->SetAngle(GetTower()->GetAngle());
}

void CPuffetStore::Forget(const CPuffet* puffet)
{
    // Compares addresses only and removes every match; a puffet this store does not hold changes
    // nothing.
    std::erase(m_HeldPuffets, puffet);
}

void CPuffetStore::HandleEvent(CPuffetEscapedEvent* event, bool& /*consumed*/)
{
    Forget(event->Puffet);
}

void CPuffetStore::HandleEvent(CPuffetPoppedEvent* event, bool& /*consumed*/)
{
    Forget(event->Puffet);
}

void CPuffetStore::HandleEvent(CPuffetLeftStoreEvent* event, bool& /*consumed*/)
{
    Forget(event->Puffet);
}

// A held puffet that regrows is the same capture in a new form; with no new form it is gone.
void CPuffetStore::HandleEvent(CPuffetUpgradedEvent* event, bool& /*consumed*/)
{
    if (!event->NewPuffet)
    {
        Forget(event->Puffet);
        return;
    }
    // Replaced in place, so the capture order stays.
    std::replace(m_HeldPuffets.begin(), m_HeldPuffets.end(), event->Puffet, event->NewPuffet);
}

void CPuffetStore::HandleEvent(CPuffetsClearedEvent* /*event*/, bool& /*consumed*/)
{
    m_HeldPuffets.clear();
}
