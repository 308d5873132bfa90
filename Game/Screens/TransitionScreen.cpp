/*
 * Covers the change from one screen to another with an animated layout while a loader works behind
 * it. OpenThroughLoadingScreen packs the target screen and its data into the settings, and Init
 * moves them into the new CTransitionScreen. Process then animates the layout, feeds the loader
 * and, while the animation is paused or absent, lets StepState advance. SwitchToTarget hands the
 * target to the parent, after which this screen keeps a plain pointer that IsAddedTargetAlive
 * checks against the parent's children. OpenStoreWait uses the same states without a target.
 */
#include "Game/Screens/TransitionScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Objects/UI/Spinner.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>

namespace
{
constexpr const char* FallbackScreenName = "MainMenuScreen";
} // namespace

CTransitionScreen::CTransitionScreen(CGameSystemPointers* pointers) : CPuffetsBaseScreen(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

CTransitionScreen::~CTransitionScreen()
{
    // The spinner hangs under an actor of the layout.
    m_pSpinner.reset();
    m_pLayout.reset();
}

void CTransitionScreen::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    StartUsingAsset(CAssetBag::Texture, Sheet);
    if (const auto* packet = dynamic_cast<const STransitionScreenData*>(data))
    {
        // The target and its data are moved out, so the caller's packet no longer holds them and
        // cannot open a second screen.
        m_Data.target = std::move(packet->target);
        m_Data.targetData = std::move(packet->targetData);
        m_Data.targetPriority = packet->targetPriority;
        m_Data.loader = packet->loader;
        m_Data.maximumTime = packet->maximumTime;
        m_Data.killOthers = packet->killOthers;
        m_Data.targetFlags = packet->targetFlags;
    }
    else if (data)
        SKY_LOG("Loading screen: the packet is not a transition packet; defaults kept");
    BuildScene();
}

void CTransitionScreen::BuildScene()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    SCompoundSprite* definition = m_pTextureManager->LoadCompound(LayoutFolder, LayoutFile, false);
    m_pLayout = std::make_unique<CCompoundSprite>(
        CVec2(static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2)), definition,
        nullptr);
    m_pLayout->SetAnimationTime(0.0001f);
    m_pTitle = m_pLayout->GetActorByUID(TitleActorUid);

    m_pSpinner = std::make_unique<CSpinner>(m_pTextureManager->GetSpriteInfoPtr(Sheet, SpinnerFrame),
                                            CSpinner::DefaultStepInterval, CSpinner::DefaultStepAngle);
    m_pSpinner->SetVisible(false);
    // The spinner exists even when no actor holds it, so Process and StepState can use it without
    // a check once the layout is there.
    if (CSprite* holder = m_pLayout->GetActorByUID(SpinnerActorUid))
        holder->AddChild(m_pSpinner.get());
    else
        SKY_LOG("Loading screen: the layout has no actor %u; the spinner is not shown", SpinnerActorUid);
    m_pSpinner->SetXY(0.0f, 0.0f);
}

void CTransitionScreen::Uninit()
{
    CPuffetsBaseScreen::Uninit();
    m_pSpinner.reset();
    // The title belongs to the layout, so the pointer is dropped before the layout goes.
    m_pTitle = nullptr;
    m_pLayout.reset();
    if (m_pInput)
        m_pInput->Reset();
}

void CTransitionScreen::Start()
{
    CPuffetsBaseScreen::Start();
    if (m_pLayout && m_pLayout->GetAnimation())
        m_pLayout->GetAnimation()->PlayTo(IntroEnd);
}

void CTransitionScreen::Process(const GameTime& time)
{
    CPuffetsBaseScreen::Process(time);
    // A frame longer than LongestStep is skipped whole, loader and timer included, so a long stall
    // neither jumps the animation ahead nor uses up maximumTime.
    if (!m_pLayout || time.deltaSeconds > LongestStep)
        return;
    // The speed-up applies to a copy: spinner, loader and state timer keep the real frame time.
    GameTime layoutTime = time;
    layoutTime.deltaSeconds *= LayoutSpeed;
    m_pLayout->Process(layoutTime);
    m_pSpinner->Process(time);
    // A target that was its own loader and closed itself (a game whose map failed) loads no more.
    if (m_bTargetLoads && !IsAddedTargetAlive())
    {
        // Here the loader and the vanished target are the same object, so the pointer is cleared
        // before the calls below could go through it.
        m_Data.loader = nullptr;
        m_bTargetLoads = false;
    }
    if (m_Data.loader)
        m_Data.loader->ProcessLoaderFrame(time);
    // The states wait while the animation plays, so the intro started in Start has to pause before
    // the first step is taken.
    const CAnimationSystem* animation = m_pLayout->GetAnimation();
    if (!animation || animation->GetState() == ANIMATION_PAUSED)
        StepState(time.deltaSeconds);
    PlaceTitle();
}

void CTransitionScreen::PlaceTitle()
{
    // Half the difference in width, so a screen 200 wider than LayoutWidth puts the title at -100.
    // At equal widths the title keeps the place the layout gave it.
    const float x = (LayoutWidth - static_cast<float>(CScreenInfo::GetInstance()->fullWidth)) * 0.5f;
    if (x != 0.0f && m_pTitle)
        m_pTitle->SetX(x);
}

bool CTransitionScreen::IsWeaponCachingActive() const
{
    const CTowerFactory* towers = m_pSystemPointers ? m_pSystemPointers->m_pTowerFactory : nullptr;
    return towers && towers->IsCachingWeapons();
}

// Handles one state per call, so even a transition with nothing to load takes several frames to
// pass through them.
void CTransitionScreen::StepState(float step)
{
    switch (m_TransitionState)
    {
    case TRANSITION_SHOW_SPINNER:
        m_pSpinner->SetVisible(true);
        m_TransitionState = TRANSITION_LOOP_ACTORS;
        break;
    case TRANSITION_LOOP_ACTORS:
        LoopNestedActors();
        m_TransitionState = TRANSITION_COVERED;
        break;
    case TRANSITION_COVERED:
        // One whole frame is drawn covered before the loader starts, and a loader's work (a game
        // set up) waits for the weapon caching run, which has the factories to itself.
        if (m_Timer > 0.0f && !IsWeaponCachingActive())
        {
            // Restarted so that MinimumLoadingTime and maximumTime are measured from the start of
            // loading, without the covered wait.
            m_Timer = 0.0f;
            if (m_Data.loader)
                m_Data.loader->StartLoading();
            m_TransitionState = TRANSITION_LOADING;
        }
        else
            m_Timer += step;
        break;
    case TRANSITION_LOADING:
    {
        m_Timer += step;
        // A maximumTime of 0 sets no limit. With 10, the screen moves on once the timer passes 10,
        // even if the loader has not finished.
        const bool ready = !m_Data.loader || m_Data.loader->IsLoadFinished() ||
                           (m_Data.maximumTime > 0.0f && m_Timer > m_Data.maximumTime);
        // The order of the tests matters: SwitchToTarget has side effects and must not run before
        // loading is ready and the minimum time is over. Its first call with a target returns
        // false, which keeps this state for another frame.
        if (ready && m_Timer >= MinimumLoadingTime && SwitchToTarget())
            m_TransitionState = TRANSITION_REVEAL;
        break;
    }
    case TRANSITION_REVEAL:
    {
        // The cover stays until the target runs. A target that is gone, or was never given, does
        // not hold up the reveal.
        if (IsAddedTargetAlive() && m_pAddedTarget->GetState() != STATE_RUNNING)
            break;
        if (m_Data.loader && !m_Data.loader->IsReadyToReveal())
            break;
        // Playing ends the pause that lets StepState run, so TRANSITION_DONE is not reached until
        // the animation pauses again.
        if (CAnimationSystem* animation = m_pLayout->GetAnimation())
            animation->Play(false);
        m_pSpinner->SetVisible(false);
        m_TransitionState = TRANSITION_DONE;
        break;
    }
    case TRANSITION_DONE:
        KillScreen(this);
        if (m_Data.loader)
        {
            // The member is cleared before the callback, so another pass through this state cannot
            // notify the loader twice.
            ITransitionLoader* loader = m_Data.loader;
            m_Data.loader = nullptr;
            loader->OnTransitionDone();
        }
        break;
    default:
        break;
    }
}

void CTransitionScreen::LoopNestedActors()
{
    for (CCompoundSprite* nested : m_pLayout->GetNestedCompounds())
        if (CAnimationSystem* animation = nested->GetAnimation())
            animation->PlayLooping(false);
}

bool CTransitionScreen::SwitchToTarget()
{
    // A plain wait has no target and is finished at once; killOthers has no effect then.
    if (!m_Data.target)
        return true;
    CBaseScreen* parent = GetParent();
    // The switch takes two calls. The first removes the other screens if asked to and returns
    // false; the next, a later frame, adds the target.
    if (!m_SwitchStepTaken)
    {
        if (m_Data.killOthers && parent)
            parent->KillChildScreensExcept(this);
        m_SwitchStepTaken = true;
        return false;
    }
    if (!parent)
    {
        SKY_LOG("Loading screen: no parent to add '%s' to; it is dropped", m_Data.target->GetName());
        m_Data.target.reset();
        m_Data.targetData.reset();
        return true;
    }
    // The new full screen starts without popups.
    CPopupScreenBase::ResetOpenPopupCount();
    // Has to be worked out before release() empties m_Data.target. The cast gives both sides the
    // same interface type, so the pointers can be compared.
    m_bTargetLoads = m_Data.loader && dynamic_cast<ITransitionLoader*>(m_Data.target.get()) == m_Data.loader;
    // Ownership passes to the parent here; m_pAddedTarget must not be deleted by this screen.
    m_pAddedTarget = m_Data.target.release();
    parent->AddChildScreen(m_pAddedTarget, m_Data.targetData.get(), static_cast<uint32_t>(m_Data.targetFlags),
                           m_Data.targetPriority);
    // The target copied what it needed in its Init.
    m_Data.targetData.reset();
    // Cleared once the target is in, because TRANSITION_REVEAL waits for it to reach STATE_RUNNING
    // while this screen is still up.
    m_flags &= ~FLAG_PAUSE_BENEATH;
    return true;
}

void CTransitionScreen::Draw()
{
    if (m_pLayout)
        m_pLayout->Draw(true);
}

bool OpenThroughLoadingScreen(CBaseScreen* root, CGameSystemPointers* pointers, const std::string& targetName,
                              std::unique_ptr<IScreenData> targetData, STransitionScreenData settings)
{
    if (!root)
    {
        SKY_LOG("No root screen to open '%s' on", targetName);
        return false;
    }
    const eUserInterfaceParadigm paradigm = CurrentParadigm();
    std::unique_ptr<CPuffetsBaseScreen> target(GetScreenForParadigm(targetName, paradigm, pointers));
    if (!target)
    {
        SKY_LOG("The screen '%s' could not be made; going to %s instead", targetName, FallbackScreenName);
        target.reset(GetScreenForParadigm(FallbackScreenName, paradigm, pointers));
        // The data was meant for the screen that could not be made, so the fallback opens without
        // it.
        targetData.reset();
        if (!target)
        {
            SKY_LOG("%s could not be made either; nothing starts", FallbackScreenName);
            return false;
        }
    }
    return OpenThroughLoadingScreen(root, pointers, std::move(target), std::move(targetData),
                                    std::move(settings));
}

bool OpenThroughLoadingScreen(CBaseScreen* root, CGameSystemPointers* pointers,
                              std::unique_ptr<CPuffetsBaseScreen> target,
                              std::unique_ptr<IScreenData> targetData, STransitionScreenData settings)
{
    // The target and its data were taken by value, so they are destroyed on this return and the
    // caller cannot try again with them.
    if (!root)
    {
        SKY_LOG("No root screen to open '%s' on", target->GetName());
        return false;
    }
    // Must come before the target is moved away below. This replaces a loader set by the caller,
    // and a target that is no ITransitionLoader leaves the transition without one.
    if (settings.targetLoads)
        settings.loader = dynamic_cast<ITransitionLoader*>(target.get());
    auto* loading = new CTransitionScreen(pointers);
    settings.target = std::move(target);
    settings.targetData = std::move(targetData);
    // The settings end with this function, so Init has to take the target out of them during this
    // call.
    root->AddChildScreen(loading, &settings, 0, CTransitionScreen::Priority);
    return true;
}

bool CTransitionScreen::IsAddedTargetAlive() const
{
    // The added target may have been killed and deleted by someone else meanwhile.
    const CBaseScreen* parent = GetParent();
    // Compares addresses without following m_pAddedTarget, which may point to a deleted screen.
    return m_pAddedTarget && parent &&
           std::ranges::find(parent->GetChildren(), m_pAddedTarget) != parent->GetChildren().end();
}

bool OpenStoreWait(CBaseScreen* over, ITransitionLoader* loader, CGameSystemPointers* pointers,
                   float maximumSeconds)
{
    // With no target set, the wait ends by itself once the loader is finished or maximumSeconds
    // has passed, and the screens already open stay.
    STransitionScreenData wait;
    wait.loader = loader;
    wait.maximumTime = maximumSeconds;
    wait.killOthers = false;
    return OpenChildScreen(over, CTransitionScreen::FactoryName, pointers, &wait, 0, -2.0f);
}
