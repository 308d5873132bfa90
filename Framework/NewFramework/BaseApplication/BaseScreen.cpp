/*
 * Takes a tree of screens through loading, running, stopping and deletion. AddChildScreen copies
 * the service pointers into a child and initialises it, and processing passes start it once its
 * assets and children are ready. Killing only marks a branch: later processing stops its screens,
 * and DeleteStoppedScreens unlinks and frees them. The processing, input, drawing and deletion
 * passes first sort the children by descending priority.
 */
#include "BaseApplication/BaseScreen.h"

#include "BaseApplication/LegacyFeatures.h"
#include "BaseApplication/ScreenManager.h"
#include "Utilities/Logger.h"

#include <algorithm>

CBaseScreen::CBaseScreen(const std::string& name) : m_name(name) {}

CBaseScreen::~CBaseScreen()
{
    std::vector<CBaseScreen*> children;
    children.swap(m_children);
    m_orderedChildren.clear();
    for (CBaseScreen* child : children)
        delete child;
}

void CBaseScreen::Init(const IScreenData* data)
{
    // The bag must exist before LoadAssets, because StartUsingAsset drops a request made without
    // one. A bag from an earlier Init is kept.
    if (!m_assetBag)
        m_assetBag = std::make_shared<CAssetBag>(*this, m_name);
    LoadAssets();
    m_state = STATE_LOADING;
}

void CBaseScreen::Uninit()
{
    if (m_assetBag)
        m_assetBag->StopUsingAll();
    m_state = STATE_UNINITIALISED;
}

bool CBaseScreen::IsScreenManager() const
{
    return m_pScreenManager && static_cast<const CBaseScreen*>(m_pScreenManager) == this;
}

void CBaseScreen::Start()
{
    m_state = STATE_RUNNING;
}
void CBaseScreen::Stop()
{
    m_state = STATE_STOPPED;
}

void CBaseScreen::AppEnteredBackground()
{
    BroadcastToChildren(&CBaseScreen::AppEnteredBackground);
}
void CBaseScreen::AppEnteredForeground()
{
    BroadcastToChildren(&CBaseScreen::AppEnteredForeground);
}
void CBaseScreen::AppBecameActive()
{
    BroadcastToChildren(&CBaseScreen::AppBecameActive);
}

void CBaseScreen::BackButtonPressed()
{
    // With the in-order setting on, the back-button walk visits the screens itself, so passing the
    // press down here too would deliver it to a descendant twice.
    if (!LegacyFeatures::BackButtonInInputOrder())
        BroadcastToChildren(&CBaseScreen::BackButtonPressed);
}

void CBaseScreen::ScreenResized()
{
    for (CBaseScreen* child : std::vector<CBaseScreen*>(m_children))
        if (child->m_state == STATE_RUNNING)
            child->ScreenResized();
}

void CBaseScreen::ProcessLoading(const GameTime& time)
{
    if (!AreAssetsReady())
        return;
    // A child that is not running holds its parent back, even one added without auto-start. If no
    // child has positive priority, the children are walked first and the parent can start in the
    // same pass as they do; otherwise it starts a pass later at the earliest.
    for (CBaseScreen* child : m_orderedChildren)
        if (child->m_state != STATE_RUNNING)
            return;
    if (m_autoStart)
        Start();
    // The other screens are killed only now, so they stay while this one loads. The manager
    // compares just its direct children with the one to keep, so an exclusive screen deeper down
    // would be killed with its branch.
    if ((m_flags & FLAG_EXCLUSIVE) && m_pScreenManager)
        m_pScreenManager->KillChildScreensExcept(this);
}

void CBaseScreen::ProcessUnloading(const GameTime& time)
{
    // STATE_WAITING keeps the screen out of DeleteStoppedScreens until its assets have arrived;
    // ProcessScreenState then puts it back to STATE_STOPPED.
    if (!AreAssetsReady())
        m_state = STATE_WAITING;
}

bool CBaseScreen::AreAssetsReady() const
{
    return m_assetBag && m_assetBag->IsReady();
}

void CBaseScreen::SetupChildScreen(CBaseScreen* child)
{
    child->CopyPointers(*this);
    child->m_pParent = this;
}

void CBaseScreen::RemoveChildScreen(CBaseScreen* child)
{
    // Both lists: a pass over the ordered list must never meet a deleted screen.
    std::erase(m_children, child);
    std::erase(m_orderedChildren, child);
}

void CBaseScreen::DumpScreenTree(int depth, std::ostream& out) const
{
    out << std::string(static_cast<size_t>(std::max(depth, 0)), '\t') << m_name << "  ";
    if (m_flags & FLAG_HOLD_INPUT)
        out << 'I';
    if (m_flags & FLAG_PAUSE_BENEATH)
        out << 'P';
    if (m_flags & FLAG_HIDE_BENEATH)
        out << 'D';
    out << '\n';
    for (const CBaseScreen* child : m_children)
        child->DumpScreenTree(depth + 1, out);
}

void CBaseScreen::AddChildScreen(CBaseScreen* child, const IScreenData* data, uint32_t options,
                                 float priority)
{
    if (!child)
    {
        SKY_LOG("Tried to add a null screen to '%s'", m_name);
        return;
    }
    if (options & ADD_KILL_EXISTING)
        for (CBaseScreen* existing : m_children)
            KillScreen(existing);
    if (options & ADD_EXCLUSIVE)
        child->m_flags |= FLAG_EXCLUSIVE;
    SetupChildScreen(child);
    child->m_priority = priority;
    // A child that is past STATE_NEW is attached without a second Init, so it keeps its state and
    // asset bag.
    if (child->m_state == STATE_NEW)
        child->Init(data);
    m_children.push_back(child);
    if (!(options & ADD_NO_AUTO_START))
        child->m_autoStart = true;
    // A deferred child enters the ordered list at the next sort; otherwise a walk already running
    // over this parent can reach it in the same pass.
    if (!(options & ADD_DEFER_ORDERING))
        m_orderedChildren.push_back(child);
}

void CBaseScreen::KillScreen(CBaseScreen* screen)
{
    if (!screen)
        return;
    screen->m_state = STATE_KILLED;
    for (CBaseScreen* child : screen->m_children)
        KillScreen(child);
}

void CBaseScreen::KillChildScreensExcept(CBaseScreen* keep)
{
    for (CBaseScreen* child : m_children)
        if (child != keep)
            KillScreen(child);
}

CBaseScreen* CBaseScreen::FindChildScreen(const std::string& name) const
{
    // Depth first: a child's whole branch is searched before its next sibling, and the first of
    // several equal names wins.
    for (CBaseScreen* child : m_children)
    {
        if (child->m_name == name)
            return child;
        if (CBaseScreen* found = child->FindChildScreen(name))
            return found;
    }
    return nullptr;
}

CBaseScreen* CBaseScreen::FindScreen(const std::string& name)
{
    return m_name == name ? this : FindChildScreen(name);
}

// Does not unlink the screen from its parent, so the caller must do that first and must not touch
// the screen afterwards.
void CBaseScreen::DestroyScreenTree()
{
    std::vector<CBaseScreen*> children;
    children.swap(m_children);
    m_orderedChildren.clear();
    for (CBaseScreen* child : children)
        child->DestroyScreenTree();
    // Uninit has to run before the delete, since a virtual call from the base destructor would no
    // longer reach a subclass's override.
    Uninit();
    delete this;
}

void CBaseScreen::SortChildScreens()
{
    std::stable_sort(m_children.begin(), m_children.end(),
                     [](const CBaseScreen* a, const CBaseScreen* b)
                     { return a->m_priority > b->m_priority; });
    m_orderedChildren = m_children;
}

void CBaseScreen::BroadcastToChildren(void (CBaseScreen::*operation)())
{
    // A copy: a handler may add or kill screens.
    for (CBaseScreen* child : std::vector<CBaseScreen*>(m_children))
        (child->*operation)();
}

bool CBaseScreen::HasFlagInTree(const CBaseScreen* screen, uint32_t mask)
{
    if (screen->m_flags & mask)
        return true;
    // Without recursion a flag ends the walk over the flagged screen's siblings but not the walks
    // further up; with it, the ancestors' walks see the flag too.
    if (!LegacyFeatures::RecursiveScreenFlags())
        return false;
    for (const CBaseScreen* child : screen->m_orderedChildren)
        if (HasFlagInTree(child, mask))
            return true;
    return false;
}

bool CBaseScreen::IsLoadingAssetsInTree() const
{
    // Unlike in AreAssetsReady, a screen without a bag is not counted as waiting here.
    if (m_assetBag && !m_assetBag->IsReady())
        return true;
    return std::any_of(m_children.begin(), m_children.end(),
                       [](const CBaseScreen* child) { return child->IsLoadingAssetsInTree(); });
}

void CBaseScreen::ProcessScreenState(const GameTime& time)
{
    if (IsScreenManager())
        return;
    // The base Stop sets STATE_STOPPED, so the switch below begins unloading in the same pass.
    if (m_state == STATE_KILLED)
        Stop();
    switch (m_state)
    {
    case STATE_LOADING:
        ProcessLoading(time);
        break;
    case STATE_RUNNING:
        Process(time);
        break;
    case STATE_STOPPED:
    case STATE_UNINITIALISED:
        ProcessUnloading(time);
        break;
    case STATE_WAITING:
        if (AreAssetsReady())
            m_state = STATE_STOPPED;
        break;
    default:
        break;
    }
}

bool CBaseScreen::OwnStep(ePass pass, const GameTime& time)
{
    switch (pass)
    {
    case ePass::Process:
    {
        const std::string name = m_name;
        if (!(m_flags & FLAG_NO_PROCESSING))
            ProcessScreenState(time);
        if (m_pParent && m_name != name && !m_pParent->FindScreen(name))
            return false;
        return !HasFlagInTree(this, FLAG_PAUSE_BENEATH);
    }
    case ePass::Input:
        if (!(m_flags & FLAG_NO_INPUT) && !IsScreenManager() && m_state == STATE_RUNNING)
            ProcessInput(time);
        return !HasFlagInTree(this, FLAG_HOLD_INPUT);
    case ePass::BackButton:
        if (!(m_flags & FLAG_NO_INPUT))
            BackButtonPressed();
        return !HasFlagInTree(this, FLAG_HOLD_INPUT);
    }
    return true;
}

void CBaseScreen::WalkTree(ePass pass, const GameTime& time)
{
    SortChildScreens();
    const uint32_t stopMask = pass == ePass::Process ? FLAG_PAUSE_BENEATH : FLAG_HOLD_INPUT;
    bool ownStepTaken = false;
    // With priorities 5, 0 and -1 the own step comes before all three, as 5 is positive; with 0
    // and -1 it comes after both. The loop uses an index and rereads the size because a step may
    // append children to this list.
    for (size_t i = 0; i < m_orderedChildren.size(); ++i)
    {
        CBaseScreen* child = m_orderedChildren[i];
        if (!ownStepTaken && child->m_priority > 0.0f)
        {
            ownStepTaken = true;
            if (!OwnStep(pass, time))
                return;
        }
        child->WalkTree(pass, time);
        if (HasFlagInTree(child, stopMask))
            return;
    }
    if (!ownStepTaken)
        OwnStep(pass, time);
}

void CBaseScreen::ProcessScreenTree(const GameTime& time)
{
    WalkTree(ePass::Process, time);
}
void CBaseScreen::ProcessInputTree(const GameTime& time)
{
    WalkTree(ePass::Input, time);
}

void CBaseScreen::DrawScreenTree()
{
    SortChildScreens();
    size_t firstShown = 0;
    // The last hiding child decides: if children 1 and 2 of four (counted from 0) both hide, only
    // 2 and 3 are drawn. One that is still loading already hides those before it.
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        const CBaseScreen* child = m_children[i];
        if (HasFlagInTree(child, FLAG_HIDE_BENEATH) && child->m_state != STATE_STOPPED &&
            child->m_state != STATE_UNINITIALISED)
            firstShown = i;
    }
    auto drawSelf = [this]
    {
        if (!(m_flags & FLAG_INVISIBLE) && !IsScreenManager() && m_state == STATE_RUNNING)
            Draw();
    };
    bool drawn = false;
    const std::vector<CBaseScreen*> children = m_children;
    for (size_t i = 0; i < children.size(); ++i)
    {
        // Priorities 5, 0 and -1 are drawn as 5, 0, this screen, -1, so only negative priorities
        // lie over it. The test precedes the firstShown check, so a hiding child skips siblings
        // but not this screen.
        if (!drawn && children[i]->m_priority < 0.0f)
        {
            drawn = true;
            drawSelf();
        }
        if (i >= firstShown)
            children[i]->DrawScreenTree();
    }
    if (!drawn)
        drawSelf();
    PostDraw();
}

void CBaseScreen::DeleteStoppedScreens()
{
    SortChildScreens();
    if ((m_state == STATE_STOPPED || m_state == STATE_UNINITIALISED) && m_pParent && !IsScreenManager())
    {
        m_pParent->RemoveChildScreen(this);
        DestroyScreenTree();
        return;
    }
    // The copy is needed because a child that deletes itself also erases its entry from the
    // ordered list.
    for (CBaseScreen* child : std::vector<CBaseScreen*>(m_orderedChildren))
        child->DeleteStoppedScreens();
}

void CBaseScreen::StartUsingAsset(CAssetBag::eAssetType type, const std::string& name)
{
    if (!m_assetBag)
    {
        SKY_LOG(
            "Asset Bag doesn't exist! Maybe you've not called BaseScreen::Init() yet. You should probably do "
            "that.");
        return;
    }
    m_assetBag->StartUsing(type, name);
}
