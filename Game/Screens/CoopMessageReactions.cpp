/*
 * Applies the partner's network messages in a co-op game to the local game, one event handler for
 * each message type. Subscribe connects the handlers to the event manager. Handlers that name a
 * tower or aircraft look it up by id and go on only if it stands in the partner's slot, so a
 * message cannot move or sell the local player's own pieces. The host settles round starts and
 * tower placements: a guest starts a round on the host's word, holding it back if its own round
 * still runs, and has its towers confirmed or refunded. Refuse and Take record the outcome for
 * each message number.
 */
#include "Game/Screens/CoopMessageReactions.h"

#include "Game/Factories/GameRules.h"
#include "Game/Factories/RoundFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/Vocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/CoopLatencyWindow.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Maps/Masks/MapMaskModifier.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Collectables/CollectableTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/OverclockTowerTask.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/GameScreen.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace
{
constexpr uint32_t CoopPositionTargetMode = 64;
constexpr uint32_t CoopPointTargetMode = 128;
// The two speeds lie on either side of 2.0, the limit the fast-forward handlers test the game
// speed against; a new value must stay on its own side.
constexpr float CoopFastSpeed = 4.0f;
constexpr float CoopNormalSpeed = 1.0f;
constexpr float CoopConfirmationMargin = 0.2f;

// Aircraft stand on their tower facing up the screen until it is built.
constexpr float AircraftPlacementAngle = 90.0f;

// Returns the first match in slot order, so a second weapon of the same type is not reached. Slots
// without a weapon are passed over.
CWeapon* FindWeaponOfType(const CBaseTower& tower, uint32_t type)
{
    for (size_t i = 0; i < tower.GetWeaponSlotCount(); ++i)
        if (CWeapon* weapon = tower.GetWeaponSlot(i)->GetWeapon();
            weapon && weapon->Settings.WeaponType == type)
            return weapon;
    return nullptr;
}
} // namespace

// Both arguments are kept as references, so the screen and the registry must outlive this object.
CCoopMessageReactions::CCoopMessageReactions(CGameScreen& screen, CGameSystemPointers& pointers)
    : m_Screen(screen), m_Pointers(pointers)
{
}

// Each message type has its own CObserver base, so each Subscribe call must name the base it
// means. A new message needs its base, its HandleEvent and a line here; without the line its
// handler is not connected by this method.
void CCoopMessageReactions::Subscribe(CEventManager* events)
{
    CObserver<CGameNetworkEvent<SOpponentLoaded::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SOpponentSyncRetrieved::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SRequestStartRound::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SHostStartingARound::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SRequestFastForward::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SFastForward::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SOpponentRoundComplete::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SOpponentBuiltATower::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SOpponentConfirmBuiltATower::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SOpponentSoldATower::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SOpponentUpgradedATower::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SOpponentTowerTargetModeChanged::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SOpponentFlightPathChanged::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SOpponentUsedAbility::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SOpponentTargetPositionChanged::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SOpponentMovementPositionChanged::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SOpponentPatrolPositionChanged::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SOpponentRedeploy::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SOpponentOverclock::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SOpponentCollectedCollectable::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SAllyGaveMoney::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SAllySentMoneyUpdate::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SAllyFreeplayDecision::Number>>::Subscribe(events);
    CObserver<CGameNetworkEvent<SGameNetTick::Number>>::Subscribe(events);
}

// StartHostRound converts the round seed with this before it reaches the round factory. Tower
// seeds skip it, because SeedTower passes the received value to SeedFromSource as it is.
uint32_t CCoopMessageReactions::RandomSeedOf(uint32_t value)
{
    return CBaseTower::SeedOfSource(value);
}

// Index 0 is slot 0 and any other index counts as slot 1, so the result can always index an array
// of two players.
int32_t CCoopMessageReactions::LocalSide() const
{
    return m_Screen.GetPacket().localPlayerIndex == 0 ? 0 : 1;
}

// The key holds the message number and not the line, so refusals of one message type share an
// entry whatever their cause. Take must build exactly the same key for a success to meet the
// earlier failure.
void CCoopMessageReactions::Refuse(int32_t number, const std::string& line)
{
    m_Refusals.Fail(StringHelper::Format("Co-op message %d", number), line);
}

void CCoopMessageReactions::Take(int32_t number)
{
    m_Refusals.Succeed(StringHelper::Format("Co-op message %d", number));
}

// With hostOnly false the message is for the guest only, not for both sides: the host then refuses
// it. Acceptance is not recorded here, since the handler may still refuse the message for another
// reason.
bool CCoopMessageReactions::AcceptsOnSide(int32_t number, bool hostOnly)
{
    if (IsHost() == hostOnly)
        return true;
    Refuse(number, StringHelper::Format("Co-op message %d is for the %s only; ignored", number,
                                        hostOnly ? "host" : "guest"));
    return false;
}

// Searches the live towers first and, if asked, the towers still waiting for their activation
// time. The slot is checked last, so an id of the local player's own tower gives null just like an
// unknown id. Nothing is logged, which lets the tick handler count its misses and report them
// together.
CBaseTower* CCoopMessageReactions::LookUpPartnerTower(int32_t id, bool includeWaiting) const
{
    CTowerManager& towers = *m_Pointers.m_pTowerManager;
    CBaseTower* tower = towers.FindTowerById(id);
    if (!tower && includeWaiting)
        tower = towers.FindTimedTowerById(id);
    return tower && tower->m_PlayerSlot == PartnerSide() ? tower : nullptr;
}

// Works like LookUpPartnerTower, with the pending list as the waiting one. A missing manager, an
// unknown id and an object that is not an aircraft all end as null, because dynamic_cast of a null
// pointer is null too.
CAircraft* CCoopMessageReactions::LookUpPartnerAircraft(int32_t id, bool includeWaiting) const
{
    CAircraftManager* manager = m_Pointers.m_pAircraftManager;
    CBaseTower* found = manager ? manager->FindTowerById(id) : nullptr;
    if (!found && manager && includeWaiting)
    {
        const auto& pending = manager->GetPendingTowers();
        auto match = std::find_if(pending.begin(), pending.end(),
                                  [id](const CBaseTower* aircraft) { return aircraft->GetTowerId() == id; });
        found = match == pending.end() ? nullptr : *match;
    }
    auto* aircraft = dynamic_cast<CAircraft*>(found);
    return aircraft && aircraft->m_PlayerSlot == PartnerSide() ? aircraft : nullptr;
}

// Records the result of the lookup alone. A caller that finds a later fault in the message, such
// as a bad ability slot, still calls Refuse after the Take made here.
void CCoopMessageReactions::Found(int32_t number, bool found, const char* kind, int32_t id)
{
    if (found)
        Take(number);
    else
        Refuse(number,
               StringHelper::Format("Co-op message %d names %s %d, which is not the partner's; ignored",
                                    number, std::string(kind), id));
}

// A null return has already been refused under the message's number, so callers can simply return.
// Pass includeWaiting where the message may concern a tower that is placed but not yet active.
CBaseTower* CCoopMessageReactions::FindPartnerTower(int32_t number, int32_t id, bool includeWaiting)
{
    CBaseTower* tower = LookUpPartnerTower(id, includeWaiting);
    Found(number, tower != nullptr, "tower", id);
    return tower;
}

CAircraft* CCoopMessageReactions::FindPartnerAircraft(int32_t number, int32_t id, bool includeWaiting)
{
    CAircraft* aircraft = LookUpPartnerAircraft(id, includeWaiting);
    Found(number, aircraft != nullptr, "aircraft", id);
    return aircraft;
}

// The children get the same source value as their tower, not values of their own. Children added
// later are not covered, so the tower has to be seeded again after a change that may add some.
void CCoopMessageReactions::SeedTower(CBaseTower& tower, uint32_t value) const
{
    tower.SeedFromSource(value);
    for (CBaseTower* child : tower.GetChildTowers())
        child->SeedFromSource(value);
}

// Setting the round to 0 also replaces the -1 a restart leaves; from then on the partner's
// completed rounds are counted again.
void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SOpponentLoaded::Number>*)
{
    m_Screen.m_bOpponentLoaded = true;
    m_Screen.m_iOpponentRound = 0;
}

// The received total replaces the local lives rather than being subtracted from them, and a
// negative total counts as 0. Sandbox games keep their own lives.
void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SOpponentSyncRetrieved::Number>* event)
{
    CGameProfile& game = *m_Screen.GetGameProfile();
    if (game.m_Mode == CGameProfile::Sandbox)
        return;
    game.m_Health = std::max(event->m_pRecord->LivesTotal, 0);
    // Once the game is over, a further total of 0 must not record progress or send the lost-game
    // event a second time.
    if (game.m_Health > 0 || m_Screen.m_bGameOver)
        return;
    // The round that was lost does not count: a loss in round 12 records 11, and a loss before
    // round 1 records 0 instead of -1.
    m_Screen.RecordTrackProgress(std::max(game.m_CurrentRound - 1, 0));
    m_Pointers.m_pEventManager->SendEvent(new CLostGameEvent(CLostGameEvent::OutOfLives));
}

void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SRequestStartRound::Number>*)
{
    if (!AcceptsOnSide(SRequestStartRound::Number, true))
        return;
    // Without a pause between rounds the host's own round end starts its next round. A guest whose
    // round ended first asks for that same round: starting it now would run two at once and put
    // the host a round ahead of the guest for the rest of the game.
    const CGameRules* rules = m_Screen.GetGameRules();
    if (rules && !rules->PauseBetweenRounds && m_Pointers.m_pRoundManager->IsRoundRunning())
        return;
    m_Screen.StartNextRound(!m_Screen.IsPartnerCaughtUp());
}

// A host's round start has three outcomes: it is held while a local round still runs in a game
// without pauses, refused when no round can start, or carried out at once. Only the held start
// needs a later call, to StartHeldHostRound.
void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SHostStartingARound::Number>* event)
{
    if (!AcceptsOnSide(SHostStartingARound::Number, false))
        return;
    CGameProfile& game = *m_Screen.GetGameProfile();
    CRoundManager& rounds = *m_Pointers.m_pRoundManager;
    const CGameRules* rules = m_Screen.GetGameRules();
    // Without a pause between rounds a round starts while puffets are still on the track.
    const bool overlapping = rules && !rules->PauseBetweenRounds;
    const bool playable = m_Screen.IsPartnerCaughtUp() && game.m_Mode != CGameProfile::Sandbox;
    if (playable && overlapping && rounds.IsRoundRunning())
    {
        if (m_HeldHostRound)
            SKY_LOG("The host started two rounds while this game played one; the earlier start is dropped");
        // There is room for one held start, so a second one replaces the first. The arrival time
        // is stored with it, because the host's clock runs on while the start waits here.
        m_HeldHostRound = *event->m_pRecord;
        m_HeldHostRoundArrival = game.m_TimePlayed;
        Take(SHostStartingARound::Number);
        return;
    }
    // In a game with pauses the track must also be empty of puffets. Without pauses leftover
    // puffets are normal, so only the round itself has to be complete.
    if (!playable || !rounds.IsRoundComplete() ||
        (!overlapping && !m_Pointers.m_pPuffetManager->GetObjects().empty()))
    {
        Refuse(SHostStartingARound::Number,
               "The host's round start arrived while this game cannot start one; dropped");
        return;
    }
    StartHostRound(*event->m_pRecord, 0.0);
}

// Returns false when nothing is held. The exchange empties the slot before the round starts, so
// one held message cannot start two rounds. If the message came at 50 and the local clock now
// reads 53, the round starts with 3 of waiting.
bool CCoopMessageReactions::StartHeldHostRound()
{
    if (!m_HeldHostRound)
        return false;
    const SHostStartingARound record = *std::exchange(m_HeldHostRound, std::nullopt);
    StartHostRound(record, m_Screen.GetGameProfile()->m_TimePlayed - m_HeldHostRoundArrival);
    return true;
}

// Moves the local clock to the host's: its time at sending, half the average latency for the
// journey, and the time the message was held. With a host time of 120, a latency of 0.2 and 3 of
// waiting, the clock becomes 123.1. The waiting time must be worked out before this call, because
// the clock it is measured on is overwritten here.
void CCoopMessageReactions::StartHostRound(const SHostStartingARound& record, double waited)
{
    CRoundManager& rounds = *m_Pointers.m_pRoundManager;
    m_Screen.GetGameProfile()->m_TimePlayed =
        record.HostTime + 0.5 * CCoopLatencyWindow::GetInstance().GetAverageLatency() + waited;
    // Only the first round start seeds the factory, and it does so before StartNextRound so that
    // the seed is in place for that round. Later starts leave the factory's seed alone.
    if (rounds.GetRoundNumber() == 0)
        m_Pointers.m_pRoundFactory->SetSeed(RandomSeedOf(static_cast<uint32_t>(record.RoundSeed)));
    rounds.StartNextRound();
    // There is no slot check here: live towers of both players take the host's tower seed.
    for (CBaseTower* tower : m_Pointers.m_pTowerManager->GetLiveTowers())
        SeedTower(*tower, static_cast<uint32_t>(record.TowerSeed));
}

// The request names the state wanted, while the screen offers only a toggle. Toggling only when
// the speed is on the wrong side of 2.0 makes a repeated request harmless: at speed 4, another
// request for fast does nothing.
void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SRequestFastForward::Number>* event)
{
    if (!AcceptsOnSide(SRequestFastForward::Number, true))
        return;
    const bool on = event->m_pRecord->On;
    if ((!on && m_Screen.m_fGameSpeed > 2.0f) || (on && m_Screen.m_fGameSpeed < 2.0f))
        m_Screen.ToggleFastForward();
}

// Sets the speed outright instead of toggling it, so a repeated message leaves the same result.
// The screen's own fast-forward flag follows only when Update is set, but listeners are told of
// the speed either way.
void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SFastForward::Number>* event)
{
    m_Screen.m_fGameSpeed = event->m_pRecord->On ? CoopFastSpeed : CoopNormalSpeed;
    const bool fast = m_Screen.m_fGameSpeed > 2.0f;
    if (event->m_pRecord->Update)
        m_Screen.m_bFastForward = fast;
    m_Pointers.m_pEventManager->SendEvent(new CFastForwardUpdated(fast));
}

// The stored round only rises, so a late or repeated message cannot set the partner back: with 7
// stored, 6 and 7 change nothing and 8 is taken.
void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SOpponentRoundComplete::Number>* event)
{
    // Compared unsigned, so the -1 a restart leaves stays until the partner loads again.
    if (static_cast<uint32_t>(event->m_pRecord->Round) > static_cast<uint32_t>(m_Screen.m_iOpponentRound))
        m_Screen.m_iOpponentRound = event->m_pRecord->Round;
}

void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SOpponentBuiltATower::Number>* event)
{
    BuildPartnerTower(*event->m_pRecord);
}

// Returns null when the tower may stand, otherwise the reason as text for the log. The tower must
// already have its position and slot. The modifier is handed through to the map's check, and the
// host's build step uses it.
const char* CCoopMessageReactions::PlacementRefusal(const CBaseTower& tower,
                                                    CMapMaskModifier** modifier) const
{
    const SPlayArea area = m_Screen.GetMap()->GetPlayArea();
    const CVec2 at = tower.GetXY();
    // The finite test is needed because every comparison with NaN is false, so a NaN coordinate
    // would pass all four bounds.
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || at.x < area.MinX || at.x > area.MaxX ||
        at.y < area.MinY || at.y > area.MaxY)
        return "outside the play area";
    const ePlacementRefusal refusal = m_Screen.GetMap()->FindPlacementRefusal(&tower, modifier);
    // Which of two towers placed on one spot at once stands is the host's to settle: the guest
    // builds the host's and hears of its own.
    if (refusal == ePlacementRefusal::None || (refusal == ePlacementRefusal::Overlap && !IsHost()))
        return nullptr;
    return PlacementRefusalName(refusal);
}

// Builds the partner's tower on either side. The host decides whether it stands and when it
// becomes active, and answers in both cases; the guest takes the activation time from the message.
// Until release is called the tower belongs to the unique_ptr, so the refusing returns delete it.
void CCoopMessageReactions::BuildPartnerTower(const SOpponentBuiltATower& record)
{
    const char* name = NameOfBit(TowerType::Names, record.TowerType);
    std::unique_ptr<CBaseTower> tower =
        name ? m_Pointers.m_pTowerFactory->InstantiateByName(std::string(name) + ".tower", PartnerSide())
             : nullptr;
    CTowerManager& towers = *m_Pointers.m_pTowerManager;
    // Both the live and the waiting towers are searched, because later messages find a tower by id
    // alone and two towers with one id could not be told apart.
    if (!tower || towers.FindTowerById(record.TowerId) || towers.FindTimedTowerById(record.TowerId))
    {
        Refuse(SOpponentBuiltATower::Number,
               StringHelper::Format(
                   "Co-op tower %d of type %llu cannot be built (unknown type or id in use); refused",
                   record.TowerId, static_cast<unsigned long long>(record.TowerType)));
        // The guest's own copy is waiting for an answer, so a tower that cannot even be created is
        // still answered. With Ok false the guest does not use the time, here -1.
        if (IsHost())
            m_Screen.SendNetworkEvent(SOpponentConfirmBuiltATower{record.TowerId, -1.0, false});
        return;
    }
    tower->m_PlayerSlot = PartnerSide();
    const SPlayArea area = m_Screen.GetMap()->GetPlayArea();
    // The message counts from the centre of the play area. In an area from 0 to 800, an X of -100
    // becomes 400 - 100 = 300. The position must be set before PlacementRefusal, which reads it
    // from the tower.
    tower->SetXY(CVec2((area.MinX + area.MaxX) * 0.5f + record.X, (area.MinY + area.MaxY) * 0.5f + record.Y));
    tower->SetTowerId(record.TowerId);
    SeedTower(*tower, record.Seed);
    // Both sides check the place alike; the host tells the partner.
    CMapMaskModifier* modifier = nullptr;
    const char* refusal = PlacementRefusal(*tower, &modifier);
    if (refusal)
        Refuse(SOpponentBuiltATower::Number,
               StringHelper::Format("Co-op tower %d at (%.1f, %.1f) may not stand there (%s); refused",
                                    record.TowerId, record.X, record.Y, std::string(refusal)));
    if (IsHost())
    {
        // The time is when the answer should have arrived, plus a margin: at 100, with a latency
        // of 0.1 and speed 4, it is 100 + 0.2 + 0.2 = 100.4. The latency is scaled by the speed
        // because the game clock runs faster than real time. Rounding to float before sending
        // gives both sides the same value, since the guest narrows it to float as well.
        const double confirmed = static_cast<float>(
            m_Screen.GetGameProfile()->m_TimePlayed +
            0.5 * CCoopLatencyWindow::GetInstance().GetAverageLatency() * m_Screen.m_fGameSpeed +
            CoopConfirmationMargin);
        m_Screen.SendNetworkEvent(SOpponentConfirmBuiltATower{record.TowerId, confirmed, !refusal});
        if (refusal)
            return;
        towers.AddTimed(tower.get(), static_cast<float>(confirmed));
        if (modifier)
            modifier->GetTowers().push_back(tower.get());
    }
    else if (refusal)
        return;
    else
        towers.AddTimed(tower.get(), static_cast<float>(record.ActivationTime));
    Take(SOpponentBuiltATower::Number);
    CBaseTower& placed = *tower.release();
    HoldPartnerAircraft(placed, record.AircraftIds);
    towers.SortTowers();
    placed.ResetAircraft();
    // Gives the tower a first target one unit away from itself until the partner sends a chosen
    // one. For a tower at (300, 200), the first mode aims at (300, 199) and the second at (301,
    // 200).
    if (placed.m_Properties.TargetMode == CoopPositionTargetMode)
        placed.SetTargetPosition(placed.GetX(), placed.GetY() - 1.0f);
    else if (placed.m_Properties.TargetMode == CoopPointTargetMode)
        placed.SetTargetPosition(placed.GetX() + 1.0f, placed.GetY());
    m_Screen.AddPlacementSparkle(&placed);
}

// Puts the tower's aircraft on it until it is built, and gives them the partner's ids so that
// later aircraft messages find them. Ids are matched by position in the list, so their order
// matters. With three aircraft and two ids the third keeps its own id, and surplus ids are
// ignored.
void CCoopMessageReactions::HoldPartnerAircraft(CBaseTower& tower,
                                                const std::vector<int32_t>& aircraftIds) const
{
    const std::vector<CBaseTower*>& children = tower.GetChildTowers();
    for (CBaseTower* child : children)
    {
        child->SetXY(tower.GetXY());
        child->SetAngle(AircraftPlacementAngle);
    }
    if (m_Pointers.m_pAircraftManager)
        m_Pointers.m_pAircraftManager->HoldUntilBuilt(tower);
    for (size_t j = 0; j < children.size() && j < aircraftIds.size(); ++j)
        children[j]->SetTowerId(aircraftIds[j]);
}

// The host's answer concerns this player's own tower, so the slot is compared with LocalSide,
// unlike in the other tower messages.
void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SOpponentConfirmBuiltATower::Number>* event)
{
    if (!AcceptsOnSide(SOpponentConfirmBuiltATower::Number, false))
        return;
    const SOpponentConfirmBuiltATower& record = *event->m_pRecord;
    CTowerManager& towers = *m_Pointers.m_pTowerManager;
    CBaseTower* tower = towers.FindTimedTowerById(record.TowerId);
    if (!tower || tower->m_PlayerSlot != LocalSide())
    {
        Refuse(SOpponentConfirmBuiltATower::Number,
               StringHelper::Format("Co-op confirmation of tower %d, which is not waiting here; ignored",
                                    record.TowerId));
        return;
    }
    // The tower leaves the waiting list before it is added again with its new time, so it is not
    // listed twice.
    towers.RemoveTimed(tower);
    if (record.Ok)
    {
        towers.AddTimed(tower, static_cast<float>(record.ActivationTime));
        return;
    }
    RefundRefusedTower(*tower);
    tower->SetDying();
    // A refused tower is not deleted here. It goes back to the manager marked as dying, with an
    // activation time that has already passed.
    towers.AddTimed(tower, -1.0f);
}

// In the currency it was paid with.
void CCoopMessageReactions::RefundRefusedTower(CBaseTower& tower)
{
    // Agents are tested first and return to the player's profile, whatever was spent. Other towers
    // give back the money spent, and one that cost nothing returns to this game's inventory.
    if (tower.m_Properties.IsAgent)
    {
        if (m_Pointers.m_pPlayerProfile)
            m_Pointers.m_pPlayerProfile->AddToTowerInventory(tower.m_TowerType);
    }
    else if (tower.m_MoneySpent > 0)
        m_Screen.GetGameProfile()->AddMoney(tower.m_MoneySpent);
    else
        m_Screen.GetGameProfile()->AddToInventory(tower.m_TowerType);
}

// The sale brings no money here; the tower only goes up in smoke and is marked as dying. The smoke
// comes first, while the tower is still whole.
void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SOpponentSoldATower::Number>* event)
{
    if (CBaseTower* tower = FindPartnerTower(SOpponentSoldATower::Number, event->m_pRecord->TowerId, false))
    {
        m_Screen.AddSmokeEffect(tower);
        tower->SetDying();
    }
}

// The message carries the levels to reach, not the steps to take. A tower at level 1 asked for 3
// is upgraded twice, and a repeated message upgrades nothing. Waiting towers are included, since
// the partner may upgrade one before it becomes active.
void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SOpponentUpgradedATower::Number>* event)
{
    const SOpponentUpgradedATower& record = *event->m_pRecord;
    CBaseTower* tower = FindPartnerTower(SOpponentUpgradedATower::Number, record.TowerId, true);
    if (!tower)
        return;
    const int32_t levels[2] = {std::clamp<int32_t>(record.LevelA, 0, TopUpgradeLevel),
                               std::clamp<int32_t>(record.LevelB, 0, TopUpgradeLevel)};
    for (uint32_t path = 0; path < 2; ++path)
        // A path that gains no level ends the loop, whatever the partner asked.
        while (tower->GetUpgradeLevel(path) < levels[path] &&
               m_Pointers.m_pTowerManager->UpgradeTower(tower, path, true))
        {
        }
    // Seeded after the upgrades, so that children present by then get the seed too.
    SeedTower(*tower, static_cast<uint32_t>(record.Seed));
}

void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SOpponentTowerTargetModeChanged::Number>* event)
{
    const SOpponentTowerTargetModeChanged& record = *event->m_pRecord;
    // Tested before the cast to unsigned, which would turn -1 into 4294967295.
    if (record.Mode < 0)
    {
        Refuse(SOpponentTowerTargetModeChanged::Number,
               StringHelper::Format("Co-op target mode %d is not a mode; ignored", record.Mode));
        return;
    }
    if (CBaseTower* tower = FindPartnerTower(SOpponentTowerTargetModeChanged::Number, record.TowerId, false))
        tower->SetTargetMode(static_cast<uint32_t>(record.Mode));
}

// Value has two meanings, chosen by the aircraft's current mode: while it follows a path, Value is
// the new path, and otherwise it is the new flight mode.
void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SOpponentFlightPathChanged::Number>* event)
{
    const SOpponentFlightPathChanged& record = *event->m_pRecord;
    CAircraft* aircraft = FindPartnerAircraft(SOpponentFlightPathChanged::Number, record.AircraftId, false);
    if (!aircraft || record.Value < 0)
        return;
    if (aircraft->GetFlightMode() == FlightMode::FollowPath)
    {
        aircraft->SetFlightPath(record.Value, false);
        return;
    }
    // Both patrol points collapse onto the aircraft's own position and the patrol state is cleared
    // before the mode changes, so points from an earlier patrol do not carry over.
    aircraft->SetPatrolPoints(aircraft->GetXY(), aircraft->GetXY());
    aircraft->SetPatrolState(0);
    aircraft->SetFlightMode(static_cast<uint32_t>(record.Value));
}

// TowerId holds an aircraft's id when Aircraft is set, so the flag picks which objects are
// searched.
void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SOpponentUsedAbility::Number>* event)
{
    const SOpponentUsedAbility& record = *event->m_pRecord;
    CBaseTower* tower = record.Aircraft
                            ? FindPartnerAircraft(SOpponentUsedAbility::Number, record.TowerId, false)
                            : FindPartnerTower(SOpponentUsedAbility::Number, record.TowerId, false);
    if (!tower)
        return;
    // The negative test comes first, because a negative slot cast to size_t becomes a huge number.
    if (record.Slot < 0 || static_cast<size_t>(record.Slot) >= tower->GetWeaponSlotCount())
    {
        Refuse(SOpponentUsedAbility::Number,
               StringHelper::Format("Co-op ability slot %d is not a slot of tower %d; ignored", record.Slot,
                                    record.TowerId));
        return;
    }
    CWeaponSlot* slot = tower->GetWeaponSlot(static_cast<size_t>(record.Slot));
    CWeapon* weapon = slot ? slot->GetWeapon() : nullptr;
    // Redeploy and overclock have messages of their own that carry the chosen point; firing them
    // here would start them without it.
    if (weapon && weapon->Settings.WeaponType != WeaponType::Redeploy &&
        weapon->Settings.WeaponType != WeaponType::Overclock)
        weapon->TryFireAt(nullptr);
}

void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SOpponentTargetPositionChanged::Number>* event)
{
    const SOpponentTargetPositionChanged& record = *event->m_pRecord;
    if (CBaseTower* tower = FindPartnerTower(SOpponentTargetPositionChanged::Number, record.TowerId, true))
        tower->SetTargetPosition(tower->GetX() + record.X, tower->GetY() + record.Y);
}

// Aircraft offsets count from AnchorOf, while tower targets count from the tower's own position.
// The tick handler uses the same rule.
void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SOpponentMovementPositionChanged::Number>* event)
{
    const SOpponentMovementPositionChanged& record = *event->m_pRecord;
    if (CAircraft* aircraft =
            FindPartnerAircraft(SOpponentMovementPositionChanged::Number, record.AircraftId, true))
    {
        const CVec2 anchor = AnchorOf(*aircraft);
        aircraft->SetHeliTargetPosition(anchor.x + record.X, anchor.y + record.Y);
    }
}

void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SOpponentPatrolPositionChanged::Number>* event)
{
    const SOpponentPatrolPositionChanged& record = *event->m_pRecord;
    CAircraft* aircraft =
        FindPartnerAircraft(SOpponentPatrolPositionChanged::Number, record.AircraftId, false);
    if (!aircraft)
        return;
    // One anchor is read for both points, and the patrol state goes back to 0 once they are set.
    const CVec2 anchor = AnchorOf(*aircraft);
    aircraft->SetPatrolPoints(anchor + CVec2(record.X1, record.Y1), anchor + CVec2(record.X2, record.Y2));
    aircraft->SetPatrolState(0);
}

void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SOpponentRedeploy::Number>* event)
{
    const SOpponentRedeploy& record = *event->m_pRecord;
    if (CAircraft* aircraft = FindPartnerAircraft(SOpponentRedeploy::Number, record.AircraftId, false))
        aircraft->BeginRedeploy(record.TargetTowerId, AnchorOf(*aircraft) + CVec2(record.X, record.Y));
}

// The partner chose the point on their device: the overclock fires there at once, without
// asking this player.
void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SOpponentOverclock::Number>* event)
{
    const SOpponentOverclock& record = *event->m_pRecord;
    CBaseTower* tower = FindPartnerTower(SOpponentOverclock::Number, record.TowerId, false);
    CWeapon* overclock = tower ? FindWeaponOfType(*tower, WeaponType::Overclock) : nullptr;
    // A missing tower was already refused by the lookup, so only a tower without a usable
    // overclock is refused here.
    if (!overclock || !overclock->GetFactory())
    {
        if (tower)
            Refuse(SOpponentOverclock::Number,
                   StringHelper::Format("Co-op overclock of tower %d, which has no overclock; ignored",
                                        record.TowerId));
        return;
    }
    const CVec2 chosen = tower->GetXY() + CVec2(record.X, record.Y);
    for (std::unique_ptr<CWeaponTask>& task : overclock->GetFactory()->CreateWeaponTasks(*overclock))
    {
        // The point must be chosen before FireTask, which takes the task over. The type test is
        // what makes the static_cast valid.
        if (task->m_TaskType == TaskType::OverclockTask)
            static_cast<COverclockTowerTask&>(*task).Choose(chosen);
        overclock->FireTask(std::move(task), tower->GetModifierStack());
    }
}

// Only the partner's own pickups: they are granted on the partner's device, none here.
void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SOpponentCollectedCollectable::Number>* event)
{
    const SOpponentCollectedCollectable& record = *event->m_pRecord;
    const CBaseTower* tower =
        record.Aircraft ? FindPartnerAircraft(SOpponentCollectedCollectable::Number, record.TowerId, false)
                        : FindPartnerTower(SOpponentCollectedCollectable::Number, record.TowerId, false);
    CWeaponTaskManager* tasks = m_Pointers.m_pWeaponTaskManager;
    if (!tower || !tasks)
        return;
    std::vector<CWeaponTask*> nearby;
    // The candidates are gathered into a separate list first, so collecting one does not disturb
    // the search itself.
    tasks->GetTasksOfTypeInRange(TaskType::Collectable, tower->GetXY() + CVec2(record.X, record.Y), nearby,
                                 CollectRadius);
    for (CWeaponTask* task : nearby)
        if (auto* collectable = dynamic_cast<CCollectableTask*>(task);
            collectable && collectable->CanCollect() && !collectable->BelongsToLocalPlayer())
            collectable->Collect();
}

// Both limits are accepted. A valid gift that arrives after the game is over is dropped without a
// refusal.
void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SAllyGaveMoney::Number>* event)
{
    const double amount = event->m_pRecord->Amount;
    if (amount < 0.0 || amount > MaxAllyGift)
    {
        Refuse(SAllyGaveMoney::Number,
               StringHelper::Format("Co-op gift of %.2f is outside 0 to %.0f; ignored", amount, MaxAllyGift));
        return;
    }
    if (!m_Screen.m_bGameOver)
        m_Screen.GetGameProfile()->AddMoney(amount);
}

// Cash is the ally's total and not a change, so it is overwritten. This also runs for the update
// the tick handler sends on, where storing the same total again does no harm.
void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SAllySentMoneyUpdate::Number>* event)
{
    m_Screen.GetGameProfile()->m_AllyCash = static_cast<float>(event->m_pRecord->Cash);
}

void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SAllyFreeplayDecision::Number>* event)
{
    m_Screen.GetGameProfile()->m_AllyFreeplayDecision = event->m_pRecord->Decision;
}

// Carries the ally's cash and the targets of many towers and aircraft at once. It uses the silent
// lookups, so an unknown entry is counted while the rest still apply, and the whole tick gives a
// single refusal or success.
void CCoopMessageReactions::HandleEvent(CGameNetworkEvent<SGameNetTick::Number>* event)
{
    const SGameNetTick& tick = *event->m_pRecord;
    m_Screen.GetGameProfile()->m_AllyCash = static_cast<float>(tick.Cash);
    // The HUD's ally display listens for the update.
    const SAllySentMoneyUpdate update{tick.Cash};
    m_Pointers.m_pEventManager->SendEvent(new CGameNetworkEvent<SAllySentMoneyUpdate::Number>(&update));
    size_t unknownTowers = 0, unknownAircraft = 0;
    for (const SNetTickEntry& entry : tick.Towers)
        if (CBaseTower* tower = LookUpPartnerTower(entry.Id, true))
            tower->SetTargetPosition(tower->GetX() + entry.X, tower->GetY() + entry.Y);
        else
            ++unknownTowers;
    for (const SNetTickEntry& entry : tick.Aircraft)
        if (CAircraft* aircraft = LookUpPartnerAircraft(entry.Id, true))
        {
            const CVec2 anchor = AnchorOf(*aircraft);
            aircraft->SetHeliTargetPosition(anchor.x + entry.X, anchor.y + entry.Y);
        }
        else
            ++unknownAircraft;
    if (unknownTowers == 0 && unknownAircraft == 0)
        Take(SGameNetTick::Number);
    else
        Refuse(
            SGameNetTick::Number,
            StringHelper::Format("Co-op message %d names %zu of its %zu towers and %zu of its %zu aircraft, "
                                 "which are not the partner's; those entries are ignored",
                                 SGameNetTick::Number, unknownTowers, tick.Towers.size(), unknownAircraft,
                                 tick.Aircraft.size()));
}
