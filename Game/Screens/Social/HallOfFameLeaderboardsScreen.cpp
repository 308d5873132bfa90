/*
 * Shows one of three score boards as a scrolling list of ranked rows, with a bar for the local
 * player and buttons to switch board, scope, share or challenge. Reload empties the list and asks
 * the game service for the first ranks; the answer arrives in OnScoresLoaded, which merges it into
 * m_Rows and refills the list. As the centred row nears either end, CentredItemChanged requests a
 * further page, so only a window of ranks is held. m_Rows is sorted by rank and mirrors the list's
 * order, so an index in one is an index in the other. The spinner's visibility doubles as the
 * loading flag that blocks paging and most buttons.
 */
#include "Game/Screens/Social/HallOfFameLeaderboardsScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Objects/UI/SocialScrollerItems.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/Social/ChallengeSelectionScreen.h"
#include "Game/Screens/Social/FriendSelectionScreen.h"
#include "Game/Screens/Social/SocialList.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Render/RenderSystem.h"
#include "Loc/Loc.h"
#include "Math/MathHelper.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace
{
constexpr const char* LbBoardsSheet = "achievements";
constexpr const char* LbPhotoSheet = "shared_sheet";
constexpr const char* LbPhotoFrame = "default_picture_shared";
constexpr const char* LbBadgeFont = "oetztype_22_black_stroke";
constexpr const char* LbRowFont = "oetztype_24";
constexpr const char* LbBoardTitleFont = "oetztype_36";
constexpr const char* LbMidButton = "newshared_button_mid";
constexpr const char* LbWideButton = "newshared_button_wide";
constexpr const char* LbLayoutFolder = "Assets/JSON/UILayout/";
constexpr float LbListY = 18.0f;
constexpr float LbListHeight = 120.0f;
// Used both as the spacing between rows and as the item length. With LbListHeight at 120, a little
// over three rows fit in view (120 / 35 is about 3.4).
constexpr float LbRowPitch = 35.0f;
constexpr float LbSwipeSpeed = 100.0f;
// Fraction of the remaining distance covered per second while paging to a swipe target; Process
// multiplies it by the frame time.
constexpr float LbSwipeRate = 5.0f;
constexpr uint32_t LbThousandsSeparatorText = 2;

// Ties a board id to its title's text id and to the icon frames, from LbBoardsSheet, of the left
// and right buttons. The icons must agree with LeftOf and RightOf, or a button shows one board and
// opens another.
struct LbSBoard
{
    const char* id;
    uint32_t title;
    const char* left;
    const char* right;
};
// Each board, its title and the icons of the buttons that lead to the other two.
constexpr LbSBoard LbBoards[] = {
    {CHallOfFameLeaderboardsScreen::TotalBoard, 391, "apopalypse_board", "deflation_board"},
    {CHallOfFameLeaderboardsScreen::ApopalypseBoard, 392, "total_board", "deflation_board"},
    {CHallOfFameLeaderboardsScreen::DeflationBoard, 393, "apopalypse_board", "total_board"},
};

// An id that matches no entry falls back to the first one, the total board, so the result can be
// used without a check.
const LbSBoard& LbFindBoard(const std::string& id)
{
    for (const LbSBoard& board : LbBoards)
        if (id == board.id)
            return board;
    return LbBoards[0];
}

// Gives a frame name for ranks 1 to 3 and null for the rest, including 0, which stands for an
// unranked player. Callers must test for null before looking up a sprite.
const char* LbMedalFor(int32_t rank)
{
    switch (rank)
    {
    case 1:
        return "gold_leaderboard";
    case 2:
        return "silver_leaderboard";
    case 3:
        return "bronze_leaderboard";
    default:
        return nullptr;
    }
}

// Detaches the row first if it sits in a scroller, so that the list is not left with a pointer to
// a deleted item. Rows not yet added to a list skip that step.
void LbDestroyRow(CBaseScrollerItem* row)
{
    if (row->scroller)
        row->scroller->DetachItem(row);
    row->DestroyChildren();
    delete row;
}

} // namespace

// From the total board this gives Apopalypse, from Apopalypse the total, and from Deflation
// Apopalypse. Together with RightOf, each board reaches the other two in one press; the three do
// not form a ring.
const char* CHallOfFameLeaderboardsScreen::LeftOf(const std::string& board)
{
    return board == ApopalypseBoard ? TotalBoard : ApopalypseBoard;
}

const char* CHallOfFameLeaderboardsScreen::RightOf(const std::string& board)
{
    return board == DeflationBoard ? TotalBoard : DeflationBoard;
}

CHallOfFameLeaderboardsScreen::CHallOfFameLeaderboardsScreen(CGameSystemPointers* pointers)
    : CPopupScreenBase(ScreenName, pointers)
{
}

// The service holds this screen as a delegate, so it has to be removed before the object goes. The
// badge text belongs to no layer, which is why it is deleted by hand; clearing m_Rows only drops
// pointers.
CHallOfFameLeaderboardsScreen::~CHallOfFameLeaderboardsScreen()
{
    if (m_pGameCenter)
        m_pGameCenter->RemoveDelegate(this);
    m_Rows.clear();
    if (m_pBadgeText)
    {
        m_pBadgeText->DestroyChildren();
        delete m_pBadgeText;
    }
}

// Init looks up the photo frame and fonts by name, so these sheets and fonts are requested here
// beforehand.
void CHallOfFameLeaderboardsScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    for (const char* sheet : {LbBoardsSheet, LbPhotoSheet})
        StartUsingAsset(CAssetBag::Texture, sheet);
    for (const char* font : {LbBadgeFont, LbRowFont, LbBoardTitleFont})
        StartUsingAsset(CAssetBag::Font, font);
}

// The order matters: the photo height is measured before BuildPlayerBar sizes an avatar with it,
// and the buttons, spinner and list exist before the first scores are requested at the end.
void CHallOfFameLeaderboardsScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    m_ButtonStyle.buttonSheet = "newshared";
    m_ButtonStyle.iconSheet = LbBoardsSheet;
    m_bInputToLayers = true;
    m_bProcessLayers = true;
    CreateTitleFromLoc(FirstTitle);
    CreateCloseButton("");
    m_pHelpButton = CreateHelpButton(this, "Help");
    for (int32_t group = 1; group <= 4; ++group)
        SetAnimationGroupSettings(group, false, false, 0.0f);
    m_pDefaultPhoto = m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(LbPhotoSheet, LbPhotoFrame) : nullptr;
    // A temporary sprite is built just to read the scaled height of the default photo. That height
    // then sets the avatar size and the row background height.
    m_PhotoH = CSprite(m_pDefaultPhoto, false, 0.0f, 0.0f).GetScaledH();
    BuildButtons();
    BuildPlayerBar();

    SCompoundSprite* spinner =
        m_pTextureManager ? m_pTextureManager->LoadCompound(LbLayoutFolder, "loading_spinner.json", false) : nullptr;
    m_pSpinner = new CCompoundSprite(CVec2(0.0f, LbListY), spinner, m_pEventManager);
    m_pSpinner->PlayLooping(0.0f);
    m_pSpinner->SetVisible(false);
    m_pMainLayer->AddChild(m_pSpinner);
    if (m_pGameCenter)
    {
        // Registers before asking for challenges, so that the answer can reach OnChallengesLoaded.
        // BuildButtons has already run, so the button that carries the badge can be found.
        m_pGameCenter->AddDelegate(this);
        m_pGameCenter->LoadReceivedChallenges();
    }
    BuildList();
    ArrangeButtons();

    m_Board = TotalBoard;
    // The cast gives null for absent data or another data type, and the global board is then
    // shown. A friends-only request is honoured only if the service supports friend scores.
    const auto* packet = dynamic_cast<const SHallOfFameLeaderboardScreenData*>(data);
    if (packet && packet->friendsOnly && m_pGameCenter && m_pGameCenter->SupportsFriendScores())
        ShowFriendsLeaderboard();
    else
        ShowGlobalLeaderboard();
}

// A label of 0 means an icon-only button with no text, as does a missing m_pLoc.
CMainButton* CHallOfFameLeaderboardsScreen::AddButtonAt(const std::string& name, const std::string& sprite,
                                                        const std::string& icon, uint32_t label, float x, float y)
{
    const std::string text = label != 0 && m_pLoc ? m_pLoc->GetText(label) : "";
    return CreateAnimatedButton(m_pMainLayer.get(), name, sprite, icon, text, x, y);
}

// Positions are measured from the screen centre with y growing downwards, so -side is the left
// edge and bottom the lower one. For a 480 wide screen, side is 240 - 60 = 180. Which buttons
// exist depends on the service's state at this moment, so later code has to look them up and
// accept null.
void CHallOfFameLeaderboardsScreen::BuildButtons()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float side = static_cast<float>(screen.width / 2) - 60.0f;
    const float bottom = static_cast<float>(screen.height / 2) - 30.0f;
    const bool signedIn = m_pGameCenter && m_pGameCenter->IsAuthenticated();
    const bool social = m_pGameCenter && (m_pGameCenter->CanUseFriends() || m_pGameCenter->CanUseChallenges());
    if (signedIn)
        AddButtonAt("Achievements", LbWideButton, "", 194, -75.0f, bottom);
    if (social)
        AddButtonAt("Challenges", LbWideButton, "", 385, 75.0f, bottom);
    if (m_pGameCenter && m_pGameCenter->HasPlatformButton())
        AddButtonAt("LeaderboardView", LbMidButton, m_pGameCenter->GetPlatformButtonSprite(), 0, side, -bottom + 40.0f);
    // signedIn already implies a non-null service, so the pointer can be used here without another
    // test.
    if (signedIn && m_pGameCenter->SupportsFriendScores())
    {
        AddButtonAt("FriendsOnlyButton", LbMidButton, "friends_button", 383, -side, -50.0f);
        AddButtonAt("GlobalButton", LbMidButton, "global_button", 384, -side, 10.0f);
    }
    AddButtonAt("LeftButtonPressed", LbMidButton, "apopalypse_board", 0, -side, 70.0f);
    AddButtonAt("RightButtonPressed", LbMidButton, "deflation_board", 0, side, 70.0f);
    if (social)
    {
        AddButtonAt("IssueChallenge", LbMidButton, "challenge_button", 0, side, -50.0f);
        AddButtonAt("ShareButton", LbMidButton, "share_buttono", 0, side, 10.0f);
        // Not added to the main layer: Draw paints it by itself after the rest, and the destructor
        // deletes it. It exists only when the social buttons do, so its users check for null.
        m_pBadgeText = new CTextObject(CVec2(0.0f, 0.0f), m_pFontManager ? m_pFontManager->GetFont(LbBadgeFont) : nullptr, "0");
        m_pBadgeText->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE);
        m_pBadgeText->SetVisible(false);
    }
}

// Leaves m_pPlayerBar and its parts null when there is no signed-in player; the code that updates
// them later relies on null checks.
void CHallOfFameLeaderboardsScreen::BuildPlayerBar()
{
    const SPlayerInfo local = m_pGameCenter ? m_pGameCenter->GetLocalPlayerInfo() : SPlayerInfo();
    // The id is tested first on purpose: without a service the info is default-built, and its
    // empty id ends the test before m_pGameCenter is dereferenced.
    if (local.playerId.empty() || !m_pGameCenter->IsAuthenticated())
        return;
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    m_pPlayerBar = new CBasePositionableObject();
    m_pPlayerBar->SetXY(-52.0f, static_cast<float>(screen.height / 2) - 60.0f);
    m_pMainLayer->AddChild(m_pPlayerBar);
    SCompoundSprite* layout =
        m_pTextureManager ? m_pTextureManager->LoadCompound(LbLayoutFolder, "achievements_player_bar.json", false) : nullptr;
    auto* bar = new CCompoundSprite(CVec2(0.0f, 0.0f), layout, m_pEventManager);
    bar->SetParent(m_pPlayerBar);
    bar->MoveX(bar->GetScaledW() / 2.0f);
    m_pBarPhoto = m_pGameCenter->CreateAvatarSprite(local.playerId, m_pTextureManager, m_pFileIO,
                                                    static_cast<uint32_t>(m_PhotoH));
    // The service may give no avatar; the default photo then fills the same place, so m_pBarPhoto
    // is set whenever the bar exists.
    if (!m_pBarPhoto)
        m_pBarPhoto = new CSprite(m_pDefaultPhoto, false, 0.0f, 0.0f);
    m_pBarPhoto->SetParent(m_pPlayerBar);
    m_pBarMedal = new CSprite(nullptr, false, -30.0f, 0.0f);
    m_pBarMedal->SetVisible(false);
    m_pBarMedal->SetParent(m_pPlayerBar);
    const auto font = m_pFontManager ? m_pFontManager->GetFont(LbBadgeFont) : nullptr;
    const std::string noRank = m_pLoc ? m_pLoc->GetText(NoRankText) : "";
    // Each entry pairs the member to fill with its text, alignment and x offset, so the loop can
    // create and parent the three texts alike. Rank and score start as the no-rank text until
    // scores arrive.
    const struct
    {
        CTextObject** text;
        std::string value;
        SPRITE_ALIGNMENT x, y;
        float at;
    } texts[] = {{&m_pBarRank, noRank, SPRITE_ALIGNMENT(2), SPRITE_ALIGNMENT(4), -20.0f},
                 {&m_pBarName, local.alias, SPRITE_ALIGNMENT(1), SPRITE_ALIGNMENT(4), 25.0f},
                 {&m_pBarScore, noRank, SPRITE_ALIGNMENT(1), SPRITE_ALIGNMENT(3), 25.0f}};
    for (const auto& text : texts)
    {
        *text.text = new CTextObject(CVec2(text.at, 0.0f), font, text.value);
        (*text.text)->SetAlignment(text.x, text.y);
        (*text.text)->SetParent(m_pPlayerBar);
    }
}

// Must run before the first load, since OnScoresLoaded puts its rows into this list. The board
// title shows the loading text until ShowBoard replaces it.
void CHallOfFameLeaderboardsScreen::BuildList()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    m_pList = new CDynamicScroller(m_pSystemPointers, 0.0f, LbListY, static_cast<float>(screen.width), LbListHeight);
    m_pList->SetItemSpacing(CVec2(0.0f, LbRowPitch));
    m_pList->SetItemLength(LbRowPitch);
    m_pList->SetScrollLimits(SCROLL_LIMIT_ITEM_COUNT, 0.0f, 0.0f);
    m_pList->AddDelegate(this);
    m_pMainLayer->AddChild(m_pList);
    m_pBoardTitle = new CTextObject(CVec2(0.0f, LbListY - LbListHeight / 2.0f - 20.0f),
                                    m_pFontManager ? m_pFontManager->GetFont(LbBoardTitleFont) : nullptr,
                                    m_pLoc ? m_pLoc->GetText(LoadingBoardText) : "");
    m_pBoardTitle->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE);
    m_pMainLayer->AddChild(m_pBoardTitle);
}

// Searches by name and returns null when the button was not created, as happens with the social
// buttons when the service offers neither friends nor challenges.
CMainButton* CHallOfFameLeaderboardsScreen::FindButton(const std::string& name) const
{
    for (CBasePositionableObject* object : m_Buttons)
        if (auto* button = dynamic_cast<CMainButton*>(object); button && button->GetName() == name)
            return button;
    return nullptr;
}

// True while scores are being fetched and also while IssueChallenge waits for its player list,
// since both raise the spinner.
bool CHallOfFameLeaderboardsScreen::IsLoading() const
{
    return m_pSpinner && m_pSpinner->IsVisible();
}

void CHallOfFameLeaderboardsScreen::SetSpinnerVisible(bool visible)
{
    if (m_pSpinner)
        m_pSpinner->SetVisible(visible);
}

// m_Rows is emptied before any row is deleted, so code reached during the loop cannot find a dead
// row in it. The rebuilding flag makes CentredItemChanged ignore changes caused by detaching rows.
void CHallOfFameLeaderboardsScreen::ClearRows()
{
    m_bRebuilding = true;
    for (CLeaderboardScrollerItem* row : std::exchange(m_Rows, {}))
        LbDestroyRow(row);
    m_bRebuilding = false;
}

// Ranks count from 1. The last argument selects the scope: 0 for the global board, 1 for friends.
// The spinner stays up until OnScoresLoaded lowers it.
void CHallOfFameLeaderboardsScreen::Load(uint32_t firstRank, uint32_t count)
{
    SetSpinnerVisible(true);
    if (m_pGameCenter)
        m_pGameCenter->LoadScores(m_Board, firstRank, count, m_bGlobal ? 0 : 1);
}

// Used when the board or scope changes, since old rows must not be merged with ranks from another
// board. The first request covers four pages from rank 1.
void CHallOfFameLeaderboardsScreen::Reload()
{
    ClearRows();
    Load(1, PageSize * 4);
}

void CHallOfFameLeaderboardsScreen::ShowFriendsLeaderboard()
{
    m_bGlobal = false;
    SetSpinnerVisible(true);
    Reload();
}

void CHallOfFameLeaderboardsScreen::ShowGlobalLeaderboard()
{
    m_bGlobal = true;
    SetSpinnerVisible(true);
    Reload();
}

void CHallOfFameLeaderboardsScreen::ChangeBoard(const char* board)
{
    m_Board = board;
    Reload();
}

// Expects a value of zero or more, as the digits are printed through an unsigned type. Without a
// text table the separator is a comma.
std::string CHallOfFameLeaderboardsScreen::FormatScore(int64_t value) const
{
    const std::string digits = StringHelper::Format("%llu", static_cast<unsigned long long>(value));
    return StringHelper::InsertThousandsSeparators(digits, m_pLoc ? m_pLoc->GetText(LbThousandsSeparatorText) : ",");
}

// The caller owns the returned row until it is put in the list. localRank lets the player's own
// row carry an avatar as friends' rows do; other rows show just the default photo.
CLeaderboardScrollerItem* CHallOfFameLeaderboardsScreen::MakeRow(const SScoreInfo& entry, int32_t localRank)
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // The quad is fully transparent and stands 1.15 times the photo height, so a photo 30 high
    // gives a background 34.5 high.
    auto* background = new CColouredQuad(32.0f, 0.0f, 2.0f * static_cast<float>(screen.width), 1.15f * m_PhotoH);
    background->SetColour(CRGBA(0, 0, 0, 0), CColouredQuad::AllCorners);
    const auto rowFont = m_pFontManager ? m_pFontManager->GetFont(LbRowFont) : nullptr;
    const auto scoreFont = m_pFontManager ? m_pFontManager->GetFont(LbBadgeFont) : nullptr;
    auto* rank = new CTextObject(CVec2(-200.0f, 0.0f), rowFont, StringHelper::Format("%d", entry.rank));
    rank->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE);
    auto* name = new CTextObject(CVec2(-140.0f, 0.0f), rowFont,
                                 ShortenSocialText(entry.playerName.empty() ? UnnamedPlayer : entry.playerName, 22));
    name->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    auto* score = new CTextObject(CVec2(100.0f, 0.0f), scoreFont, FormatScore(entry.value));
    score->SetAlignment(SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_CENTRE);
    // The placeholder sits at the same x as the avatar, so a row without an avatar still has a
    // picture there.
    auto* placeholder = new CSprite(m_pDefaultPhoto, false, -160.0f, 0.0f);
    CSprite* avatar = nullptr;
    if ((entry.isFriend || entry.rank == localRank) && m_pGameCenter)
        avatar = m_pGameCenter->CreateAvatarSprite(entry.playerId, m_pTextureManager, m_pFileIO,
                                                   static_cast<uint32_t>(m_PhotoH));
    if (avatar)
        avatar->SetX(-160.0f);
    CSprite* medal = nullptr;
    if (const char* frame = LbMedalFor(entry.rank); frame && m_pTextureManager)
        medal = new CSprite(m_pTextureManager->GetSpriteInfoPtr(LbBoardsSheet, frame), false, -230.0f, 0.0f);
    // The rank and the friend flag are packed into one value. GetRank on the row is what sorting,
    // duplicate removal and paging rely on later.
    return new CLeaderboardScrollerItem(background, rank, placeholder, avatar, name, score, medal,
                                        CLeaderboardScrollerItem::PackRank(entry.rank, entry.isFriend));
}

// Handles both a first load and a further page. It resets the player bar, appends the new rows,
// rebuilds the list in rank order and then restores the scroll position, so that rows added or
// removed above the centred one do not make the view jump.
void CHallOfFameLeaderboardsScreen::OnScoresLoaded(const std::vector<SScoreInfo>& scores)
{
    const std::string noRank = m_pLoc ? m_pLoc->GetText(NoRankText) : "";
    // Reset first, so that a board on which the player has no rank does not keep the previous
    // board's values. FillPlayerBar overwrites them only for a non-zero rank.
    UpdateTextObject(m_pBarRank, noRank);
    UpdateTextObject(m_pBarScore, noRank);
    if (m_pBarMedal)
        m_pBarMedal->SetVisible(false);
    const bool hadRows = m_pList && m_pList->GetItemCount() > 0;
    // Remembers the centred row by pointer before the rebuild. KeepRowsInWindow may delete that
    // row, so afterwards the pointer is only compared with the surviving rows and not
    // dereferenced.
    const CLeaderboardScrollerItem* centred =
        hadRows ? dynamic_cast<const CLeaderboardScrollerItem*>(m_pList->GetItem(m_pList->GetCentredIndex())) : nullptr;
    const SScoreInfo local = m_pGameCenter ? m_pGameCenter->GetLocalPlayerScore() : SScoreInfo();
    // New rows go after the existing ones; the stable sort in KeepRowsInWindow depends on this to
    // prefer the old row over a duplicate.
    for (const SScoreInfo& entry : scores)
        m_Rows.push_back(MakeRow(entry, local.rank));
    if (!scores.empty())
    {
        m_bRebuilding = true;
        // All rows leave the list before any are trimmed, because the list has to be refilled in
        // sorted order to keep its indices equal to those of m_Rows.
        DetachRows();
        KeepRowsInWindow(hadRows);
        for (CLeaderboardScrollerItem* row : m_Rows)
            m_pList->AddItem(row);
        m_bRebuilding = false;
        m_pList->LayoutItems();
        if (local.rank != 0)
            FillPlayerBar();
        const uint32_t title = m_bGlobal ? GlobalTitle : FriendsTitle;
        if (title != m_TitleText)
        {
            m_TitleText = title;
            SetTitleFromLoc(title);
        }
        KeepAvatars();
    }
    // Runs for an empty result too, so the loading text gives way to the board's title and the
    // side buttons get their icons.
    ShowBoard();
    // Scroll positions are negative row indices, so -1 centres the second row. With about three
    // rows in view, the list then starts with the first rank at the top.
    if (!centred && m_pList)
        m_pList->SetScrollPosition(-1.0f);
    else if (!scores.empty())
    {
        // If the centred row had index 30 and 25 rows were added before it, it is now found at 55
        // and the position becomes -55. If it was trimmed away, the position is left alone.
        const auto kept = std::find(m_Rows.begin(), m_Rows.end(), centred);
        if (kept != m_Rows.end())
        {
            m_pList->SetScrollPosition(-static_cast<float>(kept - m_Rows.begin()));
            // Keeps the next direction test in CentredItemChanged relative to the row that is
            // still in the centre.
            m_LastCentredRank = static_cast<uint32_t>((*kept)->GetRank());
        }
    }
    // Lowered last: while the spinner is up, CentredItemChanged returns early, so the layout and
    // scroll changes above cannot start another load.
    SetSpinnerVisible(false);
}

// Sorts m_Rows by rank, drops repeated ranks and limits the count. The rows must already be
// detached, as the list is refilled from m_Rows afterwards.
void CHallOfFameLeaderboardsScreen::KeepRowsInWindow(bool hadRows)
{
    std::stable_sort(m_Rows.begin(), m_Rows.end(),
                     [](const CLeaderboardScrollerItem* a, const CLeaderboardScrollerItem* b)
                     { return a->GetRank() < b->GetRank(); });
    std::vector<CLeaderboardScrollerItem*> kept;
    for (CLeaderboardScrollerItem* row : m_Rows)
    {
        // Sorting has put equal ranks side by side, with the older row first. The newer one is
        // destroyed, which also keeps a remembered centred row valid when pages overlap.
        if (!kept.empty() && kept.back()->GetRank() == row->GetRank())
            LbDestroyRow(row);
        else
            kept.push_back(row);
    }
    // The limit applies only when rows were already shown; a first load is kept whole.
    if (hadRows && kept.size() > WindowSize)
    {
        const size_t surplus = kept.size() - WindowSize;
        // The surplus is cut from the end the user is moving away from. If the limit were 100 and
        // ranks 1 to 125 were held, scrolling down would drop 1 to 25 and scrolling up 101 to 125.
        const auto first = m_bScrollingDown ? kept.begin() : kept.end() - static_cast<std::ptrdiff_t>(surplus);
        const auto last = first + static_cast<std::ptrdiff_t>(surplus);
        for (auto row = first; row != last; ++row)
            LbDestroyRow(*row);
        kept.erase(first, last);
    }
    m_Rows = std::move(kept);
}

// Takes rows out of the list without deleting them; m_Rows still holds them. Item 0 is removed
// repeatedly because the remaining items move up.
void CHallOfFameLeaderboardsScreen::DetachRows()
{
    while (m_pList->GetItemCount() > 0)
        m_pList->DetachItem(m_pList->GetItem(0));
}

void CHallOfFameLeaderboardsScreen::FillPlayerBar()
{
    if (!m_pPlayerBar || !m_pGameCenter)
        return;
    const SScoreInfo own = m_pGameCenter->GetLocalPlayerScore();
    constexpr int32_t CutAtEnd = 2;
    UpdateTextObject(m_pBarScore, StringHelper::TruncateWithEllipsis(FormatScore(own.value), 15, CutAtEnd));
    UpdateTextObject(m_pBarRank, StringHelper::TruncateWithEllipsis(
                                     StringHelper::Format("%u", static_cast<uint32_t>(own.rank)), 12, CutAtEnd));
    UpdateTextObject(m_pBarName, ShortenSocialText(m_pGameCenter->GetLocalPlayerInfo().alias, 16));
    // The medal is only ever switched on here; OnScoresLoaded hides it beforehand, so a rank
    // beyond 3 leaves it hidden.
    const char* medal = LbMedalFor(own.rank);
    if (medal && m_pBarMedal && m_pTextureManager)
    {
        m_pBarMedal->SetSpriteInfo(m_pTextureManager->GetSpriteInfoPtr(LbBoardsSheet, medal), true);
        m_pBarMedal->SetVisible(true);
    }
}

void CHallOfFameLeaderboardsScreen::ShowBoard()
{
    const LbSBoard& board = LbFindBoard(m_Board);
    UpdateTextObject(m_pBoardTitle, m_pLoc ? m_pLoc->GetText(board.title) : "");
    for (const auto& [name, icon] : {std::pair{"LeftButtonPressed", board.left}, std::pair{"RightButtonPressed", board.right}})
        if (CMainButton* button = FindButton(name); button && m_pTextureManager)
            button->SetIconSprite(m_pTextureManager->GetSpriteInfoPtr(LbBoardsSheet, icon));
}

void CHallOfFameLeaderboardsScreen::KeepAvatars()
{
    m_Upkeep.Run(m_pGameCenter, m_pTextureManager, m_Rows);
}

// Pages in more ranks as the user nears an end of the loaded window. Changes are ignored during a
// load or rebuild, when the list and m_Rows may not match or a request is already pending.
void CHallOfFameLeaderboardsScreen::CentredItemChanged(CDynamicScroller*, int32_t index)
{
    if (index < 0 || IsLoading() || m_bRebuilding || m_Rows.empty() || index >= static_cast<int32_t>(m_Rows.size()))
        return;
    const auto e = static_cast<uint32_t>(m_Rows[index]->GetRank());
    const auto d = static_cast<uint32_t>(m_Rows.front()->GetRank());
    const auto h = static_cast<uint32_t>(m_Rows.back()->GetRank());
    const uint32_t f = PageSize;
    if (m_LastCentredRank < e)
    {
        m_bScrollingDown = true;
        // Loads the next page once no more than PageSize ranks remain below the centre. With a
        // PageSize of 25 and rows up to rank 100, centring rank 75 gives 100 < 101 and requests
        // ranks 101 to 125.
        if (h < e + f + 1)
            Load(h + 1, f);
    }
    else
    {
        m_bScrollingDown = false;
        // The signed cast catches a start before rank 1. With a PageSize of 25, a first rank of 60
        // requests 35 to 59, while a first rank of 10 gives -15 and starts at 1; the overlap is
        // removed as duplicates.
        if (e - f - 1 < d)
            Load(static_cast<int32_t>(d - f) < 2 ? 1 : d - f, f);
    }
    m_LastCentredRank = e;
}

// Turns a quick horizontal flick into a paged move and leaves other touches to the list. Nothing
// is read unless the popup is fully open and still.
void CHallOfFameLeaderboardsScreen::ProcessInput(const GameTime& time)
{
    CPopupScreenBase::ProcessInput(time);
    if (!m_pList || m_iState != POPUP_STATIC)
        return;
    const int32_t count = m_pList->GetItemCount();
    // m_LastCentredIndex is not updated during a drag, so equality means the touch has not already
    // moved the list to another row. The test comes before ProcessTouches, which may change the
    // centre.
    if (count > 0 && m_pInput && m_pInput->TouchHasFlags(0, TOUCH_ENDED) && !m_bSwipePaging &&
        m_pList->GetCentredIndex() == m_LastCentredIndex)
    {
        const STouchPoint began = m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_BEGAN);
        const double seconds =
            m_pInput->GetTouchTime(0, TOUCH_SAMPLE_ENDED) - m_pInput->GetTouchTime(0, TOUCH_SAMPLE_BEGAN);
        // The touch must have begun inside the list, and a zero duration is refused because the
        // speed is divided by it. A move of 60 units in 0.3 seconds gives 200, against a threshold
        // of 100.
        if (m_pList->IsPointInside(began.x, began.y) && seconds > 0.0)
        {
            const double speed = (m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_ENDED).x - began.x) / seconds;
            const int32_t centred = m_pList->GetCentredIndex();
            const int32_t target = CSocialListMove::FlickTarget(centred, count, speed, LbSwipeSpeed);
            if (target != centred)
            {
                m_bSwipePaging = true;
                m_SwipeTarget = target;
            }
        }
    }
    m_pList->ProcessTouches(time);
    // A drag takes over from a running swipe, so the two do not pull the list in different
    // directions.
    if (m_pList->IsDragging())
        m_bSwipePaging = false;
    else
        m_LastCentredIndex = m_pList->GetCentredIndex();
}

void CHallOfFameLeaderboardsScreen::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    if (m_pSpinner)
        m_pSpinner->Process(time);
    if (m_pList)
    {
        // The target is looked up afresh in each frame, because a reload may have removed it. A
        // null result cancels the paging and returns control to the list.
        const CBaseScrollerItem* target = m_bSwipePaging ? m_pList->GetItem(m_SwipeTarget) : nullptr;
        if (target)
        {
            // relativeIndex is the target's distance from the centre in rows. At offset 2 and
            // 0.016 seconds the step is -5 * 2 * 0.016 = -0.16; at 0.5 seconds it would be -5 but
            // is clamped to -2, so a slow frame cannot overshoot.
            const float offset = target->relativeIndex;
            m_pList->SetScrollPosition(
                m_pList->GetScrollPosition() +
                MathHelper::Clamp(-LbSwipeRate * offset * time.deltaSeconds, -std::fabs(offset), std::fabs(offset)));
            if (m_pList->GetCentredIndex() == m_SwipeTarget)
                m_bSwipePaging = false;
        }
        else
        {
            m_bSwipePaging = false;
            m_pList->Process(time);
        }
    }
    if (m_pGameCenter && !m_pGameCenter->IsDownloadingAvatars())
        m_pGameCenter->DownloadFriendAvatars();
    KeepAvatars();
}

// The badge number is drawn after everything else, at the badge's current world position, so it
// stays on top and follows the button as it moves.
void CHallOfFameLeaderboardsScreen::Draw()
{
    CPopupScreenBase::Draw();
    if (!m_pBadge || !m_pBadgeText || !m_pBadgeText->IsVisible())
        return;
    const CVec3 at = m_pBadge->GetWorldPosition();
    m_pBadgeText->SetXY(at.x, at.y);
    m_pBadgeText->Draw(true);
}

// Buttons are told apart mostly by name. Those that start a load, a share or a challenge are
// ignored while the spinner is up, so a board cannot change under a pending request; closing and
// help still work.
void CHallOfFameLeaderboardsScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    const std::string& name = button->GetName();
    const bool idle = !IsLoading();
    if (button == m_pCloseButton || name == "Achievements")
        ClosePopup();
    else if (name == "Challenges")
    {
        // Buttons are hidden before a child popup opens and come back through ChildScreenClosed.
        HideAllButtons(nullptr);
        SChallengeSelectionScreenData packet;
        packet.releaseAvatarsOnClose = true;
        OpenInGamePopup(this, m_ScreenTable, CChallengeSelectionScreen::ScreenName, m_pSystemPointers, &packet);
    }
    else if (name == "LeaderboardView" && m_pGameCenter)
        m_pGameCenter->ShowLeaderboards();
    else if (name == "FriendsOnlyButton" && idle)
        ShowFriendsLeaderboard();
    else if (name == "GlobalButton" && idle)
        ShowGlobalLeaderboard();
    else if (name == "IssueChallenge" && idle)
        IssueChallenge();
    else if (name == "ShareButton" && idle && m_pGameCenter)
    {
        SScoreInfo share;
        share.leaderboardId = m_Board;
        share.value = m_pSystemPointers && m_pSystemPointers->m_pPlayerProfile
                          ? static_cast<int64_t>(m_pSystemPointers->m_pPlayerProfile->TotalPuffetsPopped)
                          : 0;
        m_pGameCenter->ShareScore(share);
    }
    else if (button == m_pHelpButton)
        OpenHelp();
    else if (name == "LeftButtonPressed" && idle)
        ChangeBoard(LeftOf(m_Board));
    else if (name == "RightButtonPressed" && idle)
        ChangeBoard(RightOf(m_Board));
}

// Asks the service which players can be challenged. The spinner and hidden buttons remain until
// OnScoreChallengePlayersFound or OnChallengePlayersFailed answers.
void CHallOfFameLeaderboardsScreen::IssueChallenge()
{
    if (!m_pGameCenter)
        return;
    SetSpinnerVisible(true);
    HideAllButtons(nullptr);
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    SScoreInfo challenge;
    challenge.leaderboardId = m_Board;
    // Uses the larger of the local total and the score the service reports, so 1200 in the profile
    // and 1500 on the service gives 1500. A missing profile counts as 0.
    challenge.value = std::max<int64_t>(profile ? static_cast<int64_t>(profile->TotalPuffetsPopped) : 0,
                                        m_pGameCenter->GetLocalPlayerScore().value);
    m_pGameCenter->IssueScoreChallenge(challenge);
}

void CHallOfFameLeaderboardsScreen::OpenHelp()
{
    HideAllButtons(nullptr);
    OpenTrophyHelp(*this, m_pTextureManager);
}

void CHallOfFameLeaderboardsScreen::OnScoreChallengePlayersFound(const std::vector<std::string>& playerIds,
                                                                 const SScoreInfo& score)
{
    SetSpinnerVisible(false);
    SFriendSelectionScreenData packet;
    packet.friendIds = playerIds;
    packet.score = score;
    packet.releaseAvatarsOnClose = false;
    OpenInGamePopup(this, m_ScreenTable, CFriendSelectionScreen::ScreenName, m_pSystemPointers, &packet);
}

// Restores the buttons that IssueChallenge hid, unless a child popup is open; in that case its
// closing brings them back.
void CHallOfFameLeaderboardsScreen::OnChallengePlayersFailed()
{
    SetSpinnerVisible(false);
    if (AreButtonsHidden() && !HasOpenChildScreen())
        ShowAllButtons();
}

// The text is only hidden, since BuildButtons makes it once and it is reused; the sprite is made
// anew for each count. Calling this without a badge does no harm.
void CHallOfFameLeaderboardsScreen::RemoveBadge()
{
    if (m_pBadge)
    {
        m_pBadge->DestroyChildren();
        delete m_pBadge;
        m_pBadge = nullptr;
    }
    if (m_pBadgeText)
        m_pBadgeText->SetVisible(false);
}

// Removes the old badge first, so repeated answers neither stack sprites nor leave an outdated
// count when no challenges remain.
void CHallOfFameLeaderboardsScreen::OnChallengesLoaded()
{
    RemoveBadge();
    CMainButton* challenges = FindButton("Challenges");
    const size_t count = m_pGameCenter ? m_pGameCenter->GetReceivedChallenges().size() : 0;
    if (count == 0 || !challenges || !m_pBadgeText)
        return;
    // Offsets are relative to the button. One 60 wide and 30 high puts the badge at x 50 and y
    // -10, towards its upper right.
    const float x = challenges->GetScaledW() - 10.0f;
    const float y = challenges->GetScaledH() / -3.0f;
    m_pBadge = new CSprite(m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(LbBoardsSheet, "notification_icon") : nullptr,
                           false, x, y);
    m_pBadge->SetParent(challenges);
    m_pBadgeText->SetVisible(true);
    UpdateTextObject(m_pBadgeText, count > MaxBadgeCount ? "99" : std::to_string(count));
}

// Acts as a press of the close button, but only when that button could be pressed: the popup is at
// rest, its buttons are showing and no child is open.
void CHallOfFameLeaderboardsScreen::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    if (HasOpenChildScreen() || m_iState != POPUP_STATIC || AreButtonsHidden() || !m_pCloseButton)
        return;
    SButtonCB tap;
    tap.event = BUTTON_EVENT_TAPPED;
    ButtonPressed(m_pCloseButton, tap);
}

void CHallOfFameLeaderboardsScreen::ChildScreenClosed(const std::string&, bool hidden)
{
    if (!hidden)
        ShowAllButtons();
}

// Avatar textures are released first, while the bar photo pointer is still set. The shared sheet
// is skipped because it is not an avatar's own texture, and names with no loaded texture are
// passed over.
void CHallOfFameLeaderboardsScreen::Uninit()
{
    UnloadAvatarTexture(m_pBarPhoto);
    if (m_pGameCenter && m_pTextureManager)
        for (const std::string& name : m_pGameCenter->GetAvatarTextures().GetNames())
            if (name != CAvatarUpkeep::SharedSheet && m_pTextureManager->GetTexture(name))
                RenderSystem::UnloadTexture(name);
    // These pointers are cleared without deleting their objects, so that null checks elsewhere
    // treat them as gone once the base class has torn down the screen.
    m_pBadge = nullptr;
    m_Rows.clear();
    m_pList = nullptr;
    m_pSpinner = nullptr;
    m_pPlayerBar = nullptr;
    m_pBarPhoto = m_pBarMedal = nullptr;
    m_pBarRank = m_pBarName = m_pBarScore = nullptr;
    m_pBoardTitle = nullptr;
    m_pHelpButton = nullptr;
    CPopupScreenBase::Uninit();
}
