/*
 * Shows each player's choice in a co-op vote and decides whether the local player may play on.
 * SendCoopDecision sends the choice two ways: as a local event to this device's display and as a
 * wire message to the partner. Each CDecisionObject keeps the latest code in m_Decision and
 * redraws through Refresh, and IsCoopVoteWon compares the two displays. The partner's choice also
 * lives in the game record, which ForgetAllyDecision must clear between votes.
 */
#include "Game/Screens/EndOfGame/CoopDecision.h"

#include "Game/Objects/UI/Spinner.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/GameScreen.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"

namespace
{
const CRGBA DecisionGreen(94, 214, 0, 255);
const CRGBA SpinnerGreen(173, 255, 0, 255);
constexpr float DecisionSpinnerX = 20.0f;
constexpr float DecisionStatusScale = 0.7f;
constexpr float DecisionSpinnerScale = 0.5f;

enum eDecisionText : uint32_t
{
    UnknownDecisionText = 0,
    GoOnText = 261,
    StopText = 262,
};
} // namespace

CDecisionObject::CDecisionObject(CGameSystemPointers* pointers, const std::shared_ptr<CFont>& font,
                                 bool local, const std::string& name)
    : m_pSystemPointers(pointers)
{
    const CGameProfile* record = pointers ? pointers->m_pGameProfile : nullptr;
    // A choice that reached the record before this display subscribed would otherwise be missed.
    if (!local && record)
        m_Decision = record->m_AllyFreeplayDecision;
    const SPRITE_ALIGNMENT alignment = local ? SPRITE_ALIGN_RIGHT : SPRITE_ALIGN_LEFT;
    auto* nameText = new CTextObject(CVec2(0.0f, -3.0f), font, name);
    nameText->SetAlignment(alignment, SPRITE_ALIGN_BOTTOM);
    AddChild(nameText);
    m_pStatusText = new CTextObject(CVec2(0.0f, 3.0f), font, " ");
    m_pStatusText->SetAlignment(alignment, SPRITE_ALIGN_TOP);
    m_pStatusText->SetColour(DecisionGreen, 0);
    m_pStatusText->SetUniformScale(DecisionStatusScale, false);
    AddChild(m_pStatusText);
    CTextureManager* textures = pointers ? pointers->m_pTextureManager : nullptr;
    m_pSpinner = new CSpinner(textures ? textures->GetSpriteInfoPtr("newshared", "newshared_loading_spinner")
                                       : nullptr,
                              CSpinner::DefaultStepInterval, CSpinner::DefaultStepAngle);
    m_pSpinner->SetXY(local ? DecisionSpinnerX : -DecisionSpinnerX, 0.0f);
    m_pSpinner->SetColour(SpinnerGreen, AllCorners);
    // Mirrored: it turns the other way round.
    m_pSpinner->SetScale(-DecisionSpinnerScale, DecisionSpinnerScale);
    AddChild(m_pSpinner);
    CEventManager* events = pointers ? pointers->m_pEventManager : nullptr;
    // Each display listens only for its own side, or one player's choice would overwrite the
    // other's.
    if (local)
        CObserver<CFreeplayDecision>::Subscribe(events);
    else
    {
        CObserver<CGameNetworkEvent<eNET_AllyFreeplayDecision>>::Subscribe(events);
        CObserver<CDisconnectGameEvent>::Subscribe(events);
    }
    // Comes last because Refresh uses both the status text and the spinner without a null check.
    Refresh();
}

// The observers unsubscribe themselves as they go.
CDecisionObject::~CDecisionObject() = default;

void CDecisionObject::HandleEvent(CGameNetworkEvent<eNET_AllyFreeplayDecision>* event)
{
    // Stored as sent: 7 would count as decided, while 0 brings the spinner back.
    m_Decision = event->m_pRecord->Decision;
    Refresh();
}

void CDecisionObject::HandleEvent(CDisconnectGameEvent*)
{
    // Replaces even an earlier go-on, and as a decided value it keeps the local player from
    // waiting for an answer.
    m_Decision = StopDecision;
    Refresh();
}

void CDecisionObject::HandleEvent(CFreeplayDecision* event)
{
    // The local stop is 0: this player leaves at once, so it shows as undecided.
    m_Decision = event->Decision;
    Refresh();
}

void CDecisionObject::Refresh()
{
    m_pSpinner->SetVisible(!IsDecided());
    if (!IsDecided())
    {
        m_pStatusText->SetText(" ");
        return;
    }
    // Reached only when decided, so a code other than 1 or 2, say 7, takes the unknown text.
    const uint32_t text = m_Decision == StopDecision   ? StopText
                          : m_Decision == GoOnDecision ? GoOnText
                                                       : UnknownDecisionText;
    const CLoc* loc = m_pSystemPointers ? m_pSystemPointers->m_pLoc : nullptr;
    m_pStatusText->SetText(loc ? loc->GetText(text) : std::string());
    m_pStatusText->SetColour(DecisionGreen, 0);
}

void SendCoopDecision(CGameSystemPointers* pointers, bool goOn)
{
    if (CEventManager* events = pointers ? pointers->m_pEventManager : nullptr)
        events->SendEvent(new CFreeplayDecision(goOn ? CFreeplayDecision::GoOn : CFreeplayDecision::Stop));
    // The codes differ for a stop: the local event carries 0, the message 2. Without a running
    // game only the local display is told.
    if (CGameScreen* game = FindRunningGameScreen(pointers))
        game->SendNetworkEvent(SAllyFreeplayDecision{goOn ? GoOnDecision : StopDecision});
}

bool IsCoopVoteWon(const CDecisionObject* local, const CDecisionObject* remote)
{
    // Local 1 with partner 2 wins, local 1 with partner 0 still waits. A local stop is held as 0
    // and so never wins.
    return local && remote && local->GetDecision() == GoOnDecision && remote->IsDecided();
}

void ForgetAllyDecision(CGameSystemPointers* pointers)
{
    // Only the record is reset; a display that already exists keeps its own copy.
    if (CGameProfile* record = pointers ? pointers->m_pGameProfile : nullptr)
        record->m_AllyFreeplayDecision = UndecidedDecision;
}
