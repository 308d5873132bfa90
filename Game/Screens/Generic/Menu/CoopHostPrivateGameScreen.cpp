/*
 * Hosts a private match: it connects to the matchmaking, lets the player choose how to invite,
 * then shows the invite code or sends the invitations. Init starts with the status view, and
 * OnLobbyServerState swaps in the invite buttons once the server state allows it. A press goes to
 * Invite, which opens the service's interface and creates the match; the service answers through
 * OnInviteCompleted. m_SelectedType, set in Invite, ties these steps together: the answer, the
 * copy and share buttons and the lobby's game packet all read it.
 */
#include "Game/Screens/Generic/Menu/CoopHostPrivateGameScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Objects/UI/Spinner.h"
#include "Game/Screens/Generic/Menu/CoopLobby.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/CoopHostPrivateGameScreenData.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Networking/Legacy/LegacyMatchmakingClient.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Networking/PrivateGame/PrivateGameInterface.h"
#include "Platform/Core.h"
#include "Utilities/Logger.h"

#include <algorithm>

namespace
{
constexpr uint32_t HostInviteText = 435;
constexpr uint32_t HostCodeInviteText = 436;
constexpr uint32_t HostCodeHintText = 438;
constexpr uint32_t HostCreatingText = 443;
constexpr uint32_t HostInviteMessageText = 450;
// The invite type that works by a code to pass on; the other types invite a list of players.
constexpr int32_t CodeType = 5;
// Shown by its own status view at once; nothing in this system registers it.
constexpr int32_t StatusFirstType = 4;
const CRGBA HostCodeColour{255, 204, 0, 255};
const CRGBA HostTextColour{72, 185, 255, 255};
} // namespace

CCoopHostPrivateGameScreen::CCoopHostPrivateGameScreen(CGameSystemPointers* pointers)
    : CPrivateMatchPopup(ScreenName, pointers)
{
}

void CCoopHostPrivateGameScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    // Taken before StartLobby, since the lobby's player info and game packet are both made from
    // m_GamePacket. With other data or none the member keeps its default.
    if (const auto* host = dynamic_cast<const SCoopHostPrivateGameScreenData*>(data))
        m_GamePacket = host->gamePacket;
    else
        SKY_LOG("The private match host screen was opened without its game; hosting the default game");
    InitPopup();
    BuildTypeButtons(InviteName, [](int32_t type) { return type == CodeType ? HostCodeInviteText : HostInviteText; },
                     false);
    BuildCodeLine(m_pFont);
    // The invite buttons are built but wait: the status view shows until the server reaches state
    // 3.
    m_Views.ShowStatus(*this);
    StartLobby();
    // The client is used without a test here, so StartLobby has to come first.
    m_Lobby.GetClient()->Connect();
}

void CCoopHostPrivateGameScreen::BuildCodeLine(const std::shared_ptr<CFont>& font)
{
    CSpinner* spinner = m_Views.GetSpinner();
    const float spinnerHeight = spinner ? spinner->GetH() : 0.0f;
    m_pHintText = new CTextObject(font, "");
    m_pHintText->SetColour(HostTextColour, 0);
    // With a spinner 60 high and a text 20 high, y is 60 + 20 - 115 = -35; without a spinner it is
    // -95.
    m_pHintText->SetXY(0.0f, spinnerHeight + CPrivateMatchViews::StatusTextHeight(*m_pHintText) - 115.0f);
    m_Views.GetStatus()->AddChild(m_pHintText);
    m_pCodeText = new CTextObject(font, "");
    m_pCodeText->SetColour(HostCodeColour, 0);
    m_pCodeText->SetXY(0.0f, 30.0f);
    m_pCodeText->SetScale(1.25f, 1.25f);
    // The code hangs from the hint and the hint from the status view, so both move with that view.
    m_pHintText->AddChild(m_pCodeText);
    // Either button stays null where the platform lacks the feature. Copy is made first because
    // ShareButtonX measures it.
    if (CCore::IsClipboardSupported())
        m_pCopyButton = MakeCodeButton(CopyName, "copy", 52.0f, 32.0f);
    if (CCore::CanShare())
        m_pShareButton = MakeCodeButton(ShareName, "share", ShareButtonX(), 33.0f);
}

// Share stands beside copy where both exist, so that neither covers the other.
float CCoopHostPrivateGameScreen::ShareButtonX() const
{
    constexpr float ShareAlone = 75.0f;
    constexpr float Gap = 4.0f;
    if (!m_pCopyButton)
        return ShareAlone;
    // With copy at x 52 and 40 wide, share goes to 52 + 40 + 4 = 96. A copy button 10 wide would
    // give 66, so share keeps its usual 75.
    return std::max(ShareAlone, m_pCopyButton->GetX() + m_pCopyButton->GetScaledW() + Gap);
}

CSpriteButton* CCoopHostPrivateGameScreen::MakeCodeButton(const char* name, const char* sprite, float x, float y)
{
    auto* button = new CSpriteButton(m_pInput, name, FindButtonFrame("newshared", sprite), true, x, y);
    button->SetScale(0.8f, 0.8f);
    // Left alignment makes x the button's left edge, which the sum in ShareButtonX depends on.
    button->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    RegisterButtonTapDelegate(*button, this);
    // There is no code to copy or share yet; OnInviteCompleted shows the button when there is.
    button->SetInvisibleAndDisabled();
    m_pHintText->AddChild(button);
    return button;
}

void CCoopHostPrivateGameScreen::Uninit()
{
    // The status view's tree holds these objects, so the pointers are cleared and nothing is
    // deleted.
    m_pCodeText = m_pHintText = nullptr;
    m_pCopyButton = m_pShareButton = nullptr;
    CPrivateMatchPopup::Uninit();
}

void CCoopHostPrivateGameScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    const std::string& name = button->GetName();
    if (button == GetCloseButton())
    {
        // Closing the popup alone would not end the search for players; BackButtonPressed leaves
        // the matchmaking as well.
        LeaveMatchmaking();
        if (m_pInput)
            m_pInput->Reset();
        ClosePopup();
    }
    else if (name == SGenericConfirmationScreenData::DefaultYesName)
        CMatchmakingLobby::OpenStorePage();
    else if (button == m_pCopyButton || button == m_pShareButton)
    {
        // The text is an invite code only for the code type, so a press under another type does
        // nothing. A null copy or share button cannot match above, because the pressed button is
        // not null.
        if (m_SelectedType != CodeType || !m_pCodeText)
            return;
        if (button == m_pCopyButton)
            CCore::SetClipboardText(m_pCodeText->GetText());
        else
            CCore::Share(m_pCodeText->GetText(), "");
    }
    else if (name == InviteName && TypeOfButton(button) != 0)
        Invite(TypeOfButton(button));
}

void CCoopHostPrivateGameScreen::Invite(int32_t type)
{
    // Stored before anything else because OnInviteCompleted finds its service again by this type.
    m_SelectedType = type;
    CPrivateGameInterface* service = PrivateMatch::FindService(m_pSystemPointers, type);
    if (!service || !m_Lobby.GetClient())
        return;
    if (!service->IsAvailable())
    {
        // The notice opens once the buttons are out of the way; ChildScreenClosed returns them
        // when it closes.
        HideAllButtons(
            [this](int32_t)
            {
                SConfirmationScreenData data(this, Text(PrivateMatch::TitleText), Text(PrivateMatch::UnavailableText));
                data.buttonMode = SConfirmationScreenData::BUTTONS_OK;
                OpenInGamePopup(this, m_ScreenTable, PrivateMatch::NoticePopupName, m_pSystemPointers, &data);
            });
        return;
    }
    service->ShowInviteInterface(
        Text(HostInviteMessageText), [this](const std::vector<std::string>& ids) { OnInviteCompleted(ids); }, 0);
    // This type goes to the status view without waiting for the answer. The flag then keeps
    // OnInviteCompleted from switching a second time.
    if (type == StatusFirstType)
    {
        m_bKeepStatusView = true;
        SwitchToStatus();
    }
    // The match is created under the local player's id, the same id that InvitePlayersToMatch uses
    // to name it.
    m_Lobby.GetClient()->CreatePrivateMatch(service->GetLocalPlayerID());
}

void CCoopHostPrivateGameScreen::OnInviteCompleted(const std::vector<std::string>& playerIds)
{
    CPrivateGameInterface* service = PrivateMatch::FindService(m_pSystemPointers, m_SelectedType);
    // An empty list ends here too, even for the code type, and leaves the current view as it is.
    if (!m_Lobby.GetClient() || playerIds.empty() || !service || !service->IsAvailable())
        return;
    if (m_SelectedType == CodeType)
    {
        if (m_pHintText)
            m_pHintText->SetText(Text(HostCodeHintText));
        if (m_pCodeText)
            m_pCodeText->SetText(service->GetInviteCode());
        SKY_LOG("Private match: hosting under the code %s", service->GetInviteCode());
        for (CSpriteButton* button : {m_pCopyButton, m_pShareButton})
            if (button)
                button->SetVisibleAndEnabled();
    }
    else
    {
        SKY_LOG("Private match: inviting %zu players to %s", playerIds.size(), service->GetLocalPlayerID());
        m_Lobby.GetClient()->InvitePlayersToMatch(service->GetLocalPlayerID(), playerIds);
    }
    // The hint, the code and the buttons are set before the switch, so the status view appears
    // with them in place.
    if (!m_bKeepStatusView)
        SwitchToStatus();
}

void CCoopHostPrivateGameScreen::SwitchToTypeButtons()
{
    // The views are swapped in the callback, between hiding and showing, so the player does not
    // see them change.
    HideAllButtons(
        [this](int32_t)
        {
            m_Views.ShowButtons(*this);
            for (const auto& [type, button] : m_TypeButtons)
            {
                button->SetActive(true);
                button->SetDisabled(false);
            }
            ShowAllButtons();
        });
}

void CCoopHostPrivateGameScreen::SwitchToStatus()
{
    HideAllButtons(
        [this](int32_t)
        {
            m_Views.ShowStatus(*this);
            for (const auto& [type, button] : m_TypeButtons)
            {
                // Made inactive as well as disabled, so the type buttons cannot be pressed behind
                // the status view. SwitchToTypeButtons undoes both.
                button->SetActive(false);
                button->SetDisabled(true);
            }
            ShowAllButtons();
        });
}

// The notice and the failure popup give the buttons back; after the failure popup the lobby then
// closes on its next check.
void CCoopHostPrivateGameScreen::ChildScreenClosed(const std::string&, bool hidden)
{
    if (!hidden)
        ShowAllButtons();
}

void CCoopHostPrivateGameScreen::BackButtonPressed()
{
    if (GetPopupState() != POPUP_STATIC)
        return;
    if (m_pInput)
        m_pInput->Reset();
    ClosePopup();
    LeaveMatchmaking();
}

void CCoopHostPrivateGameScreen::LeaveLobby()
{
    // Takes the back button's path with its check, so it does nothing unless the popup is at rest.
    BackButtonPressed();
}

uint32_t CCoopHostPrivateGameScreen::LobbyStatusText(int32_t state) const
{
    return state == 7 ? HostCreatingText : MatchmakingStateText(state);
}

void CCoopHostPrivateGameScreen::OnLobbyServerState(int32_t state, const GameTime&)
{
    // The flag makes a repeated state 3 switch the view only once, while states 2, 6 and 9 arm it
    // again. The sequence 3, 3, 2, 3 therefore switches twice.
    if (state == 2 || state == 6 || state == 9)
        m_bTypeButtonsShown = false;
    else if (state == 3 && !m_bTypeButtonsShown)
    {
        m_bTypeButtonsShown = true;
        SwitchToTypeButtons();
    }
}

SSendingPlayerInfo CCoopHostPrivateGameScreen::MakeLobbyPlayerInfo()
{
    return MakePrivateMatchPlayerInfo(*m_pSystemPointers, &m_GamePacket);
}

std::unique_ptr<SGameScreenPacket> CCoopHostPrivateGameScreen::MakeLobbyGamePacket()
{
    // Completed on a copy, so m_GamePacket keeps the game as Init received it and a later call
    // starts from the same values.
    auto packet = std::make_unique<SGameScreenPacket>(m_GamePacket);
    m_Lobby.CompletePacket(*packet, m_SelectedType);
    return packet;
}
