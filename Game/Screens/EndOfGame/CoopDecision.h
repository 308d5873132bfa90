#pragma once

#include "Events/EventManager.h"
#include "Events/Observer.h"
#include "Game/Events/CoopMessages.h"
#include "Game/Events/PopupEvents.h"
#include "Graphics/Objects/BasePositionableObject.h"

#include <cstdint>
#include <memory>
#include <string>

class CFont;
class CGameSystemPointers;
class CLegacyNetworkQueue;
class CSpinner;
class CTextObject;

// This device's player's choice in a co-op vote, for the display beside it: sent and delivered at
// once. Its codes differ from the wire's (SAllyFreeplayDecision).
class CFreeplayDecision : public IEvent
{
public:
    static constexpr int32_t Stop = 0;
    static constexpr int32_t GoOn = 1;

    explicit CFreeplayDecision(int32_t decision) : Decision(decision) {}
    int32_t Decision;
};

// The codes of a decision as the displays hold it and the partner sends it.
enum eCoopDecision : int32_t
{
    UndecidedDecision = 0,
    GoOnDecision = 1,
    StopDecision = 2,
};

// One player's decision in a co-op vote (freeplay or retry): the name, the decision in words and a
// spinner while undecided. The local one follows this device's CFreeplayDecision; the partner's
// starts from the game record's stored ally decision and follows the partner's decision messages,
// a lost partner counting as stopping. Any value the partner sends counts as decided.
class CDecisionObject : public CBasePositionableObject,
                        public CObserver<CGameNetworkEvent<eNET_AllyFreeplayDecision>>,
                        public CObserver<CDisconnectGameEvent>,
                        public CObserver<CFreeplayDecision>
{
public:
    CDecisionObject(CGameSystemPointers* pointers, const std::shared_ptr<CFont>& font, bool local,
                    const std::string& name);
    ~CDecisionObject() override;

    void HandleEvent(CGameNetworkEvent<eNET_AllyFreeplayDecision>* event) override;
    void HandleEvent(CDisconnectGameEvent* event) override;
    void HandleEvent(CFreeplayDecision* event) override;

    int32_t GetDecision() const { return m_Decision; }
    bool IsDecided() const { return m_Decision != UndecidedDecision; }
    CTextObject* GetStatusText() const { return m_pStatusText; }
    CSpinner* GetSpinner() const { return m_pSpinner; }

private:
    void Refresh();

    CGameSystemPointers* m_pSystemPointers;
    CTextObject* m_pStatusText = nullptr;
    int32_t m_Decision = UndecidedDecision;
    CSpinner* m_pSpinner = nullptr;
};

// Tells both sides of a vote this player's choice: the display through CFreeplayDecision and the
// partner, through the running game, as its wire code.
void SendCoopDecision(CGameSystemPointers* pointers, bool goOn);

// The vote lets this player play on (or retry): they chose to go on and the partner's choice is
// known, whatever it is.
bool IsCoopVoteWon(const CDecisionObject* local, const CDecisionObject* remote);

// The game record forgets the partner's choice once a vote has its outcome, so that the next vote
// starts undecided.
void ForgetAllyDecision(CGameSystemPointers* pointers);
