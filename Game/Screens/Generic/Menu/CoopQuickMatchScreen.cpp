/*
 * Runs a quick co-op match from the choice of difficulties to the packet that starts the game. The
 * toggles keep a bit mask in step; Play connects, and Process drives the lobby, whose callbacks
 * request a match with that mask, exchange player info and watch the time-out. The order of the
 * exchange matters: the joiner sends first, then the host picks track and difficulty from both
 * sides' masks and towers and sends them back. Both sides build the packet from m_Track and
 * m_iDifficulty. A time-out drops the connection and offers a retry with the same mask.
 */
#include "Game/Screens/Generic/Menu/CoopQuickMatchScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Application/SkyrallyGame.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/TrackList.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Objects/UI/Spinner.h"
#include "Game/Objects/UI/ToggleButton.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/TextObject.h"
#include "IO/File/BaseFileIO.h"
#include "Loc/Loc.h"
#include "Networking/Legacy/LegacyMatchmakingClient.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Utilities/Logger.h"

namespace
{
constexpr uint32_t LobbyTitleText = 431;
constexpr uint32_t LobbyMapColumnText = 432;
constexpr uint32_t LobbyGameColumnText = 433;
// The first of four consecutive text ids, one per row: row 2 reads 1120 here and 1107 in the game
// column.
constexpr uint32_t LobbyFirstMapDifficultyText = 1118;
constexpr uint32_t LobbyFirstGameDifficultyText = 1105;
constexpr uint32_t LobbyTimeoutTitleText = 440;
constexpr uint32_t LobbyTimeoutMessageText = 441;
constexpr const char* LobbyHeaderFont = "oetztype_36";
constexpr const char* LobbyStatusFont = "oetztype_30";
constexpr const char* LobbySheet = "newshared";
constexpr float LobbyColumnX = 110.0f;
constexpr float LobbyHeaderY = -85.0f;
constexpr float LobbyFirstRowY = -45.0f;
constexpr float LobbyRowSpacing = 35.0f;
// Each toggle's box stands left of its column's centre, its label reads on from the box's right.
constexpr float LobbyBoxX = -55.0f;
constexpr CVec2 LobbyToggleLabelOffset{20.0f, 0.0f};
constexpr float LobbyPlayY = 110.0f;
const CRGBA LobbySpinnerColour{173, 255, 0, 255};
} // namespace

CCoopQuickMatchScreen::CCoopQuickMatchScreen(CGameSystemPointers* pointers)
    : CPopupScreenBase(ScreenName, pointers)
{
    // The toggles and Play stand in the main layer beside the close button.
    m_bInputToLayers = true;
    m_bProcessLayers = true;
}

CCoopQuickMatchScreen::~CCoopQuickMatchScreen() = default;

// Without a localisation object every text is empty, so BuildToggles makes no toggles and Play
// can't become active.
std::string CCoopQuickMatchScreen::Text(uint32_t id) const
{
    return m_pLoc ? m_pLoc->GetText(id) : std::string();
}

void CCoopQuickMatchScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    m_ButtonStyle.buttonSheet = LobbySheet;
    m_ButtonStyle.iconSheet = LobbySheet;
    CreateTitleFromLoc(LobbyTitleText);
    CreateCloseButton("");
    const std::shared_ptr<CFont> headerFont = m_pFontManager ? m_pFontManager->GetFont(LobbyHeaderFont) : nullptr;
    for (const auto& [x, id] : {std::pair{-LobbyColumnX, LobbyMapColumnText}, std::pair{LobbyColumnX, LobbyGameColumnText}})
    {
        auto* header = new CTextObject(CVec2(x, LobbyHeaderY), headerFont, Text(id));
        AddObject(header, nullptr, true, 1);
    }
    BuildToggles();
    // Play takes its icon from another sheet. This has to follow BuildToggles, whose toggles use
    // the sheet set above and which puts back the style it found.
    m_ButtonStyle.iconSheet = "shared_sheet";
    m_pPlayButton = CreateLockableButton(GetMainLayer(), PlayName, "newshared_button", "new_icon_shared", "",
                                         0.0f, LobbyPlayY);
    // The observer is in place before network events are switched on, so the partner's player info
    // finds HandleEvent listening.
    CObserver<CGameNetworkEvent<eNET_SendingPlayerInfo>>::Subscribe(m_pEventManager);
    m_Lobby.CreateClient();
    SetNetworkEventsEnabled(true);
    // ChooseGame alone draws from this generator, so the seed matters only on the host's side.
    m_Random = CRandomNumberGenerator(DrawScreenSeed(m_pApp));
}

// A row whose label the language lacks has no toggle; bit n belongs to the n-th toggle made.
void CCoopQuickMatchScreen::BuildToggles()
{
    struct SColumn
    {
        const char* name;
        uint32_t firstText;
        float x;
        // A reference to the member list, so the toggles pushed below are the ones ButtonPressed
        // and UpdatePlayButton look through.
        std::vector<CToggleButton*>& toggles;
        // Turns a toggle's index into its mask bit: index 1 gives bit 17 in the map column and bit
        // 1 in the game column.
        uint32_t (*bit)(int32_t);
    };
    const SColumn columns[] = {
        {MapToggleName, LobbyFirstMapDifficultyText, -LobbyColumnX, m_MapToggles, &MapDifficultyChoiceBit},
        {GameToggleName, LobbyFirstGameDifficultyText, LobbyColumnX, m_GameToggles, &GameDifficultyChoiceBit},
    };
    m_ChoiceMask = 0;
    // Saved because the label offset and left alignment suit the toggles only; without the restore
    // at the end, Play would inherit them.
    const SButtonStyle style = m_ButtonStyle;
    m_ButtonStyle.labelOffset = LobbyToggleLabelOffset;
    m_ButtonStyle.xAlignment = SPRITE_ALIGN_LEFT;
    for (const SColumn& column : columns)
        for (int32_t row = 0; row < ChoiceRows; ++row)
        {
            const std::string label = Text(column.firstText + static_cast<uint32_t>(row));
            if (label.empty())
                continue;
            // Placed by the number of toggles already made and not by row, so a skipped row leaves
            // no gap. The third toggle stands at -45 + 2 * 35 = 25.
            const float y = LobbyFirstRowY + LobbyRowSpacing * static_cast<float>(column.toggles.size());
            CToggleButton* toggle = CreateToggleButton(GetMainLayer(), column.name, "newshared_box", "",
                                                       "newshared_box_selected", label, false,
                                                       column.x + LobbyBoxX, y,
                                                       CVec2(0.0f, 0.0f));
            // The first two rows start on, and the mask must say the same. With all labels present
            // it starts as 0x30003: bits 0 and 1 for the game, 16 and 17 for the map.
            toggle->SetToggled(row < 2);
            if (row < 2)
                m_ChoiceMask |= column.bit(static_cast<int32_t>(column.toggles.size()));
            column.toggles.push_back(toggle);
        }
    m_ButtonStyle = style;
}

// The lobby's status text pointer and the screen's own pointers are cleared before the base
// class's Uninit, so none is left referring to objects that are torn down there.
void CCoopQuickMatchScreen::Uninit()
{
    m_Lobby.DeleteClient();
    m_Lobby.SetStatusText(nullptr);
    CObserver<CGameNetworkEvent<eNET_SendingPlayerInfo>>::Unsubscribe(m_pEventManager);
    m_pStatusText = nullptr;
    m_pSpinner = nullptr;
    m_pPlayButton = nullptr;
    m_MapToggles.clear();
    m_GameToggles.clear();
    CPopupScreenBase::Uninit();
}

void CCoopQuickMatchScreen::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    // Refreshed in each frame, so ButtonPressed can change a toggle without touching Play.
    UpdatePlayButton();
    // Matchmaking advances only while the popup is static, so no lobby callback from here
    // interrupts an opening, closing or hiding popup.
    if (GetPopupState() == POPUP_STATIC)
        m_Lobby.CheckMatchMaking(time);
}

void CCoopQuickMatchScreen::UpdatePlayButton()
{
    if (!m_pPlayButton)
        return;
    auto anyOn = [](const std::vector<CToggleButton*>& toggles)
    { return std::ranges::any_of(toggles, [](const CToggleButton* toggle) { return toggle->IsToggled(); }); };
    // Each column needs at least one toggle on. With an empty column the mask would share no
    // difficulty of that kind with any partner, and the host's choice would always be the
    // fallback.
    const bool playable = anyOn(m_MapToggles) && anyOn(m_GameToggles);
    m_pPlayButton->SetActive(playable);
    m_pPlayButton->SetDisabled(!playable || m_bSearching);
}

void CCoopQuickMatchScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    const std::string& name = button->GetName();
    if (name == MapToggleName || name == GameToggleName)
    {
        // The mask is frozen during a search, because the server and the partner are given it and
        // the host chooses by it.
        if (m_bSearching)
            return;
        const bool map = name == MapToggleName;
        const std::vector<CToggleButton*>& toggles = map ? m_MapToggles : m_GameToggles;
        const auto found = std::ranges::find(toggles, button);
        if (found == toggles.end())
            return;
        const int32_t n = static_cast<int32_t>(found - toggles.begin());
        const uint32_t bit = map ? MapDifficultyChoiceBit(n) : GameDifficultyChoiceBit(n);
        (*found)->SetToggled(!(*found)->IsToggled());
        // The bit follows the toggle's new state. Switching off the second map toggle, bit 17,
        // turns 0x30003 into 0x10003.
        m_ChoiceMask = (*found)->IsToggled() ? m_ChoiceMask | bit : m_ChoiceMask & ~bit;
    }
    else if (name == PlayName)
    {
        if (!m_bSearching)
            StartSearch();
    }
    else if (button == GetCloseButton() || name == "ConfirmNo")
        LeaveLobby();
    else if (name == "ConfirmYes")
        Retry();
    else if (name == SGenericConfirmationScreenData::DefaultYesName)
        CMatchmakingLobby::OpenStorePage();
}

// m_bSearching stays set through a time-out and Retry, so the toggles remain locked and the next
// attempt uses the same mask. Without a Play button the search still connects, but has no spinner
// or status line, as both are placed by that button.
void CCoopQuickMatchScreen::StartSearch()
{
    m_bSearching = true;
    if (m_Lobby.GetClient())
        m_Lobby.GetClient()->Connect();
    if (!m_pPlayButton)
        return;
    m_pPlayButton->SetDisabled(true);
    m_pSpinner = new CSpinner(FindButtonFrame(LobbySheet, "newshared_loading_spinner"), CSpinner::DefaultStepInterval,
                              CSpinner::DefaultStepAngle);
    m_pSpinner->SetColour(LobbySpinnerColour, AllCorners);
    m_pSpinner->SetScaleX(-1.0f);
    m_pSpinner->SetXY(m_pPlayButton->GetX(), m_pPlayButton->GetY());
    GetMainLayer()->AddChild(m_pSpinner);
    const std::shared_ptr<CFont> font = m_pFontManager ? m_pFontManager->GetFont(LobbyStatusFont) : nullptr;
    m_pStatusText = new CTextObject(font, "");
    m_pSpinner->AddChild(m_pStatusText);
    // The lobby writes its state texts through this pointer, which Uninit has to take back.
    m_Lobby.SetStatusText(m_pStatusText);
    // The text is still empty when measured and may have no height; 30 then stands in if there is
    // a font. A spinner 40 high would put the text at 40 + 30 + 15 = 85.
    const float textHeight = m_pStatusText->GetH() > 0.0f ? m_pStatusText->GetH() : (font ? 30.0f : 0.0f);
    m_pStatusText->SetXY(0.0f, m_pSpinner->GetH() + textHeight + 15.0f);
    // The text stands the right way round under the mirrored spinner.
    m_pStatusText->SetScaleX(-1.0f);
}

void CCoopQuickMatchScreen::BackButtonPressed()
{
    // A press while the popup is opening, closing or hiding its buttons is dropped, so leaving
    // can't start twice.
    if (GetPopupState() == POPUP_STATIC)
        LeaveLobby();
}

void CCoopQuickMatchScreen::ChildScreenClosed(const std::string&, bool hidden)
{
    // A child that is only hidden will return, so the buttons stay away until it really closes.
    if (!hidden)
        ShowAllButtons();
}

// Shared by the close button, the back button, the time-out popup's ConfirmNo and the lobby
// itself. The client and the network queue are separate, so both have to be let go.
void CCoopQuickMatchScreen::LeaveLobby()
{
    if (m_pInput)
        m_pInput->Reset();
    ClosePopup();
    m_Lobby.DeleteClient();
    if (m_pLegacyNetworkQueue)
        m_pLegacyNetworkQueue->Disconnect(true);
}

void CCoopQuickMatchScreen::Retry()
{
    // OnTimeout deleted the previous client, so a new one is needed before Connect.
    m_Lobby.CreateClient();
    m_Lobby.GetClient()->Connect();
    m_Timeout.Restart();
    ShowAllButtons();
}

void CCoopQuickMatchScreen::OnLobbyServerState(int32_t state, const GameTime&)
{
    if (state != 3)
        return;
    const CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    // Without a profile the search goes out with rank 1.
    const float rank = profile ? static_cast<float>(profile->Rank) : 1.0f;
    m_Lobby.GetClient()->LookForQuickMatch(m_ChoiceMask, rank);
}

void CCoopQuickMatchScreen::OnLobbyLinked()
{
    // The joiner speaks first because the host can't choose a game until it has the joiner's mask
    // and towers.
    if (!m_Lobby.IsHost())
        m_Lobby.SendPlayerInfo();
}

void CCoopQuickMatchScreen::OnLobbyLinkedFrame()
{
    // Checked in each linked frame, since the joiner's info may arrive at any time after the link.
    // IsInfoSent keeps the host from sending, and so choosing, a second time.
    if (m_Lobby.IsHost() && m_Lobby.HasPartnerInfo() && !m_Lobby.IsInfoSent())
        m_Lobby.SendPlayerInfo();
}

void CCoopQuickMatchScreen::OnLobbyStateSeen(int32_t state)
{
    m_Timeout.OnState(state);
}

void CCoopQuickMatchScreen::OnLobbyFrameEnd(const GameTime& time)
{
    if (m_Timeout.Tick(time.deltaSeconds))
        OnTimeout();
}

void CCoopQuickMatchScreen::OnLobbyFailed()
{
    // A failure ends the wait, so the time-out popup must not follow it.
    m_Timeout.Stop();
}

// For the host this call also chooses the game and draws random numbers. A second call could pick
// another track than the one the partner was sent.
SSendingPlayerInfo CCoopQuickMatchScreen::MakeLobbyPlayerInfo()
{
    SSendingPlayerInfo info = MakeOwnPlayerInfo(*m_pSystemPointers, m_ChoiceMask);
    if (m_Lobby.IsHost())
    {
        ChooseGame();
        info.MapName = m_Track;
        info.Difficulty = m_iDifficulty;
    }
    return info;
}

void CCoopQuickMatchScreen::ChooseGame()
{
    CTrackList list;
    list.Load(m_pFileIO, CTrackList::CoopFile);
    const CTowerFactory* towers = m_pSystemPointers->m_pTowerFactory;
    const SCoopTowerCheck check{
        .ownTowers = UnlockedTowerBits(*m_pSystemPointers),
        .partnerTowers = m_Lobby.GetPartnerInfo().UnlockedTowers,
        .towerBit = [towers](const std::string& name) { return towers ? towers->GetFlagFromString(0, name) : 0; }};
    m_Track = ChooseCoopTrack(list.GetTracks(), m_ChoiceMask, m_Lobby.GetPartnerInfo().ChoiceMask, check, m_Random);
    m_iDifficulty = ChooseCoopDifficulty(m_ChoiceMask, m_Lobby.GetPartnerInfo().ChoiceMask, m_Random);
    SKY_LOG("Quick match: the host chose %s at difficulty %d", m_Track, m_iDifficulty);
}

// The host keeps the partner's info for ChooseGame but not its map and difficulty; the joiner
// takes both from the host's record. An event without a record is ignored.
void CCoopQuickMatchScreen::HandleEvent(CGameNetworkEvent<eNET_SendingPlayerInfo>* event)
{
    if (!event || !event->m_pRecord)
        return;
    m_Lobby.OnPartnerInfo(*event->m_pRecord);
    if (!m_Lobby.IsHost())
    {
        m_Track = event->m_pRecord->MapName;
        m_iDifficulty = event->m_pRecord->Difficulty;
    }
}

std::unique_ptr<SGameScreenPacket> CCoopQuickMatchScreen::MakeLobbyGamePacket()
{
    // The joiner plays the host's track, which names a file of the game's setups.
    if (!CBaseFileIO::IsPlainName(m_Track))
    {
        SKY_LOG("Quick match: the host's track '%s' is not a track name; playing %s", m_Track, FallbackCoopTrack);
        m_Track = FallbackCoopTrack;
    }
    SKY_LOG("Quick match: starting %s at difficulty %d", m_Track, m_iDifficulty);
    std::unique_ptr<SGameScreenPacket> packet = MakeCoopGamePacket(m_Track, m_iDifficulty);
    m_Lobby.CompletePacket(*packet, 0);
    return packet;
}

// The state is logged first, while the client still exists. The popup opens only when the buttons
// are hidden, and its data is built inside that callback because this method may have returned by
// then. Its buttons report to ButtonPressed: ConfirmYes retries and ConfirmNo leaves.
void CCoopQuickMatchScreen::OnTimeout()
{
    SKY_LOG("Quick match: timed out in state %d", m_Lobby.GetClient()->GetState());
    m_Lobby.DeleteClient();
    if (m_pLegacyNetworkQueue)
        m_pLegacyNetworkQueue->Disconnect(true);
    HideAllButtons(
        [this](int32_t)
        {
            SConfirmationScreenData data(this, Text(LobbyTimeoutTitleText), Text(LobbyTimeoutMessageText));
            OpenInGamePopup(this, m_ScreenTable, TimeoutPopupName, m_pSystemPointers, &data);
        });
}
