/*
 * Lists the received challenges and turns a tap on one into a move to the screen where it can be
 * met. BuildList makes the whole list anew, both from Init and when the game service reports a
 * reload, so the rows, arrows and title can change while the popup is open. Each frame moves the
 * list and then runs the photo upkeep over the same rows. ItemTapped picks one of two answers, and
 * both reuse a screen that is already open before they open a new one.
 */
#include "Game/Screens/Social/ChallengeSelectionScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Objects/UI/SocialScrollerItems.h"
#include "Game/Screens/ScreenFactory.h"
#include "Game/Screens/Social/HallOfFameLeaderboardsScreen.h"
#include "Game/Screens/Social/HallOfFameScreen.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Render/RenderSystem.h"
#include "Loc/Loc.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <memory>


CChallengeSelectionScreen::CChallengeSelectionScreen(CGameSystemPointers* pointers)
    : CSocialListPopup(ScreenName, pointers)
{
}

CChallengeSelectionScreen::~CChallengeSelectionScreen()
{
    // The service would otherwise go on calling OnChallengesLoaded on a destroyed screen.
    if (m_pGameCenter)
        m_pGameCenter->RemoveDelegate(this);
    TearDownList(m_Rows);
}

void CChallengeSelectionScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    StartUsingAsset(CAssetBag::Font, "oetztype_24");
}

void CChallengeSelectionScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    if (const auto* packet = dynamic_cast<const SChallengeSelectionScreenData*>(data))
        m_bReleaseAvatarsOnClose = packet->releaseAvatarsOnClose;
    CreateCloseButton("");
    BuildList();
    if (m_pGameCenter)
        m_pGameCenter->AddDelegate(this);
}

// Goes through the addresses of the members so that each one is null after its delete, and
// BuildList can run again with or without making new arrows.
void CChallengeSelectionScreen::DeleteArrows()
{
    for (CSpriteButton** arrow : {&m_pNextButton, &m_pPreviousButton})
        if (*arrow)
        {
            (*arrow)->DestroyChildren();
            delete std::exchange(*arrow, nullptr);
        }
}

void CChallengeSelectionScreen::BuildList()
{
    // Rows, arrows, a running move and the settled index all belong to the old list, so they are
    // cleared before the new list is made.
    TearDownList(m_Rows);
    DeleteArrows();
    m_Move.Cancel();
    m_SettledIndex = 0;
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    MakeList(static_cast<float>(screen.width / 2), 0.0f);
    m_ButtonStyle.colour = CRGBA(255, 204, 0, 255);

    // Without a game service the list is treated as empty: it gets the title for no challenges,
    // and no arrows.
    const std::vector<SChallengeInfo> challenges =
        m_pGameCenter ? m_pGameCenter->GetReceivedChallenges() : std::vector<SChallengeInfo>();
    if (challenges.empty())
        SetOrCreateTitle(NoChallengesTitle);
    else
    {
        for (const SChallengeInfo& challenge : challenges)
        {
            CChallengeScrollerItem* row = MakeRow(challenge);
            m_pList->AddItem(row);
            // Kept in the same order as the list's items, because ItemTapped uses the list's index
            // on m_Rows.
            m_Rows.push_back(row);
        }
        SetOrCreateTitle(Title);
        MakeArrows("NextChallenge", "PrevChallenge");
    }
    m_pList->SetScrollPosition(0.0f);
}

void CChallengeSelectionScreen::SetOrCreateTitle(uint32_t text)
{
    // The first build creates the title; a rebuild finds it there and only changes its text.
    if (GetTitle())
        SetTitleFromLoc(text);
    else
        CreateTitleFromLoc(text);
}

std::string CChallengeSelectionScreen::DetailOf(const SChallengeInfo& challenge) const
{
    if (!m_pLoc)
        return "";
    if (challenge.isAchievement)
        return m_pLoc->GetText(AchievementDetail) +
               (m_pGameCenter ? m_pGameCenter->GetAchievementDescription(challenge.targetId).title : "");
    // The localised text is the format string, so each translation must take the score as a long
    // long.
    return StringHelper::Format(m_pLoc->GetText(ScoreDetail), static_cast<long long>(challenge.score));
}

CChallengeScrollerItem* CChallengeSelectionScreen::MakeRow(const SChallengeInfo& challenge)
{
    CColouredQuad* bar = MakeBar(m_PictureW / 2.0f);
    // A bar 440 wide gives -200, a little less than half its width. Both texts share this x and
    // differ in their vertical alignment, which keeps them apart.
    const float x = bar->GetScaledW() / -2.2f;
    CTextObject* name = MakeRowText(x, challenge.challengerName, SPRITE_ALIGN_BOTTOM);
    CTextObject* detail = MakeRowText(x, DetailOf(challenge), SPRITE_ALIGN_TOP);
    return new CChallengeScrollerItem(bar, MakePlaceholder(), MakeAvatar(challenge.challengerId), challenge, name,
                                      detail);
}

void CChallengeSelectionScreen::Uninit()
{
    CPopupScreenBase::Uninit();
    TearDownList(m_Rows);
    ForgetArrows();
    if (m_pInput)
        m_pInput->Reset();
}

void CChallengeSelectionScreen::OnChallengesLoaded()
{
    BuildList();
    // Run at once, so that the new rows' photos are counted without waiting for the next Process.
    m_Upkeep.Run(m_pGameCenter, m_pTextureManager, m_Rows);
}

void CChallengeSelectionScreen::ProcessInput(const GameTime& time)
{
    CPopupScreenBase::ProcessInput(time);
    // The null stands for the extra button that this list does not have.
    if (TakeListInput(time, nullptr))
        SettleList();
}

void CChallengeSelectionScreen::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    // The list moves first, so that the upkeep counts the rows as they stand after the move.
    ProcessList(time);
    m_Upkeep.Run(m_pGameCenter, m_pTextureManager, m_Rows);
}

void CChallengeSelectionScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button || StepList(button->GetName()))
        return;
    if (button == m_pCloseButton)
        ClosePopup();
}

void CChallengeSelectionScreen::ItemTapped(CDynamicScroller*, int32_t index)
{
    // A tap counts only while the popup is at rest, and an index outside the rows is ignored.
    if (m_Rows.empty() || m_iState != POPUP_STATIC || index < 0 || index >= static_cast<int32_t>(m_Rows.size()))
        return;
    // A copy, so the answer does not depend on the row while screens are opened and this popup
    // closes.
    const SChallengeInfo challenge = m_Rows[index]->GetChallenge();
    if (challenge.isAchievement)
        AnswerAchievementChallenge(challenge.targetId);
    else
        AnswerScoreChallenge();
}

// Tries three ways in order: switch leaderboards that are already open to the friends' scores, add
// leaderboards as a child of an open hall of fame, or go there through the loading screen. Each
// way ends by closing this popup.
void CChallengeSelectionScreen::AnswerScoreChallenge()
{
    CBaseScreen* root = m_pScreenManager;
    CBaseScreen* hallOfFame = root ? root->FindScreen(CHallOfFameScreen::ScreenName) : nullptr;
    if (auto* boards = dynamic_cast<CHallOfFameLeaderboardsScreen*>(
            root ? root->FindScreen(CHallOfFameLeaderboardsScreen::ScreenName) : nullptr))
    {
        boards->ShowFriendsLeaderboard();
        ClosePopup();
        return;
    }
    // Lives on the stack, so the child screen must take what it needs before this method returns;
    // the loading screen gets a copy of its own on the heap.
    SHallOfFameLeaderboardScreenData packet;
    packet.friendsOnly = true;
    if (hallOfFame)
    {
        if (CPuffetsBaseScreen* boards =
                MakeScreenFromTable(m_ScreenTable, CHallOfFameLeaderboardsScreen::ScreenName, CurrentParadigm(),
                                    m_pSystemPointers))
            hallOfFame->AddChildScreen(boards, &packet, 0, -1.0f);
        // Set before ClosePopup, and only on this path, where the hall of fame stays open beneath
        // the leaderboards.
        m_bNotifyParent = false;
        ClosePopup();
        return;
    }
    OpenThroughLoadingScreen(root, m_pSystemPointers, CHallOfFameLeaderboardsScreen::ScreenName,
                             std::make_unique<SHallOfFameLeaderboardScreenData>(packet), STransitionScreenData());
    ClosePopup();
}

// An open hall of fame is scrolled in place; otherwise the achievement's id travels in the packet
// of the one being opened.
void CChallengeSelectionScreen::AnswerAchievementChallenge(const std::string& achievement)
{
    CBaseScreen* root = m_pScreenManager;
    if (auto* hallOfFame =
            dynamic_cast<CHallOfFameScreen*>(root ? root->FindScreen(CHallOfFameScreen::ScreenName) : nullptr))
        hallOfFame->ScrollToAchievement(achievement);
    else
    {
        auto packet = std::make_unique<SHallOfFameScreenData>();
        packet->achievementId = achievement;
        OpenThroughLoadingScreen(root, m_pSystemPointers, CHallOfFameScreen::ScreenName, std::move(packet),
                                 STransitionScreenData());
    }
    ClosePopup();
}

bool CChallengeSelectionScreen::FindTouchTarget(const std::string& name, CVec2& point) const
{
    for (const CChallengeScrollerItem* row : m_Rows)
    {
        const CVec3 centre = row->GetAbsolutePosition();
        // Several challenges can be about the same target; the first row that can be reached wins.
        if (row->GetChallenge().targetId == name && IsRowPointReachable(CVec2(centre.x, centre.y)))
        {
            point = CVec2(centre.x, centre.y);
            return true;
        }
    }
    return false;
}
