/*
 * Holds the shared working parts of the private-match popups: finding services, switching between
 * the status and button views, and tying the lobby to the popup's life. InitPopup comes first, as
 * it builds the font, button style and status line that the later steps use; BuildTypeButtons then
 * fills the button area and StartLobby begins listening. While the popup is static, Process drives
 * the lobby, and network events bring it the partner's info. Uninit undoes this in a fixed order,
 * because the lobby and the popup's lists point at objects the views destroy.
 */
#include "Game/Screens/Generic/Menu/PrivateMatchScreens.h"

#include "BaseApplication/App.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Objects/UI/Spinner.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Networking/Legacy/LegacyMatchmakingClient.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Networking/PrivateGame/PrivateGameInterface.h"

namespace
{
const CRGBA PrivateSpinnerColour{173, 255, 0, 255};
const CRGBA PrivateStatusColour{72, 185, 255, 255};
} // namespace

// A missing application and an unregistered type both give null, so callers need just one test.
CPrivateGameInterface* PrivateMatch::FindService(const CGameSystemPointers* pointers, int32_t type)
{
    const CApp* app = pointers ? pointers->m_pApp : nullptr;
    if (!app)
        return nullptr;
    const auto found = app->m_PrivateGameInterfaces.find(type);
    return found == app->m_PrivateGameInterfaces.end() ? nullptr : found->second;
}

// Both nodes exist from construction but hang on no layer, so buttons can be added to their area
// before it is shown.
CPrivateMatchViews::CPrivateMatchViews()
    : m_pStatus(std::make_unique<CBasePositionableObject>()), m_pButtons(std::make_unique<CBasePositionableObject>())
{
}

CPrivateMatchViews::~CPrivateMatchViews()
{
    Destroy();
}

// The spinner and text belong to the status node as children and go with it in Destroy; the
// members are only handles to them.
void CPrivateMatchViews::BuildStatus(SSpriteInfo* spinnerFrame, const std::shared_ptr<CFont>& font)
{
    m_pSpinner = new CSpinner(spinnerFrame, CSpinner::DefaultStepInterval, CSpinner::DefaultStepAngle);
    m_pSpinner->SetColour(PrivateSpinnerColour, AllCorners);
    // A negative X scale mirrors the frame left to right.
    m_pSpinner->SetScaleX(-1.0f);
    m_pStatus->AddChild(m_pSpinner);
    m_pStatusText = new CTextObject(font, "");
    m_pStatusText->SetColour(PrivateStatusColour, 0);
    m_pStatus->AddChild(m_pStatusText);
    m_pStatusText->SetXY(0.0f, m_pSpinner->GetH() + StatusTextHeight(*m_pStatusText) + 15.0f);
}

float CPrivateMatchViews::StatusTextHeight(const CTextObject& text)
{
    // An empty line has no height yet; the font's line stands in.
    return text.GetH() > 0.0f ? text.GetH() : 30.0f;
}

// Detaches the button node first, so the two views are not up together. A status node that already
// has a parent stays where it is, which makes repeated calls harmless. Both nodes are used
// unchecked, so neither Show method may be called after Destroy.
void CPrivateMatchViews::ShowStatus(CPopupScreenBase& popup)
{
    if (CBasePositionableObject* parent = m_pButtons->GetParent())
        parent->RemoveChild(m_pButtons.get());
    if (!m_pStatus->GetParent() && popup.GetButtonLayer())
        popup.GetButtonLayer()->AddChild(m_pStatus.get());
}

void CPrivateMatchViews::ShowButtons(CPopupScreenBase& popup)
{
    if (CBasePositionableObject* parent = m_pStatus->GetParent())
        parent->RemoveChild(m_pStatus.get());
    if (!m_pButtons->GetParent() && popup.GetMainLayer())
        popup.GetMainLayer()->AddChild(m_pButtons.get());
}

// Runs from Uninit and again from the destructor; nodes already reset are skipped, so the second
// run finds nothing to do.
void CPrivateMatchViews::Destroy()
{
    for (std::unique_ptr<CBasePositionableObject>* node : {&m_pStatus, &m_pButtons})
    {
        if (!*node)
            continue;
        // Detached before deletion, so the popup's layer keeps no pointer to a dead node.
        if (CBasePositionableObject* parent = (*node)->GetParent())
            parent->RemoveChild(node->get());
        (*node)->DestroyChildren();
        node->reset();
    }
    // Their objects went with the status node's children, so the getters must give null from here
    // on.
    m_pSpinner = nullptr;
    m_pStatusText = nullptr;
}

CPrivateMatchPopup::CPrivateMatchPopup(const char* name, CGameSystemPointers* pointers)
    : CPopupScreenBase(name, pointers)
{
    // Input and processing reach every object of the layers, not only the close button.
    m_bInputToLayers = true;
    m_bProcessLayers = true;
}

CPrivateMatchPopup::~CPrivateMatchPopup()
{
    CObserver<CGameNetworkEvent<eNET_SendingPlayerInfo>>::Unsubscribe(m_pEventManager);
}

std::string CPrivateMatchPopup::Text(uint32_t id) const
{
    return m_pLoc ? m_pLoc->GetText(id) : std::string();
}

void CPrivateMatchPopup::InitPopup()
{
    m_pFont = m_pFontManager ? m_pFontManager->GetFont(PrivateMatch::TextFont) : nullptr;
    // Three per row fits every entry of ServiceButtons on a single line.
    m_ButtonRowLayout = {.centre = {0.0f, 0.0f}, .spacing = {160.0f, 100.0f}, .perRow = 3};
    m_ButtonStyle.buttonSheet = "newshared";
    // A type button's label sits under it, clear of its icon.
    m_ButtonStyle.labelOffset = PrivateMatch::TypeLabelOffset;
    CreateTitleFromLoc(PrivateMatch::TitleText);
    CreateCloseButton("");
    m_Views.BuildStatus(FindButtonFrame("newshared", "newshared_loading_spinner"), m_pFont);
    // Possible only after BuildStatus, which creates the line.
    m_Lobby.SetStatusText(m_Views.GetStatusText());
}

// Absent services get no button: with only 1 and 5 registered, two are made and m_TypeButtons
// holds just those keys. The rows are arranged after the loop, when the number of buttons is
// known.
void CPrivateMatchPopup::BuildTypeButtons(const char* name, uint32_t (*label)(int32_t type), bool enabled)
{
    for (const PrivateMatch::SServiceButton& service : PrivateMatch::ServiceButtons)
    {
        if (!PrivateMatch::FindService(m_pSystemPointers, service.type))
            continue;
        // The sheet is part of the shared style rather than an argument, so it has to be set
        // before each button is created.
        m_ButtonStyle.iconSheet = service.iconSheet;
        CMainButton* button = CreateLockableButton(m_Views.GetButtons(), name, "newshared_button", service.icon,
                                                   Text(label(service.type)), 0.0f, 0.0f);
        button->SetActive(enabled);
        button->SetDisabled(!enabled);
        m_TypeButtons[service.type] = button;
    }
    ArrangeButtonsInRows(m_ButtonRowLayout, m_Views.GetButtons());
}

// Subscribes before the client is made, so the popup is already listening when a partner's info
// can arrive.
void CPrivateMatchPopup::StartLobby()
{
    ArrangeButtons();
    CObserver<CGameNetworkEvent<eNET_SendingPlayerInfo>>::Subscribe(m_pEventManager);
    m_Lobby.CreateClient();
    SetNetworkEventsEnabled(true);
}

// Compares pointers only. No entry of ServiceButtons uses 0, which is also the starting value of
// m_SelectedType, so it can stand for no type.
int32_t CPrivateMatchPopup::TypeOfButton(const CBaseButton* button) const
{
    for (const auto& [type, typeButton] : m_TypeButtons)
        if (typeButton == button)
            return type;
    return 0;
}

void CPrivateMatchPopup::LeaveMatchmaking()
{
    m_Lobby.DeleteClient();
    if (m_pLegacyNetworkQueue)
        m_pLegacyNetworkQueue->Disconnect(true);
    if (CPrivateGameInterface* service = PrivateMatch::FindService(m_pSystemPointers, m_SelectedType))
        service->Disconnect();
}

void CPrivateMatchPopup::Uninit()
{
    // The handed-over partner link stays with the network queue.
    m_Lobby.DeleteClient();
    // The status line is destroyed with the views below, so the lobby lets go of it first.
    m_Lobby.SetStatusText(nullptr);
    CObserver<CGameNetworkEvent<eNET_SendingPlayerInfo>>::Unsubscribe(m_pEventManager);
    // The buttons leave the popup's lists before their area goes.
    for (const auto& [type, button] : m_TypeButtons)
        ForgetObject(button);
    // Cleared before Destroy, which deletes these buttons as children of the button area and would
    // leave the map dangling.
    m_TypeButtons.clear();
    m_Views.Destroy();
    CPopupScreenBase::Uninit();
}

// In any state other than POPUP_STATIC the popup itself still processes, but matchmaking waits.
void CPrivateMatchPopup::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    if (GetPopupState() == POPUP_STATIC)
        m_Lobby.CheckMatchMaking(time);
}

// An event without a record carries nothing for the lobby and is ignored.
void CPrivateMatchPopup::HandleEvent(CGameNetworkEvent<eNET_SendingPlayerInfo>* event)
{
    if (event && event->m_pRecord)
        m_Lobby.OnPartnerInfo(*event->m_pRecord);
}

// The lobby's callback for a made link; it sends this side's info, while HandleEvent takes in the
// partner's.
void CPrivateMatchPopup::OnLobbyLinked()
{
    m_Lobby.SendPlayerInfo();
}
