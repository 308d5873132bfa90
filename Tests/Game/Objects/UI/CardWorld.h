#pragma once

#include "BaseApplication/Input.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Objects/UI/Card.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Objects/Sprite.h"
#include "IAP/StoreInterface.h"
#include "Support/ShippedUi.h"

#include <gtest/gtest.h>

#include <memory>

// A card that tells what its base asked of it.
class RecordingCard : public CCard
{
public:
    using CCard::CCard;
    void SetButtonsDisabled(bool disabled) override { buttonsDisabled.push_back(disabled); }
    void OnTransitionEnded(TRANS_ID transition) override { ended.push_back(transition); }
    TRANS_ID HideTransition() const { return m_HideTransition; }

    std::vector<bool> buttonsDisabled;
    std::vector<TRANS_ID> ended;
};

// Cards over the shipped sheets, fonts and texts on a 480 × 320 phone, in a registry of their own
// with a player profile, the shipped tower definitions, an input and a store, stepped on a fixed
// clock: the transitions first, then the widget, as a frame runs them.
class CardWorld : public testing::Test
{
protected:
    static constexpr float Frame60 = 1.0f / 60.0f;

    CardWorld()
    {
        registry.m_pTransitions = &ui.transitions;
        registry.m_pInput = &input;
        registry.m_pLoc = &ui.loc;
        registry.m_pFontManager = &ui.fonts;
        registry.m_pStore = &store;
    }

    CPlayerProfileV1& Profile() { return *registry.m_pPlayerProfile; }
    // The shipped card background, 180 × 230.
    CSprite* Panel() { return new CSprite(ui.Frame("newshared", "card_panel"), false, 0.0f, 0.0f); }

    // One frame: the transitions, the deck's touch pass and the object's processing.
    template <typename Object> void Step(Object& object, float seconds = Frame60)
    {
        ui.transitions.Process(seconds);
        now.deltaSeconds = seconds;
        now.totalSeconds += seconds;
        object.ProcessRecursive(now);
        input.EndFrame();
    }
    template <typename Object> void Run(Object& object, float seconds, float step = Frame60)
    {
        for (float t = 0.0f; t < seconds - step / 2.0f; t += step)
            Step(object, step);
    }

    ShippedUi ui;
    CInput input;
    CStoreInterface store;
    CGameSystemPointers registry{
        ui.services.app, {.PlayerProfile = new CPlayerProfileV1(), .TowerFactory = new CTowerFactory()}};
    GameTime now;
};
