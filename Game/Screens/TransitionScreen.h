#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Screens/PuffetsBaseScreen.h"

#include <cstdint>
#include <memory>
#include <string>

class CCompoundSprite;
class CSpinner;
struct GameTime;

// Work done behind the loading screen (a game being set up, a shop fetching its products).
// The loader must outlive the loading screen until OnTransitionDone.
class ITransitionLoader
{
public:
    virtual ~ITransitionLoader() = default;

    // Asked each frame while the screen waits for the work.
    virtual bool IsLoadFinished() = 0;
    // Asked each frame while the target waits to be revealed.
    virtual bool IsReadyToReveal() { return true; }
    // Every processed frame of the loading screen. Not named as the screens' own loading step,
    // which a loader screen would otherwise override with it and so never start.
    virtual void ProcessLoaderFrame(const GameTime& time) {}
    // Once, when the loading screen removes itself.
    virtual void OnTransitionDone() {}
    // Once, after the loading screen has covered the display.
    virtual void StartLoading() = 0;
};

// What to load and which screen comes next. The loading screen takes the target and its packet
// over in its Init (the caller's packet is left without them) and frees them when it is deleted
// without having switched.
struct STransitionScreenData : public IScreenData
{
    mutable std::unique_ptr<CPuffetsBaseScreen> target;
    mutable std::unique_ptr<IScreenData> targetData;
    float targetPriority = 6.0f;
    ITransitionLoader* loader = nullptr;
    // OpenThroughLoadingScreen makes the target the loader when it is one (a game being set up).
    bool targetLoads = false;
    // Above 0: the screen goes on after this many seconds even if the loader is not finished.
    float maximumTime = -1.0f;
    // Kill the parent's other screens before the target is added.
    bool killOthers = true;
    int32_t targetFlags = 0;
};

// Covers the screen while the store works on a purchase: a loading screen over it, at priority
// -2, that stays until the loader is finished or the seconds have passed. False when it could
// not be opened.
bool OpenStoreWait(CBaseScreen* over, ITransitionLoader* loader, CGameSystemPointers* pointers,
                   float maximumSeconds);

// The loading screen shown while the game moves from one screen to another: it covers the display
// with an animated layout and a spinner, kills the screens it replaces, lets the loader work
// behind it, adds the target, and removes itself with an outro once the target runs and the
// loader agrees. The factory makes it as "TransitionScreen"; callers add it to the root screen.
class CTransitionScreen : public CPuffetsBaseScreen
{
public:
    static constexpr const char* ScreenName = "LoadingScreen";
    static constexpr const char* FactoryName = "TransitionScreen";
    static constexpr const char* Sheet = "loading_screen";
    static constexpr const char* LayoutFolder = "Assets/JSON/UILayout/";
    static constexpr const char* LayoutFile = "loading_screen.json";
    static constexpr const char* SpinnerFrame = "loading_spinner";
    static constexpr unsigned SpinnerActorUid = 7;
    static constexpr unsigned TitleActorUid = 21;
    // The layout plays to here on start, and on from here to its end when it leaves.
    static constexpr float IntroEnd = 0.5f;
    // The layout's animation runs this much faster than the game.
    static constexpr float LayoutSpeed = 1.75f;
    // The screen stays at least this long after loading began.
    static constexpr float MinimumLoadingTime = 0.25f;
    // A longer frame (a stall, a debugger) changes nothing.
    static constexpr float LongestStep = 1.0f;
    // The width the title's place was laid out for.
    static constexpr float LayoutWidth = 512.0f;
    // Callers add the loading screen over everything.
    static constexpr float Priority = 5.0f;

    enum eTransitionState : int32_t
    {
        TRANSITION_SHOW_SPINNER = 0,
        TRANSITION_LOOP_ACTORS = 1,
        TRANSITION_COVERED = 2,
        TRANSITION_LOADING = 3,
        TRANSITION_REVEAL = 4,
        TRANSITION_DONE = 5,
    };

    explicit CTransitionScreen(CGameSystemPointers* pointers);
    ~CTransitionScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Start() override;
    void Process(const GameTime& time) override;
    void Draw() override;

    int32_t GetTransitionState() const { return m_TransitionState; }
    float GetTimer() const { return m_Timer; }
    CCompoundSprite* GetLayout() const { return m_pLayout.get(); }
    CSpinner* GetSpinner() const { return m_pSpinner.get(); }
    // The target until it is added.
    CPuffetsBaseScreen* GetPendingTarget() const { return m_Data.target.get(); }
    const IScreenData* GetPendingTargetData() const { return m_Data.targetData.get(); }

private:
    void BuildScene();
    // Whether the tower factory's weapon caching run is active: until it ends, no loader may
    // use the definition factories.
    bool IsWeaponCachingActive() const;
    void StepState(float step);
    // Two calls: the first kills the screens to replace, the second adds the target.
    bool SwitchToTarget();
    void LoopNestedActors();
    void PlaceTitle();
    bool IsAddedTargetAlive() const;

    std::unique_ptr<CCompoundSprite> m_pLayout;
    std::unique_ptr<CSpinner> m_pSpinner;
    CBasePositionableObject* m_pTitle = nullptr;
    int32_t m_TransitionState = TRANSITION_SHOW_SPINNER;
    float m_Timer = 0.0f;
    STransitionScreenData m_Data;
    // The added target, watched until it runs.
    CBaseScreen* m_pAddedTarget = nullptr;
    bool m_SwitchStepTaken = false;
    // The added target is the loader too.
    bool m_bTargetLoads = false;
};

// Opens a screen by name through a loading screen on the root. A target the factory cannot make
// gives the main menu instead (logged); when that cannot be made either, nothing starts: false.
// The target's packet travels with the loading screen.
bool OpenThroughLoadingScreen(CBaseScreen* root, CGameSystemPointers* pointers, const std::string& targetName,
                              std::unique_ptr<IScreenData> targetData, STransitionScreenData settings);
// The same with a target already made (not null).
bool OpenThroughLoadingScreen(CBaseScreen* root, CGameSystemPointers* pointers,
                              std::unique_ptr<CPuffetsBaseScreen> target,
                              std::unique_ptr<IScreenData> targetData, STransitionScreenData settings);
