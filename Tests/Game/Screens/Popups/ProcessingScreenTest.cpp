#include "Game/Screens/Popups/ProcessingScreen.h"

#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Tests/Game/Screens/Popups/PopupFixture.h"

#include <gtest/gtest.h>

namespace
{
// A screen that counts the input passes that reach it.
class InputCountingScreen : public CBaseScreen
{
public:
    InputCountingScreen() : CBaseScreen("Beneath") { SetState(STATE_RUNNING); }
    void ProcessInput(const GameTime&) override { ++inputs; }
    int inputs = 0;
};
} // namespace

// The overlay turns a quarter in 0.25 s and keeps counting past a turn; it swallows the input of
// the screens beneath.
TEST_F(PopupTest, TheProcessingOverlayTurnsAndSwallowsTouches)
{
    auto* beneath = new InputCountingScreen();
    parent->AddChildScreen(beneath, nullptr, CBaseScreen::ADD_NO_AUTO_START, 1.0f);
    Frame();
    EXPECT_EQ(beneath->inputs, 1);

    SProcessingScreenData data(
        services.app.m_pTextureManager->GetSpriteInfoPtr("newshared", "newshared_loading_spinner"));
    auto* overlay = new CProcessingScreen(nullptr);
    beneath->AddChildScreen(overlay, &data, CBaseScreen::ADD_NO_AUTO_START, -1.0f);
    overlay->Start();
    EXPECT_EQ(overlay->GetSpinner()->GetXY(), CVec2(240, 160));
    for (int i = 0; i < 16; ++i)
        Frame();
    EXPECT_FLOAT_EQ(overlay->GetSpinner()->GetAngle(), 90.0f);
    for (int i = 0; i < 80; ++i)
        Frame();
    EXPECT_FLOAT_EQ(overlay->GetSpinner()->GetAngle(), 540.0f);
    EXPECT_EQ(beneath->inputs, 1);
}
