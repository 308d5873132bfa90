#pragma once

#include "Game/Screens/PuffetsBaseScreen.h"
#include "Graphics/Objects/BasePositionableObject.h"

#include <cstdint>

// The launcher's --demo social: the two received-challenge popups, which no screen of the game
// opens, over a white picture. At frame 10 the score popup opens with the largest score there is,
// and the demo taps "AcceptChallenge"; at frame 130 the achievement popup opens, and the demo taps
// "Later". Each popup's going is logged.
class CSocialDemoScreen : public CPuffetsBaseScreen
{
public:
    static constexpr const char* Name = "SocialDemo";
    static constexpr const char* DemoName = "social";
    static constexpr int32_t ScoreFrame = 10;
    static constexpr int32_t AcceptFrame = 100;
    static constexpr int32_t AchievementFrame = 130;
    static constexpr int32_t LaterFrame = 220;
    static constexpr float PopupPriority = -1.0f;

    CSocialDemoScreen();
    ~CSocialDemoScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Process(const GameTime& time) override;
    void Draw() override;

private:
    void RunScript();
    void Tap(const char* screen, const char* button);
    void LogWhenGone(const char* screen);

    CBasePositionableObject m_Scene;
    int32_t m_Frame = 0;
    bool m_bScoreShown = false;
    bool m_bAchievementShown = false;
};
