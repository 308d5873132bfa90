#pragma once

#include "Events/Observer.h"
#include "Game/Managers/PuffetvasionManager.h"
#include "Game/Screens/Popups/PopupScreenBase.h"

#include <memory>
#include <vector>

class CCompoundSprite;
class CPlayerProfileV1;
class CSprite;
class CTextObject;
class CTransitionHelper;
struct SGameScreenPacket;

// "CPuffetvasionScreen": the invasion event's popup. It shows the time left in the event and in
// the day, today's seven prizes with the round that wins each, a bar up to today's highest round
// with a tick on every prize won (the new ones pop in one after another), the towers allowed today
// with the player's agents or a lock, and a play button that starts today's game, or shows what is
// left of the cooldown. It follows the manager's day and event changes and closes when the event
// is gone.
class CPuffetvasionScreen : public CPopupScreenBase,
                            public CObserver<CPuffetvasionEventChangedEvent>,
                            public CObserver<CPuffetvasionDayChangedEvent>
{
public:
    static constexpr const char* ScreenName = "CPuffetvasionScreen";
    static constexpr size_t PrizeSlots = 7;
    static constexpr size_t TowerBoxes = 12;
    // The towers a game may use beyond the allowed ones: every flag above the tower types.
    static constexpr uint64_t NonTowerFlags = 0xFFFFFF000000;

    explicit CPuffetvasionScreen(CGameSystemPointers* pointers);
    ~CPuffetvasionScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Process(const GameTime& time) override;
    void BackButtonPressed() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void HandleEvent(CPuffetvasionEventChangedEvent* event) override;
    void HandleEvent(CPuffetvasionDayChangedEvent* event) override;

    // Today's game: the invasion mode on the event's track with today's towers; the profile
    // records the day the game is played for.
    std::unique_ptr<SGameScreenPacket> CreateGamePacket();

    const std::vector<CSprite*>& GetTicks() const { return m_Ticks; }
    CCompoundSprite* GetProgressBar() const { return m_pProgressBar; }
    // The bar's fill as a time of its animation, from 0 to its length.
    float GetProgressTime() const { return m_ProgressTime; }
    float GetProgressTarget() const { return m_ProgressTarget; }
    float GetProgressLength() const;
    CTextObject* GetPlayText() const { return m_pPlayText; }
    CTextObject* GetDayTimeText() const { return m_pDayTimeText; }
    CBasePositionableObject* GetTowerPanel() const { return m_pTowerPanel; }
    // The texts of the agent counts in the tower boxes, in box order.
    std::vector<std::string> GetTowerCounts() const;
    // The tower boxes shown.
    size_t CountTowerBoxes() const;

private:
    void Rebuild();
    void BuildPrizeDisplay();
    void BuildAllowedTowers();
    void UpdateTexts();
    void UpdateProgress();
    void ProcessProgressBar();
    void StartGame();
    // The first round of each prize slot: the manager's prize rounds, or the standard ones.
    int32_t PrizeRound(size_t slot) const;

    CPuffetvasionManager* m_pInvasion = nullptr;
    CPlayerProfileV1* m_pProfile = nullptr;
    std::unique_ptr<CTransitionHelper> m_pTransitionHelper;
    int32_t m_SequenceId = -1;
    CBasePositionableObject* m_pContent = nullptr;
    CBasePositionableObject* m_pPrizePanel = nullptr;
    CBasePositionableObject* m_pTowerPanel = nullptr;
    std::vector<CSprite*> m_Ticks;
    std::vector<CTextObject*> m_TowerCounts;
    size_t m_TowerBoxCount = 0;
    CTextObject* m_pEventTimeText = nullptr;
    CTextObject* m_pDayTimeText = nullptr;
    CTextObject* m_pPlayText = nullptr;
    CCompoundSprite* m_pProgressBar = nullptr;
    float m_ProgressTime = 0.0f;
    float m_ProgressTarget = 0.0f;
    float m_TextTimer = 0.0f;
};
