#pragma once

#include "Game/Screens/Generic/Menu/MissionScreenBase.h"

#include <array>
#include <cstdint>
#include <string>

// "SpecialMissionSelectionScreen": the ten special missions as a row of cards in a fixed order,
// one centred at a time. Swipes, the arrows (with a mouse) and a controller move along the row; a
// tap on the centred card plays its mission once the player's rank reaches it (or a developer
// switch lifts the rank). Back from a won mission its card is centred and plays its completed
// overlay; each mission the rank has newly reached is announced once, on the next visit. The row
// pages as the track selection's does: the same swipe speed, arrow pause and controller codes.
class CSpecialMissionSelectionScreen : public CMissionScreenBase
{
public:
    static constexpr const char* ScreenName = "SpecialMissionSelectionScreen";
    static constexpr const char* PreviousName = "PrevMission";
    static constexpr const char* NextName = "NextMission";
    static constexpr std::array<const char*, 10> Missions{
        "full_house",  "vazi_madness", "protect_zedezo_town", "there_can_be_only_one", "special_agents_only",
        "covert_pops", "wizard_lord",  "fast_upgrades",       "short_lived",           "no_escape"};

    explicit CSpecialMissionSelectionScreen(CGameSystemPointers* pointers);
    ~CSpecialMissionSelectionScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void ScreenResized() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void ItemTapped(CDynamicScroller* scroller, int32_t index) override;
    void MissionCompletionShown(CMissionInfoPanel* panel) override;

    // The position of a mission in the row; -1 for an id that is none of the ten.
    static int32_t FindMission(const std::string& id);
    bool IsPlayable(const CMissionInfoPanel& card) const;
    CSpriteButton* GetPreviousArrow() const { return m_pPreviousArrow; }
    CSpriteButton* GetNextArrow() const { return m_pNextArrow; }

private:
    void CreateArrows();
    void PlaceArrows();
    void ProcessArrowStates();
    void ProcessSwipe();
    void ProcessController();
    void ShowUnlockNotices();
    void MoveByArrow(int32_t step);

    CSpriteButton* m_pPreviousArrow = nullptr; // children of the row
    CSpriteButton* m_pNextArrow = nullptr;
    int32_t m_CompletedIndex = -1;
    int32_t m_LastCentredIndex = 0;
    double m_Now = 0.0;
    double m_LastArrowPress = -1.0e9;
};
