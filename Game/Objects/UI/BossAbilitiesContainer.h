#pragma once

#include "Game/Objects/UI/PanelSlide.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Math/Transitions/Transitions.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CBaseTower;
class CBossAbilityCooldown;
class CExplodedPoppingObject;
class CGameSystemPointers;
class CSprite;
class CSpriteButton;
class CWeapon;
namespace ZLT5
{
class CScissorObject;
}

// The boss abilities of a boss game whose event enables them: a main button that opens a tray
// of four abilities (Chill, Bane, Blast, Weaken) and an information button. Each ability is a
// hand-fired weapon of the game's hidden host tower, found there by its weapon type; firing one
// puts the other three on cooldown too. An ability whose weapon the host tower lacks stays
// disabled and hidden. Presses before the first Process do nothing. The panel shows prices; it
// charges nothing. Main thread only.
class CBossAbilitiesContainer : public CBasePositionableObject, public IButtonDelegate
{
public:
    enum eAbility : size_t
    {
        Chill = 0,
        Bane,
        Blast,
        Weaken,
        AbilityCount
    };
    static constexpr const char* Sheet = "in_game_hud";
    // The prices' font: whoever shows the panel keeps it loaded.
    static constexpr const char* PriceFont = "oetztype_24_black_stroke";
    static constexpr const char* MainButtonName = "AbilitiesMain";
    static constexpr const char* InfoButtonName = "InfoButton";
    static constexpr float TrayOpenX = -70.0f;
    static constexpr float TrayClosedX = 120.0f;
    static constexpr float InfoShownY = 50.0f;
    static constexpr float InfoHiddenY = -110.0f;

    // The HUD hears every button but the information button; the panel hears the abilities and
    // the information button. A set flag draws the cooldown overlays tight to their icons.
    CBossAbilitiesContainer(CGameSystemPointers* pointers, IButtonDelegate* hud, CBaseTower* hostTower,
                            bool tightOverlays, CVec2 shown, CVec2 hidden);
    ~CBossAbilitiesContainer() override;

    void SetShown(bool shown, bool force);
    void OpenTray(bool open);
    void ToggleInfo(bool show);
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void ProcessInput();
    void Process(const GameTime& time) override;

    static const char* ButtonName(eAbility ability);
    bool IsShown() const { return m_Slide.IsShown(); }
    bool IsTrayOpen() const { return m_bTrayOpen; }
    bool IsInfoShown() const { return m_bInfoShown; }
    CSpriteButton* GetMainButton() const { return m_pMainButton; }
    CSpriteButton* GetInfoButton() const { return m_pInfoButton; }
    CSpriteButton* GetAbilityButton(eAbility ability) const { return m_Abilities[ability].Button; }
    CBossAbilityCooldown* GetCooldown(eAbility ability) const { return m_Abilities[ability].Cooldown; }
    CExplodedPoppingObject* GetPricePop(eAbility ability) const { return m_Abilities[ability].PricePop; }
    // Null when the host tower has no weapon of the ability's type.
    CWeapon* GetWeapon(eAbility ability) const { return m_Abilities[ability].Weapon; }
    CExplodedPoppingObject* GetTrayGroup() const { return m_pTrayGroup; }
    CBasePositionableObject* GetInfoPanel() const { return m_pInfoPanel; }
    // The seconds of the ability's cooldown still to run; its full length.
    float RemainingCooldown(eAbility ability) const;
    float CooldownLength(eAbility ability) const;

private:
    struct SAbility
    {
        CSpriteButton* Button = nullptr;
        CBossAbilityCooldown* Cooldown = nullptr;
        CExplodedPoppingObject* PricePop = nullptr;
        CWeapon* Weapon = nullptr;
    };

    void BuildTray(IButtonDelegate* hud, bool tightOverlays);
    void BuildPriceGroup(SAbility& ability, uint32_t price);
    void CreateTransitions();
    void ProcessSlide();
    void ProcessTray();
    void ProcessAbilities();
    // Fires when ready, with a target or without needing one, while a round runs.
    bool FireAbility(eAbility ability);
    CTransitions* Transitions() const;
    bool IsRunningOrJustEnded(TRANS_ID id) const;

    CGameSystemPointers* m_pPointers = nullptr;
    CBaseTower* m_pHostTower = nullptr;
    ZLT5::CScissorObject* m_pInfoClip = nullptr;
    ZLT5::CScissorObject* m_pTrayClip = nullptr;
    CBasePositionableObject* m_pMainHolder = nullptr;
    CSpriteButton* m_pMainButton = nullptr;
    CSprite* m_pTrayEnd = nullptr;
    CExplodedPoppingObject* m_pTrayGroup = nullptr;
    CBasePositionableObject* m_pInfoPanel = nullptr;
    CSpriteButton* m_pInfoButton = nullptr;
    std::array<SAbility, AbilityCount> m_Abilities;
    TRANS_ID m_TrayTransition = InvalidTransition;
    TRANS_ID m_PulseTransition = InvalidTransition;
    TRANS_ID m_InfoTransition = InvalidTransition;
    CPanelSlide m_Slide;
    bool m_bTrayOpen = false;
    bool m_bInfoShown = false;
    // Presses wait for the first Process.
    bool m_bStarted = false;
    bool m_bClosePending = false;
};
