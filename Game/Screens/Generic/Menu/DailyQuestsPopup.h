#pragma once

#include "Events/Observer.h"
#include "Game/Managers/DailyQuestManager.h"
#include "Game/Screens/Popups/PopupScreenBase.h"

#include <vector>

class CDailyQuestInfoPanel;

// The player's active daily quests, one card per slot, with the Collect button of a completed
// one. Opening brings the quests up to date with the day; the quest manager's updates deal the
// quests to the cards again; closing saves the profile and refreshes the village's quest mark.
class CDailyQuestsPopup : public CPopupScreenBase, public CObserver<CDailyQuestsUpdated>
{
public:
    static constexpr const char* ScreenName = "DailyQuests";
    static constexpr uint32_t TitleText = 2916;
    static constexpr float TimeLeftRefreshSeconds = 60.0f;
    static constexpr float CardSpacing = 90.0f;

    explicit CDailyQuestsPopup(CGameSystemPointers* pointers);
    ~CDailyQuestsPopup() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Start() override;
    void BackButtonPressed() override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void Process(const GameTime& time) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void HandleEvent(CDailyQuestsUpdated* event, bool& consumed) override;

    const std::vector<CDailyQuestInfoPanel*>& GetPanels() const { return m_Panels; }

private:
    CDailyQuestManager* Quests() const;
    void Close();

    std::vector<CDailyQuestInfoPanel*> m_Panels; // owned by the main layer
    float m_fTimeSinceRefresh = 0.0f;
};
