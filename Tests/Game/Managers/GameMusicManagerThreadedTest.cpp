/*
 * Runs the game's music manager frame by frame against the real Linux music player and checks what
 * both report. PlayMusic only asks for a track: the manager first fades its level to silence
 * through repeated Update calls, then swaps the track in the player and raises the level to the
 * target. The player's own volume is that level times a fixed scale. Suspending and the profile's
 * music switch act on the same fade, so the tests give enough frames for it to finish before they
 * look.
 */
#include "Game/Managers/GameMusicManager.h"

#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Platform/Linux/LinuxMusicManager.h"
#include "Platform/Linux/LinuxSoundManager.h"
#include "Platform/Linux/MusicStream.h"
#include "Support/AudioFixture.h"

#include <memory>

namespace
{
// The music manager over the real music player on the null audio device, with a profile whose
// music switch is on.
class GameMusicManagerTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        // The sound manager opens the device and the music player is initialised with the result,
        // so this has to come before any track is loaded.
        music.Init(sounds.OpenDevice());
        ASSERT_TRUE(sounds.HasDevice());
        WriteTone("menu.ogg", 2, 22050, 2.0);
        WriteTone("meadow.ogg", 2, 22050, 2.0);
        IBasePointers services;
        services.m_pFileIO = FileIO();
        services.m_pMusicManager = &music;
        registry = std::make_unique<CGameSystemPointers>(services,
                                                         SGameSystemMembers{.PlayerProfile = new CPlayerProfileV1()});
        manager.Init(registry.get());
    }

    // Frames of the given step until the track in the player is the one named.
    void FadeTo(const std::string& track, float step = 0.1f)
    {
        // The track must exist before the two pointers are compared. Before the first swap both
        // calls return null, and a bare comparison would take that for a finished change.
        auto current = [&] { return music.GetTrack(track) && music.GetCurrentTrack() == music.GetTrack(track); };
        for (int frame = 0; frame < 100 && !current(); ++frame)
            manager.Update(step);
        // A fatal failure leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        ASSERT_TRUE(current());
    }

    // Needs a current track, so call it only after a change has been seen to finish.
    float PlayerVolume() const { return music.GetCurrentTrack()->GetVolume(); }

    CLinuxSoundManager sounds{FileIO()};
    CLinuxMusicManager music{FileIO()};
    std::unique_ptr<CGameSystemPointers> registry;
    C_GameMusicManager manager;
};
} // namespace

TEST_F(GameMusicManagerTest, TracksChangeAfterTheFadeAndRiseToTheTarget)
{
    EXPECT_TRUE(manager.m_bEnabled); // the profile's switch
    manager.PlayMusic("menu.ogg");
    EXPECT_EQ(music.GetCurrentTrack(), nullptr) << "the first track too waits for the fade-out";
    // A frame step above 0.05 s moves the fade level by 0.05 only.
    manager.Update(0.1f);
    // The level starts at 0.5, so one capped step leaves 0.45.
    EXPECT_FLOAT_EQ(manager.GetVolume(), 0.45f);
    ASSERT_NO_FATAL_FAILURE(FadeTo("menu.ogg"));
    EXPECT_TRUE(music.GetCurrentTrack()->IsPlaying());

    // A popup's lower target: the player gets the fade level times 0.75.
    manager.m_fTargetVolume = 0.25f;
    // Forty capped steps could move the level by 2.0, far more than needed. It must stop on the
    // target, which is why the next check is for exactly 0.25.
    for (int frame = 0; frame < 40; ++frame)
        manager.Update(0.1f);
    EXPECT_EQ(manager.GetVolume(), 0.25f);
    EXPECT_EQ(PlayerVolume(), 0.1875f);

    // The next track starts only once the old one is silent.
    manager.PlayMusic("meadow.ogg");
    manager.Update(0.02f);
    // A step of 0.02 is under the cap and counts in full: 0.25 - 0.02 = 0.23.
    EXPECT_FLOAT_EQ(manager.GetVolume(), 0.23f);
    EXPECT_EQ(manager.GetCurrentTrack(), "menu.ogg");
    ASSERT_NO_FATAL_FAILURE(FadeTo("meadow.ogg", 0.02f));
    EXPECT_TRUE(music.GetCurrentTrack()->IsPlaying());
    EXPECT_EQ(music.GetTrack("menu.ogg"), nullptr) << "the old track is unloaded";
}

// Two suspends are undone by one resume, and a resume too many leaves the count at 0 instead of
// taking it below.
TEST_F(GameMusicManagerTest, SuspendIsASetNotACount)
{
    manager.PlayMusic("menu.ogg");
    ASSERT_NO_FATAL_FAILURE(FadeTo("menu.ogg"));
    manager.SuspendMusic();
    manager.SuspendMusic();
    EXPECT_EQ(manager.GetSuspendCount(), 1);
    // Thirty steps of 0.05 cover 1.5, enough to fade out from any level used here.
    for (int frame = 0; frame < 30; ++frame)
        manager.Update(0.1f);
    EXPECT_FALSE(music.GetCurrentTrack()->IsPlaying()) << "silenced and stopped";
    manager.ResumeMusic();
    EXPECT_EQ(manager.GetSuspendCount(), 0);
    manager.Update(0.1f);
    EXPECT_TRUE(music.GetCurrentTrack()->IsPlaying());
    manager.ResumeMusic();
    EXPECT_EQ(manager.GetSuspendCount(), 0);
}

TEST_F(GameMusicManagerTest, PlayingWhileOffSwitchesAtOnceAndSwitchingOnStartsIt)
{
    manager.PlayMusic("menu.ogg");
    ASSERT_NO_FATAL_FAILURE(FadeTo("menu.ogg"));
    manager.SetMusicEnabled(false);
    EXPECT_FALSE(registry->m_pPlayerProfile->MusicOn);
    for (int frame = 0; frame < 30; ++frame)
        manager.Update(0.1f);
    EXPECT_EQ(manager.GetVolume(), 0.0f);
    manager.PlayMusic("meadow.ogg");
    EXPECT_EQ(manager.GetCurrentTrack(), "meadow.ogg") << "no fade while nothing is heard";
    // Fatal because the track is dereferenced below, and because two null pointers would satisfy
    // the later comparison with the current track.
    ASSERT_NE(music.GetTrack("meadow.ogg"), nullptr);
    EXPECT_EQ(music.GetTrack("menu.ogg"), nullptr);
    EXPECT_FALSE(music.GetTrack("meadow.ogg")->IsPlaying());

    manager.SetMusicEnabled(true);
    EXPECT_TRUE(registry->m_pPlayerProfile->MusicOn);
    // No Update has run since the switch, so turning music on must itself start the waiting track,
    // at volume 0. The next frame lifts the level to 0.05, which the player hears as 0.0375.
    ASSERT_EQ(music.GetCurrentTrack(), music.GetTrack("meadow.ogg"));
    EXPECT_TRUE(music.GetCurrentTrack()->IsPlaying());
    EXPECT_EQ(PlayerVolume(), 0.0f) << "from the level the fade-out left";
    manager.Update(0.1f);
    EXPECT_FLOAT_EQ(PlayerVolume(), 0.05f * C_GameMusicManager::VolumeScale);
}
