#pragma once

#include "Game/Screens/PuffetsBaseScreen.h"
#include "Game/Screens/ScreenFactory.h"

#include <cstdint>
#include <memory>
#include <span>

class CCompoundSprite;

// The first screen of every launch, "JZSplashScreen": while our logo plays it reads every sheet's
// sprite records, rebuilds the definition caches the menus need, starts the sound sets, the menu
// music, the hints and the weapon caching run, and then replaces itself with the main menu. It
// never reacts to input; nothing skips it.
class CJZSplashScreen : public CPuffetsBaseScreen
{
public:
    static constexpr const char* ScreenName = "JZSplashScreen";
    static constexpr const char* LayoutFolder = "Assets/JSON/ScreenDefinitions/TarrowSplashScreen/";
    static constexpr const char* LayoutFile = "tarrow_splash.json";
    static constexpr const char* LogoSheet = "wexa_splash";
    // The logo holds this long before the preload frame, and the splash this long after the
    // services started before it closes down.
    static constexpr float HoldTime = 0.5f;
    static constexpr float CloseDownTime = 0.5f;
    // The sound plays once the logo's animation has passed this time.
    static constexpr float SoundTime = 0.8f;
    // The menu is added on this frame of the close-down (counted from 0), so that this many
    // frames show nothing of the splash first.
    static constexpr int32_t BlankFrames = 3;
    static constexpr float MenuPriority = 5.0f;

    enum eSplashState : int32_t
    {
        Hold = 0,
        Preload = 1,
        RestLogo = 2,
        WaitForLogo = 3,
        MenuServices = 4,
        Settle = 5,
        CloseDown = 6,
    };

    explicit CJZSplashScreen(CGameSystemPointers* pointers);
    ~CJZSplashScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Start() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override {}
    void Draw() override;

    int32_t GetSplashState() const { return m_State; }
    int32_t GetCloseDownCount() const { return m_CloseDownCount; }
    bool HasOpenedMenu() const { return m_bMenuOpened; }
    CCompoundSprite* GetLogo() const { return m_pLogo.get(); }

    // The process's first frame advances nothing and the sound plays once a process; a second
    // game in one process (a test) starts from the launch's state again.
    static void ForgetProcessFlags();

private:
    void PlaySoundOnce();
    void StepCloseDown(float step);
    void OpenMainMenu();

    int32_t m_State = Hold;
    float m_Elapsed = 0.0f;
    int32_t m_CloseDownCount = 0;
    std::unique_ptr<CCompoundSprite> m_pLogo;
    bool m_bMenuOpened = false;
};
