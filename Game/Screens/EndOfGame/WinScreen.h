#pragma once

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Profile/GameRewardData.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/InGamePopupData.h"
#include "Game/Screens/Popups/PopupScreenBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CCompoundSprite;
class CEveryplayPopup;
class CFont;
class CGameProfile;
class CLoc;
class COdysseyManager;
class CQuickPlayPuffets;
class CTextObject;
class CWinRewardItem;
struct SSpriteInfo;

// Where the win popup leads when the player leaves, by game type.
struct SWinLeave
{
    const char* Target = "MainMenuScreen";
    // The in-progress save of this game type is deleted first; -1 keeps every save.
    int32_t DeletedSave = -1;
    // The random mission shown again on its screen: -1 when the record names no number.
    int32_t Mission = -1;
    // The special mission shown again on its screen.
    std::string MissionId;
};

// "WinScreen": the end of a won one-player game, a child of the HUD. It shows what the game screen
// has already granted, one reward item after another, a description of the game and the ways on:
// back to where the game was started (by game type, removing its save), freeplay, or on.
class CWinScreen : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "WinScreen";
    static constexpr size_t MaxItems = 9;
    // A collectible event's reward icon: this layout of its "uiLayoutLocation" folder here.
    static constexpr const char* CollectibleLayoutRoot = "Assets/JSON/UILayout/";
    static constexpr const char* CollectibleIconFile = "congrats_reward_1_icon.json";

    enum eRewardType : int32_t
    {
        MedalReward = 0,
        ZedezoMoneyReward = 1,
        XPReward = 2,
        CollectibleReward = 3,
        TokensReward = 4,
        ReverseMedalReward = 5,
        ClassicMedalReward = 6,
        RewardTypeCount = 7,
    };

    explicit CWinScreen(CGameSystemPointers* pointers);
    ~CWinScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void SetPopupState(int32_t state) override;

    // A new icon for the reward, or null when the packet holds none of it.
    CSprite* GetRewardIcon(eRewardType type, bool mastery) const;
    // The reward's text, as both win popups show it; collectibles in the words of their event when
    // one is given.
    static std::string GetRewardText(const SWinScreenData& packet, eRewardType type, const CLoc* loc,
                                     const CZLT5SpecialEvents::CollectibleEvent* collectible = nullptr);
    static const char* GetMedalSprite(uint32_t medalFlag, bool mastery);
    static uint32_t GetMedalText(uint32_t medalFlag);
    // The leave of a game type; the mission is read without throwing.
    static SWinLeave GetLeave(int32_t gameType, const std::string& missionId);
    // The rows of n items: per row, and rows.
    static std::pair<int32_t, int32_t> GetItemRows(int32_t count);

    const std::array<CWinRewardItem*, MaxItems>& GetItems() const { return m_Items; }
    size_t GetItemCount() const;
    bool AreButtonsShown() const { return m_bButtonsShown; }
    CMainButton* GetFreeplayButton() const { return m_pFreeplayButton; }
    CMainButton* GetContinueButton() const { return m_pContinueButton; }
    CMainButton* GetReplayButton() const { return m_pReplayButton; }
    CTextObject* GetHeader() const { return m_pHeader; }
    CTextObject* GetGameInfo() const { return m_pGameInfo; }
    // The crucible's or mix-and-match's picture under the info text; null in other games.
    CSprite* GetCycleEventImage() const { return m_pCycleEventImage; }
    // The balloons either side of the rewards; null in a mastery game.
    const std::array<CQuickPlayPuffets*, 2>& GetBalloons() const { return m_Balloons; }
    const SWinScreenData& GetPacket() const { return m_Packet; }
    const SWinScreenData& GetBonusPacket() const { return m_BonusPacket; }
    bool HasBonus() const { return m_bPreferredBonus || m_bTeamBonus; }

private:
    CGameProfile* GetGameRecord() const;
    const CZLT5SpecialEvents::CollectibleEvent* FindCollectibleEvent() const;
    CSprite* GetCollectibleIcon() const;
    int32_t GetGameType() const;
    // What the track selection screen is told of a won track or invasion game; null for the others.
    std::unique_ptr<IScreenData> MakeTrackSelectData() const;
    // What the screen the popup leaves for is opened with.
    std::unique_ptr<IScreenData> MakeLeaveData(const SWinLeave& leave) const;
    // Balloons either side of the rewards, or the mastery icon in a mastery game.
    void CreateDecorations();
    COdysseyManager* Odyssey() const;
    // The won map was the last of the odyssey's path.
    bool IsOdysseyPathDone() const;
    void AdvanceOdyssey();
    void CreateOdysseyInfo(std::string& text);
    void CreateGameInfo();
    void CreateBossReward();
    // The info text and event image of a crucible or mix-and-match win, by the event's theme.
    struct SCycleEventLook
    {
        uint32_t text = 0;
        const char* image = nullptr;
        float imageY = 0.0f;
    };
    SCycleEventLook GetCycleEventLook() const;
    void ApplyCycleEventReward();
    void AddCycleEventImage();
    void TakeInvasionPrizes();
    void CreatePrizeItems(size_t& count, SSpriteInfo* sparkle);
    bool AddPrizeItem(size_t& count, SSpriteInfo* sparkle, const char* sheet, const std::string& sprite,
                      int32_t amount);
    void CreateRewards();
    void LayoutRewards();
    void CreateHeader(size_t count);
    void ShowButtons();
    void StartButtonTransition(CSpriteButton* button);
    void UpdateButtonTransitions();
    void DriveItems();
    void Leave();
    std::string Text(uint32_t id) const;

    SWinScreenData m_Packet;
    SWinScreenData m_BonusPacket;
    bool m_bPreferredBonus = false;
    bool m_bTeamBonus = false;
    bool m_bShowHeader = true;
    bool m_bFirstFrameDone = false;
    bool m_bButtonsShown = false;
    TRANS_ID m_FadeCycleA = InvalidTransition;
    TRANS_ID m_FadeCycleB = InvalidTransition;
    std::vector<std::pair<CSpriteButton*, TRANS_ID>> m_ButtonPopIns;
    std::array<CQuickPlayPuffets*, 2> m_Balloons{};
    CTextObject* m_pGameInfo = nullptr;
    std::array<CWinRewardItem*, MaxItems> m_Items{};
    // The invasion's prizes this game reached, each once.
    std::vector<CGameRewardData> m_InvasionPrizes;
    CTextObject* m_pHeader = nullptr;
    CMainButton* m_pFreeplayButton = nullptr;
    CMainButton* m_pContinueButton = nullptr;
    CMainButton* m_pReplayButton = nullptr;
    // Stands behind the loading screen while the recording shows.
    std::unique_ptr<CEveryplayPopup> m_pRecordingLoader;
    CBasePositionableObject* m_pRewardsContainer = nullptr;
    CSprite* m_pCycleEventImage = nullptr;
    std::shared_ptr<CFont> m_pFont;
};
