/*
 * Moves a tower's target to where the player's touch ends. Init starts the reticule at the tower's
 * present target, ProcessInput lets it follow the finger or hover, and the first frame with
 * neither writes the point to the tower and kills the screen. Cancelling or losing the tower
 * leaves its target unchanged. A null m_pTower marks the screen as finished.
 */
#include "Game/Screens/Pickers/ManualTargetScreen.h"

#include "BaseApplication/Input.h"
#include "Events/EventManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/Pickers/PickerScreens.h"
#include "Game/Screens/TowerPlacementScreen.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Utilities/Logger.h"

CManualTargetScreen::CManualTargetScreen(CGameSystemPointers* pointers) : CPickerScreen(ScreenName, pointers)
{
}

CManualTargetScreen::~CManualTargetScreen() = default;

void CManualTargetScreen::Init(const IScreenData* data)
{
    CPickerScreen::Init(data);
    const auto* packet = dynamic_cast<const SManualTargetData*>(data);
    if (!packet || !packet->Tower)
    {
        SKY_LOG("The manual target screen was opened without a tower; it closes");
        Cancel();
        return;
    }
    m_pTower = packet->Tower;
    if (packet->HideBeneath)
        m_flags |= FLAG_HIDE_BENEATH;
    m_Point = m_pTower->m_TargetPosition;
    m_pReticule =
        Pickers::MakeReticule(m_pTextureManager, m_pEventManager, Pickers::ReticuleFor(*m_pTower), m_Point);
}

void CManualTargetScreen::Uninit()
{
    m_pReticule.reset();
    m_pTower = nullptr;
    CPickerScreen::Uninit();
}

void CManualTargetScreen::Cancel()
{
    // Cleared first, so that no later frame can still write a target.
    m_pTower = nullptr;
    CPickerScreen::Cancel();
}

void CManualTargetScreen::BackButtonPressed()
{
    Cancel();
}

void CManualTargetScreen::ProcessInput(const GameTime& /*time*/)
{
    if (!m_pTower || !m_pInput || m_state != STATE_RUNNING)
        return;
    if (m_pInput->TouchHasFlags(0, TOUCH_DOWN))
        m_Point = ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_CURRENT));
    else if (m_pInput->TouchHasFlags(0, TOUCH_HOVER))
        m_Point = ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_HOVER));
    else
    {
        // Until a touch or hover has been seen, an idle frame means that nothing was chosen yet.
        // Without this check the screen would commit the old target and close in its first running
        // frame.
        if (!m_bMoved)
            return;
        // The touch has lifted: where the reticule rests is the target.
        m_pTower->SetTargetPosition(m_Point.x, m_Point.y);
        // Cleared so that the target is written once, even if input is processed again before the
        // screen goes.
        m_pTower = nullptr;
        KillScreen(this);
        return;
    }
    // Set by hovering as well, so the end of a hover commits the point just as a lifted finger
    // does.
    m_bMoved = true;
    if (m_pReticule)
        m_pReticule->SetXY(m_Point);
}

void CManualTargetScreen::Draw()
{
    if (m_pReticule)
        m_pReticule->Draw(true);
}

void CManualTargetScreen::HandleEvent(CTowerRemovedEvent* event)
{
    // The tower is borrowed, so its removal must close the screen before the next frame uses the
    // pointer.
    if (m_pTower && event->Tower == m_pTower)
        Cancel();
}
