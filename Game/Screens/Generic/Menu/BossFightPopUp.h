#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Math/RGBA.h"

#include <cstdint>
#include <string>
#include <vector>

class CMainButton;
class CRewardItem;
class CSprite;
class CTextObject;
struct SGameScreenPacket;

// "BossFightPopUp": the current attack of the boss event, its boss, map, reward and time left,
// and "Fight", which starts the boss game. Opening it opens the window of a new attack. Every
// refresh reads the boss manager again; without a current event it has only its close button.
// Main thread only.
class CBossFightPopUp : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "BossFightPopUp";
    static constexpr const char* FightName = "Fight";
    static constexpr const char* CloseName = "Close";
    static constexpr float RefreshSeconds = 60.0f;

    explicit CBossFightPopUp(CGameSystemPointers* pointers);

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void BackButtonPressed() override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    // The packet "Fight" starts the game with, from the boss manager's attack.
    static std::unique_ptr<SGameScreenPacket> MakeBossGamePacket(const CGameSystemPointers& pointers);

    CMainButton* GetFightButton() const { return m_pFightButton; }
    bool IsFightEnabled() const { return m_bFightEnabled; }
    CTextObject* GetTitleText() const { return m_pTitleText; }
    CTextObject* GetInfoText() const { return m_pInfoText; }
    CTextObject* GetTimeText() const { return m_pTimeText; }
    CTextObject* GetWaitingText() const { return m_pWaitingText; }
    CTextObject* GetDifficultyText() const { return m_pDifficultyText; }
    CSprite* GetBossPicture() const { return m_pBossPicture; }
    const std::vector<CRewardItem*>& GetRewardItems() const { return m_RewardItems; }

private:
    void BuildContent();
    void AddGrowing(CBasePositionableObject* object);
    void BuildPictures(const std::string& boss);
    void BuildTexts(const std::string& boss);
    void BuildFightArea();
    void DisplayRewards(float y);
    void AddRewardItem(const std::string& sheet, const std::string& sprite, int32_t count, const char* format,
                       const CRGBA& colour, size_t slot, size_t itemCount);
    void UpdateTimeText();
    void UpdateFightButton(bool force);
    void ShowMapDifficulty(const std::string& map);
    void BuildGamePacket();
    std::shared_ptr<CFont> Font(const char* name) const;

    std::string m_EventID;
    CTextObject* m_pTitleText = nullptr;
    CTextObject* m_pInfoText = nullptr;
    CTextObject* m_pDifficultyText = nullptr;
    CTextObject* m_pTimeText = nullptr;
    CTextObject* m_pWaitingText = nullptr;
    CSprite* m_pStopwatch = nullptr;
    CSprite* m_pBossPicture = nullptr;
    CMainButton* m_pFightButton = nullptr;
    CBasePositionableObject* m_pRewardRow = nullptr;
    std::vector<CRewardItem*> m_RewardItems;
    CRGBA m_TextColour{170, 240, 22, 255};
    bool m_bFightEnabled = true;
    float m_fRefreshPeriod = RefreshSeconds;
    float m_fSinceRefresh = 0.0f;
};
