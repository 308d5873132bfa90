/*
 * Builds one tower button from separate sprites and labels that all hang from it, and changes
 * their frames, tints, visibility and scale as the game goes on. The owner picks a state and
 * passes it to ApplyLook, while Process refreshes the agent counts, plays the pop on the icon and
 * steps the visible marks. The pop and the press both write the icon's scale, so UpdateTouch
 * starts no press while a pop runs. Drawing takes two passes, Draw for the sprites and DrawLabels
 * for the counts.
 */
#include "Game/Screens/Hud/TowerSelectionButtons.h"

#include "BaseApplication/GameTime.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"

#include <cstdio>

namespace
{
constexpr const char* UnavailableFrame = "tower_unavailable_cross";
constexpr const char* LockFrame = "tower_locked";
constexpr const char* PreferredArrivingFile = "preferred_zedezo_icon_in.json";
constexpr const char* PreferredLeavingFile = "preferred_zedezo_icon_out.json";
const CVec2 PreferredMarkOffset(8.0f, -8.0f);
constexpr float LabelInset = 8.0f;
const CRGBA GameAgentsColour(255, 234, 0, 255);
const CRGBA PlainTint(255, 255, 255, 255);
const CRGBA TooExpensiveTint(255, 0, 0, 255);
// Holds the arriving mark still in its final pose.
constexpr float SettledMarkMargin = 0.00001f;

struct STowerButtonLook
{
    bool greyed;
    CRGBA tint;
    bool unavailableMark;
    bool lock;
};

// Maps a state to its look. Too expensive and locked share the greyed frame and differ by the red
// tint and the lock; unavailable keeps the plain frame under a cross. A button not yet decided
// looks like an available one.
STowerButtonLook LookOfTowerButtonState(eTowerButtonState state)
{
    switch (state)
    {
    case eTooExpensive:
        return {true, TooExpensiveTint, false, false};
    case eUnavailable:
        return {false, PlainTint, true, false};
    case eLocked:
        return {true, PlainTint, false, true};
    case eAvailable:
    case eNotSet:
        break;
    }
    return {false, PlainTint, false, false};
}

std::unique_ptr<CSprite> MakeTowerButtonSprite(SSpriteInfo* frame, bool visible)
{
    auto sprite = std::make_unique<CSprite>(frame, false, 0.0f, 0.0f);
    sprite->SetVisible(visible);
    return sprite;
}
} // namespace

CTowerSelectionButtons::CTowerSelectionButtons(uint64_t towerType, SSpriteInfo* icon, SSpriteInfo* box,
                                               const std::string& towerName, const std::string& iconName,
                                               const std::shared_ptr<CFont>& labelFont, CSprite* newTowerMark,
                                               CGameSystemPointers* systems)
    : m_pSystems(systems), m_TowerType(towerType), m_TowerName(towerName), m_IconName(iconName)
{
    CTextureManager* textures = systems ? systems->m_pTextureManager : nullptr;
    auto frame = [textures](const char* name)
    { return textures ? textures->GetSpriteInfoPtr(Sheet, name) : nullptr; };
    m_pUnavailableMark = MakeTowerButtonSprite(frame(UnavailableFrame), false);
    m_pLock = MakeTowerButtonSprite(frame(LockFrame), false);
    m_pIcon = MakeTowerButtonSprite(icon, true);
    m_pBox = MakeTowerButtonSprite(box, true);
    m_pNewTowerMark.reset(newTowerMark);
    m_pPlainFrame = icon;
    // The new-tower mark is null for most callers' purposes optional, hence the check; the others
    // were made just above.
    for (CSprite* child :
         {m_pBox.get(), m_pIcon.get(), m_pUnavailableMark.get(), m_pNewTowerMark.get(), m_pLock.get()})
        if (child)
            child->SetParent(this);
    m_pPreferredArriving.reset(MakePreferredMark(PreferredArrivingFile));
    m_pPreferredLeaving.reset(MakePreferredMark(PreferredLeavingFile));
    // The touch area follows the icon, not the box around it.
    SetWH(m_pIcon->GetScaledW(), m_pIcon->GetScaledH());
    scaleOnTouch = false; // the icon shrinks, not the button
    pressScale = PressScale;

    const float halfW = m_pBox->GetHalfW();
    const float halfH = m_pBox->GetHalfH();
    if (labelFont)
    {
        // The two labels mirror each other across the box, 8 units in from its edges: on an 80 by
        // 80 box the profile's count sits at (32, 32) and the game's at (-32, 32).
        m_pProfileAgentsLabel = std::make_unique<CTextObject>(CVec2(halfW - LabelInset, halfH - LabelInset),
                                                              labelFont, std::string());
        m_pGameAgentsLabel = std::make_unique<CTextObject>(CVec2(LabelInset - halfW, halfH - LabelInset),
                                                           labelFont, std::string());
        m_pGameAgentsLabel->SetColour(GameAgentsColour, 0);
        for (CTextObject* label : {m_pProfileAgentsLabel.get(), m_pGameAgentsLabel.get()})
        {
            label->SetVisible(false);
            label->SetParent(this);
        }
    }

    CTransitions* transitions = systems ? systems->m_pTransitions : nullptr;
    // The pop's steps join end to end, 0.4 to 1.2, 1.0, 1.1 and back to 1.0, so the scale never
    // jumps between them and finishes at full size. Their lengths add up to 0.7.
    m_PopTransition = transitions ? transitions->CreateTransition(0, true) : InvalidTransition;
    if (transitions)
    {
        transitions->AddStep(m_PopTransition, TRANSITION_QUAD_OUT, 0.4f, 1.2f, 0.3f);
        transitions->AddStep(m_PopTransition, TRANSITION_QUAD_IN_OUT, 1.2f, 1.0f, 0.2f);
        transitions->AddStep(m_PopTransition, TRANSITION_QUAD_IN_OUT, 1.0f, 1.1f, 0.1f);
        transitions->AddStep(m_PopTransition, TRANSITION_QUAD_IN_OUT, 1.1f, 1.0f, 0.1f);
        // Held back until SetIconHidden shows the icon; otherwise every new button would pop on
        // creation.
        transitions->PauseTransition(m_PopTransition);
    }
}

CTowerSelectionButtons::~CTowerSelectionButtons()
{
    // The transition lives in the shared system and not in the button, so it has to be given back
    // by its id.
    if (m_pSystems && m_pSystems->m_pTransitions)
        m_pSystems->m_pTransitions->DeleteTransition(m_PopTransition);
    // The members go before the base detaches what is left of the children.
    RemoveAllChildren();
}

// Returns a hidden mark that the caller must own, or null when its definition does not load. A
// button without marks still works, as every use of them checks for null.
CCompoundSprite* CTowerSelectionButtons::MakePreferredMark(const char* file)
{
    CTextureManager* textures = m_pSystems ? m_pSystems->m_pTextureManager : nullptr;
    SCompoundSprite* definition = textures ? textures->LoadCompound(PreferredFolder, file, false) : nullptr;
    if (!definition)
        return nullptr;
    auto* mark = new CCompoundSprite(PreferredMarkOffset, definition, m_pSystems->m_pEventManager);
    mark->SetVisible(false);
    mark->SetParent(this);
    return mark;
}

// The reference binds to one of the two cached members, so the assignment below also fills the
// cache. The plain frame is set by the constructor; the greyed one is looked up when first needed,
// under the icon's name plus the suffix. A lookup that gives null is tried again at the next call.
SSpriteInfo* CTowerSelectionButtons::IconFrame(bool greyed)
{
    SSpriteInfo*& frame = greyed ? m_pGreyedFrame : m_pPlainFrame;
    CTextureManager* textures = m_pSystems ? m_pSystems->m_pTextureManager : nullptr;
    if (!frame && textures)
        frame = textures->GetSpriteInfoPtr(Sheet, greyed ? m_IconName + GreyedSuffix : m_IconName);
    return frame;
}

void CTowerSelectionButtons::ApplyLook(eTowerButtonState state)
{
    const STowerButtonLook look = LookOfTowerButtonState(state);
    m_pIcon->SetSpriteInfo(IconFrame(look.greyed), false);
    // Corner 0 speaks for the whole icon, since the tint is set here on all corners together.
    if (m_pIcon->GetColour(0) != look.tint)
        m_pIcon->SetColour(look.tint, AllCorners);
    m_pUnavailableMark->SetVisible(look.unavailableMark);
    m_pLock->SetVisible(look.lock);
}

// A count of zero hides the label but leaves its text and the remembered count alone. Going from 3
// to 0 and back to 3 therefore only toggles visibility, while going from 3 to 4 writes new text.
void CTowerSelectionButtons::UpdateAgentsLabel(CTextObject* label, uint32_t count, uint32_t& shown)
{
    if (!label)
        return;
    label->SetVisible(count != 0);
    if (count == 0 || count == shown)
        return;
    shown = count;
    // Room enough for the longest value, the ten digits of 4294967295, and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%u", count);
    label->SetText(text);
}

void CTowerSelectionButtons::Process(const GameTime& time)
{
    const CGameProfile* game = m_pSystems ? m_pSystems->m_pGameProfile : nullptr;
    const CPlayerProfileV1* profile = m_pSystems ? m_pSystems->m_pPlayerProfile : nullptr;
    const bool sandbox = game && game->m_Mode == CGameProfile::Sandbox;
    // The abilities bar's buy-more button has no tower type and no count.
    UpdateAgentsLabel(m_pProfileAgentsLabel.get(),
                      sandbox || !profile || m_TowerType == 0 ? 0u : profile->GetTowerInventoryCount(m_TowerType),
                      m_ShownProfileAgents);
    UpdateAgentsLabel(m_pGameAgentsLabel.get(), sandbox || !game ? 0u : game->GetInventoryCount(m_TowerType),
                      m_ShownGameAgents);
    // IsPopRunning has already checked the systems and transitions used inside. While it is true,
    // the pop overwrites the icon's scale every frame.
    if (IsPopRunning())
    {
        const float scale = m_pSystems->m_pTransitions->GetValue(m_PopTransition);
        m_pIcon->SetScale(scale, scale);
    }
    // A hidden mark waits: showing it starts or settles its animation.
    for (CCompoundSprite* mark : {m_pPreferredArriving.get(), m_pPreferredLeaving.get()})
        if (mark && mark->IsVisible())
            mark->Process(time);
}

bool CTowerSelectionButtons::IsPopRunning() const
{
    return m_pSystems && m_pSystems->m_pTransitions && m_pSystems->m_pTransitions->IsRunning(m_PopTransition);
}

void CTowerSelectionButtons::UpdateTouch(const CVec2& point)
{
    // Elements 12 and 13 hold the matrix's translation, here the button's centre.
    const CMatrix& matrix = GetMatrix();
    const float x = matrix.m[12];
    const float y = matrix.m[13];
    // The low edges are excluded and the high ones included, so two buttons that share an edge
    // never both claim a point. With centre 100 and half width 40, x = 140 is inside and x = 60 is
    // not.
    touchOver = point.x > x - GetHalfW() && point.x <= x + GetHalfW() && point.y > y - GetHalfH() &&
                point.y <= y + GetHalfH();
    if (touchOver && !pressedLookApplied)
    {
        const bool pressable = m_State == eAvailable || m_State == eTooExpensive;
        // Leaving without setting the flag means the press is tried again on the next call, so a
        // finger already resting here shrinks the icon once the pop ends.
        if (!pressable || IsPopRunning() || !m_pIcon->IsVisible())
            return;
        pressedLookApplied = true;
        m_pIcon->SetScale(pressScale, pressScale);
    }
    else if (!touchOver && pressedLookApplied)
    {
        // The state is not asked here: a button that became locked or unavailable under the finger
        // must still get its full size back.
        pressedLookApplied = false;
        m_pIcon->SetScale(1.0f, 1.0f);
    }
}

void CTowerSelectionButtons::SetIconHidden(bool hide)
{
    CTransitions* transitions = m_pSystems ? m_pSystems->m_pTransitions : nullptr;
    if (!hide && transitions)
    {
        // The reset comes before the resume so that a pop cut short starts again from its first
        // scale. Hiding the icon does not touch the transition.
        transitions->ResetTransition(m_PopTransition);
        transitions->ResumeTransition(m_PopTransition);
    }
    m_pIcon->SetVisible(!hide);
}

bool CTowerSelectionButtons::IsIconHidden() const
{
    return !m_pIcon->IsVisible();
}

// Swaps the two marks, so at most one of them is visible. The old one is hidden even if the new
// one is missing. The new one is made visible, without which Process would not step it, and
// rewound before it plays once.
void CTowerSelectionButtons::PlayMark(CCompoundSprite* show, CCompoundSprite* hide)
{
    if (hide)
        hide->SetVisible(false);
    if (!show)
        return;
    show->SetVisible(true);
    show->SetAnimationTime(0.0f);
    if (CAnimationSystem* animation = show->GetAnimation())
        animation->PlayOnce(true);
}

// Skips the arrival for a mark that should simply be there, as when a panel opens: the time is put
// just short of the animation's end, 0.49999 for a length of 0.5.
void CTowerSelectionButtons::ShowPreferredMarkSettled()
{
    if (m_pPreferredLeaving)
        m_pPreferredLeaving->SetVisible(false);
    if (!m_pPreferredArriving)
        return;
    m_pPreferredArriving->SetVisible(true);
    if (CAnimationSystem* animation = m_pPreferredArriving->GetAnimation())
        m_pPreferredArriving->SetAnimationTime(animation->GetLength() - SettledMarkMargin);
}

void CTowerSelectionButtons::PlayPreferredMarkArriving()
{
    PlayMark(m_pPreferredArriving.get(), m_pPreferredLeaving.get());
}

void CTowerSelectionButtons::PlayPreferredMarkLeaving()
{
    PlayMark(m_pPreferredLeaving.get(), m_pPreferredArriving.get());
}

// True both while the mark arrives and after it has settled, since the same sprite serves for
// both.
bool CTowerSelectionButtons::IsPreferredMarkShowing() const
{
    return m_pPreferredArriving && m_pPreferredArriving->IsVisible();
}

bool CTowerSelectionButtons::IsPreferredMarkLeaving() const
{
    return m_pPreferredLeaving && m_pPreferredLeaving->IsVisible();
}

// Ignores its argument and draws the parts from back to front after bringing the matrix up to
// date. The casts give the list a single element type.
void CTowerSelectionButtons::Draw(bool)
{
    if (!IsVisible())
        return;
    UpdateMatrix(false);
    if (m_bDrawBox)
        m_pBox->Draw(true);
    for (CSprite* part : {m_pIcon.get(), m_pUnavailableMark.get(), m_pNewTowerMark.get(), m_pLock.get(),
                          static_cast<CSprite*>(m_pPreferredArriving.get()),
                          static_cast<CSprite*>(m_pPreferredLeaving.get())})
        if (part)
            part->Draw(true);
}

void CTowerSelectionButtons::DrawLabels()
{
    if (!IsVisible())
        return;
    for (CTextObject* label : {m_pProfileAgentsLabel.get(), m_pGameAgentsLabel.get()})
        if (label)
            label->Draw(true);
}
