#pragma once

#include "Game/Screens/Generic/Menu/MissionScreenBase.h"
#include "Math/RandomNumberGenerator.h"
#include "Math/Transitions/Transitions.h"

#include <cstdint>
#include <vector>

class CMainButton;
class CTextObject;

// "MissionSelectionScreen": a row of three random missions drawn from the 250 mission files, of
// which the middle card can be played. "Random" moves the row on by a new card, "Reset" (after a
// question) forgets the completed random missions. Back from a won mission, its card is centred,
// plays its completed overlay and then moves on. The first visit of a profile opens the notice of
// the random missions. Cards are drawn from the game's seeded generator.
class CMissionSelectionScreen : public CMissionScreenBase
{
public:
    static constexpr const char* ScreenName = "MissionSelectionScreen";
    static constexpr const char* RandomName = "Random";
    static constexpr const char* ResetName = "Reset";
    static constexpr const char* FirstVisitUnlock = "RandomMission";
    static constexpr int32_t MaxAttempts = 500;
    static constexpr uint32_t ResetTitleText = 132;
    static constexpr uint32_t ResetText = 133;
    static constexpr uint32_t RandomLabelText = 220;
    static constexpr uint32_t AllCompletedText = 222;
    static constexpr uint32_t NoCardText = 223;
    static constexpr uint32_t CountText = 224;

    explicit CMissionSelectionScreen(CGameSystemPointers* pointers);
    ~CMissionSelectionScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void ItemTapped(CDynamicScroller* scroller, int32_t index) override;
    void MissionCompletionShown(CMissionInfoPanel* panel) override;

    // Attempts a card may take: 0 to 500 - 2 x completed.
    static int32_t AttemptLimit(int32_t completed);
    // Appends a playable card drawn from the pool; false when none could be drawn.
    bool AddRandomCard();
    const std::vector<uint32_t>& GetPool() const { return m_Pool; }
    CMainButton* GetRandomButton() const { return m_pRandomButton; }
    CTextObject* GetCountText() const { return m_pCountText; }
    CTextObject* GetEmptyText() const { return m_pEmptyText; }
    // The attempts the last AddRandomCard made.
    int32_t GetLastAttempts() const { return m_LastAttempts; }

private:
    void CreateCards(int32_t number, bool completed);
    void CreateRandomButton();
    void ShowEmptyRow();
    void RefreshCount();
    void ShiftRow();
    void PressRandom();
    void ConfirmReset();
    void ShowFirstVisitNotice();

    CRandomNumberGenerator m_Random{1};
    std::vector<uint32_t> m_Pool;
    CMainButton* m_pRandomButton = nullptr;
    CSpriteButton* m_pResetButton = nullptr;
    CTextObject* m_pCountText = nullptr;
    CTextObject* m_pEmptyText = nullptr;
    std::shared_ptr<CFont> m_pCountFont;
    TRANS_ID m_Spin = InvalidTransition;
    int32_t m_CompletedNumber = -1; // the card that plays its completion on arrival
    int32_t m_LastAttempts = 0;
};
