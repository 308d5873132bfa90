#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"

#include <array>
#include <cstdint>
#include <string>

class CMainButton;
class CTextObject;

// The daily challenge's difficulty choice: a button per difficulty with its prize, the week's wins
// over 7 and a tick once today's challenge of it is won, a calendar of the days left in the week
// and the week's total. Opening it applies the profile's day and week reset first; a choice opens
// "DailyChallengeScreen" through the loading screen. The factory makes it as
// "DailyChallengeSelectDifficulty". Main thread only.
class CDailyChallengeSelectDifficulty : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "DailyChallengeSelectDifficultyScreen";
    static constexpr const char* FactoryName = "DailyChallengeSelectDifficulty";
    // Spelt as the players' scripts and the analytics know it.
    static constexpr const char* CloseName = "DailyChallengeSelectDiffiulty_Close";
    static constexpr size_t DifficultyCount = 4;
    static constexpr const char* ButtonNames[DifficultyCount] = {"EasyChallenge", "MediumChallenge", "HardChallenge",
                                                                 "ZarodazezeChallenge"};
    static constexpr int32_t CompletedSlot = 2;

    explicit CDailyChallengeSelectDifficulty(CGameSystemPointers* pointers);

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void BackButtonPressed() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;

    // The challenge screen of the difficulty behind the loading screen; false when it cannot open.
    bool OpenChallengeScreen(int32_t difficulty);

    CMainButton* GetDifficultyButton(size_t difficulty) const { return m_DifficultyButtons[difficulty]; }
    CTextObject* GetPrizeText(size_t difficulty) const { return m_PrizeTexts[difficulty]; }
    CTextObject* GetWeekCountText(size_t difficulty) const { return m_WeekTexts[difficulty]; }
    CTextObject* GetDaysLeftText() const { return m_pDaysLeft; }
    CTextObject* GetWeekTotalText() const { return m_pWeekTotal; }

private:
    void AddDifficultyButton(size_t difficulty, bool completed, int32_t weekCount, float modifier);
    void AddCalendar();
    void AddWeekTotal(int32_t total);
    std::shared_ptr<CFont> Font(const char* name) const;
    std::string Text(uint32_t id) const;

    std::array<CMainButton*, DifficultyCount> m_DifficultyButtons{};
    std::array<CTextObject*, DifficultyCount> m_PrizeTexts{};
    std::array<CTextObject*, DifficultyCount> m_WeekTexts{};
    CTextObject* m_pDaysLeft = nullptr;
    CTextObject* m_pWeekTotal = nullptr;
};
