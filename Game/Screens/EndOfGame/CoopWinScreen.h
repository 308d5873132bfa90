#pragma once

#include "Game/Screens/InGamePopupData.h"
#include "Game/Screens/Popups/PopupScreenBase.h"

#include <array>
#include <memory>
#include <string>

class CEveryplayPopup;
class CFont;
class CQuickPlayPuffets;
class CTextObject;
class CWinRewardItem;

// "CoopWinScreen": the players of a co-op game have survived the last round. It shows what the
// game screen granted, one reward after another (with an event's bonus beside them), two puffet
// clusters to pop for fun and the recording when there is one; "Quit" opens the freeplay vote.
// It grants nothing.
class CCoopWinScreen : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "CoopWinScreen";
    static constexpr size_t MaxItems = 5;

    enum eCoopReward : int32_t
    {
        MedalReward,
        ZedezoMoneyReward,
        XPReward,
        TokensReward,
        ReverseMedalReward,
        ClassicMedalReward,
        CoopRewardCount,
    };

    explicit CCoopWinScreen(CGameSystemPointers* pointers);
    ~CCoopWinScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void Process(const GameTime& time) override;
    void SetPopupState(int32_t state) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    // The sprite of the reward, or null when the packet holds none of it.
    static const char* GetRewardSprite(const SWinScreenData& packet, eCoopReward reward);
    std::string GetRewardText(const SWinScreenData& packet, eCoopReward reward) const;

    const std::array<CWinRewardItem*, MaxItems>& GetItems() const { return m_Items; }
    const SWinScreenData& GetShownData() const { return m_Shown; }
    const SWinScreenData& GetBoostedData() const { return m_Boosted; }
    bool HasPreferredBonus() const { return m_bPreferredBonus; }
    bool HasOtherBonus() const { return m_bOtherBonus; }
    CTextObject* GetSubtitle() const { return m_pSubtitle; }
    CMainButton* GetReplayButton() const { return m_pReplayButton; }

private:
    bool HasBonus() const { return m_bPreferredBonus || m_bOtherBonus; }
    void ApplyBonus();
    void CreatePicture();
    void CreateSubtitle();
    void CreateItems();
    void DriveItems();
    void Quit();
    std::string Text(uint32_t id) const;

    SWinScreenData m_Shown;
    SWinScreenData m_Boosted;
    bool m_bStarted = false;
    bool m_bPreferredBonus = false;
    bool m_bOtherBonus = false;
    CBasePositionableObject* m_pGroup = nullptr;
    std::array<CQuickPlayPuffets*, 2> m_Puffets{};
    CTextObject* m_pSubtitle = nullptr;
    std::array<CWinRewardItem*, MaxItems> m_Items{};
    CMainButton* m_pQuitButton = nullptr;
    CMainButton* m_pReplayButton = nullptr;
    std::shared_ptr<CFont> m_pFont;
    // Stands behind the loading screen while the recording shows.
    std::unique_ptr<CEveryplayPopup> m_pPreview;
};
