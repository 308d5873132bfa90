/*
 * Runs the real recorder, fed by a hand-driven main-thread queue, while a win or a defeat popup
 * opens, and checks that the recording ends by the time the popup stands still. The fixture starts
 * a recording and steps the queue's clock. OpenUntilStill then advances popup frames and the queue
 * together, so both see time pass at the same rate. The queue's time only moves forward, which is
 * why each later loop continues from GetTime.
 */
#include "Game/Screens/EndOfGame/CoopGameOverScreen.h"
#include "Game/Screens/EndOfGame/WinScreen.h"
#include "Platform/MainThreadQueue.h"
#include "Platform/ReplayKitInterface.h"
#include "Platform/ScreenRecorder.h"
#include "Support/TempFolder.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

namespace
{
// A recording runs (its writer thread with it) as an end-of-game popup opens over the game.
class EndOfGameRecordingTest : public EndOfGameTest
{
protected:
    EndOfGameRecordingTest()
    {
        p.registry.m_pScreenRecorder = &recording;
        recording.StartRecording();
        // The recorder's queued work runs only when the queue is stepped, so its clock is taken
        // just past two seconds before a test asserts that the recording runs.
        for (double now = 0.0; now < 2.1; now += 0.05)
            queue.RunDue(now);
    }
    ~EndOfGameRecordingTest() override
    {
        // The recorder and queue die before the base fixture's destructor runs, so the screens go
        // first. The new parent gives the base a live object again.
        parent->DestroyScreenTree();
        parent = new PopupParent();
        p.registry.m_pScreenRecorder = nullptr;
    }
    // Frames of the popup and of the recorder's clock until the popup stands still.
    template <typename Popup> void OpenUntilStill(Popup* popup, const IScreenData* data)
    {
        Open(popup, data);
        double now = queue.GetTime();
        for (int i = 0; i < 320 && popup->GetPopupState() != CPopupScreenBase::POPUP_STATIC; ++i)
        {
            Frame();
            queue.RunDue(now += Step);
        }
        // Only the queue advances here: the popup already stands, and the recorder gets 60 more
        // steps to finish its file.
        for (int i = 0; i < 60; ++i)
            queue.RunDue(now += Step);
    }

    // The order matters: the recorder uses the folder and the queue, the interface uses the
    // recorder, and destruction runs in reverse.
    TempFolder folder;
    CMainThreadQueue queue;
    CScreenRecorder recorder{queue, {.root = folder / "recordings"}};
    CReplayKitInterface recording{&recorder};
};
} // namespace

TEST_F(EndOfGameRecordingTest, TheWinAndTheDefeatEndTheRecordingWhenTheyStandStill)
{
    ASSERT_TRUE(recording.IsRecording());
    SWinScreenData packet;
    OpenUntilStill(new CWinScreen(&p.registry), &packet);
    EXPECT_FALSE(recording.IsRecording());
    EXPECT_TRUE(recording.HasRecording());
    EXPECT_EQ(recorder.GetLastRecording(), folder / "recordings/1");

    recording.StartRecording();
    const double start = queue.GetTime();
    for (double now = start; now < start + 2.1; now += 0.05)
        queue.RunDue(now);
    ASSERT_TRUE(recording.IsRecording());
    UseGameScreen(true);
    SCoopGameOverScreenPacket defeat;
    OpenUntilStill(new CCoopGameOverScreen(&p.registry), &defeat);
    EXPECT_FALSE(recording.IsRecording());
    EXPECT_EQ(recorder.GetLastRecording(), folder / "recordings/2");
}
