#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Math/Transitions/Transitions.h"

#include <memory>
#include <string>
#include <vector>

class CBuildingName;
class CCompoundSprite;
class CDailyQuest;
class CFont;
class CGameSystemPointers;
class CSprite;
class CSpriteButton;
class CTextObject;
class IButtonDelegate;
namespace ZLT5
{
class CScissorObject;
}

// The card of one active daily quest in the quest popup: its name and description, a progress
// bar, a cup (gold for a long quest) with the time left, the reward's icons and a Collect button.
// It grows and shrinks with the popup, slams the reward in when collected and, when the quest
// manager dealt another quest in its slot, swaps that one in behind a bounce. The popup's scene
// graph owns it; its button reports to the popup.
class CDailyQuestInfoPanel : public CBasePositionableObject
{
public:
    static constexpr const char* LayoutFolder = "Assets/JSON/UILayout/Daily Quests/";
    static constexpr uint32_t CollectText = 2917;
    static constexpr uint32_t CollectedText = 2918;
    static constexpr float TitleWidth = 240.0f;
    static constexpr size_t SlamCount = 4;
    static constexpr float SlamSpacing = 0.3f;

    CDailyQuestInfoPanel(CTransitions* transitions, CDailyQuest* quest, std::shared_ptr<CFont> titleFont,
                         std::shared_ptr<CFont> textFont, IButtonDelegate* delegate, CGameSystemPointers* systems);
    ~CDailyQuestInfoPanel() override;

    // The popup's call for every quest update: the shown quest refreshes its button, another one
    // waits until the card is idle.
    void SetQuest(CDailyQuest* quest);
    // "Collect_<quest id>"; "NOTFOUND" without a button.
    std::string GetCollectButtonName() const;
    void CollectReward();
    void UpdateTimeLeft();
    // An icon of the reward: a prize box with the sprite of "quest_icons", and a text after the
    // prefix sprite when given.
    CBasePositionableObject* CreateRewardIcon(const std::string& sprite, const std::string& text,
                                              const std::string& prefix);
    void Process(const GameTime& time) override;
    // flag: the popup is showing (texts pop in) rather than hiding.
    void SetUniformScale(float scale, bool flag) override;

    CDailyQuest* GetQuest() const { return m_pQuest; }
    CDailyQuest* GetPendingQuest() const { return m_pPendingQuest; }
    bool IsCollecting() const { return m_bCollecting; }
    CBuildingName* GetTitleLabel() const { return m_pTitleLabel; }
    CBuildingName* GetProgressLabel() const { return m_pProgressLabel; }
    CBuildingName* GetTimeLeftLabel() const { return m_pTimeLeftLabel; }
    CCompoundSprite* GetCup() const { return m_pCup; }
    CSpriteButton* GetCollectButton() const { return m_pCollectButton; }
    CTextObject* GetCollectTextObject() const { return m_pCollectText; }
    ZLT5::CScissorObject* GetClip() const { return m_pClip; }
    float GetBarLength() const { return m_fBarLength; }
    const std::vector<CBasePositionableObject*>& GetRewardIcons() const { return m_RewardIcons; }
    TRANS_ID GetWindowBounce() const { return m_WindowBounce; }

private:
    void BuildLayout(IButtonDelegate* delegate);
    void BuildFillBar();
    CBuildingName* MakeLabel(const std::shared_ptr<CFont>& font, CBasePositionableObject* parent, float x, float y);
    void CreateTransitions();
    // Enough slams for the icons and the tick.
    void EnsureSlams(size_t count);
    void Refresh();
    // The bar and the "progress / goal" text of the quest shown.
    void ShowProgress();
    void SetupRewardIcons();
    void UpdateCollectButton();
    void ShowTexts(bool show, float scale, float delay);
    void ScaleParts(float scale);
    void ProcessSlams();
    std::string Text(uint32_t number) const;
    SSpriteInfo* Frame(const char* sheet, const std::string& sprite) const;

    CGameSystemPointers* m_pSystems;
    std::shared_ptr<CFont> m_pTitleFont;
    std::shared_ptr<CFont> m_pTextFont;
    CDailyQuest* m_pQuest;
    CDailyQuest* m_pPendingQuest = nullptr;
    CTransitions* m_pTransitions;
    CCompoundSprite* m_pWindow = nullptr;
    CBasePositionableObject* m_pContent = nullptr;
    CBuildingName* m_pTitleLabel = nullptr;
    CBuildingName* m_pDescriptionLabel = nullptr;
    CBuildingName* m_pProgressLabel = nullptr;
    CBuildingName* m_pTimeLeftLabel = nullptr;
    CBasePositionableObject* m_pRewardRow = nullptr;
    std::vector<CBasePositionableObject*> m_RewardIcons;
    CCompoundSprite* m_pFillBar = nullptr;
    float m_fBarLength = 0.0f;
    ZLT5::CScissorObject* m_pClip = nullptr;
    CBasePositionableObject* m_pFill = nullptr;
    CCompoundSprite* m_pFlare = nullptr;
    CCompoundSprite* m_pCup = nullptr;
    CSpriteButton* m_pCollectButton = nullptr;
    CTextObject* m_pCollectText = nullptr;
    CSprite* m_pLockSprite = nullptr;
    float m_fButtonWidth = 0.0f;
    bool m_bHiding = false;
    bool m_bCollecting = false;
    TRANS_ID m_WindowBounce = InvalidTransition;
    TRANS_ID m_ShowHide = InvalidTransition;
    // One per reward icon, then the tick's; at least SlamCount.
    std::vector<TRANS_ID> m_Slams;
};
