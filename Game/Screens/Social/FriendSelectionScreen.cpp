/*
 * Lets the player tick friends in a list and sends them a score or achievement challenge. Init
 * takes the friends and the challenge from its packet and builds one row for each friend the game
 * service can name. A row can be toggled in two ways, by a tap the list reports or by a touch that
 * ends on its box, and m_TappedIndex keeps one touch from doing both. Send reads the selection
 * back from the rows, which are the only place it is kept.
 */
#include "Game/Screens/Social/FriendSelectionScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Objects/UI/SocialScrollerItems.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/ScreenInfo.h"

namespace
{
constexpr const char* FriendFonts[] = {"oetztype_24", "oetztype_30_black_stroke", "oetztype_44"};
constexpr const char* FriendBoxSheet = "newshared";
} // namespace

CFriendSelectionScreen::CFriendSelectionScreen(CGameSystemPointers* pointers) : CSocialListPopup(ScreenName, pointers)
{
}

CFriendSelectionScreen::~CFriendSelectionScreen()
{
    TearDownList(m_Rows);
}

void CFriendSelectionScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    for (const char* font : FriendFonts)
        StartUsingAsset(CAssetBag::Font, font);
}

void CFriendSelectionScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    // Without a fitting packet the members stay as they were; if there are no friend ids, only the
    // title for that case is shown, with no arrows or send button.
    if (const auto* packet = dynamic_cast<const SFriendSelectionScreenData*>(data))
    {
        m_FriendIds = packet->friendIds;
        m_Score = packet->score;
        m_Achievement = packet->achievement;
        m_bReleaseAvatarsOnClose = packet->releaseAvatarsOnClose;
    }
    CreateCloseButton("");
    TearDownList(m_Rows);
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    MakeList(static_cast<float>(screen.width / 2), 0.0f);
    // With the main layer at 0 and pictures 60 high, the list is placed at 140.
    m_pList->SetY(m_pMainLayer->GetY() + 80.0f + m_PictureH);

    // On a screen 640 high the centre of the button row is at 290. Layout and style are set before
    // the buttons are made and arranged.
    m_ButtonRowLayout.centre = CVec2(0.0f, static_cast<float>(screen.height / 2) - 30.0f);
    m_ButtonStyle.buttonSheet = "newshared";
    m_ButtonStyle.iconSheet = "achievements";
    m_ButtonStyle.colour = CRGBA(255, 255, 255, 255);

    if (m_FriendIds.empty())
        CreateTitleFromLoc(TitleWithoutFriends);
    else
    {
        BuildRows();
        // BuildRows can drop every id, so the title goes by the rows and not by m_FriendIds.
        CreateTitleFromLoc(m_Rows.empty() ? TitleWithoutFriends : TitleWithFriends);
        MakeArrows("NextFriend", "PrevFriend");
        m_pSendButton = AddLockableButton("SendChallenge", "newshared_button_wide", "",
                                          m_pLoc ? m_pLoc->GetText(SendText) : "", 0.0f, 0.0f);
    }
    m_pList->SetScrollPosition(0.0f);
    ArrangeButtons();
    // Comes after the scroll position is set, so that the first photos are counted before the
    // first Process.
    m_Upkeep.Run(m_pGameCenter, m_pTextureManager, m_Rows);
}

void CFriendSelectionScreen::BuildRows()
{
    if (!m_pGameCenter)
        return;
    for (const std::string& id : m_FriendIds)
    {
        const SPlayerInfo player = m_pGameCenter->GetFriendInfo(id);
        // A friend without an alias gets no row, so an index into m_Rows is not an index into
        // m_FriendIds. It does match the list's items, since both are filled together.
        if (player.alias.empty())
            continue;
        CFriendScrollerItem* row = MakeRow(player);
        m_pList->AddItem(row);
        m_Rows.push_back(row);
    }
}

CFriendScrollerItem* CFriendSelectionScreen::MakeRow(const SPlayerInfo& player)
{
    CColouredQuad* bar = MakeBar(m_PictureW / 2.5f);
    // A bar 220 wide puts the name at -100. It is the row's only text, so it is centred
    // vertically.
    CTextObject* name = MakeRowText(bar->GetScaledW() / -2.2f, player.alias, SPRITE_ALIGN_CENTRE);
    auto frame = [this](const char* sprite)
    { return m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(FriendBoxSheet, sprite) : nullptr; };
    // The box's place grows with the picture width: a width of 100 gives 320.
    auto* box = new CSprite(frame("newshared_box"), false, 3.2f * m_PictureW, 0.0f);
    auto* tick = new CSprite(frame("newshared_box_selected"), false, 0.0f, 0.0f);
    return new CFriendScrollerItem(bar, MakePlaceholder(), MakeAvatar(player.playerId), player, box, tick, name);
}

void CFriendSelectionScreen::Uninit()
{
    CPopupScreenBase::Uninit();
    TearDownList(m_Rows);
    ForgetArrows();
    // Process and ProcessInput both use this pointer, so it must not outlast the popup's contents.
    m_pSendButton = nullptr;
    if (m_pInput)
        m_pInput->Reset();
}

void CFriendSelectionScreen::ProcessInput(const GameTime& time)
{
    CPopupScreenBase::ProcessInput(time);
    // Cleared before the list takes input, so that a row tapped in an earlier frame is not passed
    // over below.
    m_TappedIndex = -1;
    if (!TakeListInput(time, m_pSendButton))
        return;
    ToggleRowsUnderEndedTouch();
    SettleList();
}

// Catches touches that end on a row's box without the list having reported a tap on that row. If
// the list reports row 2, ItemTapped has already toggled it, and toggling it here as well would
// undo that, so only the other rows are tried.
void CFriendSelectionScreen::ToggleRowsUnderEndedTouch()
{
    // Looks at the first touch only, and only in a frame where it has ended.
    if (!m_pInput || !m_pInput->TouchHasFlags(0, TOUCH_ENDED))
        return;
    const CVec2 end = ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_ENDED));
    for (size_t i = 0; i < m_Rows.size(); ++i)
        if (static_cast<int32_t>(i) != m_TappedIndex)
            m_Rows[i]->ToggleIfBoxHit(end);
}

void CFriendSelectionScreen::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    if (!m_pList)
        return;
    // The send button is processed only in frames where ProcessList returns false.
    if (!ProcessList(time) && m_pSendButton)
        m_pSendButton->Process(time);
    m_Upkeep.Run(m_pGameCenter, m_pTextureManager, m_Rows);
}

void CFriendSelectionScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    // The arrows are tried first, by name; StepList returns true when the button was one of them.
    if (!button || StepList(button->GetName()))
        return;
    if (button->GetName() == "SendChallenge")
        Send();
    else if (button == m_pCloseButton)
        ClosePopup();
}

void CFriendSelectionScreen::Send()
{
    std::vector<std::string> ids;
    for (const CFriendScrollerItem* row : m_Rows)
        if (row->IsSelected())
            ids.push_back(row->GetPlayer().playerId);
    // The filled identifiers decide what is sent: both filled sends both challenges, and with
    // neither filled nothing is sent and the popup stays open.
    const bool achievement = !m_Achievement.identifier.empty();
    const bool score = !m_Score.leaderboardId.empty();
    if (m_pGameCenter && achievement)
        m_pGameCenter->IssueAchievementChallengeToPlayers(ids, m_Achievement,
                                                          m_pLoc ? m_pLoc->GetText(AchievementMessage) : "");
    if (m_pGameCenter && score)
        m_pGameCenter->IssueScoreChallengeToPlayers(ids, m_Score, m_pLoc ? m_pLoc->GetText(ScoreMessage) : "");
    if (achievement || score)
        ClosePopup();
}

void CFriendSelectionScreen::ItemTapped(CDynamicScroller*, int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(m_Rows.size()))
        return;
    m_Rows[index]->ToggleSelected();
    // Remembered so that ToggleRowsUnderEndedTouch leaves this row alone in the same frame.
    m_TappedIndex = index;
}

bool CFriendSelectionScreen::FindTouchTarget(const std::string& name, CVec2& point) const
{
    // Aliases need not be unique, so the first row whose box can be reached wins. The point is the
    // centre of the box, not of the row, because a touch ending there toggles the friend.
    for (const CFriendScrollerItem* row : m_Rows)
        if (row->GetPlayer().alias == name && IsRowPointReachable(row->GetBoxCentre()))
        {
            point = row->GetBoxCentre();
            return true;
        }
    return false;
}
