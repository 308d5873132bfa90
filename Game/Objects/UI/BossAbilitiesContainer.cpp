/*
 * Runs the HUD panel through which the player fires the boss abilities of a host tower: a main
 * button, a sliding tray of ability buttons and an information panel. Taps on the tray reach
 * ButtonPressed, which fires the matching weapon and puts the others on cooldown; taps on the main
 * button go to the HUD alone, and the tray moves through OpenTray. Process polls the weapons each
 * frame for cooldowns and copies transition values into positions and scales. Taps are ignored
 * until Process has run once. The looks, button positions and m_Abilities share one index,
 * eAbility.
 */
#include "Game/Objects/UI/BossAbilitiesContainer.h"

#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/ExplodedPoppingObject.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/UI/BossAbilityCooldown.h"
#include "Game/Objects/UI/ScissorObject.h"
#include "Game/Objects/Weapons/StatModifiers/ModifierStack.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace
{
// Ties a button name and an icon frame to the weapon type that BuildTray searches for on the host
// tower.
struct SBossAbilityLook
{
    const char* Button;
    const char* Icon;
    uint32_t WeaponType;
};
// In the order of CBossAbilitiesContainer::eAbility.
constexpr SBossAbilityLook BossAbilityLooks[] = {
    {"AbilitiesChill", "boss_chill", WeaponType::BossChill},
    {"AbilitiesBane", "boss_bane", WeaponType::BossBane},
    {"AbilitiesBlast", "boss_blast", WeaponType::BossBlast},
    {"AbilitiesWeaken", "boss_weaken", WeaponType::BossWeaken},
};
// Positions inside the tray group, indexed by eAbility. The information button takes x = 0, so the
// row runs from 0 to 160 in steps of 40.
constexpr float BossAbilityButtonX[] = {40.0f, 80.0f, 120.0f, 160.0f};
// The ability buttons take touches in this order.
constexpr CBossAbilitiesContainer::eAbility BossAbilityInputOrder[] = {
    CBossAbilitiesContainer::Chill, CBossAbilitiesContainer::Blast, CBossAbilitiesContainer::Bane,
    CBossAbilitiesContainer::Weaken};

// The HUD hears every touch on its buttons, so none also counts as a tap on the map.
constexpr auto BossHudButtonEvents =
    static_cast<uint8_t>(BUTTON_EVENT_DOWN_INSIDE | BUTTON_EVENT_RELEASED_INSIDE | BUTTON_EVENT_MOVED_INSIDE |
                         BUTTON_EVENT_TAPPED | BUTTON_EVENT_MOVED_OUT);
constexpr uint32_t BossButtonTouches = 15;
constexpr float BossPopSeconds = 0.5f;
// The middle piece is a child of the tray's end, which is turned by 90 degrees, so this stretch in
// y lengthens the tray sideways.
constexpr float BossTrayMiddleScaleY = 35.0f;
constexpr float BossPriceTextScale = 0.8f;
constexpr float BossPriceOffset = -10.0f;
constexpr float BossInfoButtonScale = 0.8f;

// Returns the first weapon of the type in slot order and passes over empty slots. A null tower or
// no match gives null, which marks the ability as off throughout the class.
CWeapon* FindBossWeapon(const CBaseTower* tower, uint32_t weaponType)
{
    if (!tower)
        return nullptr;
    for (size_t i = 0; i < tower->GetWeaponSlotCount(); ++i)
        if (CWeapon* weapon = tower->GetWeaponSlot(i) ? tower->GetWeaponSlot(i)->GetWeapon() : nullptr;
            weapon && weapon->Settings.WeaponType == weaponType)
            return weapon;
    return nullptr;
}

// Shared by the tray, which starts hidden, and by the price groups, which start shown.
CExplodedPoppingObject* MakeBossPopGroup(CGameSystemPointers* pointers, int32_t state)
{
    return new CExplodedPoppingObject(pointers, CExplodedPoppingObject::ORDER_DISTANCE, state,
                                      TRANSITION_BACK_OUT, TRANSITION_LINEAR, 1.0f, BossPopSeconds);
}
} // namespace

CBossAbilitiesContainer::CBossAbilitiesContainer(CGameSystemPointers* pointers, IButtonDelegate* hud,
                                                 CBaseTower* hostTower, bool tightOverlays, CVec2 shown,
                                                 CVec2 hidden)
    : m_pPointers(pointers), m_pHostTower(hostTower),
      m_Slide(pointers ? pointers->m_pTransitions : nullptr, shown, hidden)
{
    m_pInfoClip = new ZLT5::CScissorObject();
    AddChild(m_pInfoClip);
    m_pTrayClip = new ZLT5::CScissorObject();
    AddChild(m_pTrayClip);
    m_pMainHolder = new CBasePositionableObject();
    AddChild(m_pMainHolder);
    CTextureManager* textures = pointers ? pointers->m_pTextureManager : nullptr;
    const auto frame = [textures](const char* name)
    { return textures ? textures->GetSpriteInfoPtr(Sheet, name) : nullptr; };
    CInput* input = pointers ? pointers->m_pInput : nullptr;
    m_pMainButton = new CSpriteButton(input, MainButtonName, frame("plain_button"), true, 0.0f, 0.0f);
    // The HUD is the only delegate here, so ButtonPressed never hears of the main button.
    m_pMainButton->AddDelegate({BossButtonTouches, BossHudButtonEvents, hud});
    m_pMainHolder->AddChild(m_pMainButton);
    m_pMainButton->AddChild(new CSprite(frame("puffet_beacon"), false, 0.0f, 0.0f));

    m_pTrayEnd = new CSprite(frame("black_panel_end"), false, TrayClosedX, 0.0f);
    m_pTrayEnd->SetYAlignment(SPRITE_ALIGN_TOP);
    m_pTrayEnd->SetAngle(90.0f);
    m_pTrayClip->AddChild(m_pTrayEnd);
    auto* middle = new CSprite(frame("black_panel_mid"), false, 0.0f, 0.0f);
    middle->SetYAlignment(SPRITE_ALIGN_BOTTOM);
    middle->SetScale(1.0f, BossTrayMiddleScaleY);
    m_pTrayEnd->AddChild(middle);
    m_pTrayGroup = MakeBossPopGroup(pointers, CPoppingObject::HIDDEN);
    m_pTrayClip->AddChild(m_pTrayGroup);
    m_pInfoPanel = new CBasePositionableObject();
    m_pInfoPanel->SetY(InfoHiddenY);
    m_pInfoClip->AddChild(m_pInfoPanel);

    m_pTrayClip->SetXY(-120.0f, 0.0f);
    m_pTrayClip->SetWH(250.0f, 50.0f);
    m_pInfoClip->SetXY(-140.0f, 89.0f);
    m_pInfoClip->SetWH(250.0f, 150.0f);
    // BuildTray adds its buttons to m_pTrayGroup, so the group has to exist by now.
    BuildTray(hud, tightOverlays);
    CreateTransitions();
    // The panel starts off at its hidden position and waits for SetShown.
    SetXY(hidden);
}

// The abilities, each found on the host tower by its weapon type, then the information button.
void CBossAbilitiesContainer::BuildTray(IButtonDelegate* hud, bool tightOverlays)
{
    CTextureManager* textures = m_pPointers ? m_pPointers->m_pTextureManager : nullptr;
    CInput* input = m_pPointers ? m_pPointers->m_pInput : nullptr;
    for (size_t i = 0; i < AbilityCount; ++i)
    {
        const SBossAbilityLook& look = BossAbilityLooks[i];
        SAbility& ability = m_Abilities[i];
        ability.Weapon = FindBossWeapon(m_pHostTower, look.WeaponType);
        SSpriteInfo* icon = textures ? textures->GetSpriteInfoPtr(Sheet, look.Icon) : nullptr;
        // The button, price group and cooldown are created even when the weapon is missing. Other
        // methods use these pointers without a test, as OpenTray does with the Weaken button.
        ability.Button = new CSpriteButton(input, look.Button, icon, true, BossAbilityButtonX[i], 0.0f);
        ability.Button->AddDelegate({BossButtonTouches, BossHudButtonEvents, hud});
        // Two delegates listen: the HUD gets all the touch events listed above, while this
        // container needs only the tap that fires the ability.
        ability.Button->AddDelegate({BossButtonTouches, BUTTON_EVENT_TAPPED, this});
        // The qualified call goes to the base class's AddChild and not to any version of the
        // group's own. The button is handed to the group separately by Wrap, after its price and
        // cooldown have been attached.
        m_pTrayGroup->CBasePositionableObject::AddChild(ability.Button);
        const uint32_t price = ability.Weapon ? ability.Weapon->Settings.CostToFire : 0;
        BuildPriceGroup(ability, price);
        ability.Cooldown = new CBossAbilityCooldown(m_pPointers, icon, price, tightOverlays);
        ability.Button->AddChild(ability.Cooldown);
        if (!ability.Weapon)
        {
            SKY_LOG("The host tower has no %s weapon: that boss ability is off",
                    WeaponType::Names[look.WeaponType]);
            // A missing weapon hides the button but keeps its place, so the other buttons do not
            // move up. ProcessInput and ProcessAbilities skip it as well.
            ability.Button->SetDisabled(true);
            ability.Button->SetVisible(false);
        }
        m_pTrayGroup->Wrap(ability.Button);
    }
    m_pInfoButton = new CSpriteButton(input, InfoButtonName,
                                      textures ? textures->GetSpriteInfoPtr(Sheet, "info_button") : nullptr,
                                      true, 0.0f, 0.0f);
    m_pInfoButton->AddDelegate({BossButtonTouches, BUTTON_EVENT_TAPPED, this});
    m_pInfoButton->SetScale(BossInfoButtonScale, BossInfoButtonScale);
    m_pTrayGroup->CBasePositionableObject::AddChild(m_pInfoButton);
    m_pTrayGroup->Wrap(m_pInfoButton);
}

// The price pops out while the ability cools down; an ability without a price shows none.
void CBossAbilitiesContainer::BuildPriceGroup(SAbility& ability, uint32_t price)
{
    auto* holder = new CBasePositionableObject();
    ability.Button->AddChild(holder);
    ability.PricePop = MakeBossPopGroup(m_pPointers, CPoppingObject::SHOWN);
    holder->AddChild(ability.PricePop);
    // The pop group is already in place at this point because ButtonPressed and ProcessAbilities
    // use it whatever the price. For a price of 0 it simply stays empty.
    if (price == 0)
        return;
    CTextureManager* textures = m_pPointers ? m_pPointers->m_pTextureManager : nullptr;
    auto* icon = new CSprite(
        textures ? textures->GetSpriteInfoPtr(Sheet, CBossAbilityCooldown::PriceIconFrame) : nullptr, false,
        BossPriceOffset, BossPriceOffset);
    holder->AddChild(icon);
    CFontManager* fonts = m_pPointers ? m_pPointers->m_pFontManager : nullptr;
    auto* text = new CTextObject(fonts ? fonts->GetFont(PriceFont) : nullptr,
                                 StringHelper::Format("%u", price));
    text->SetScale(BossPriceTextScale, BossPriceTextScale);
    icon->AddChild(text);
    // Only the number is wrapped, so it pops in and out while the icon behind it is not part of
    // the group.
    ability.PricePop->Wrap(text);
}

void CBossAbilitiesContainer::CreateTransitions()
{
    CTransitions* transitions = Transitions();
    if (!transitions)
        return;
    // The tray and information transitions get no steps here; OpenTray and ToggleInfo supply them
    // when a movement starts.
    for (TRANS_ID* id : {&m_TrayTransition, &m_PulseTransition, &m_InfoTransition})
        *id = transitions->CreateTransition(0, true);
    // One pulse takes 3.9 seconds: 3.5 at rest, 0.1 growing to 1.3 and 0.3 bouncing back to 1.0.
    // The long first step is what spaces the pulses out.
    transitions->AddStep(m_PulseTransition, TRANSITION_LINEAR, 1.0f, 1.0f, 3.5f);
    transitions->AddStep(m_PulseTransition, TRANSITION_QUAD_IN, 1.0f, 1.3f, 0.1f);
    transitions->AddStep(m_PulseTransition, TRANSITION_BOUNCE_OUT, 1.3f, 1.0f, 0.3f);
}

CBossAbilitiesContainer::~CBossAbilitiesContainer()
{
    // The transitions are known only by id, so they are deleted here along with the panel.
    if (CTransitions* transitions = Transitions())
        for (TRANS_ID id : {m_TrayTransition, m_PulseTransition, m_InfoTransition})
            transitions->DeleteTransition(id);
    DestroyChildren();
}

CTransitions* CBossAbilitiesContainer::Transitions() const
{
    return m_pPointers ? m_pPointers->m_pTransitions : nullptr;
}

// The frame a transition ends it still places its object, at its end.
bool CBossAbilitiesContainer::IsRunningOrJustEnded(TRANS_ID id) const
{
    // A true result also proves that Transitions() is not null, and Process and ProcessTray rely
    // on that when they read the value without a test.
    const CTransitions* transitions = Transitions();
    return transitions && (transitions->IsRunning(id) || transitions->HasJustEnded(id));
}

const char* CBossAbilitiesContainer::ButtonName(eAbility ability)
{
    // The index is not checked, so the ability has to be one of the four table entries.
    return BossAbilityLooks[ability].Button;
}

void CBossAbilitiesContainer::SetShown(bool shown, bool force)
{
    m_Slide.SetShown(*this, shown, force);
}

// A request is dropped if the tray is already in that state, is still moving, or there are no
// transitions. Closing with the information panel open takes several frames: the first call hides
// the panel and sets m_bClosePending, Process then repeats the call, and once the panel's
// transition has stopped running the tray itself closes. Until then m_bTrayOpen stays true, which
// is what lets the repeated calls through.
void CBossAbilitiesContainer::OpenTray(bool open)
{
    CTransitions* transitions = Transitions();
    if (open == m_bTrayOpen || !transitions || transitions->IsRunning(m_TrayTransition))
        return;
    if (open)
    {
        // The pop is centred on the Weaken button, the last in the row at x = 160. SetCentre is
        // given its absolute position, so this is read afresh on each opening.
        const CVec3 weaken = m_Abilities[Weaken].Button->GetAbsolutePosition();
        m_pTrayGroup->SetSpread(1.0f);
        m_pTrayGroup->SetCentre(weaken.x, weaken.y);
        m_pTrayGroup->SetState(CPoppingObject::HIDDEN);
        m_pTrayGroup->PopIn();
        m_bClosePending = false;
        // Starting from the end's current x, not from a constant, avoids a jump at the start of
        // the slide.
        transitions->RestartTransition(m_TrayTransition, TRANSITION_ELASTIC_OUT, 0, true, m_pTrayEnd->GetX(),
                                       TrayOpenX, CPanelSlide::Seconds);
    }
    else
    {
        // The information panel goes first; the tray follows on a later frame.
        if (m_bInfoShown)
        {
            ToggleInfo(false);
            m_bClosePending = true;
            return;
        }
        if (transitions->IsRunning(m_InfoTransition))
            return;
        m_bClosePending = false;
        m_pTrayGroup->SetSpread(0.0f);
        m_pTrayGroup->PopOut();
        transitions->RestartTransition(m_TrayTransition, TRANSITION_ELASTIC_OUT, 0, true, m_pTrayEnd->GetX(),
                                       TrayClosedX, CPanelSlide::Seconds);
    }
    m_bTrayOpen = open;
}

// The movement starts from the panel's current y, so a second tap halfway turns it round where it
// is. Without transitions only the flag changes and the panel stays put.
void CBossAbilitiesContainer::ToggleInfo(bool show)
{
    m_bInfoShown = show;
    if (CTransitions* transitions = Transitions())
        transitions->RestartTransition(m_InfoTransition, TRANSITION_ELASTIC_OUT, 0, true,
                                       m_pInfoPanel->GetY(), show ? InfoShownY : InfoHiddenY,
                                       CPanelSlide::Seconds);
}

void CBossAbilitiesContainer::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    if (!m_bStarted || callback.event != BUTTON_EVENT_TAPPED)
        return;
    for (size_t i = 0; i < AbilityCount; ++i)
        if (button == m_Abilities[i].Button)
        {
            // A refused shot leaves everything as it was: no price pops out and no other ability
            // loses time.
            if (!FireAbility(static_cast<eAbility>(i)))
                return;
            m_Abilities[i].PricePop->PopOut();
            // One shot puts the whole set on cooldown. The fired weapon is left out because its
            // own shot takes it through the firing delay into cooldown.
            for (size_t other = 0; other < AbilityCount; ++other)
                if (other != i && m_Abilities[other].Weapon)
                    m_Abilities[other].Weapon->StartCooldown();
            return;
        }
    if (button == m_pInfoButton)
        ToggleInfo(!m_bInfoShown);
}

// Returns true only if the weapon really fired, which ButtonPressed uses to decide on the shared
// cooldown. The weapon has to be ready and a round has to be running.
bool CBossAbilitiesContainer::FireAbility(eAbility ability)
{
    CWeapon* weapon = m_Abilities[ability].Weapon;
    const CRoundManager* rounds = m_pPointers ? m_pPointers->m_pRoundManager : nullptr;
    if (!weapon || weapon->GetState() != CWeapon::STATE_READY || !rounds || !rounds->IsRoundRunning())
        return false;
    // A target that has already popped counts as none. That stops only weapons that require a
    // target; for the others the pointer is passed on as it is, even when null.
    const bool hasTarget = weapon->CurrentTarget && !weapon->CurrentTarget->Popped;
    if (!hasTarget && weapon->Settings.RequiresTargetToFire)
        return false;
    return weapon->TryFireAt(weapon->CurrentTarget);
}

void CBossAbilitiesContainer::ProcessInput()
{
    m_pMainButton->ProcessInput();
    // The tray's buttons take touches only once the group is fully shown, not while it is popping
    // in or out. The main button above is exempt, so it answers in every tray state.
    if (m_pTrayGroup->GetState() != CPoppingObject::SHOWN)
        return;
    for (eAbility ability : BossAbilityInputOrder)
        if (m_Abilities[ability].Weapon)
            m_Abilities[ability].Button->ProcessInput();
    m_pInfoButton->ProcessInput();
}

void CBossAbilitiesContainer::Process(const GameTime& time)
{
    m_bStarted = true;
    m_pMainHolder->ProcessRecursive(time);
    // A close that waits for the information panel is retried here on every frame. OpenTray clears
    // the flag itself when the tray starts to close.
    if (m_bClosePending)
        OpenTray(false);
    m_pTrayClip->ProcessRecursive(time);
    m_pInfoClip->ProcessRecursive(time);
    if (IsRunningOrJustEnded(m_InfoTransition))
        m_pInfoPanel->SetY(Transitions()->GetValue(m_InfoTransition));
    ProcessSlide();
    ProcessTray();
    ProcessAbilities();
}

// Visible while sliding and while shown; the main button pulses while shown.
void CBossAbilitiesContainer::ProcessSlide()
{
    m_Slide.Step(*this);
    CTransitions* transitions = Transitions();
    if (!m_Slide.IsShown() || !transitions)
        return;
    // The main button pulses every few seconds while the tray is closed.
    if (transitions->IsEnded(m_PulseTransition) && !m_bTrayOpen)
        transitions->ResetTransition(m_PulseTransition);
    // Once a pulse has ended the scale is exactly 1.0. If the tray opens during a pulse, that
    // pulse plays to its end but is not started again.
    const float scale =
        IsRunningOrJustEnded(m_PulseTransition) ? transitions->GetValue(m_PulseTransition) : 1.0f;
    // A holder at rest keeps its matrices, and its children theirs.
    if (m_pMainHolder->GetScale() != CVec2(scale, scale))
        m_pMainHolder->SetScale(scale, scale);
}

// The buttons ride on the tray's end as it slides.
void CBossAbilitiesContainer::ProcessTray()
{
    if (IsRunningOrJustEnded(m_TrayTransition))
        m_pTrayEnd->SetX(Transitions()->GetValue(m_TrayTransition));
    // A tray at rest keeps its matrices, and its buttons theirs.
    if (m_pTrayGroup->GetXY() != m_pTrayEnd->GetXY())
        m_pTrayGroup->SetXY(m_pTrayEnd->GetXY());
}

void CBossAbilitiesContainer::ProcessAbilities()
{
    for (size_t i = 0; i < AbilityCount; ++i)
    {
        const SAbility& ability = m_Abilities[i];
        // Without a weapon there is no cooldown to show, and the button was disabled and hidden
        // for good in BuildTray.
        if (!ability.Weapon)
            continue;
        const auto which = static_cast<eAbility>(i);
        const float remaining = RemainingCooldown(which);
        ability.Button->SetDisabled(remaining > 0.0f);
        // The exact comparison works because RemainingCooldown returns a literal zero or a value
        // clamped at zero. Waiting for HIDDEN lets a price that is still popping out finish before
        // it comes back.
        if (ability.PricePop->GetState() == CPoppingObject::HIDDEN && remaining == 0.0f)
            ability.PricePop->PopIn();
        const float length = CooldownLength(which);
        // The fraction runs from 1 just after the shot down to 0 when ready. With a length of 8
        // seconds and 2 elapsed, 6 remain and the fraction is 0.75. A length of 0 gives 0 and
        // avoids the division.
        ability.Cooldown->SetCooldownFraction(length > 0.0f ? remaining / length : 0.0f);
        ability.Cooldown->SetPriceIconVisible(true);
    }
}

// The length is worked out from the tower's modifiers on each call, so a modifier gained during a
// cooldown changes both the length and the time remaining. Manually fired weapons use the ability
// modifier and others the ordinary one; a weapon without a tower keeps its plain setting.
float CBossAbilitiesContainer::CooldownLength(eAbility ability) const
{
    const CWeapon* weapon = m_Abilities[ability].Weapon;
    if (!weapon)
        return 0.0f;
    const float cooldown = weapon->Settings.CooldownTime;
    const CBaseTower* tower = weapon->GetTower();
    if (!tower)
        return cooldown;
    const CModifierStack& stack = tower->GetModifierStack();
    return weapon->Settings.ManuallyFired ? stack.ModifyAbilityCooldown(cooldown)
                                          : stack.ModifyCooldown(cooldown);
}

// A weapon between its shot and its cooldown counts as a full cooldown.
float CBossAbilitiesContainer::RemainingCooldown(eAbility ability) const
{
    const CWeapon* weapon = m_Abilities[ability].Weapon;
    if (!weapon)
        return 0.0f;
    switch (weapon->GetState())
    {
    case CWeapon::STATE_COOLDOWN:
        // The timer counts up from the start of the cooldown. It can pass the length, for instance
        // when a modifier shortens it midway, so the result is held at 0.
        return std::max(0.0f, CooldownLength(ability) - weapon->GetTimer());
    case CWeapon::STATE_FIRING_DELAY:
        // The timer is not used here, since the cooldown has not begun. The full length keeps the
        // button disabled and the overlay at 1 until it does.
        return CooldownLength(ability);
    default:
        return 0.0f;
    }
}
