/*
 * Waits for one touch near a suitable tower and hands that tower's position to the overclock task.
 * Init takes the task from the packet and builds the hint, ProcessInput makes the choice, and
 * Process closes the screen afterwards. The chosen mark and the task pointer together guard the
 * input: once a tower is chosen or the task is dropped, touches do nothing.
 */
#include "Game/Screens/Pickers/TowerTargetScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/OverclockTowerTask.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Pickers/PickerScreens.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <vector>

CTowerTargetScreen::CTowerTargetScreen(CGameSystemPointers* pointers) : CPickerScreen(ScreenName, pointers) {}

CTowerTargetScreen::~CTowerTargetScreen() = default;

void CTowerTargetScreen::Init(const IScreenData* data)
{
    CPickerScreen::Init(data);
    const auto* packet = dynamic_cast<const STowerTargetScreenData*>(data);
    // Closing here leaves the hint unset, which is why Draw checks it before use.
    if (!packet || !packet->Task)
    {
        SKY_LOG("The tower target screen was opened without an overclock; it closes");
        Cancel();
        return;
    }
    m_pTower = packet->Tower;
    m_pTask = packet->Task;
    const CGameScreen* game = m_pSystemPointers->m_pGameScreen;
    m_fHintX = Pickers::HintX(*this, game ? game->GetMap() : nullptr);
    const std::shared_ptr<CFont> font = m_pFontManager ? m_pFontManager->GetFont(Pickers::HintFont) : nullptr;
    const bool mouse = m_pInput && m_pInput->IsUsingMouse();
    const std::string text = m_pLoc ? m_pLoc->GetText(mouse ? MouseHintText : TouchHintText) : std::string();
    m_pHint = Pickers::MakeHint(font, text, m_fHintX, Pickers::HintRed);
}

void CTowerTargetScreen::Uninit()
{
    m_pHint.reset();
    m_pTask = nullptr;
    CPickerScreen::Uninit();
}

void CTowerTargetScreen::Cancel()
{
    // Forgetting the task first makes ProcessInput return at once, so a cancelled screen can no
    // longer answer.
    m_pTask = nullptr;
    CPickerScreen::Cancel();
}

void CTowerTargetScreen::Process(const GameTime& /*time*/)
{
    // The mark stays at 1, so the state test is what stops further kill requests once the screen
    // has left the running state.
    if (m_Chosen == 1 && m_state == STATE_RUNNING)
        KillScreen(this);
}

void CTowerTargetScreen::ProcessInput(const GameTime& /*time*/)
{
    if (m_Chosen != 0 || !m_pTask || !m_pInput || !m_pInput->TouchHasFlags(0, TOUCH_BEGAN))
        return;
    const CVec2 point = ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_BEGAN));
    std::vector<CBaseTower*> candidates;
    m_pSystemPointers->m_pTowerManager->GetTowersInRange(candidates, point.x, point.y, Pickers::PickRadius);
    // Aircraft go before the nearest is sought; otherwise one flying closer to the touch would
    // hide a valid tower beside it.
    std::erase_if(candidates, [](const CBaseTower* tower) { return tower->m_Properties.IsAircraft; });
    CBaseTower* chosen = Pickers::NearestTower(candidates, point);
    if (!chosen)
        return;
    m_Chosen = 1;
    m_pChosenTower = chosen;
    // The task receives the position at the moment of the touch, not the tower itself.
    m_pTask->Choose(chosen->GetXY());
}

void CTowerTargetScreen::Draw()
{
    Pickers::DrawDimmedGame();
    if (m_pHint)
        m_pHint->Draw(true);
}

void CTowerTargetScreen::HandleEvent(CTowerRemovedEvent* event)
{
    // The task goes with its tower: nothing is left to tell.
    if (m_pTower && event->Tower == m_pTower)
        Cancel();
    // The pointer is only borrowed, so it is cleared before GetChosenTower could hand out a
    // removed tower.
    if (event->Tower == m_pChosenTower)
        m_pChosenTower = nullptr;
}
