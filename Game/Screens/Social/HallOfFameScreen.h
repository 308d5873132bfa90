#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"
#include "Platform/GameCenter/GameCenterRecords.h"

#include <string>
#include <vector>

class CAchievementScrollerItem;
class CCompoundSprite;
class CDeck;

// The achievement to centre when the hall of fame opens.
struct SHallOfFameScreenData : public IScreenData
{
    std::string achievementId;
};

// One achievement of the hall-of-fame file; every key is required.
struct SHallOfFameEntry
{
    std::string type;
    std::string icon;
    std::string completedIcon;
    std::string titleKey;
    std::string unachievedKey;
    std::string achievedKey;
    bool replayable = false;
};

// "HallOfFameScreen": a deck with a card for each achievement of the hall-of-fame file, showing its
// title, the text that fits its state, its icon and the player's progress; the centred card turns
// over when tapped. From here the player opens the leaderboards (when signed in, allowed and
// online) and the help, which opens by itself the first time.
class CHallOfFameScreen : public CPopupScreenBase, public CDynamicScrollerDelegate, public CAchievementScoreDelegate
{
public:
    static constexpr const char* ScreenName = "HallOfFameScreen";
    static constexpr const char* File = "Assets/JSON/ScreenDefinitions/MainMenu/HallOfFame.json";
    static constexpr const char* IconFolder = "Assets/JSON/UILayout/Achievements/";
    static constexpr uint32_t TitleText = 192;
    static constexpr uint32_t LeaderboardText = 394;

    explicit CHallOfFameScreen(CGameSystemPointers* pointers);
    ~CHallOfFameScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void BackButtonPressed() override;
    void ScreenResized() override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;

    void OnAchievementChallengePlayersFound(const std::vector<std::string>& playerIds,
                                            const SAchievementInfo& achievement) override;
    void OnChallengePlayersFailed() override;
    void CentredItemChanged(CDynamicScroller* scroller, int32_t index) override;
    void ItemTapped(CDynamicScroller* scroller, int32_t index) override;
    void ItemTouched(CDynamicScroller* scroller, int32_t index) override;

    // Centres the card of the achievement (the last such card when there are several).
    void ScrollToAchievement(const std::string& achievementId);

    // The entries of the file that read whole and name a known type, in file order; the others
    // are logged and left out.
    static std::vector<SHallOfFameEntry> ReadEntries(CBaseFileIO* fileIO);

    CDeck* GetDeck() const { return m_pDeck; }
    const std::vector<CAchievementScrollerItem*>& GetCards() const { return m_Cards; }
    CMainButton* GetLeaderboardButton() const { return m_pLeaderboardButton; }
    CSpriteButton* GetHelpButton() const { return m_pHelpButton; }
    CCompoundSprite* GetSpinner() const { return m_pSpinner; }

private:
    void CreateCurtains();
    void CreateButtons();
    void CreateAchievements();
    CAchievementScrollerItem* MakeCard(const SHallOfFameEntry& entry, int32_t index);
    void ShowHelp();

    CDeck* m_pDeck = nullptr;
    std::vector<CAchievementScrollerItem*> m_Cards; // owned by the deck
    CSpriteButton* m_pHelpButton = nullptr;
    CMainButton* m_pLeaderboardButton = nullptr;
    CMainButton* m_pAchievementsViewButton = nullptr;
    CCompoundSprite* m_pSpinner = nullptr;
    bool m_bSuppressNextTurn = false;
};
