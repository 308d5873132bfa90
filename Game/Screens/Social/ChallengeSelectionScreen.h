#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Screens/Social/SocialListPopup.h"
#include "Platform/GameCenter/GameCenterRecords.h"

#include <vector>

class CChallengeScrollerItem;

struct SChallengeSelectionScreenData : public IScreenData
{
    bool releaseAvatarsOnClose = false;
};

// "ChallengeSelectionScreen": the challenges the local player received, one row each with the
// challenger and what the challenge is about. A tap answers one by taking the player where it can
// be met: a score challenge to the leaderboards on the friends' scores, an achievement challenge to
// the hall of fame at that achievement. The challenge stays listed. The list is rebuilt, at its
// first row, whenever the game service reloads the received challenges.
class CChallengeSelectionScreen : public CSocialListPopup
{
public:
    static constexpr const char* ScreenName = "ChallengeSelectionScreen";
    static constexpr uint32_t Title = 412;
    static constexpr uint32_t NoChallengesTitle = 413;
    static constexpr uint32_t AchievementDetail = 414;
    static constexpr uint32_t ScoreDetail = 415;

    explicit CChallengeSelectionScreen(CGameSystemPointers* pointers);
    ~CChallengeSelectionScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void ItemTapped(CDynamicScroller* scroller, int32_t index) override;
    void OnChallengesLoaded() override;
    // A challenge's row, named by what it is about (its leaderboard or achievement), while it shows.
    bool FindTouchTarget(const std::string& name, CVec2& point) const override;

    const std::vector<CChallengeScrollerItem*>& GetRows() const { return m_Rows; }

private:
    void BuildList();
    CChallengeScrollerItem* MakeRow(const SChallengeInfo& challenge);
    std::string DetailOf(const SChallengeInfo& challenge) const;
    void AnswerScoreChallenge();
    void AnswerAchievementChallenge(const std::string& achievement);
    void DeleteArrows();
    void SetOrCreateTitle(uint32_t text);

    std::vector<CChallengeScrollerItem*> m_Rows; // owned by the list
};
