/*
 * Checks the shared effect manager without a sound player: names resolve to their position in the
 * attached list, and valid cues are recorded even when no sound is loaded for them.
 */
#include "Game/Managers/GameSFXManager.h"

#include "Support/LogCapture.h"

#include <gtest/gtest.h>

TEST(GameSFXManagerTest, CuesAreLookedUpByNameAndRecorded)
{
    C_GameSFXManager* sounds = C_GameSFXManager::GetInstance();
    ASSERT_EQ(sounds, C_GameSFXManager::GetInstance());
    EXPECT_STREQ(SoundCue::Names[SoundCue::CERAMIC_HIT], "CERAMIC_HIT");
    EXPECT_STREQ(SoundCue::Names[SoundCue::VURIZODIVUZIDO_INTRO], "VURIZODIVUZIDO_INTRO");
    EXPECT_EQ(SoundCue::Count, 31);

    sounds->AttachSounds(nullptr, {"TAP", "POPS", "VAZI_HIT"});
    EXPECT_EQ(sounds->GetSoundIndex("VAZI_HIT"), 2);
    EXPECT_EQ(sounds->GetSoundIndex("CHEST"), -1);

    LogCapture log;
    sounds->StartRecording();
    sounds->PlayCue(SoundCue::POPS);
    sounds->PlayCue(SoundCue::None);
    sounds->PlayCue(SoundCue::Count);
    sounds->PlayCue(SoundCue::CHEST); // no sound loaded for it: recorded, silent
    sounds->Play(7);                  // past the table: silent
    // None and Count are left out of the record, and taking it also ends the recording.
    EXPECT_EQ(sounds->TakeRecordedCues(), (std::vector<int32_t>{SoundCue::POPS, SoundCue::CHEST}));
    EXPECT_TRUE(log.Contains("no cue 31"));
    sounds->PlayCue(SoundCue::POPS);
    EXPECT_TRUE(sounds->TakeRecordedCues().empty()) << "recording stopped";
    // The instance is shared by the whole process, so the names attached above are cleared again
    // for whatever runs next.
    sounds->AttachSounds(nullptr, {});
}
