#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Screens/Social/SocialListPopup.h"
#include "Platform/GameCenter/GameCenterRecords.h"

#include <string>
#include <vector>

class CFriendScrollerItem;

// What the friend selection popup challenges its friends to: an achievement, a score, or both
// (an empty identifier or leaderboard id leaves that one out).
struct SFriendSelectionScreenData : public IScreenData
{
    std::vector<std::string> friendIds;
    SScoreInfo score;
    SAchievementInfo achievement;
    bool releaseAvatarsOnClose = false;
};

// "FriendSelectionScreen": picks the friends who receive a challenge. One row per given friend
// the game service knows (its alias and photo); rows are ticked by a tap on the row or its box;
// the arrows or a flick step the list a row. "SendChallenge" issues the achievement challenge,
// then the score challenge, to the ticked friends and closes; with neither subject it stays.
class CFriendSelectionScreen : public CSocialListPopup
{
public:
    static constexpr const char* ScreenName = "FriendSelectionScreen";
    static constexpr uint32_t TitleWithFriends = 176;
    static constexpr uint32_t TitleWithoutFriends = 177;
    static constexpr uint32_t SendText = 178;
    static constexpr uint32_t AchievementMessage = 179;
    static constexpr uint32_t ScoreMessage = 180;

    explicit CFriendSelectionScreen(CGameSystemPointers* pointers);
    ~CFriendSelectionScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void ItemTapped(CDynamicScroller* scroller, int32_t index) override;
    // A friend's box, named by the friend's alias, while its row shows.
    bool FindTouchTarget(const std::string& name, CVec2& point) const override;

    const std::vector<CFriendScrollerItem*>& GetRows() const { return m_Rows; }
    CMainButton* GetSendButton() const { return m_pSendButton; }

private:
    void BuildRows();
    CFriendScrollerItem* MakeRow(const SPlayerInfo& player);
    void ToggleRowsUnderEndedTouch();
    void Send();

    std::vector<CFriendScrollerItem*> m_Rows; // owned by the list
    CMainButton* m_pSendButton = nullptr;
    std::vector<std::string> m_FriendIds;
    SScoreInfo m_Score;
    SAchievementInfo m_Achievement;
    // The row a tap flipped in this input pass, so that the touch's end on its box does not flip
    // it back.
    int32_t m_TappedIndex = -1;
};
