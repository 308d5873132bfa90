/*
 * Runs the screen tree's frame: transitions, input, processing and drawing in that order, with
 * stopped screens deleted last, after the passes that walk the tree. The back button travels
 * separately, through the tree walk or over the direct children.
 */
#include "BaseApplication/ScreenManager.h"

#include "BaseApplication/LegacyFeatures.h"
#include "Math/Transitions/Transitions.h"

CScreenManager::CScreenManager(const IBasePointers& services) : CBaseScreen("ScreenManager"), IAdListener(nullptr)
{
    CopyPointers(services);
    m_pScreenManager = this;
    m_state = STATE_RUNNING;
}

void CScreenManager::ProcessFrame(const GameTime& time)
{
    if (m_pTransitions)
        m_pTransitions->Process(time.deltaSeconds);
    ProcessInputTree(time);
    ProcessScreenTree(time);
    if (!m_drawingSuspended)
        DrawScreenTree();
    DeleteStoppedScreens();
}

void CScreenManager::BroadcastBackButton()
{
    if (LegacyFeatures::BackButtonInInputOrder())
    {
        WalkTree(ePass::BackButton, GameTime());
        return;
    }
    // The copy keeps the iterators valid if a handler changes m_children. A screen that holds
    // input still gets the press before the loop stops.
    const std::vector<CBaseScreen*> children = m_children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CBaseScreen* screen = *it;
        if (!(screen->GetFlags() & FLAG_NO_INPUT))
            screen->BackButtonPressed();
        if (HasFlagInTree(screen, FLAG_HOLD_INPUT))
            break;
    }
}
