#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Screens/Social/AvatarUpkeep.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"
#include "Platform/GameCenter/GameCenterRecords.h"

#include <cstdint>
#include <string>
#include <vector>

class CCompoundSprite;
class CLeaderboardScrollerItem;

// Opens the leaderboards on the friends' scores when set (and the service has friends' scores).
struct SHallOfFameLeaderboardScreenData : public IScreenData
{
    bool friendsOnly = false;
};

// "HallOfFameLeaderboards": the game's three leaderboards among friends or worldwide, a list of
// at most 100 rows that pages itself 25 ranks at a time as the player scrolls, with the player's
// own rank bar, scope and board buttons, score challenges and sharing, and a "Challenges" button
// badged with the received challenges. While a request is in flight (the spinner shows) the
// scope, board, share and challenge buttons and paging are ignored.
class CHallOfFameLeaderboardsScreen : public CPopupScreenBase,
                                      public CDynamicScrollerDelegate,
                                      public CAchievementScoreDelegate
{
public:
    static constexpr const char* ScreenName = "HallOfFameLeaderboards";
    static constexpr const char* TotalBoard = "ZLT5_Popped";
    static constexpr const char* ApopalypseBoard = "ZLT5_apopalypse";
    static constexpr const char* DeflationBoard = "ZLT5_deflation";
    static constexpr uint32_t FirstTitle = 386;
    static constexpr uint32_t GlobalTitle = 390;
    static constexpr uint32_t FriendsTitle = 383;
    static constexpr uint32_t NoRankText = 387;
    static constexpr uint32_t LoadingBoardText = 389;
    static constexpr uint32_t PageSize = 25;
    static constexpr uint32_t WindowSize = 100;
    static constexpr size_t MaxBadgeCount = 99;
    static constexpr const char* UnnamedPlayer = "Ru Zodadi";

    explicit CHallOfFameLeaderboardsScreen(CGameSystemPointers* pointers);
    ~CHallOfFameLeaderboardsScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void BackButtonPressed() override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;

    void ShowFriendsLeaderboard();
    void ShowGlobalLeaderboard();

    void OnScoresLoaded(const std::vector<SScoreInfo>& scores) override;
    void OnScoreChallengePlayersFound(const std::vector<std::string>& playerIds, const SScoreInfo& score) override;
    void OnChallengePlayersFailed() override;
    void OnChallengesLoaded() override;
    void CentredItemChanged(CDynamicScroller* scroller, int32_t index) override;

    // The board the left or the right button leads to from a board.
    static const char* LeftOf(const std::string& board);
    static const char* RightOf(const std::string& board);

    const std::string& GetBoard() const { return m_Board; }
    bool IsGlobal() const { return m_bGlobal; }
    bool IsLoading() const;
    const std::vector<CLeaderboardScrollerItem*>& GetRows() const { return m_Rows; }
    CDynamicScroller* GetList() const { return m_pList; }
    CTextObject* GetBadgeText() const { return m_pBadgeText; }
    CSprite* GetBadge() const { return m_pBadge; }
    CBasePositionableObject* GetPlayerBar() const { return m_pPlayerBar; }
    CTextObject* GetBoardTitle() const { return m_pBoardTitle; }
    uint32_t GetTitleText() const { return m_TitleText; }
    uint32_t GetLastCentredRank() const { return m_LastCentredRank; }
    CMainButton* FindButton(const std::string& name) const;

private:
    void BuildButtons();
    CMainButton* AddButtonAt(const std::string& name, const std::string& sprite, const std::string& icon,
                             uint32_t label, float x, float y);
    void BuildPlayerBar();
    void BuildList();
    void SetSpinnerVisible(bool visible);
    void ClearRows();
    void Load(uint32_t firstRank, uint32_t count);
    void Reload();
    void ChangeBoard(const char* board);
    CLeaderboardScrollerItem* MakeRow(const SScoreInfo& entry, int32_t localRank);
    void KeepRowsInWindow(bool hadRows);
    void DetachRows();
    void FillPlayerBar();
    void ShowBoard();
    void RemoveBadge();
    void IssueChallenge();
    void OpenHelp();
    void KeepAvatars();
    std::string FormatScore(int64_t value) const;

    std::string m_Board = TotalBoard;
    bool m_bGlobal = true;
    std::vector<CLeaderboardScrollerItem*> m_Rows; // sorted by rank; owned by the list
    CDynamicScroller* m_pList = nullptr;           // child of the main layer
    bool m_bScrollingDown = false;
    // The rows are being taken out of the list and put back: its centred row means nothing.
    bool m_bRebuilding = false;
    uint32_t m_LastCentredRank = 0;
    int32_t m_LastCentredIndex = -1;
    bool m_bSwipePaging = false;
    int32_t m_SwipeTarget = 0;
    CCompoundSprite* m_pSpinner = nullptr;
    CBasePositionableObject* m_pPlayerBar = nullptr;
    CSprite* m_pBarPhoto = nullptr;
    CSprite* m_pBarMedal = nullptr;
    CTextObject* m_pBarRank = nullptr;
    CTextObject* m_pBarName = nullptr;
    CTextObject* m_pBarScore = nullptr;
    CSprite* m_pBadge = nullptr;
    CTextObject* m_pBadgeText = nullptr;
    CTextObject* m_pBoardTitle = nullptr;
    CSpriteButton* m_pHelpButton = nullptr;
    uint32_t m_TitleText = FirstTitle;
    SSpriteInfo* m_pDefaultPhoto = nullptr;
    float m_PhotoH = 0.0f;
    CAvatarUpkeep m_Upkeep;
};
