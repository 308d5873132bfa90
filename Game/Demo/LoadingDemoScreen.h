#pragma once

#include "Game/Screens/PuffetsBaseScreen.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Objects/BasePositionableObject.h"

#include <string>

// The launcher's --demo loading: a menu-like screen with both currency buttons, a fill bar and a
// spinner (and the splash's audio set-up) opens, after a second, a second screen through the
// loading screen. The second screen is the loader: it switches the music to a game track and
// finishes a second and a half after it was asked to start.
class CLoadingDemoScreen : public CPuffetsBaseScreen
{
public:
    static constexpr const char* Name = "LoadingDemo";
    // The name the launcher's --demo option takes.
    static constexpr const char* DemoName = "loading";
    static constexpr float OpenAfter = 1.0f;
    static constexpr float FillProgress = 0.6f;

    CLoadingDemoScreen();
    ~CLoadingDemoScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Process(const GameTime& time) override;
    void Draw() override;

private:
    void OpenSecondScreen();

    CBasePositionableObject m_Scene;
    float m_Elapsed = 0.0f;
    bool m_Opened = false;
};

// The screen the demo reaches through the loading screen, and the work behind it.
class CLoadingDemoSecondScreen : public CPuffetsBaseScreen, public ITransitionLoader
{
public:
    static constexpr const char* Name = "LoadingDemoSecond";
    static constexpr const char* GameTrack = "game_meadow.ogg";
    static constexpr float LoadingTime = 1.5f;

    explicit CLoadingDemoSecondScreen(CGameSystemPointers* pointers);
    ~CLoadingDemoSecondScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Draw() override;

    bool IsLoadFinished() override;
    void ProcessLoaderFrame(const GameTime& time) override;
    void StartLoading() override;

private:
    CBasePositionableObject m_Scene;
    bool m_Loading = false;
    float m_LoadingElapsed = 0.0f;
    std::string m_HeardTrack;
};
