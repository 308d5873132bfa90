/*
 * Checks the loader that shows a recording's preview over the loading screen, waits for a touch,
 * and then asks for the game's texture sheets to be reloaded. The tests drive it in order:
 * StartLoading, a frame that shows the preview, a touch, and a frame that dismisses it and
 * requests the reload. Loading finishes only when the registered sheets are back, so an unknown
 * sheet name must not hold it up.
 */
#include "Game/Screens/EndOfGame/EveryplayPopup.h"

#include "BaseApplication/Input.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Platform/ReplayKitInterface.h"
#include "Support/ContentServices.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

namespace
{
// A recorder holding one recording, whose preview the test shows and dismisses.
class FakeRecorder : public CReplayKitInterface
{
public:
    // The overrides only answer or count. The flag behind IsPreviewShowing is not touched by them,
    // so the tests see how it changes outside the two counted calls.
    bool IsAvailable() const override { return true; }
    bool HasRecording() const override { return true; }
    void ShowRecording() override { ++shown; }
    void DismissPreview() override { ++dismissed; }

    int shown = 0;
    int dismissed = 0;
};

class EveryplayPopupTest : public testing::Test
{
protected:
    EveryplayPopupTest()
    {
        pointers.m_pInput = &input;
        pointers.m_pTextureManager = services.app.m_pTextureManager;
    }
    ~EveryplayPopupTest() override
    {
        // Both pointers are borrowed from fixture members, so they are taken back before the
        // registry is destroyed.
        pointers.m_pInput = nullptr;
        pointers.m_pTextureManager = nullptr;
    }
    void Frames(CEveryplayPopup& loader, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The loader updates before EndFrame, so a touch begun just before the call is still
            // new when the loader looks at it.
            loader.Update(&pointers);
            input.EndFrame();
        }
    }
    void Touch() { input.TouchBegan(0, 7, 0, 100.0f, 100.0f, 1.0f); }

    ContentServices services;
    CInput input;
    ProfileRegistry registry;
    CGameSystemPointers& pointers = registry.registry;
    FakeRecorder recorder;
};
} // namespace

TEST_F(EveryplayPopupTest, ThePreviewWaitsForATouchAndTheRegisteredSheetsForTheirReload)
{
    // "InGame" is one of the game's sheets; the others are not registered and are not waited for.
    CEveryplayPopup loader(&recorder, {"InGame", "no_such_sheet"});
    Frames(loader, 3);
    EXPECT_FALSE(loader.IsReleased()) << "nothing before the loading screen covers the game";

    loader.StartLoading();
    Touch(); // a touch from before the preview is cleared with it
    Frames(loader, 1);
    EXPECT_TRUE(loader.IsReleased());
    EXPECT_TRUE(recorder.IsPreviewShowing());
    EXPECT_EQ(recorder.shown, 1);
    EXPECT_FALSE(input.TouchHasFlags(0, TOUCH_DOWN));
    Frames(loader, 30);
    EXPECT_FALSE(loader.IsReloadRequested()) << "nothing while the preview stands";
    EXPECT_EQ(recorder.dismissed, 0);

    Touch();
    Frames(loader, 1);
    // One touch does all of this within one frame: the preview is dismissed once, its flag drops,
    // and the reload is requested. The preview must not be shown again, so the count stays 1.
    EXPECT_EQ(recorder.dismissed, 1);
    EXPECT_FALSE(recorder.IsPreviewShowing());
    EXPECT_TRUE(loader.IsReloadRequested());
    EXPECT_EQ(recorder.shown, 1);
    // Without a render thread the sheet never comes back, and the loading screen stays.
    Frames(loader, 10);
    EXPECT_FALSE(loader.IsLoadFinished());
}

TEST_F(EveryplayPopupTest, WithoutRegisteredSheetsTheFirstReloadFinishes)
{
    for (const std::vector<std::string>& sheets :
         {std::vector<std::string>{}, std::vector<std::string>{"no_such_sheet", "nor_this"}})
    {
        SCOPED_TRACE(sheets.size());
        // Both rounds share one recorder, so the preview state is reset before the next loader
        // starts.
        recorder.OnPreviewDismissed();
        CEveryplayPopup loader(&recorder, sheets);
        loader.StartLoading();
        Frames(loader, 1);
        Touch();
        // The first frame showed the preview. This one takes the touch and, with no sheet to wait
        // for, finishes the load at once.
        Frames(loader, 1);
        EXPECT_TRUE(loader.IsLoadFinished());
    }
}
