#pragma once

#include "Graphics/Objects/BaseScrollerItem.h"
#include "Math/Transitions/Transitions.h"

class CGameSystemPointers;
class CTransitions;

// A large panel of a deck (CDeck): it folds away and unfolds (a horizontal flip in two halves,
// immediately or after a delay, with an optional bounce), grows to full size or shrinks to 75 %
// when the deck raises the centred card and lowers the others, and shrinks slightly with its
// distance from the deck's centre. Subclasses build the card's face over its content and hook
// into it through Refresh, SetButtonsDisabled and OnTransitionEnded. Main thread only.
class CCard : public CBaseScrollerItem
{
public:
    static constexpr float LoweredScale = 0.75f;
    // The shrink of a card a whole screen width or more from the deck's centre.
    static constexpr float DistanceShrink = 0.2f;

    // The card adopts the content (its background). The seven transitions live in the
    // registry's transition table.
    CCard(CBasePositionableObject* content, CGameSystemPointers* systems);
    ~CCard() override;

    void Process(const GameTime& time) override;
    // A card processes its own parts, once a frame.
    void ProcessRecursive(const GameTime& time) override { Process(time); }
    void PreDestroyChildren() override;

    // Rebuilds the face from the game state.
    virtual void Refresh() {}
    virtual void SetButtonsDisabled(bool disabled) {}
    // The card or its deck is still moving: screens ignore taps until both are at rest.
    virtual bool IsBusy() const;
    // Any flip, delay, raise or lower has not finished (the pulse does not count).
    virtual bool IsAnimating() const;
    // The show, hide or one of the delay transitions ended.
    virtual void OnTransitionEnded(TRANS_ID transition) {}

    // Folds the card away now, or after the hide delay; its buttons are disabled at once.
    void Hide(bool delayed, bool pulse);
    // Unfolds the card from width 0, now or after the show delay; its buttons are enabled at once.
    void Show(bool delayed, bool pulse);
    // A request waits until the card is at rest; a raise cancels a running lower and a lower a
    // running raise.
    void RequestRaise();
    void RequestLower();

    // Updates the matrix and draws the content with its children while the card is visible.
    void DrawContent();
    // 1 at the deck's centre, 0 a usable screen width or more away (1 without a deck).
    float GetCentreProximity() const;
    bool IsScrollerVisible() const;

    CBasePositionableObject* GetContent() const { return m_pContent; }
    bool IsRaised() const { return m_bRaised; }
    bool IsLowered() const { return m_bLowered; }
    bool IsRaiseRequested() const { return m_bRaiseRequested; }
    bool IsLowerRequested() const { return m_bLowerRequested; }

    bool scaleWithDistance = true;

protected:
    CGameSystemPointers* m_pSystemPointers;
    CTransitions* m_pTransitions;
    CBasePositionableObject* m_pContent;
    TRANS_ID m_PulseTransition = InvalidTransition;
    TRANS_ID m_ShowTransition = InvalidTransition;
    TRANS_ID m_HideTransition = InvalidTransition;
    TRANS_ID m_HideDelayTransition = InvalidTransition;
    TRANS_ID m_ShowDelayTransition = InvalidTransition;
    TRANS_ID m_RaiseTransition = InvalidTransition;
    TRANS_ID m_LowerTransition = InvalidTransition;

private:
    bool IsRunning(TRANS_ID transition) const;
    void ApplyScales();
    void HandleEnds();
    // A raise (or lower) request starts once the card is at rest.
    void StartRequestedSizeChange(bool raise);

    bool m_bPulseOnShow = true;
    bool m_bPulseOnHide = true;
    bool m_bRaiseRequested = false;
    bool m_bLowerRequested = false;
    bool m_bRaised = true;
    bool m_bLowered = false;
    float m_ScaleAtRequest = 1.0f;
};
