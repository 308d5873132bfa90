#pragma once

#include "Game/Screens/Popups/MenuPopupData.h"
#include "Game/Screens/PuffetsBaseScreen.h"
#include "Math/Transitions/Transitions.h"

#include <memory>

class CSprite;

// An amount of zedezo money or tokens the player was given flies to its currency display, which
// then shows the profile's amount; the screen ends itself after its 2 s. It changes no currency.
class CCurrencyRewardScreen : public CPuffetsBaseScreen
{
public:
    static constexpr const char* ScreenName = "CurrencyRewardScreen";

    explicit CCurrencyRewardScreen(CGameSystemPointers* pointers);

    void Init(const IScreenData* data) override;
    void Start() override;
    void Process(const GameTime& time) override;
    void Draw() override;
    void Uninit() override;

    const CBasePositionableObject& GetFlyingObject() const { return m_Flying; }
    const CTextObject* GetAmountText() const { return m_pText; }

private:
    void Arrive();

    SCurrencyRewardScreenData m_Data;
    CBasePositionableObject m_Flying;
    CSprite* m_pIcon = nullptr;     // a child of the flying object
    CTextObject* m_pText = nullptr; // a child of the flying object
    TRANS_ID m_Flight = InvalidTransition;
    TRANS_ID m_PopIn = InvalidTransition;
};
