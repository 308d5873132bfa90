#pragma once

#include "Events/Observer.h"
#include "Game/Events/CoopMessages.h"
#include "Game/Events/CoopRecords.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Game/Screens/Generic/Menu/MatchmakingLobby.h"
#include "Game/Screens/Popups/PopupScreenBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CFont;
class CMainButton;
class CPrivateGameInterface;
class CSpinner;
class CTextObject;
struct SSpriteInfo;

// What the private-match popups share: the private-game services the application holds, the
// type buttons of those present (in the order 1, 4, 5; nothing registers 4), and the status
// view of a spinner over the matchmaking state.
namespace PrivateMatch
{
struct SServiceButton
{
    int32_t type;
    const char* icon;
    const char* iconSheet;
};
inline constexpr SServiceButton ServiceButtons[] = {
    {1, "game_center_icon", "newshared"},
    {4, "steam_icon", "newshared"},
    {5, "join_private_icon_shared", "shared_sheet"},
};
inline constexpr uint32_t TitleText = 434;
inline constexpr uint32_t UnavailableText = 444;
inline constexpr const char* NoticePopupName = "ConfirmationScreen";
inline constexpr const char* TextFont = "oetztype_30";
inline constexpr CVec2 TypeLabelOffset{0.0f, 48.0f};

// The service of the key, null when the application has none.
CPrivateGameInterface* FindService(const CGameSystemPointers* pointers, int32_t type);
} // namespace PrivateMatch

// The part of a private-match popup that both the host's and the joiner's build alike: the
// status view (spinner and status line) and the button area of the type buttons, each an own
// node the popup attaches to show it.
class CPrivateMatchViews
{
public:
    CPrivateMatchViews();
    ~CPrivateMatchViews();
    CPrivateMatchViews(const CPrivateMatchViews&) = delete;
    CPrivateMatchViews& operator=(const CPrivateMatchViews&) = delete;

    CBasePositionableObject* GetStatus() const { return m_pStatus.get(); }
    CBasePositionableObject* GetButtons() const { return m_pButtons.get(); }
    CSpinner* GetSpinner() const { return m_pSpinner; }
    CTextObject* GetStatusText() const { return m_pStatusText; }
    // The spinner and the status line, in the status node.
    void BuildStatus(SSpriteInfo* spinnerFrame, const std::shared_ptr<CFont>& font);
    // Shows one view: the status node in the popup's button row, or the button node in its main
    // layer; the other leaves the popup.
    void ShowStatus(CPopupScreenBase& popup);
    void ShowButtons(CPopupScreenBase& popup);
    bool IsStatusShown() const { return m_pStatus && m_pStatus->GetParent() != nullptr; }
    bool AreButtonsShown() const { return m_pButtons && m_pButtons->GetParent() != nullptr; }
    // Both nodes and everything in them go (before the popup's own clean-up).
    void Destroy();

    // Where a line of text stands below the spinner before it has a text.
    static float StatusTextHeight(const CTextObject& text);

private:
    std::unique_ptr<CBasePositionableObject> m_pStatus;
    std::unique_ptr<CBasePositionableObject> m_pButtons;
    CSpinner* m_pSpinner = nullptr;
    CTextObject* m_pStatusText = nullptr;
};

// What the host's and the joiner's popups are alike: the lobby, the two views, the type buttons
// of the services present, one title and close button; the partner's info goes to the lobby and
// each side sends its own as soon as it is linked.
class CPrivateMatchPopup : public CPopupScreenBase,
                           public CObserver<CGameNetworkEvent<eNET_SendingPlayerInfo>>,
                           protected IMatchmakingLobbyScreen
{
public:
    CPrivateMatchPopup(const char* name, CGameSystemPointers* pointers);
    ~CPrivateMatchPopup() override;

    void Uninit() override;
    void Process(const GameTime& time) override;
    void HandleEvent(CGameNetworkEvent<eNET_SendingPlayerInfo>* event) override;

    const CMatchmakingLobby& GetLobby() const { return m_Lobby; }
    const std::map<int32_t, CMainButton*>& GetTypeButtons() const { return m_TypeButtons; }
    const CPrivateMatchViews& GetViews() const { return m_Views; }
    int32_t GetSelectedType() const { return m_SelectedType; }

protected:
    // The popup's layout, title, close button and status view.
    void InitPopup();
    // One button of the name for each service present, in the button area, labelled by its type.
    void BuildTypeButtons(const char* name, uint32_t (*label)(int32_t type), bool enabled);
    // The lobby starts listening and makes its client.
    void StartLobby();
    // The client goes, the network queue drops the partner and the chosen service is told.
    void LeaveMatchmaking();
    // The type of a type button; 0 for any other button.
    int32_t TypeOfButton(const CBaseButton* button) const;
    std::string Text(uint32_t id) const;
    void OnLobbyLinked() override;

    CMatchmakingLobby m_Lobby{*this, *this, m_pSystemPointers};
    CPrivateMatchViews m_Views;
    std::shared_ptr<CFont> m_pFont;
    std::map<int32_t, CMainButton*> m_TypeButtons;
    int32_t m_SelectedType = 0;
};
