#pragma once

#include "BaseApplication/GameTime.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Math/Transitions/Transitions.h"

#include <cstdint>

class CBaseButton;
class CCard;
class CGameSystemPointers;
class CSpriteButton;
class IButtonDelegate;
struct SButtonCB;

// A horizontal, pageable row of cards 200 points apart that snap to the centre. Pointer users
// page with two arrows at the screen's edges (shown only with a mouse), at most one step per
// 0.15 s, optionally holding an arrow to repeat with a step that grows from 1 to 3 cards; a game
// controller pages and selects too. Screens swap one deck for another with its whole-deck
// moves: slide out and in (by a screen height), spread and collapse (the cards fan out from one
// stack or fall back into it). Optionally the centred card is raised and the others lowered.
//
// The owning screen is the deck's scroller delegate and the delegate of its arrows; it hands
// every button event to HandleButtonPressed and runs the deck's touches in its input pass.
// Main thread only.
class CDeck : public CDynamicScroller
{
public:
    static constexpr float CardSpacing = 200.0f;
    static constexpr float StepInterval = 0.15f;
    static constexpr float ArrowInset = 50.0f;
    static constexpr int32_t MaxPageStep = 3;
    static constexpr uint8_t DimmedArrowAlpha = 125;
    // Controller codes: the shoulder buttons page, the two select buttons choose.
    static constexpr int32_t ControllerPrevious = 261;
    static constexpr int32_t ControllerNext = 262;
    static constexpr int32_t ControllerSelect = 265;
    static constexpr int32_t ControllerSelectAlternative = 267;
    static constexpr const char* PrevName = "PrevCard";
    static constexpr const char* NextName = "NextCard";

    CDeck(CGameSystemPointers* systems, float x, float y, float width, float height);
    // A deck as wide as the screen and as tall as the card of the layout folder + measureLayout
    // (0 tall, logged, when the layout is missing).
    static CDeck* MakeScreenWide(CGameSystemPointers* systems, const char* folder, const char* measureLayout);
    ~CDeck() override;

    void Draw(bool drawChildren) override;
    void Process(const GameTime& time) override;
    // While it pages the deck processes its cards itself; otherwise each card runs here.
    void ProcessRecursive(const GameTime& time) override;
    void SetXY(float x, float y) override;
    using CBasePositionableObject::SetXY;
    // Below a scale of 0.5 the deck is hidden.
    void SetUniformScale(float scale, bool allowNegative) override;
    void ProcessTouches(const GameTime& time) override;

    void CreateArrowButtons(IButtonDelegate* delegate);
    void ScreenSizeChanged();
    // Arrow paging; every other button is ignored.
    void HandleButtonPressed(CBaseButton* button, const SButtonCB& event);
    // Starts a page move to the card (no range check: screens pass cards that exist).
    void SetTargetIndex(int32_t index);
    // Each step of a hold moves one card more, up to three, after every further second.
    void SetRepeatMode(bool on);
    // A page move or a whole-deck move (not their delays) runs.
    bool IsAnimating() const;
    void SlideOut();
    void Collapse();
    void SlideInAfterDelay();
    void SpreadAfterDelay();
    // Every card back on the deck at its place, visible and at its full width.
    void ResetCards();
    void RefreshCards();
    void SetCardButtonsDisabled(bool disabled);

    CCard* GetCard(int32_t index) const;
    CCard* GetCentredCard() const;
    CSpriteButton* GetPrevButton() const { return m_pPrevButton; }
    CSpriteButton* GetNextButton() const { return m_pNextButton; }
    int32_t GetTargetIndex() const { return m_TargetIndex; }
    int32_t GetCurrentIndex() const { return m_CurrentIndex; }
    int32_t GetPageStep() const { return m_PageStep; }
    bool IsPaging() const { return m_bPaging; }
    float GetHomeX() const { return m_HomeX; }
    float GetHomeY() const { return m_HomeY; }
    void PreDestroyChildren() override;

    bool pagingEnabled = true;
    bool lowerSideCards = false;
    int32_t spreadDistance = 200;

private:
    bool IsRunning(TRANS_ID transition) const;
    // Starts a paused move from its start.
    void StartMove(TRANS_ID transition);
    // Rewinds the move when it ended this frame (nothing without a registry); whether it had.
    bool TakeEnd(TRANS_ID transition);
    void PlaceArrows();
    void ProcessPageMove(const GameTime& time);
    void ProcessControllerPaging();
    void UpdateArrow(CSpriteButton* arrow, int32_t endIndex);
    void ApplyMoves();
    void FinishMoves();
    void ReturnCurrentCard(bool toOrigin);

    CGameSystemPointers* m_pSystems;
    CTransitions* m_pTransitions;
    CInput* m_pDeckInput;
    bool m_bPaging = false;
    bool m_bCardsProcessed = false; // by this frame's page move
    int32_t m_TargetIndex = 0;
    int32_t m_CurrentIndex = 0;
    int32_t m_PageStep = 1;
    bool m_bRepeatMode = false;
    GameTime m_LastStepTime;
    GameTime m_HoldStartTime;
    GameTime m_FrameTime;
    TRANS_ID m_SlideInTransition = InvalidTransition;
    TRANS_ID m_SlideOutTransition = InvalidTransition;
    TRANS_ID m_SpreadTransition = InvalidTransition;
    TRANS_ID m_CollapseTransition = InvalidTransition;
    TRANS_ID m_SpreadDelayTransition = InvalidTransition;
    TRANS_ID m_SlideInDelayTransition = InvalidTransition;
    float m_HomeX = 0.0f;
    float m_HomeY = 0.0f;
    CSpriteButton* m_pPrevButton = nullptr;
    CSpriteButton* m_pNextButton = nullptr;
};
