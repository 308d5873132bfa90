#pragma once

#include "Events/Observer.h"
#include "Game/Events/CoopMessages.h"
#include "Game/Events/CoopRecords.h"
#include "Game/Events/PopupEvents.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Math/Transitions/Transitions.h"

#include <cstdint>
#include <memory>
#include <optional>

class CGameSystemPointers;
class CSprite;
class CSpriteButton;
class CTextObject;

// The HUD's panel about the partner in a co-op game: the ally's face and cash, and, once slid
// open, a button that gives the ally some of the player's cash and one that asks the ally for
// cash. The ally's gifts rise as a "+$" text and the ally's requests flash on the face. When the
// partner is lost the panel closes and goes for the rest of the game.
class CCoopAllyInfoSlider : public CBasePositionableObject,
                            public IButtonDelegate,
                            public CObserver<CGameNetworkEvent<eNET_AllySentMoneyUpdate>>,
                            public CObserver<CGameNetworkEvent<eNET_AllyRequestCash>>,
                            public CObserver<CGameNetworkEvent<eNET_AllyGaveMoney>>,
                            public CObserver<CDisconnectGameEvent>
{
public:
    enum eState : int32_t
    {
        Closed = 0,
        Opening = 1,
        Open = 2,
        Closing = 3,
    };
    static constexpr float SlideSeconds = 0.3f;
    static constexpr const char* ToggleName = "Toggle";
    static constexpr const char* GiveName = "SendCash";
    static constexpr const char* RequestName = "RequestCash";

    // What a press of "SendCash" gives from this much cash: all of it (whole units) under 500,
    // 500 up to 4999, 5000 from there.
    static double SendAmount(double cash);

    CCoopAllyInfoSlider(CGameSystemPointers* pointers, float slideDistance);
    ~CCoopAllyInfoSlider() override;

    void Process(const GameTime& time) override;
    void PreDestroyChildren() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void HandleEvent(CGameNetworkEvent<eNET_AllySentMoneyUpdate>* event) override;
    void HandleEvent(CGameNetworkEvent<eNET_AllyRequestCash>* event) override;
    void HandleEvent(CGameNetworkEvent<eNET_AllyGaveMoney>* event) override;
    void HandleEvent(CDisconnectGameEvent* event) override;

    int32_t GetState() const { return m_iState; }
    bool IsDisconnected() const { return m_bDisconnected; }
    CBasePositionableObject* GetContainer() const { return m_pContainer; }
    CSpriteButton* GetToggleButton() const { return m_pToggleButton; }
    CSpriteButton* GetGiveButton() const { return m_pGiveButton; }
    CSpriteButton* GetRequestButton() const { return m_pRequestButton; }
    CSprite* GetAlert() const { return m_pAlert; }
    CTextObject* GetAllyCashText() const { return m_pAllyCashText; }
    CTextObject* GetGiveLabel() const { return m_pGiveLabel; }
    CTextObject* GetGiftText() const { return m_pGiftText; }
    // How often the give label has been written.
    uint32_t GetGiveLabelWrites() const { return m_GiveLabelWrites; }

private:
    void BuildButtons(CBasePositionableObject* background);
    CSpriteButton* MakeButton(const char* name, const char* sprite, CBasePositionableObject* parent, float x,
                              float y);
    void MakeTransitions();
    void UpdateGiveLabel();
    void ProcessAlert();
    void ProcessGift();
    void ProcessSlide();
    void Slide(eState state, float from, float to);
    double PlayerCash() const;
    void GiveCash();
    void RequestCash();

    int32_t m_iState = Closed;
    CGameSystemPointers* m_pPointers;
    CBasePositionableObject* m_pContainer = nullptr;
    float m_fSlideDistance;
    TRANS_ID m_SlideTransition = InvalidTransition;
    CSpriteButton* m_pToggleButton = nullptr;
    CSpriteButton* m_pGiveButton = nullptr;
    CSpriteButton* m_pRequestButton = nullptr;
    CSprite* m_pAlert = nullptr;
    TRANS_ID m_AlertTransition = InvalidTransition;
    TRANS_ID m_GiftRiseTransition = InvalidTransition;
    TRANS_ID m_GiftFadeTransition = InvalidTransition;
    CTextObject* m_pAllyCashText = nullptr;
    CTextObject* m_pGiveLabel = nullptr;
    CTextObject* m_pGiftText = nullptr;
    bool m_bDisconnected = false;
    // The give label says what a press gives; it is written again only when that changes.
    std::optional<double> m_LabelAmount;
    uint32_t m_GiveLabelWrites = 0;
};
