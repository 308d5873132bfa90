/*
 * Offers the ways into co-op play and sends each press to its screen. Init makes the buttons from
 * the CoopChoices table, and ButtonPressed tells them apart by name. Popups open through
 * HideAndOpen, which first hides the buttons; ChildScreenClosed brings them back. Hosting goes
 * another way: it moves to the track selection through a loading screen and hides this popup only
 * once that has started.
 */
#include "Game/Screens/Generic/Menu/CoopGameSelectPopup.h"

#include "BaseApplication/App.h"
#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Factories/TrackList.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Objects/UI/NewSashNotification.h"
#include "Game/Profile/TrackKeys.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/ScreenFactory.h"
#include "Game/Screens/Popups/AlertScreen.h"
#include "Game/Screens/TrackSelect/TrackSelectData.h"
#include "Game/Screens/TransitionScreen.h"
#include "Loc/Loc.h"
#include "Platform/Linux/NetworkReachability.h"
#include "Utilities/Logger.h"

namespace
{
constexpr uint32_t CoopSelectTitleText = 424;
constexpr uint32_t CoopOfflineTitleText = 442;
constexpr uint32_t CoopOfflineText = 429;
constexpr const char* CoopQuickMatchScreen = "CoopQuickMatchScreen";
constexpr const char* CoopJoinScreen = "CoopJoinGameScreen";
constexpr const char* CoopTrackListScreen = "TrackListPopup";
constexpr const char* CoopTrackSelectionScreen = "TrackSelectionScreen";
constexpr CVec2 CoopSashPosition{25.0f, -25.0f};
constexpr float CoopSashScale = 0.65f;
// The labels sit under the buttons, as on the play menu this popup opens from.
constexpr CVec2 CoopLabelOffset{0.0f, 48.0f};
constexpr const char* CoopLabelFont = "oetztype_24_black_stroke";
constexpr int32_t CoopLabelWidth = 150;

struct SCoopChoice
{
    const char* name;
    const char* icon;
    uint32_t label;
};
// The buttons are added in this order, and the last value is the id of the label's text.
// ButtonPressed ignores names it does not know, so a new entry needs a branch there as well.
constexpr SCoopChoice CoopChoices[] = {
    {CCoopGameSelectPopup::QuickMatchName, "quick_match_icon_shared", 425},
    {CCoopGameSelectPopup::MedalsName, "medals_icon_shared", 426},
    {CCoopGameSelectPopup::PrivateMatchName, "private_match_icon_shared", 427},
    {CCoopGameSelectPopup::JoinMatchName, "join_private_icon_shared", 428},
};
} // namespace

CCoopGameSelectPopup::CCoopGameSelectPopup(CGameSystemPointers* pointers)
    : CPopupScreenBase(ScreenName, pointers)
{
    // The four choices stand in the main layer beside the close button.
    m_bInputToLayers = true;
    m_bProcessLayers = true;
}

void CCoopGameSelectPopup::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    m_ButtonStyle.buttonSheet = "newshared";
    m_ButtonStyle.iconSheet = "shared_sheet";
    // The block of buttons is centred on the popup; the default centre is the screen's corner.
    m_ButtonRowLayout.centre = {0.0f, 0.0f};
    m_ButtonRowLayout.spacing = {165.0f, 105.0f};
    m_ButtonStyle.labelOffset = CoopLabelOffset;
    m_ButtonStyle.wrapWidth = CoopLabelWidth;
    if (m_pFontManager)
        m_ButtonStyle.font = m_pFontManager->GetFont(CoopLabelFont);
    CreateTitleFromLoc(CoopSelectTitleText);
    CreateCloseButton("");
    for (const SCoopChoice& choice : CoopChoices)
    {
        CMainButton* button = AddLockableButton(choice.name, "newshared_button", choice.icon,
                                                m_pLoc ? m_pLoc->GetText(choice.label) : std::string(), 0.0f, 0.0f);
        // Compared as a string, because == on two const char* would compare addresses.
        if (std::string(choice.name) == PrivateMatchName)
            m_pPrivateMatchButton = button;
    }
    // The sash is made only for a count above zero, so a player who has beaten all the tracks sees
    // none.
    if (const uint32_t unbeaten = CountUnbeatenTracks(CTrackList::CoopFile, &GetCoopTrackName);
        unbeaten > 0 && m_pPrivateMatchButton)
    {
        auto* sash = new CNewSashNotification(m_pTextureManager, GetMainFont(), unbeaten);
        sash->SetXY(CoopSashPosition.x, CoopSashPosition.y);
        sash->SetScale(CoopSashScale, CoopSashScale);
        // As a child of the button the sash moves with it when ArrangeButtons sets the places.
        m_pPrivateMatchButton->AddChild(sash);
    }
    ArrangeButtons();
}

bool CCoopGameSelectPopup::IsOnline() const
{
    // Missing system pointers or a missing app count as offline. Any reachability other than
    // REACHABILITY_NONE counts as online.
    const CApp* app = m_pSystemPointers ? m_pSystemPointers->m_pApp : nullptr;
    return app && app->GetReachability() != REACHABILITY_NONE;
}

// The order of the tests matters. Medals comes before the network check and so works offline;
// unknown names leave before it and so raise no alert. The final else can then only be the private
// match.
void CCoopGameSelectPopup::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    const std::string& name = button->GetName();
    if (button == GetCloseButton())
    {
        if (m_pInput)
            m_pInput->Reset();
        ClosePopup();
    }
    else if (name == MedalsName)
        HideAndOpen(CoopTrackListScreen, nullptr);
    else if (name != QuickMatchName && name != PrivateMatchName && name != JoinMatchName)
        return;
    else if (!IsOnline())
        HideAndOpen(CAlertScreen::ScreenName,
                    [this]
                    {
                        // Runs inside HideAndOpen's callback, so the alert's texts are looked up
                        // only when it is about to open.
                        auto alert = std::make_unique<SAlertScreenData>();
                        alert->title = m_pLoc ? m_pLoc->GetText(CoopOfflineTitleText) : std::string();
                        alert->text = m_pLoc ? m_pLoc->GetText(CoopOfflineText) : std::string();
                        return alert;
                    });
    else if (name == QuickMatchName)
        HideAndOpen(CoopQuickMatchScreen, nullptr);
    else if (name == JoinMatchName)
        HideAndOpen(CoopJoinScreen, nullptr);
    else
        HostPrivateMatch();
}

// The popup hides its buttons and opens the child; a child the factory cannot make is logged
// and the buttons come back.
void CCoopGameSelectPopup::HideAndOpen(const std::string& name, std::function<std::unique_ptr<IScreenData>()> data)
{
    // The name and the data maker are captured by value because the callback may run after this
    // method has returned.
    HideAllButtons(
        [this, name, data = std::move(data)](int32_t)
        {
            // The packet lives only until the callback ends, so the opened child must not keep the
            // raw pointer it is given.
            const std::unique_ptr<IScreenData> packet = data ? data() : nullptr;
            if (!OpenInGamePopup(this, m_ScreenTable, name, m_pSystemPointers, packet.get()))
                ShowAllButtons();
        });
}

// Called only after IsOnline has returned true, which takes non-null system pointers. That is why
// m_pSystemPointers is used below without a test; a new caller has to make the same check.
void CCoopGameSelectPopup::HostPrivateMatch()
{
    STransitionScreenData settings;
    settings.targetPriority = 6.0f;
    settings.maximumTime = -1.0f;
    settings.killOthers = true;
    // A missing target would land on a fresh main menu: better to stay.
    std::unique_ptr<CPuffetsBaseScreen> screen(
        MakeScreenFromTable(m_ScreenTable, CoopTrackSelectionScreen, CurrentParadigm(), m_pSystemPointers));
    if (!screen)
    {
        // The buttons were not hidden on this path, so there is nothing to bring back and the
        // player can choose again.
        SKY_LOG("%s: \"%s\" cannot be made yet; the popup stays", GetName(), CoopTrackSelectionScreen);
        return;
    }
    if (!OpenThroughLoadingScreen(m_pSystemPointers->m_pScreenManager, m_pSystemPointers, std::move(screen),
                                  std::make_unique<SCoopTrackSelectData>(), std::move(settings)))
        return;
    // Reached only when the loading screen has opened. After a failure the popup must stay
    // visible, or the player would be left without it.
    HidePopup();
    ResetOpenPopupCount();
}

void CCoopGameSelectPopup::ChildScreenClosed(const std::string&, bool hidden)
{
    // A child that is merely hidden is still there, so the buttons stay away until it really
    // closes.
    if (!hidden)
        ShowAllButtons();
}

void CCoopGameSelectPopup::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    // Checked after the base class has handled the press. While a child is open or the popup is
    // still moving, the press does not close this popup.
    if (GetPopupState() != POPUP_STATIC || !GetChildren().empty())
        return;
    if (m_pInput)
        m_pInput->Reset();
    ClosePopup();
}
