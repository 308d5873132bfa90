#pragma once

#include "Events/Event.h"
#include "Game/Managers/OdysseyManager.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"
#include "Math/Transitions/Transitions.h"

#include <cstdint>
#include <memory>
#include <vector>

class CColouredQuad;
class CDynamicScroller;
class CFont;
class CGameSystemPointers;
class COdysseyTrackInfoScrollerItem;
class IBasePointers;

// A card of the odyssey path strip was tapped: the map's index, or the map count for the chest.
class CPressedMapEvent : public IEvent
{
public:
    explicit CPressedMapEvent(int32_t index) : mapIndex(index) {}
    int32_t mapIndex = 0;
};

// One path of the current odyssey as a horizontal strip: a card per map in path order and the
// reward chest at the end. Completed maps carry a tick, the ship sits on the current card, the
// cards pop in and out one after another, and once the path is done the screen darkens around the
// chest as it opens. A tap on a card goes out as a CPressedMapEvent.
class COdysseyPathDisplay : public CBasePositionableObject,
                            public CDynamicScrollerDelegate,
                            public IButtonDelegate
{
public:
    static constexpr int32_t Spacing = 112;
    static constexpr float CardY = 50.0f;
    static constexpr float FocusAlpha = 0.85f;

    COdysseyPathDisplay(CGameSystemPointers* game, IBasePointers* systems, int32_t pathIndex,
                        const std::shared_ptr<CFont>& labelFont);
    ~COdysseyPathDisplay() override;

    void Draw(bool drawChildren) override;
    void Process(const GameTime& time) override;
    void CentredItemChanged(CDynamicScroller*, int32_t) override {}
    void ItemTapped(CDynamicScroller* scroller, int32_t index) override;
    void ButtonPressed(CBaseButton*, SButtonCB&) override {}

    void ProcessScrollerInput(const GameTime& time);
    void SetCurrentMap(int32_t index, bool animate);
    int32_t GetDisplayWidth() const;
    void FocusChest(bool immediate);
    bool IsChestBusy() const;
    void ShowItems();
    void HideItems();
    bool IsAnimatingItems() const { return m_CardAnimation != 0; }

    const std::vector<COdysseyTrackInfoScrollerItem*>& GetCards() const { return m_Cards; }
    CDynamicScroller* GetScroller() const { return m_pScroller; }
    CColouredQuad* GetFade() const { return m_pFade.get(); }
    bool HasChestFocus() const { return m_bChestFocus; }

private:
    void StartCardTransitions(int32_t state, float from, float to, TRANSITION_TYPE easing);
    void DeleteCardTransitions();
    void SetFadeAlpha(float alpha);

    CGameSystemPointers* m_pGame = nullptr;
    CTransitions* m_pTransitions = nullptr;
    SOdysseyPath m_Path;
    CDynamicScroller* m_pScroller = nullptr;
    std::unique_ptr<CColouredQuad> m_pFade;
    COdysseyTrackInfoScrollerItem* m_pChestCard = nullptr;
    std::vector<COdysseyTrackInfoScrollerItem*> m_Cards;
    std::vector<TRANS_ID> m_CardTransitions;
    int32_t m_CardAnimation = 0;
    bool m_bChestFocus = false;
    TRANS_ID m_FadeTransition = InvalidTransition;
};
