#pragma once

#include "Game/Profile/GameRewardData.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Math/Transitions/Transitions.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CBuildingName;
class CCompoundSprite;
class CDailyRewardItem;
class CFont;
class CSprite;
class CTextObject;

// "DailyRewardPopup": the daily chest's reward just claimed (or the day's, already collected) in
// the first of five boxes and the rewards of the next four days beside it. After a claim the
// first reward pops and a tick marks it; otherwise the text under the boxes says how long until
// the next chest, on the game clock. It grants nothing: the chest did. Main thread only.
class CDailyRewardPopup : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "DailyRewardPopup";
    static constexpr const char* CloseName = "CloseRewards";
    static constexpr size_t BoxCount = 5;
    static constexpr float BoxSpacing = 90.0f;
    static constexpr float FirstBoxX = -(static_cast<float>(BoxCount) - 1.0f) * BoxSpacing / 2.0f;
    static constexpr float RevealSeconds = 0.5f;

    explicit CDailyRewardPopup(CGameSystemPointers* pointers);
    ~CDailyRewardPopup() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Start() override;
    void BackButtonPressed() override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void Process(const GameTime& time) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    CDailyRewardItem* GetItem(size_t box) const { return m_Items[box]; }
    CBuildingName* GetDayLabel(size_t box) const { return m_DayLabels[box]; }
    CTextObject* GetRewardText() const { return m_pRewardText; }
    CSprite* GetTick() const { return m_pTick; }
    CCompoundSprite* GetFlare() const { return m_pFlare; }
    CCompoundSprite* GetHighlight() const { return m_pHighlight; }

private:
    CCompoundSprite* AddBox(const std::string& layout, float x);
    CBuildingName* AddDayLabel(float x);
    void CreateClaimTransition();
    void UpdateRewardText();
    void UpdateDayLabels();
    std::string Text(uint32_t id) const;
    uint32_t ClaimedCount() const;

    std::shared_ptr<CFont> m_pLabelFont;
    std::shared_ptr<CFont> m_pItemFont;
    CGameRewardData m_Reward;
    bool m_bJustClaimed = false;
    CTextObject* m_pRewardText = nullptr;
    CSprite* m_pTick = nullptr;
    CCompoundSprite* m_pFlare = nullptr;
    CCompoundSprite* m_pHighlight = nullptr;
    std::array<CDailyRewardItem*, BoxCount> m_Items{};
    std::array<CBuildingName*, BoxCount> m_DayLabels{};
    TRANS_ID m_RevealTransition = InvalidTransition;
    TRANS_ID m_ClaimTransition = InvalidTransition;
};
