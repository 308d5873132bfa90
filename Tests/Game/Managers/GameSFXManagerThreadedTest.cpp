/*
 * Plays sound effects through the real Linux sound player and checks which groups are loaded,
 * where they sit and whether they are heard. The fixture writes three JSON sets, and LoadSounds
 * turns them into an ordered list of groups; a cue is resolved to an index in that list, and
 * playing goes through the index. The global groups stay at the front while the menu and game sets
 * replace each other behind them. Time comes from the application's frame clock, which the tests
 * set by hand to decide when a group is due.
 */
#include "Game/Managers/GameSFXManager.h"

#include "BaseApplication/App.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Platform/Linux/LinuxSoundManager.h"
#include "Support/AudioFixture.h"
#include "Support/LogCapture.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
// The frame clock's total time, which the minimum intervals count in.
struct FrameClock : CApp
{
    // The clock is static and outlives a test, so the fixture sets it to 10 s at the start and
    // back to 0 at the end.
    static void SetTotalSeconds(double seconds) { GetMutableGameTime().totalSeconds = seconds; }
};

// The effect player over the real sound player on the null audio device, with the three sound
// sets the test writes.
class GameSFXManagerTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        ASSERT_TRUE(sounds.OpenDevice());
        for (const char* file : {"tap.wav", "pop.wav", "hit.wav", "chest.wav", "spin.wav"})
            WriteTone(file, 1, 22050, 1.0);
        // An output stream does not create folders, so the sets could not be written without this.
        std::filesystem::create_directories(AudioFolder() + "/../JSON/Audio");
        // Each group is a name, a minimum interval in seconds and a list of files. POPS is the one
        // group here with an interval.
        WriteSet("global.json", R"({"SFX": [["TAP", 0, ["tap.wav"]], ["POPS", 2.0, ["pop.wav"]]]})");
        WriteSet("menu_sfx.json", R"({"SFX": [["CHEST", 0, ["chest.wav"]], ["SPIN", 0, ["spin.wav"]]]})");
        // Both groups name the same file on purpose; the test of a file in two groups depends on
        // it.
        WriteSet("game_sfx.json", R"({"SFX": [["METAL_HIT", 0, ["hit.wav"]], ["SHARED", 0, ["hit.wav"]]]})");
        IBasePointers services;
        services.m_pFileIO = FileIO();
        services.m_pSoundManager = &sounds;
        registry = std::make_unique<CGameSystemPointers>(services,
                                                         SGameSystemMembers{.PlayerProfile = new CPlayerProfileV1()});
        manager.Init(registry.get());
        FrameClock::SetTotalSeconds(10.0);
    }
    void TearDown() override { FrameClock::SetTotalSeconds(0.0); }

    void WriteSet(const std::string& file, const std::string& text)
    {
        std::ofstream(AudioFolder() + "/../JSON/Audio/" + file) << text;
    }

    bool GroupPlays(const std::string& name)
    {
        // The name must belong to a loaded group. For an unknown one the index is -1, which
        // becomes a huge size_t, and at() throws.
        const int32_t index = manager.GetSoundIndex(name);
        const CSoundManager::s_Sound* sound = manager.GetGroups().at(static_cast<size_t>(index)).variants.at(0);
        // A variant may be null when its file was already taken by another group; that counts as
        // not playing.
        return sound && sounds.IsSoundPlaying(sound->source);
    }

    CLinuxSoundManager sounds{FileIO()};
    std::unique_ptr<CGameSystemPointers> registry;
    C_GameSFXManager manager;
};

// Keeps the list order, so comparing the result checks the index of each group as well as its
// presence.
std::vector<std::string> GroupNames(const C_GameSFXManager& manager)
{
    std::vector<std::string> names;
    for (const SSoundGroup& group : manager.GetGroups())
        names.push_back(group.name);
    return names;
}
} // namespace

TEST_F(GameSFXManagerTest, SetsLoadAfterTheGlobalGroupsWhichKeepTheirIndices)
{
    manager.LoadSounds(eSoundSet::Global, true);
    manager.LoadSounds(eSoundSet::Menu, true);
    // Loading the same set again must not add its groups twice.
    manager.LoadSounds(eSoundSet::Menu, true);
    EXPECT_EQ(GroupNames(manager), (std::vector<std::string>{"TAP", "POPS", "CHEST", "SPIN"}));
    EXPECT_EQ(manager.GetCueIndex(SoundCue::CHEST), 2);
    EXPECT_EQ(manager.GetCueIndex(SoundCue::METAL_HIT), -1);

    // The game set takes the place of the menu set: METAL_HIT moves into index 2, which CHEST
    // held, and the cue for CHEST must fall back to -1 or it would play the wrong sound.
    manager.LoadSounds(eSoundSet::Game, true);
    EXPECT_EQ(GroupNames(manager), (std::vector<std::string>{"TAP", "POPS", "METAL_HIT", "SHARED"}));
    EXPECT_EQ(manager.GetCueIndex(SoundCue::TAP), 0);
    EXPECT_EQ(manager.GetCueIndex(SoundCue::CHEST), -1);
    EXPECT_EQ(manager.GetCueIndex(SoundCue::METAL_HIT), 2);
    EXPECT_EQ(manager.GetSoundIndex("SPIN"), -1);
}

TEST_F(GameSFXManagerTest, PlaysOnlyWhatIsLoadedOnAndDue)
{
    manager.LoadSounds(eSoundSet::Global, true);
    manager.LoadSounds(eSoundSet::Game, true);
    LogCapture log;
    // Two values outside the range of cues, and one valid cue whose set is not loaded.
    for (int32_t cue : {int32_t(SoundCue::None), int32_t(SoundCue::Count), int32_t(SoundCue::CHEST)})
    {
        SCOPED_TRACE(cue);
        manager.PlayCue(cue);
        for (const char* name : {"TAP", "POPS", "METAL_HIT"})
            EXPECT_FALSE(GroupPlays(name)) << name;
    }
    EXPECT_TRUE(log.Contains("no cue 31"));
    manager.PlayCue(SoundCue::TAP);
    EXPECT_TRUE(GroupPlays("TAP"));

    // The minimum interval counts from start-up: a group of 2 s is not due before 2 s of frames.
    FrameClock::SetTotalSeconds(1.5);
    manager.PlayCue(SoundCue::POPS);
    EXPECT_FALSE(GroupPlays("POPS"));
    // The limit itself counts as due: 2.0 s since start-up meets an interval of 2.0 s, while 1.5 s
    // did not.
    FrameClock::SetTotalSeconds(2.0);
    manager.PlayCue(SoundCue::POPS);
    EXPECT_TRUE(GroupPlays("POPS"));

    // Switching off stops what plays and keeps new requests silent.
    manager.SetSFXEnabled(false);
    EXPECT_FALSE(registry->m_pPlayerProfile->SFXOn);
    EXPECT_FALSE(GroupPlays("TAP"));
    EXPECT_FALSE(GroupPlays("POPS"));
    manager.PlayCue(SoundCue::TAP);
    EXPECT_FALSE(GroupPlays("TAP"));
}

// METAL_HIT comes first in the set and gets hit.wav. SHARED keeps a slot for the file, but the
// slot is null.
TEST_F(GameSFXManagerTest, AFileInTwoGroupsIsSilentInTheSecond)
{
    manager.LoadSounds(eSoundSet::Game, true);
    ASSERT_EQ(manager.GetGroups().at(1).variants.size(), 1u);
    EXPECT_EQ(manager.GetGroups().at(1).variants[0], nullptr);
    LogCapture log;
    manager.Play(manager.GetSoundIndex("SHARED"));
    EXPECT_TRUE(log.Contains("Playing SFX that should exist"));
    // The clock stands at 10 s, so a 0 here shows that the refused request was not noted as a
    // play.
    EXPECT_EQ(manager.GetGroups().at(1).lastPlayed, 0.0);
}

// A broken set keeps the groups read before the fault and resolves the cues; an empty group
// plays nothing; a missing set is logged and the others still load.
TEST_F(GameSFXManagerTest, BrokenSetsKeepWhatWasRead)
{
    struct SCase
    {
        const char* menuSet;
        std::vector<std::string> groups;
    };
    // A fault ends the reading of the set, so LATE is missing from the first case although it is
    // well formed. A group with a bad interval is not added either, and an empty file list is no
    // fault.
    const SCase cases[] = {
        {R"({"SFX": [["CHEST", 0, ["chest.wav"]], ["SPIN"], ["LATE", 0, ["spin.wav"]]]})", {"TAP", "POPS", "CHEST"}},
        {R"({"SFX": [["CHEST", 0, ["chest.wav"]], "SPIN"]})", {"TAP", "POPS", "CHEST"}},
        {R"({"SFX": [["CHEST", "soon", ["chest.wav"]]]})", {"TAP", "POPS"}},
        {R"({"SFX": {"CHEST": 0}})", {"TAP", "POPS"}},
        {R"({"Sounds": []})", {"TAP", "POPS"}},
        {R"({"SFX": [["EMPTY", 0, []]]})", {"TAP", "POPS", "EMPTY"}},
        {"not json", {"TAP", "POPS"}},
    };
    manager.LoadSounds(eSoundSet::Global, true);
    // The global set is loaded once, before the loop. Each pass replaces only the menu groups, so
    // nothing carries over from the case before.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.menuSet);
        WriteSet("menu_sfx.json", c.menuSet);
        LogCapture log;
        manager.LoadSounds(eSoundSet::Menu, true);
        EXPECT_EQ(GroupNames(manager), c.groups);
        EXPECT_EQ(manager.GetCueIndex(SoundCue::POPS), 1);
        // CHEST can only sit right behind the two global groups; in the cases that never read it,
        // the cue must be -1.
        EXPECT_EQ(manager.GetCueIndex(SoundCue::CHEST), c.groups.size() > 2 && c.groups[2] == "CHEST" ? 2 : -1);
        // Fewer than three groups means the menu set gave nothing, which in these cases is always
        // due to a fault.
        if (c.groups.size() < 3)
        {
            EXPECT_TRUE(log.Contains("menu_sfx.json")) << "the fault is logged with its file";
        }
        // Plays the last group of the list. For the EMPTY case that is a group without variants,
        // and the call has to cope with having nothing to choose from.
        manager.Play(static_cast<int32_t>(c.groups.size()) - 1);
    }
    // With its file gone the menu set adds no groups, and the game set loaded after it must still
    // land at index 2.
    std::filesystem::remove(AudioFolder() + "/../JSON/Audio/menu_sfx.json");
    manager.LoadSounds(eSoundSet::Menu, true);
    manager.LoadSounds(eSoundSet::Game, true);
    EXPECT_EQ(GroupNames(manager), (std::vector<std::string>{"TAP", "POPS", "METAL_HIT", "SHARED"}));
}
