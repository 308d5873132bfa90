/*
 * Shows the two copies of the player's profile as cards, this device's and the cloud's, and lets
 * the player copy one over the other or wipe either. An arrow, a delete button or an icon dropped
 * on the other card all end in ButtonPressed, which notes the pending action and asks for
 * confirmation. A yes wipes at once, or sets a state that makes Process do the copy after a short
 * delay. Process then waits until the cloud is no longer busy and redraws the cloud card. Card
 * contents are rebuilt from scratch on each refresh, so pointers to their buttons last only until
 * the next one.
 */
#include "Game/Screens/Generic/Menu/SaveDataScreen.h"

#include "BaseApplication/App.h"
#include "BaseApplication/Input.h"
#include "Events/EventManager.h"
#include "Game/Managers/DailyQuestManager.h"
#include "Game/Managers/PuffetvasionManager.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Networking/CloudSave/CloudSaveSystem.h"
#include "Platform/Core.h"
#include "Utilities/JSON/SaveFile.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <cmath>
#include <ctime>
#include <memory>

namespace
{
constexpr const char* SaveDataLayouts = "Assets/JSON/UILayout/";
constexpr const char* SaveDataSmallFont = "oetztype_22_grey_stroke";
constexpr const char* SaveDataTitleFont = "oetztype_30_black_stroke";
constexpr const char* SaveDataButtonSprite = "newshared_button";

constexpr uint32_t SaveDataTitleText = 346;
constexpr uint32_t LocalTitleText = 347;
constexpr uint32_t CloudTitleText = 348;
constexpr uint32_t SavedLabelText = 350;
constexpr uint32_t RankText = 417;
constexpr uint32_t CloudErrorText = 468;
constexpr uint32_t NoNetworkText = 3091;
constexpr uint32_t DownloadTitle = 118, DownloadText = 119;
constexpr uint32_t UploadTitle = 120, UploadText = 121;
constexpr uint32_t WipeCloudTitle = 122, WipeCloudText = 123;
constexpr uint32_t WipeLocalTitle = 130, WipeLocalText = 131;
constexpr const char* TroubleTitle = "LOC_CLOUD_TROUBLE_TITLE";
constexpr const char* DownloadFailedText = "LOC_CLOUD_DOWNLOAD_FAILED";
constexpr const char* UploadFailedText = "LOC_CLOUD_UPLOAD_FAILED";

// The cards stand 120 to the left and right of the centre, and their icons use the same offsets as
// their home positions.
constexpr float CardX = 120.0f;
constexpr float IconY = -15.0f;
const CRGBA LocalTitleColour(154, 212, 0, 255);
const CRGBA CloudTitleColour(225, 225, 225, 255);
const CRGBA ZedezoMoneyColour(154, 212, 0, 255);
const CRGBA TokensColour(255, 180, 0, 255);
const CRGBA RankColour(65, 175, 248, 255);
const CRGBA SaveDataWhite(255, 255, 255, 255);

// Distance in the plane of the screen; z is ignored.
float Distance(const CVec3& a, const CVec3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}
} // namespace

CSaveDataScreen::CSaveDataScreen(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    SetFlags(GetFlags() | FLAG_HOLD_INPUT);
    // The refresh is started before Init builds the cards, so they may first show the older state.
    // Process redraws the cloud card once the cloud is no longer busy.
    if (!IsCloudCopyUsable() || (Cloud() && Cloud()->GetStatusWord(0) != 0))
        StartRefresh();
}

CSaveDataScreen::~CSaveDataScreen() = default;

// Null without system pointers or a cloud system, so callers check it before use.
CCloudSaveSystem* CSaveDataScreen::Cloud() const
{
    return m_pSystemPointers ? m_pSystemPointers->m_pCloudSave : nullptr;
}

bool CSaveDataScreen::IsCloudCopyUsable() const
{
    const CCloudSaveSystem* cloud = Cloud();
    return cloud && cloud->IsUsable() && cloud->GetLastResult();
}

// False when there is no cloud system at all: the card then shows its title alone rather than an
// error. FillCloudError relies on this, since it uses Cloud() without a check.
bool CSaveDataScreen::HasCloudErrorWords() const
{
    const CCloudSaveSystem* cloud = Cloud();
    return cloud && (cloud->GetStatusWord(0) != 0 || cloud->GetStatusWord(1) != 0);
}

void CSaveDataScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    StartUsingAsset(CAssetBag::Texture, Sheet);
    StartUsingAsset(CAssetBag::Font, SaveDataSmallFont);
    StartUsingAsset(CAssetBag::Font, SaveDataTitleFont);
}

void CSaveDataScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    m_bInputToLayers = true;
    m_bProcessLayers = true;
    m_ButtonStyle.buttonSheet = "newshared";
    m_ButtonStyle.iconSheet = "shared_sheet";
    // The order matters: the arrows take the button style set above, RefreshCard needs the card
    // layouts and both arrows, and BuildCardIcons picks the cloud's sprite by the error flag that
    // the cloud refresh sets.
    CreateCardsAndArrows();
    CreateTitleFromLoc(SaveDataTitleText);
    CreateCloseButton("");
    RefreshCard(LocalCard);
    RefreshCard(CloudCard);
    BuildCardIcons();
}

void CSaveDataScreen::CreateCardsAndArrows()
{
    // Both cards are built from this one layout; what differs between them is added by
    // RefreshCard.
    SCompoundSprite* layout =
        m_pTextureManager ? m_pTextureManager->LoadCompound(SaveDataLayouts, CardLayout, false) : nullptr;
    for (int32_t card : {LocalCard, CloudCard})
    {
        m_CardLayouts[card] = new CCompoundSprite(CVec2(card == LocalCard ? -CardX : CardX, 0.0f), layout, nullptr);
        AddObject(m_CardLayouts[card], nullptr, true, 1);
    }
    auto* arrows = new CBasePositionableObject();
    arrows->SetXY(0.0f, -10.0f);
    AddObject(arrows, nullptr, true, 1);
    // The upload arrow points at the cloud card on the right, the download arrow at this device's.
    m_pUploadArrow = CreateArrow(58.0f, true);
    m_pDownloadArrow = CreateArrow(-22.0f, false);
    arrows->AddChild(m_pUploadArrow);
    arrows->AddChild(m_pDownloadArrow);
}

// Both arrows carry the same name, so ButtonPressed tells them apart by pointer. The upload arrow
// is the same icon flipped by a scale of -1 in x.
CMainButton* CSaveDataScreen::CreateArrow(float y, bool mirrored)
{
    auto* arrow = new CMainButton(m_pInput, this, ArrowName, "", FindButtonFrame("newshared", SaveDataButtonSprite),
                                  FindButtonFrame("shared_sheet", "back_icon_shared"), m_ButtonStyle);
    arrow->SetXY(0.0f, y);
    if (mirrored)
        arrow->SetScale(-1.0f, 1.0f);
    return arrow;
}

// Reads the card's record again and replaces everything drawn on it. The order is read, drop the
// old content, build the new, then set the arrows, which depend on the cloud card's error flag
// even when the local card is the one refreshed.
void CSaveDataScreen::RefreshCard(int32_t card)
{
    if (card == LocalCard)
        ReadLocalCard();
    else
        ReadCloudCard();
    CCompoundSprite* layout = m_CardLayouts[card];
    if (m_Contents[card])
    {
        // The content is taken off its layout before it is deleted, so the layout keeps no pointer
        // to it.
        layout->RemoveChild(m_Contents[card]);
        m_Contents[card]->DestroyChildren();
        delete m_Contents[card];
    }
    // The old buttons went with the content. FillRecord and FillCloudError set these pointers
    // again only if they create new buttons, so a card without a record has no delete button.
    m_DeleteButtons[card] = nullptr;
    if (card == CloudCard)
        m_pRefreshButton = nullptr;
    auto* content = new CBasePositionableObject();
    layout->AddChild(content);
    m_Contents[card] = content;
    AddCardText(*content, SaveDataTitleFont, CVec2(0.0f, -90.0f),
                m_pLoc ? m_pLoc->GetText(card == LocalCard ? LocalTitleText : CloudTitleText) : "",
                card == LocalCard ? LocalTitleColour : CloudTitleColour);
    if (card == CloudCard)
        m_bCloudError = HasCloudErrorWords();
    // An error takes precedence over a readable record. A cloud card with neither an error nor a
    // record keeps just its title.
    if (card == CloudCard && m_bCloudError)
        FillCloudError(*content);
    else if (m_Cards[card].valid)
        FillRecord(*content, card);
    // With a cloud error nothing can be copied in either direction; ProcessDrag refuses to pick up
    // an icon on the same flag.
    const bool copying = !m_bCloudError;
    for (CMainButton* arrow : {m_pUploadArrow, m_pDownloadArrow})
    {
        arrow->SetDisabled(!copying);
        arrow->SetAlphaRecursive(copying ? 1.0f : 0.5f, CColouredQuad::AllCorners);
    }
}

void CSaveDataScreen::ReadLocalCard()
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    SCardRecord& record = m_Cards[LocalCard];
    record = SCardRecord{};
    // This card counts as valid even without a profile; it then shows the record's default values.
    record.valid = true;
    if (!profile)
        return;
    record.zedezoMoney = profile->ZedezoMoney;
    record.tokens = profile->Tokens;
    record.rank = static_cast<uint64_t>(profile->Rank);
    record.saveTime = profile->DateTime;
    if (!m_pEventManager)
        return;
    // The other displays show the profile's values too.
    m_pEventManager->SendEvent(new CZedezoMoneyUpdated(static_cast<int64_t>(record.zedezoMoney)));
    m_pEventManager->SendEvent(new CTokensUpdated(record.tokens));
    m_pEventManager->SendEvent(new CRankUpdated());
}

void CSaveDataScreen::ReadCloudCard()
{
    SCardRecord& record = m_Cards[CloudCard];
    record = SCardRecord{};
    if (!IsCloudCopyUsable())
        return;
    // A peek: the copy's values only, nothing written and no other service called.
    CPlayerProfileV1 copy;
    copy.m_pSystemPointers = m_pSystemPointers;
    // A failed load leaves the record invalid, so the card gets neither values nor a delete
    // button.
    if (!copy.LoadCloudProfile(false))
        return;
    record.valid = true;
    record.zedezoMoney = copy.ZedezoMoney;
    record.tokens = copy.Tokens;
    record.rank = static_cast<uint64_t>(copy.Rank);
    record.saveTime = copy.DateTime;
}

// Offers a refresh button in place of the record. Without a network the text says so; otherwise it
// is the general error with the cloud's own status text in brackets on a second line.
void CSaveDataScreen::FillCloudError(CBasePositionableObject& content)
{
    std::string text;
    if (m_pLoc && m_pApp && m_pApp->GetReachability() == 0)
        text = m_pLoc->GetText(NoNetworkText);
    else if (m_pLoc)
        text = StringHelper::Format("%s\n(%s)", m_pLoc->GetText(CloudErrorText), Cloud()->GetStatusText());
    CTextObject* words = AddCardText(content, SaveDataSmallFont, CVec2(0.0f, 64.0f), text, SaveDataWhite);
    words->SetWrapWidth(true, 100.0f);
    m_pRefreshButton = AddIconButton(content, RefreshName, "reconnect_icon", CVec2(70.0f, 90.0f));
    m_pRefreshButton->SetScale(0.5f, 0.5f);
}

void CSaveDataScreen::FillRecord(CBasePositionableObject& content, int32_t card)
{
    const SCardRecord& record = m_Cards[card];
    auto addIcon = [&](const char* sprite, CVec2 at)
    {
        auto* icon = new CSprite(FindButtonFrame("shared_sheet", sprite), false, at.x, at.y);
        icon->SetScale(0.5f, 0.5f);
        content.AddChild(icon);
    };
    addIcon("zedezo_money_icon_shared", CVec2(38.0f, -60.0f));
    // Printed as a plain number without separators: 1500 becomes "$1500".
    AddCardText(content, SaveDataSmallFont, CVec2(41.0f, -47.0f),
                StringHelper::Format("$%llu", static_cast<unsigned long long>(record.zedezoMoney)), ZedezoMoneyColour);
    addIcon("tokens_icon_shared", CVec2(-50.0f, -60.0f));
    AddCardText(content, SaveDataSmallFont, CVec2(-50.0f, -47.0f),
                StringHelper::Format("%llu", static_cast<unsigned long long>(record.tokens)), TokensColour);
    // The record holds the rank as 64 bits; it is narrowed back to an int for the format calls
    // below.
    const int32_t rank = static_cast<int32_t>(record.rank);
    AddCardText(content, SaveDataSmallFont, CVec2(0.0f, 20.0f),
                m_pLoc ? StringHelper::Format(m_pLoc->GetText(RankText), rank) : "", RankColour);
    AddCardText(content, SaveDataSmallFont, CVec2(0.0f, 50.0f),
                m_pLoc ? StringHelper::Format(m_pLoc->GetText(SavedLabelText), rank) : "", SaveDataWhite);
    AddCardText(content, SaveDataSmallFont, CVec2(0.0f, 64.0f), FormatSaveTime(record.saveTime), SaveDataWhite);
    m_DeleteButtons[card] = AddIconButton(content, DeleteName, "delete_icon", CVec2(0.0f, 110.0f));
}

CTextObject* CSaveDataScreen::AddCardText(CBasePositionableObject& content, const std::string& font, CVec2 at,
                                          const std::string& text, const CRGBA& colour)
{
    auto* object = new CTextObject(at, m_pFontManager ? m_pFontManager->GetFont(font) : nullptr, text);
    object->SetColour(colour, 0);
    content.AddChild(object);
    return object;
}

// The icon is a child at the button's centre, so it moves and scales with the button. Presses
// reach this screen's ButtonPressed through the tap delegate.
CSpriteButton* CSaveDataScreen::AddIconButton(CBasePositionableObject& content, const char* name, const char* icon,
                                              CVec2 at)
{
    auto* button =
        new CSpriteButton(m_pInput, name, FindButtonFrame("newshared", SaveDataButtonSprite), true, at.x, at.y);
    RegisterButtonTapDelegate(*button, this);
    button->AddChild(new CSprite(FindButtonFrame(Sheet, icon), false, 0.0f, 0.0f));
    content.AddChild(button);
    return button;
}

// Gives the time in UTC, not in the device's zone. tm_year counts from 1900 and tm_mon from 0,
// hence the additions. The month is padded and the day is not: 0 seconds gives "1970/01/1
// (00:00)".
std::string CSaveDataScreen::FormatSaveTime(int64_t utcSeconds)
{
    const std::time_t time = static_cast<std::time_t>(utcSeconds);
    std::tm calendar{};
    gmtime_r(&time, &calendar);
    return StringHelper::Format("%d/%02d/%d (%02d:%02d)", calendar.tm_year + 1900, calendar.tm_mon + 1,
                                calendar.tm_mday, calendar.tm_hour, calendar.tm_min);
}

// Replaces both icons with new ones at their home positions, which also picks up a change of the
// cloud's error state. They belong to the foreground layer rather than to the cards, so they can
// cross from one card to the other and are not destroyed by RefreshCard.
void CSaveDataScreen::BuildCardIcons()
{
    for (int32_t card : {LocalCard, CloudCard})
    {
        if (m_Icons[card])
        {
            RemoveObject(m_Icons[card]);
            delete m_Icons[card];
        }
        const char* sprite = card == LocalCard ? "save_icon" : m_bCloudError ? "icloud_unavailable_icon" : "icloud_icon";
        m_IconHomes[card] = CVec2(card == LocalCard ? -CardX : CardX, IconY);
        m_Icons[card] = new CSprite(FindButtonFrame(Sheet, sprite), false, m_IconHomes[card].x, m_IconHomes[card].y);
        AddObject(m_Icons[card], GetForegroundLayer(), true, 1);
    }
    // A drag under way held one of the icons just deleted, so it ends here.
    m_DraggedIcon = -1;
}

// Texts come in child order and sprites are skipped. A card with a record gives its title, money,
// tokens, rank, saved label and time.
std::vector<std::string> CSaveDataScreen::GetCardTexts(int32_t card) const
{
    std::vector<std::string> texts;
    if (m_Contents[card])
        for (const CBasePositionableObject& child : m_Contents[card]->GetChildren())
            if (const auto* text = dynamic_cast<const CTextObject*>(&child))
                texts.push_back(text->GetText());
    return texts;
}

void CSaveDataScreen::ProcessInput(const GameTime& time)
{
    CPopupScreenBase::ProcessInput(time);
    if (m_iState != POPUP_STATIC || !m_pInput)
        return;
    ProcessDrag();
    // Icons are drawn home only when idle. During a copy Process pulls one towards the centre, and
    // the two movements would work against each other.
    if (m_DraggedIcon == -1 && m_State == STATE_IDLE)
        GlideHome();
}

// Follows one touch from pick-up to drop. An icon is taken when the touch begins closer to its
// centre than its full width: one 40 wide can be caught from up to 40 away.
void CSaveDataScreen::ProcessDrag()
{
    const CVec2 touch = ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_CURRENT));
    const CVec3 at(touch.x, touch.y, 0.0f);
    if (!m_bCloudError && m_DraggedIcon == -1 && m_pInput->TouchHasFlags(0, TOUCH_BEGAN))
        for (int32_t card : {LocalCard, CloudCard})
            if (Distance(m_Icons[card]->GetAbsolutePosition(), at) < m_Icons[card]->GetScaledW())
                m_DraggedIcon = card; // the cloud icon wins when both are near
    if (m_DraggedIcon == -1)
        return;
    CSprite& icon = *m_Icons[m_DraggedIcon];
    if (m_pInput->TouchHasFlags(0, TOUCH_DOWN))
    {
        const CVec3 parent = icon.GetAbsolutePosition();
        // The icon's own position is relative to its parent, so it is moved by the difference
        // between the touch and its absolute position. With the icon at 100 on screen and the
        // touch at 110, a local x of 20 becomes 30.
        icon.SetXY(icon.GetX() + at.x - parent.x, icon.GetY() + at.y - parent.y);
    }
    if (!m_pInput->TouchHasFlags(0, TOUCH_ENDED))
        return;
    // The cards are numbered 0 and 1, so this gives the opposite one.
    const int32_t other = 1 - m_DraggedIcon;
    const bool dropped =
        Distance(icon.GetAbsolutePosition(), m_Contents[other]->GetAbsolutePosition()) < m_Icons[other]->GetScaledW();
    // Cleared whether or not the drop hit, so that an icon that missed can glide home.
    m_DraggedIcon = -1;
    if (dropped)
    {
        SButtonCB callback;
        // A drop counts as a press of the matching arrow and so asks the same question before
        // anything is copied.
        ButtonPressed(other == CloudCard ? m_pUploadArrow : m_pDownloadArrow, callback);
    }
}

void CSaveDataScreen::GlideHome()
{
    for (int32_t card : {LocalCard, CloudCard})
        GlideTowards(*m_Icons[card], m_IconHomes[card]);
}

// Covers half of the remaining way on each call: from 80 away to 40, 20, then 10. The speed
// therefore follows the frame rate rather than the elapsed time.
void CSaveDataScreen::GlideTowards(CSprite& icon, CVec2 target)
{
    icon.SetXY(icon.GetX() + (target.x - icon.GetX()) * 0.5f, icon.GetY() + (target.y - icon.GetY()) * 0.5f);
}

void CSaveDataScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    // Needed for more than the name below: the delete button pointers can be null, and a null
    // button would match one of them and ask to wipe.
    if (!button)
        return;
    const std::string& name = button->GetName();
    if (button == m_pCloseButton)
        PressClose();
    else if (button == m_pUploadArrow)
    {
        // The action is noted before the question is asked; Confirmed reads it when the yes button
        // reports back, and a no clears it.
        m_PendingTransfer = TRANSFER_UPLOAD;
        Ask(UploadTitle, UploadText);
    }
    else if (button == m_pDownloadArrow)
    {
        m_PendingTransfer = TRANSFER_DOWNLOAD;
        Ask(DownloadTitle, DownloadText);
    }
    else if (button == m_DeleteButtons[CloudCard])
    {
        m_PendingWipe = WIPE_CLOUD;
        Ask(WipeCloudTitle, WipeCloudText);
    }
    else if (button == m_DeleteButtons[LocalCard])
    {
        m_PendingWipe = WIPE_LOCAL;
        Ask(WipeLocalTitle, WipeLocalText);
    }
    else if (name == CConfirmationScreen::NoName)
    {
        m_PendingTransfer = TRANSFER_NONE;
        m_PendingWipe = WIPE_NONE;
    }
    else if (name == CConfirmationScreen::YesName)
        Confirmed();
    else if (name == RefreshName)
        StartRefresh();
}

// The question opens only when the buttons have been hidden, so its text ids are kept in members
// until the callback needs them.
void CSaveDataScreen::Ask(uint32_t title, uint32_t text)
{
    m_ConfirmTitle = title;
    m_ConfirmText = text;
    HideAllButtons([this](int32_t) { OpenConfirmation(); });
}

void CSaveDataScreen::OpenConfirmation()
{
    const SConfirmationScreenData data(this, m_pLoc ? m_pLoc->GetText(m_ConfirmTitle) : "",
                                       m_pLoc ? m_pLoc->GetText(m_ConfirmText) : "");
    // If the question cannot open, no answer will come: the pending action is dropped and the
    // buttons are brought back, or the popup would stay without them.
    if (!OpenChildScreen(this, CConfirmationScreen::ScreenName, m_pSystemPointers, &data, 0, -1.0f))
    {
        m_PendingTransfer = TRANSFER_NONE;
        m_PendingWipe = WIPE_NONE;
        ShowAllButtons();
    }
}

void CSaveDataScreen::Confirmed()
{
    if (m_PendingTransfer != TRANSFER_NONE)
    {
        // The pending transfer's value is used directly as the state, so TRANSFER_UPLOAD and
        // TRANSFER_DOWNLOAD must stay equal to STATE_UPLOAD and STATE_DOWNLOAD, which Process
        // switches on.
        m_State = m_PendingTransfer;
        // Process measures CopyDelay from this moment.
        m_fStateTimer = 0.0f;
        m_PendingTransfer = TRANSFER_NONE;
    }
    // Wipes run right here, unlike the copies, which wait for Process.
    if (m_PendingWipe == WIPE_CLOUD)
        WipeCloud();
    else if (m_PendingWipe == WIPE_LOCAL)
        WipeLocal();
    m_PendingWipe = WIPE_NONE;
}

// Only asks for the refresh and sets the state; the cards are not touched here, so the refresh
// button is not destroyed during its own press. Without a cloud system the next Process simply
// returns to idle.
void CSaveDataScreen::StartRefresh()
{
    m_State = STATE_REFRESHING;
    m_fStateTimer = 0.0f;
    if (CCloudSaveSystem* cloud = Cloud())
        cloud->Refresh();
}

void CSaveDataScreen::ChildScreenClosed(const std::string&, bool hiddenOnly)
{
    if (hiddenOnly)
        return;
    // The loading screen hid nothing: only a question brings the buttons back.
    if (AreButtonsHidden())
        ShowAllButtons();
    // New icons stand at their homes again, wherever a drag or a copy had left the old ones.
    BuildCardIcons();
}

void CSaveDataScreen::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    if (m_iState == POPUP_STATIC)
        for (CSprite* icon : m_Icons)
            icon->SetScale(1.0f, 1.0f);
    m_fStateTimer += time.deltaSeconds;
    switch (m_State)
    {
    case STATE_WAITING:
    case STATE_REFRESHING:
        // A missing cloud system counts as not busy, so the wait ends at once.
        if (!Cloud() || !Cloud()->IsBusy())
        {
            RefreshCard(CloudCard);
            m_State = STATE_IDLE;
            m_fStateTimer = 0.0f;
            // The refresh may have changed the error flag, which decides the cloud icon's sprite.
            BuildCardIcons();
        }
        break;
    case STATE_UPLOAD:
        // The icon lives in the foreground layer: the card content's origin is the popup's centre.
        GlideTowards(*m_Icons[LocalCard], CVec2(0.0f, 0.0f));
        // The delay leaves the icon time to glide before the copy starts. Upload and Download both
        // change the state, so each runs once per confirmation.
        if (m_fStateTimer > CopyDelay)
            Upload();
        break;
    case STATE_DOWNLOAD:
        GlideTowards(*m_Icons[CloudCard], CVec2(0.0f, 0.0f));
        if (m_fStateTimer > CopyDelay)
            Download();
        break;
    default:
        break;
    }
}

void CSaveDataScreen::Upload()
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!profile || !profile->SaveToCloud())
        Alert(UploadFailedText);
    // Set after a failure too: it keeps Process from uploading again in the next frame and has the
    // cloud card redrawn when the cloud is free.
    m_State = STATE_WAITING;
    OpenLoadingScreen();
}

// Loads the cloud's copy into the live profile, where ReadCloudCard only peeks into a temporary
// one. The quests are updated after the load and whether or not it succeeded; the local card is
// redrawn later, in StartLoading.
void CSaveDataScreen::Download()
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    const bool loaded = profile && profile->LoadCloudProfile(true);
    if (CDailyQuestManager* quests = m_pSystemPointers ? m_pSystemPointers->m_pDailyQuestManager : nullptr)
        quests->UpdateQuests(true);
    // Only a profile that came from the cloud ends the games in progress of the one it replaced,
    // and the invasion follows the day of its record.
    if (loaded)
        RemoveGameSaves();
    else
        Alert(DownloadFailedText);
    m_State = STATE_WAITING;
    if (m_pEventManager)
        m_pEventManager->SendEvent(new CRankUpdated());
    OpenLoadingScreen();
}

CBaseFileIO* CSaveDataScreen::FileIO() const
{
    return m_pSystemPointers ? m_pSystemPointers->m_pFileIO : nullptr;
}

void CSaveDataScreen::WipeCloud()
{
    // A fresh profile of its own file, handed to the cloud and then removed: the documents keep
    // no stray profile.
    CPlayerProfileV1 fresh;
    fresh.m_fileName = CloudWipeFile;
    CCloudSaveSystem* cloud = Cloud();
    CBaseFileIO* fileIO = FileIO();
    // The import runs only if the fresh profile was written; a failed write or a missing service
    // raises the alert instead.
    if (fileIO && cloud && fresh.Flush(fileIO))
        cloud->ImportFile(CloudWipeFile);
    else
        Alert(UploadFailedText);
    // Runs after a failed write as well, so no partial file stays behind. Since it follows
    // directly, ImportFile must be done with the file when it returns.
    if (fileIO)
        CSaveFile(fileIO, CloudWipeFile).Delete();
    // Redraws the card at once; the waiting state below has it redrawn when the cloud has
    // finished.
    RefreshCard(CloudCard);
    m_State = STATE_WAITING;
    m_fStateTimer = 0.0f;
}

// Writes a fresh profile over the live profile's file and then reloads the live object from it.
// The object itself stays in place, so pointers to it elsewhere remain valid.
void CSaveDataScreen::WipeLocal()
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    CBaseFileIO* fileIO = FileIO();
    if (profile && fileIO)
    {
        CPlayerProfileV1 fresh;
        fresh.m_fileName = profile->m_fileName;
        if (!fresh.Flush(fileIO))
            SKY_LOG("The fresh profile could not be written over %s", profile->m_fileName);
        // The system pointers need no check here: a profile was found through them.
        if (CDailyQuestManager* quests = m_pSystemPointers->m_pDailyQuestManager)
            quests->ClearActiveQuests();
        profile->Load(fileIO, true);
        // After the reload, so that the invasion reads the fresh profile rather than the wiped one.
        RemoveGameSaves();
        profile->m_bReverseActive = false;
    }
    RefreshCard(LocalCard);
    m_State = STATE_WAITING;
    m_fStateTimer = 0.0f;
}

// Deletes the saved games of the three kinds below and lets the invasion read the profile again,
// so the profile must already have its new content when this is called. Without file access
// neither step happens.
void CSaveDataScreen::RemoveGameSaves()
{
    CBaseFileIO* fileIO = FileIO();
    if (!fileIO)
        return;
    for (int32_t type : {StandardGame, OdysseyGame, PuffetvasionGame})
        CGameProfile::DeleteSave(fileIO, type);
    // The invasion's day follows the profile that now stands.
    if (CPuffetvasionManager* invasion = m_pSystemPointers->m_pPuffetvasionManager)
        invasion->LoadFromProfile();
}

void CSaveDataScreen::OpenLoadingScreen()
{
    STransitionScreenData wait;
    // This screen is itself the loader, so the loading screen calls back into StartLoading below.
    wait.loader = this;
    // Keeps this popup open beneath the loading screen; it is the loader and must outlive it.
    wait.killOthers = false;
    OpenChildScreen(this, CTransitionScreen::FactoryName, m_pSystemPointers, &wait, 0, -1.0f);
}

// Redraws both cards while the loading screen is up, which is where a downloaded profile's values
// reach the local card. The waiting state then has Process redraw the cloud card when the cloud is
// free.
void CSaveDataScreen::StartLoading()
{
    RefreshCard(LocalCard);
    RefreshCard(CloudCard);
    BuildCardIcons();
    m_State = STATE_WAITING;
}

// The message comes first and the title second. Without the localisation object the ids themselves
// are shown.
void CSaveDataScreen::Alert(const char* textId) const
{
    CCore::ShowAlert(m_pLoc ? m_pLoc->GetText(textId) : std::string(textId),
                     m_pLoc ? m_pLoc->GetText(TroubleTitle) : std::string(TroubleTitle));
}

// Maps a fixed name to a button of this popup. An unknown name, or a delete button whose card has
// no record, leaves the target null for FindButtonPoint.
bool CSaveDataScreen::FindTouchTarget(const std::string& name, CVec2& point) const
{
    CBasePositionableObject* target = nullptr;
    if (name == "UploadArrow")
        target = m_pUploadArrow;
    else if (name == "DownloadArrow")
        target = m_pDownloadArrow;
    else if (name == "DeleteLocal")
        target = m_DeleteButtons[LocalCard];
    else if (name == "DeleteCloud")
        target = m_DeleteButtons[CloudCard];
    return FindButtonPoint(target, point);
}

void CSaveDataScreen::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    // Closes only when the popup is at rest and no question or loading screen is open over it,
    // since those report back to this screen.
    if (!HasOpenChildScreen() && m_iState == POPUP_STATIC)
        PressClose();
}

void CSaveDataScreen::PressClose()
{
    ClosePopup();
    if (m_pInput)
        m_pInput->Reset();
}
