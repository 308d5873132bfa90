#pragma once

#include "Events/Observer.h"
#include "Game/Events/CoopMessages.h"
#include "Utilities/RepeatedFailureLog.h"

#include <optional>
#include <string>
#include <vector>

class CAircraft;
class CBaseTower;
class CGameScreen;
class CGameSystemPointers;
class CMapMaskModifier;

// The game screen's answers to the partner's co-op messages. Nothing the partner sends is
// trusted: a record must name objects of the partner's side (or, for a confirmation, the local
// player's own waiting tower), indexes within range and levels within the paths; messages that
// only the host handles are ignored on the guest and those only the guest handles on the host.
// A record that fails is logged and changes nothing: one line per message (a game tick names
// its unknown towers in one line with their count), and a refusal that repeats message after
// message is counted, not logged again, until a message of its number is taken. Main thread.
class CCoopMessageReactions : public CObserver<CGameNetworkEvent<SOpponentLoaded::Number>>,
                              public CObserver<CGameNetworkEvent<SOpponentSyncRetrieved::Number>>,
                              public CObserver<CGameNetworkEvent<SRequestStartRound::Number>>,
                              public CObserver<CGameNetworkEvent<SHostStartingARound::Number>>,
                              public CObserver<CGameNetworkEvent<SRequestFastForward::Number>>,
                              public CObserver<CGameNetworkEvent<SFastForward::Number>>,
                              public CObserver<CGameNetworkEvent<SOpponentRoundComplete::Number>>,
                              public CObserver<CGameNetworkEvent<SOpponentBuiltATower::Number>>,
                              public CObserver<CGameNetworkEvent<SOpponentConfirmBuiltATower::Number>>,
                              public CObserver<CGameNetworkEvent<SOpponentSoldATower::Number>>,
                              public CObserver<CGameNetworkEvent<SOpponentUpgradedATower::Number>>,
                              public CObserver<CGameNetworkEvent<SOpponentTowerTargetModeChanged::Number>>,
                              public CObserver<CGameNetworkEvent<SOpponentFlightPathChanged::Number>>,
                              public CObserver<CGameNetworkEvent<SOpponentUsedAbility::Number>>,
                              public CObserver<CGameNetworkEvent<SOpponentTargetPositionChanged::Number>>,
                              public CObserver<CGameNetworkEvent<SOpponentMovementPositionChanged::Number>>,
                              public CObserver<CGameNetworkEvent<SOpponentPatrolPositionChanged::Number>>,
                              public CObserver<CGameNetworkEvent<SOpponentRedeploy::Number>>,
                              public CObserver<CGameNetworkEvent<SOpponentOverclock::Number>>,
                              public CObserver<CGameNetworkEvent<SOpponentCollectedCollectable::Number>>,
                              public CObserver<CGameNetworkEvent<SAllyGaveMoney::Number>>,
                              public CObserver<CGameNetworkEvent<SAllySentMoneyUpdate::Number>>,
                              public CObserver<CGameNetworkEvent<SAllyFreeplayDecision::Number>>,
                              public CObserver<CGameNetworkEvent<SGameNetTick::Number>>
{
public:
    static constexpr int32_t TopUpgradeLevel = 4;
    static constexpr double MaxAllyGift = 5000.0;
    static constexpr uint32_t SeedModulus = 2147483647u;
    // The partner picked up what lay this near the point it names.
    static constexpr float CollectRadius = 50.0f;

    CCoopMessageReactions(CGameScreen& screen, CGameSystemPointers& pointers);
    // Joins the manager for every message; null leaves it.
    void Subscribe(CEventManager* events);

    // The seed rule of every co-op seed: v mod 2147483647, or 1 when that is 0.
    static uint32_t RandomSeedOf(uint32_t value);
    // Under rules without a pause between rounds the host starts its next round as its round
    // ends, which on the guest can come before the guest's own round has ended: that start is
    // held and played here once the guest's round has ended. False when none is held.
    bool StartHeldHostRound();
    // A restarted game starts from its first round: a start held from before is forgotten.
    void ForgetHeldHostRound() { m_HeldHostRound.reset(); }

    void HandleEvent(CGameNetworkEvent<SOpponentLoaded::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SOpponentSyncRetrieved::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SRequestStartRound::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SHostStartingARound::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SRequestFastForward::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SFastForward::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SOpponentRoundComplete::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SOpponentBuiltATower::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SOpponentConfirmBuiltATower::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SOpponentSoldATower::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SOpponentUpgradedATower::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SOpponentTowerTargetModeChanged::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SOpponentFlightPathChanged::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SOpponentUsedAbility::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SOpponentTargetPositionChanged::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SOpponentMovementPositionChanged::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SOpponentPatrolPositionChanged::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SOpponentRedeploy::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SOpponentOverclock::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SOpponentCollectedCollectable::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SAllyGaveMoney::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SAllySentMoneyUpdate::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SAllyFreeplayDecision::Number>* event) override;
    void HandleEvent(CGameNetworkEvent<SGameNetTick::Number>* event) override;

private:
    int32_t LocalSide() const;
    int32_t PartnerSide() const { return 1 - LocalSide(); }
    bool IsHost() const { return LocalSide() == 0; }
    // False, logged, when this side must not act on the message.
    bool AcceptsOnSide(int32_t number, bool hostOnly);
    // The partner's tower, live or (when asked) waiting; null, logged, when there is none.
    CBaseTower* FindPartnerTower(int32_t number, int32_t id, bool includeWaiting);
    CAircraft* FindPartnerAircraft(int32_t number, int32_t id, bool includeWaiting);
    // The same, without a line.
    CBaseTower* LookUpPartnerTower(int32_t id, bool includeWaiting) const;
    CAircraft* LookUpPartnerAircraft(int32_t id, bool includeWaiting) const;
    // The message of that number was refused: the first of a series is logged.
    void Refuse(int32_t number, const std::string& line);
    // A message of that number was taken: the series of refusals ends.
    void Take(int32_t number);
    // Takes the message when the object it names was found, else refuses it.
    void Found(int32_t number, bool found, const char* kind, int32_t id);
    // Why the partner's new tower may not stand where it is; null when it may.
    const char* PlacementRefusal(const CBaseTower& tower, CMapMaskModifier** modifier) const;
    void SeedTower(CBaseTower& tower, uint32_t value) const;
    void BuildPartnerTower(const SOpponentBuiltATower& record);
    // The tower's aircraft stand on it and wait with it until it is built.
    void HoldPartnerAircraft(CBaseTower& tower, const std::vector<int32_t>& aircraftIds) const;
    void RefundRefusedTower(CBaseTower& tower);
    // The host's round start on this guest, the record having waited the given game time here.
    void StartHostRound(const SHostStartingARound& record, double waited);

    CGameScreen& m_Screen;
    CGameSystemPointers& m_Pointers;
    CRepeatedFailureLog m_Refusals;
    std::optional<SHostStartingARound> m_HeldHostRound;
    // The game time at which the held start arrived.
    double m_HeldHostRoundArrival = 0.0;
};
