/*
 * Takes a real CApp through start-up, one frame with looping music, the background and back. Audio
 * follows the application: the sound device's context exists after Initialise, is gone in the
 * background and returns when the app becomes active, with the music still playing.
 */
#include "BaseApplication/App.h"

#include "IO/File/BaseFileIO.h"
#include "Platform/Linux/LinuxMusicManager.h"
#include "Platform/Linux/MusicStream.h"
#include "Platform/SoundManager.h"
#include "Support/AudioFixture.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace
{
class AudioApp : public CApp
{
public:
    std::string GetGameCode() const override { return "test"; }
};

class AppAudioTest : public AudioFixture
{
};
} // namespace

TEST_F(AppAudioTest, ServicesOpenTheDeviceAndFollowTheLifeCycle)
{
    // Written before the app starts and under the fixture's asset root, which the app then takes
    // over, so the app's own file access finds it.
    WriteTone("loop.ogg", 2, 22050, 2.0);
    AudioApp app;
    app.SetAssetRoot(FileIO()->GetLocationRoot(eFileLocation::Asset));
    app.PreInit();
    ASSERT_TRUE(app.Initialise());
    ASSERT_NE(app.m_pSoundManager, nullptr);
    ASSERT_NE(app.m_pMusicManager, nullptr);
    EXPECT_NE(alcGetCurrentContext(), nullptr) << "the device opened during the service set-up";

    app.m_pMusicManager->LoadMusic("loop.ogg", "loop.ogg");
    app.m_pMusicManager->PlayMusic("loop.ogg", true);
    const auto* music = static_cast<CLinuxMusicManager*>(app.m_pMusicManager);
    ASSERT_TRUE(music->GetCurrentTrack() && music->GetCurrentTrack()->IsOpen());
    app.BeginFrame();
    app.Process();
    app.EndFrame();

    app.EnterBackground();
    EXPECT_EQ(alcGetCurrentContext(), nullptr) << "audio is suspended in the background";
    app.BecomeActive();
    EXPECT_NE(alcGetCurrentContext(), nullptr);
    ALint state = 0;
    alGetSourcei(music->GetCurrentTrack()->GetSource(), AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
}
