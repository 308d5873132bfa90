/*
 * Runs the player profile against files in a test folder and checks saving, loading, recovery,
 * rank progress and the cloud copy. A test usually fills a profile, saves it through a file
 * interface that works or fails on purpose, then loads a second profile and compares data, raw
 * bytes and log lines. The fixtures own the file interface and the fake clock, and the profiles
 * keep using both, so time moves when a test moves it. Saves are spaced by a second of that clock,
 * which is why many steps advance it before saving again. The cloud tests add a registry, an event
 * manager and a folder that plays the cloud's container.
 */
#include "Game/Profile/PlayerProfileV1.h"

#include "Events/EventManager.h"
#include "Events/Observer.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Support/FaultyFileIO.h"
#include "Support/LocalCloudRun.h"
#include "Support/LogCapture.h"
#include "Support/ProfileFixtures.h"
#include "Support/TestFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/SaveFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

using namespace json_spirit;

namespace
{
// Gives the plain data part of a profile, so that == compares saved values and leaves out run-time
// members such as m_bFreshProfile.
const SPlayerProfileData& Data(const CPlayerProfileV1& profile)
{
    return profile;
}

// The JSON object of a protected file, or an empty one.
mObject Decode(std::string bytes)
{
    // The text is taken by value because the parser wants a mutable byte pointer. A result that is
    // not an object, a bare number or a list for instance, comes back as an empty object, so
    // callers can test for emptiness instead of handling an error.
    mValue value;
    CJSONWrapper(nullptr).ParseJSONData(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), value, true);
    return value.type() == obj_type ? value.get_obj() : mObject();
}

// GoogleTest builds a new fixture for each test, so folder and clock start afresh. Inside a test
// nothing is cleaned up by itself; loops that need an empty documents folder remove it on each
// pass.
class ProfileTest : public ::testing::Test
{
protected:
    ProfileTest() { t.io->SetAssetRoot(TestPackFolder()); }

    // Gives a profile that has its clock and rank table but has read no save, so it also serves as
    // the reference for default values. The profile is given the address of the fixture's clock
    // and must not outlive the fixture. Pass another interface to take the rank table from
    // elsewhere; null means the normal test assets.
    std::unique_ptr<CPlayerProfileV1> NewProfile(CBaseFileIO* gateways = nullptr)
    {
        auto profile = std::make_unique<CPlayerProfileV1>();
        profile->m_fileName = "Profile.save";
        profile->SetClock(&clock);
        profile->LoadRankGateways(gateways ? gateways : t.io.get());
        return profile;
    }

    // A profile loaded from the documents folder, as start-up loads it.
    std::unique_ptr<CPlayerProfileV1> Loaded(bool* found = nullptr)
    {
        auto profile = NewProfile();
        bool loaded = profile->Load(t.io.get(), true);
        if (found)
            *found = loaded;
        return profile;
    }

    std::string Path(const std::string& name) const { return t.DocumentFolder() + name; }
    std::string Bytes(const std::string& name) const { return t.folder.Read(Path(name)); }
    bool Exists(const std::string& name) const { return t.folder.Exists(Path(name)); }
    void Put(const std::string& name, const std::string& bytes) const { t.folder.Write(Path(name), bytes); }
    // Yields an empty object for contents that do not decode to one, so at() on the result then
    // throws and fails the test.
    mObject SavedObject(const std::string& name = "Profile.save") const { return Decode(Bytes(name)); }

    TestFileIO t;
    FakeProfileClock clock;
};
} // namespace

// Makes the round trip with a new and a late profile, then checks that the late one is a
// meaningful sample. A key left at its default would pass the round trip even if it were never
// written, because loading would supply the same default.
TEST_F(ProfileTest, EveryFieldSurvivesASaveAndALoad)
{
    const std::function<void(SPlayerProfileData&)> stages[] = {MakeNewProfile, MakeLateProfile};
    SPlayerProfileData defaults;
    MakeNewProfile(defaults);
    const mObject defaultObject = [&]
    {
        auto profile = NewProfile();
        static_cast<SPlayerProfileData&>(*profile) = defaults;
        return profile->ToJSON();
    }();

    for (const auto& make : stages)
    {
        auto saved = NewProfile();
        make(*saved);
        ASSERT_TRUE(saved->Flush(t.io.get()));
        const std::string bytes = Bytes("Profile.save");
        // The fixed start is 14 characters: the six of "JZDATA" and eight lowercase hex digits.
        // Asserting the length first keeps the substr calls below within the string.
        ASSERT_GE(bytes.size(), 14u);
        EXPECT_EQ(bytes.substr(0, 6), "JZDATA");
        EXPECT_EQ(bytes.substr(6, 8).find_first_not_of("0123456789abcdef"), std::string::npos);

        bool found = false;
        auto loaded = Loaded(&found);
        EXPECT_TRUE(found);
        EXPECT_FALSE(loaded->m_bFreshProfile);
        EXPECT_TRUE(Data(*loaded) == Data(*saved));
        EXPECT_EQ(loaded->ToJSON(), saved->ToJSON());
    }

    // The late profile really moves every key away from a new profile's value.
    auto late = NewProfile();
    MakeLateProfile(*late);
    const mObject lateObject = late->ToJSON();
    // Equal sizes, together with at() finding each default key in the late object, show that both
    // objects have the same keys. A field newly added to the profile makes the comparison below
    // fail until MakeLateProfile gives it a value of its own.
    EXPECT_EQ(lateObject.size(), defaultObject.size());
    for (const auto& [key, value] : defaultObject)
        if (key != "DateTime")
        {
            EXPECT_NE(lateObject.at(key), value) << key;
        }
}

// Reads stored sample files rather than ones written a moment ago, so a format change that alters
// saving and loading alike is still noticed here.
TEST_F(ProfileTest, CommittedStageFilesStillReadAsTheirProfiles)
{
    const std::pair<const char*, std::function<void(SPlayerProfileData&)>> stages[] = {
        {"new", MakeNewProfile}, {"mid", MakeMidProfile}, {"late", MakeLateProfile}};
    for (const auto& [stage, make] : stages)
    {
        const std::string bytes = StageProfileBytes(stage);
        ASSERT_FALSE(bytes.empty()) << stage;
        Put("Profile.save", bytes);
        bool found = false;
        auto loaded = Loaded(&found);
        EXPECT_TRUE(found) << stage;
        SPlayerProfileData expected;
        make(expected);
        EXPECT_TRUE(Data(*loaded) == expected) << stage;
        // Written back, the file holds the same object.
        ASSERT_TRUE(loaded->InternalSave(t.io.get(), false, true));
        // Decoded objects are compared, not bytes, so the layout of the text may differ. DateTime
        // is part of the comparison, so this save has to leave the loaded stamp as it was.
        EXPECT_EQ(SavedObject(), Decode(bytes)) << stage;
        clock.monotonicSeconds += 1.0;
    }
}

TEST_F(ProfileTest, DamagedFilesAreRecoveredOrKeptAsideNeverOverwritten)
{
    const std::string mid = StageProfileBytes("mid");
    const std::string late = StageProfileBytes("late");
    std::string flipped = late;
    // Flipping one bit in the middle leaves the length and the leading characters as they were, so
    // the damage has to be noticed from the contents.
    flipped[flipped.size() / 2] ^= 0x20;
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        bool loads;
        // Left empty when nothing can be loaded; the result is then compared with an untouched new
        // profile.
        std::function<void(SPlayerProfileData&)> expected;
        const char* keptAside; // what "Profile.save.corrupt" must hold, or null for nothing
    };
    const Case cases[] = {
        {"torn file, good backup",
         {{"Profile.save", late.substr(0, late.size() - 40)}, {"Profile.save.bak", mid}},
         true,
         MakeMidProfile,
         "torn"},
        {"good temporary file, no file", {{"Profile.save.tmp", late}}, true, MakeLateProfile, nullptr},
        {"flipped byte, no backup", {{"Profile.save", flipped}}, false, nullptr, "flipped"},
        {"nothing at all", {}, false, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Files left by the case before would count as copies to recover from, so each case starts
        // with no documents folder.
        std::filesystem::remove_all(t.folder / t.DocumentFolder());
        for (const auto& [name, bytes] : c.files)
            Put(name, bytes);
        LogCapture log;
        bool found = false;
        auto loaded = Loaded(&found);
        EXPECT_EQ(found, c.loads);
        EXPECT_EQ(loaded->m_bFreshProfile, !c.loads);
        SPlayerProfileData expected;
        if (c.expected)
            c.expected(expected);
        else
            static_cast<SPlayerProfileData&>(expected) = Data(*NewProfile());
        EXPECT_TRUE(Data(*loaded) == expected);
        if (c.keptAside)
        {
            // keptAside merely says whether something is kept; the bytes come from files[0], so a
            // case that sets it must list the damaged Profile.save first. They must match exactly,
            // since the kept file is the damaged original and not a rewritten one.
            EXPECT_EQ(Bytes("Profile.save.corrupt"), c.files[0].second);
        }
        else
            EXPECT_FALSE(Exists("Profile.save.corrupt"));

        // A recovered profile is written back at once; a fresh one at its first save, which
        // leaves what was kept aside alone.
        EXPECT_EQ(Exists("Profile.save"), c.loads);
        // Moves past the one-second spacing, so a save made by the recovery a moment ago cannot
        // hold this one back.
        clock.monotonicSeconds += 2.0;
        ASSERT_TRUE(loaded->InternalSave(t.io.get(), true, true));
        EXPECT_TRUE(Data(*Loaded()) == Data(*loaded));
        if (c.keptAside)
        {
            EXPECT_EQ(Bytes("Profile.save.corrupt"), c.files[0].second);
        }
        // Recoveries and losses are reported.
        EXPECT_EQ(log.Contains("the profile was recovered from its"), c.loads);
        // Expected for the flipped byte alone: the torn file has a backup to fall back on, and
        // with no files at all there was nothing to lose.
        EXPECT_EQ(log.Contains("damaged beyond recovery"), c.keptAside && !c.loads);
    }
}

// Tries the crash points one after another: the file interface dies after 0 operations, then 1,
// then 2, until a Flush gets through. Steps added to the save later are therefore covered without
// a change here.
TEST_F(ProfileTest, ACrashAnywhereInASaveLeavesThePreviousOrTheNewProfile)
{
    SPlayerProfileData previous, next;
    MakeMidProfile(previous);
    MakeLateProfile(next);
    // A profile saved once (no backup yet) and one saved twice.
    for (int earlierSaves : {1, 2})
    {
        bool completed = false;
        for (int operations = 0; !completed; ++operations)
        {
            SCOPED_TRACE(testing::Message() << earlierSaves << " earlier saves, dies after " << operations);
            // Bounds the search, so a Flush that never succeeds fails the test instead of looping
            // forever.
            ASSERT_LT(operations, 200);
            std::filesystem::remove_all(t.folder / t.DocumentFolder());
            auto before = NewProfile();
            static_cast<SPlayerProfileData&>(*before) = previous;
            // Flush does not wait for the one-second spacing, so two can follow each other without
            // moving the clock.
            for (int i = 0; i < earlierSaves; ++i)
                ASSERT_TRUE(before->Flush(t.io.get()));

            auto after = NewProfile();
            static_cast<SPlayerProfileData&>(*after) = next;
            FaultyFileIO dying(FaultyFileIO::SDieAt{operations});
            try
            {
                completed = after->Flush(&dying);
            }
            catch (const SimulatedCrash&)
            {
            }
            // A Flush that returns false although nothing crashed is a failure too, and shows up
            // here.
            EXPECT_EQ(completed, !dying.Died());

            bool found = false;
            auto loaded = Loaded(&found);
            ASSERT_TRUE(found);
            const bool isPrevious = Data(*loaded) == previous;
            const bool isNext = Data(*loaded) == next;
            // Either whole profile is acceptable after a crash, but not a mixture and not a fresh
            // one.
            EXPECT_TRUE(isPrevious || isNext);
            if (completed)
            {
                // Once Flush has returned true the caller may rely on the new data, so finding the
                // previous profile is no longer acceptable.
                EXPECT_TRUE(isNext);
            }
            // And saving goes on normally from there.
            clock.monotonicSeconds += 2.0;
            ASSERT_TRUE(loaded->InternalSave(t.io.get(), false, false));
            EXPECT_TRUE(Data(*Loaded()) == Data(*loaded));
        }
    }
}

// Start-up recovery dies at every step, from the temporary file and from the backup: a loadable
// profile always remains, and a backup whenever there was one before or the recovery completed.
TEST_F(ProfileTest, RecoveryInterruptedAnywhereKeepsWhatItRecoversFrom)
{
    const std::string mid = StageProfileBytes("mid");
    const std::string late = StageProfileBytes("late");
    // Leaves DateTime out on both sides, so a recovered profile written back with another stamp
    // still counts as the same one.
    auto withoutTime = [](mObject object)
    {
        object.erase("DateTime");
        return object;
    };
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        // A reference to one of the two strings above, which have to outlive the table.
        const std::string& recovered;
    };
    const Case cases[] = {
        {"from the temporary file", {{"Profile.save.tmp", late}}, late},
        {"from the temporary file, with a backup",
         {{"Profile.save.tmp", late}, {"Profile.save.bak", mid}},
         late},
        {"from the backup", {{"Profile.save.bak", mid}}, mid},
        {"from the backup, past a torn temporary file",
         {{"Profile.save.tmp", late.substr(0, late.size() / 2)}, {"Profile.save.bak", mid}},
         mid},
    };
    for (const Case& c : cases)
    {
        // Looks at the last entry only, so a case with a backup has to list it last, and no case
        // may have an empty file list.
        const bool hadBackup = c.files.back().first == "Profile.save.bak";
        bool completed = false;
        for (int operations = 0; !completed; ++operations)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", dies after " << operations);
            ASSERT_LT(operations, 200);
            std::filesystem::remove_all(t.folder / t.DocumentFolder());
            for (const auto& [name, bytes] : c.files)
                Put(name, bytes);
            FaultyFileIO dying(FaultyFileIO::SDieAt{operations});
            try
            {
                // The returned value is of no use here, because a crash leaves by exception.
                // Whether the recovery ran to its end is asked of the file interface afterwards.
                NewProfile()->Load(&dying, true);
            }
            catch (const SimulatedCrash&)
            {
            }
            completed = !dying.Died();

            // Reads through the working interface and asks CSaveFile directly, since it tells
            // which file the data came from, while Load gives a plain yes or no.
            CSaveFile::SReadResult read = CSaveFile(t.io.get(), "Profile.save").Read();
            ASSERT_NE(read.source, CSaveFile::eSource::None);
            EXPECT_EQ(withoutTime(read.object), withoutTime(Decode(c.recovered)));
            if (hadBackup || completed)
            {
                // SavedObject is empty for contents that do not decode, so this asks for a
                // readable backup and not merely a file of that name. In the first case, which
                // starts with no backup, it is demanded on the final, completed pass alone.
                EXPECT_FALSE(SavedObject("Profile.save.bak").empty());
            }
            if (completed)
            {
                EXPECT_EQ(read.source, CSaveFile::eSource::Main);
            }
        }
    }
}

// A profile whose file is there but will not open (too many open files) at start-up is no new
// player: the open is tried again, and when it still fails the game runs on what the copies hold
// (or a fresh profile), saves nothing over the files and tells the player once.
TEST_F(ProfileTest, AProfileThatWillNotOpenIsNeverSavedOver)
{
    const std::string late = StageProfileBytes("late");
    const std::string mid = StageProfileBytes("mid");
    struct Case
    {
        const char* name;
        bool backup;
        // The sign also decides what is expected further down: a negative count means the file
        // never opens, so saving must be refused.
        int failures; // failing opens of Profile.save; -1: every one
        bool loads;
        std::function<void(SPlayerProfileData&)> expected;
    };
    const Case cases[] = {
        {"every open fails, no backup", false, -1, false, nullptr},
        {"every open fails, a backup", true, -1, true, MakeMidProfile},
        {"one open fails", false, 1, true, MakeLateProfile},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(t.folder / t.DocumentFolder());
        Put("Profile.save", late);
        if (c.backup)
            Put("Profile.save.bak", mid);
        FaultyFileIO io;
        io.SetAssetRoot(TestPackFolder());
        // Only reads of Profile.save are made to fail. Writing stays possible, so the unchanged
        // files below are the profile's own doing and not the result of a disk that rejects
        // writes.
        io.FailOpens("Profile.save", FILE_READ, EMFILE, c.failures);
        LogCapture log;
        auto profile = NewProfile(&io);
        EXPECT_EQ(profile->Load(&io, true), c.loads);
        // Starts from a new profile's data, which stands as it is when the case names no expected
        // profile.
        SPlayerProfileData expected = Data(*NewProfile());
        if (c.expected)
            c.expected(expected);
        EXPECT_TRUE(Data(*profile) == expected);
        // With a backup the game runs on the mid profile while the late one is still on disk
        // behind the failing open. Saving from that state would replace the late profile with the
        // mid one, so loading successfully is not enough to allow saves.
        const bool refused = c.failures < 0;
        EXPECT_EQ(profile->IsSavingRefused(), refused);
        // The game goes on saving as it would.
        for (int save = 0; save < 5; ++save)
        {
            profile->AddRankXP(10.0f);
            // Two seconds pass before each save, so a false result means refusal and not the usual
            // one-second wait.
            clock.monotonicSeconds += 2.0;
            EXPECT_EQ(profile->InternalSave(&io, true, false), !refused);
        }
        EXPECT_EQ(profile->Flush(&io), !refused);
        if (!refused)
            continue;
        EXPECT_EQ(Bytes("Profile.save"), late);
        EXPECT_EQ(Exists("Profile.save.bak"), c.backup);
        if (c.backup)
        {
            EXPECT_EQ(Bytes("Profile.save.bak"), mid);
        }
        // A leftover temporary file could be taken for a recovery source at the next start, and a
        // corrupt copy would mean that a file which merely failed to open was treated as damaged.
        EXPECT_FALSE(Exists("Profile.save.tmp"));
        EXPECT_FALSE(Exists("Profile.save.corrupt"));
        EXPECT_TRUE(log.Contains("Too many open files (EMFILE)"));
        // Five saves and a Flush have been refused by now, and still there is one alert in all.
        EXPECT_EQ(log.Count("Alert: "), 1u) << "the player is told once";
        EXPECT_TRUE(log.Contains(CPlayerProfileV1::SaveUnreadableText));
        EXPECT_TRUE(profile->HasToldSavingTrouble());
    }
}

// A save that fails keeps the reason of the call that failed, its repeats are counted, not
// logged, and the player hears once that progress is not being saved.
TEST_F(ProfileTest, AFailingSaveNamesItsReasonOnceAndTellsThePlayerOnce)
{
    for (const FaultyFileIO::eFault fault : FaultyFileIO::FileFaults)
    {
        SCOPED_TRACE(FaultyFileIO::Name(fault));
        std::filesystem::remove_all(t.folder / t.DocumentFolder());
        // One profile lives through all ten attempts, because the repeat count and the told-once
        // state have to carry over from one failure to the next.
        auto profile = NewProfile();
        LogCapture log;
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            // The first file it writes fails.
            FaultyFileIO io(fault, 0);
            clock.monotonicSeconds += 2.0;
            EXPECT_FALSE(profile->InternalSave(&io, true, false));
            // Shows that the planted fault was reached, so the save did not fail for some other
            // reason.
            EXPECT_TRUE(io.Injected());
        }
        EXPECT_EQ(log.Count("Could not save the profile"), 1u);
        // A write cut short and a failed flush are expected to report a full disk; the other
        // faults are expected to report a general input/output error.
        const bool full =
            fault == FaultyFileIO::eFault::ShortWrite || fault == FaultyFileIO::eFault::FailedFlush;
        const std::string expectedReason = full ? "(ENOSPC)" : "(EIO)";
        for (const std::string& line : log.Lines())
        {
            if (line.find("Could not save the profile") != std::string::npos)
            {
                EXPECT_NE(line.find(expectedReason), std::string::npos) << line;
            }
        }
        EXPECT_EQ(log.Count("Alert: "), 1u);
        EXPECT_TRUE(log.Contains(CPlayerProfileV1::SavingFailsText));
        clock.monotonicSeconds += 2.0;
        EXPECT_TRUE(profile->InternalSave(t.io.get(), true, false));
        // Ten attempts failed: the first was logged in full, which leaves nine for the count in
        // the message.
        EXPECT_TRUE(log.Contains("Profile.save works again after 9 more failures"));
    }
    // A read-only disk refuses the open for writing; the reason is named there too.
    FaultyFileIO readOnly;
    // The open that fails is the temporary file's, as a save writes there first, yet the message
    // expected below names Profile.save, the file the save is for.
    readOnly.FailOpens("Profile.save.tmp", FILE_WRITE, EROFS);
    auto profile = NewProfile();
    LogCapture log;
    EXPECT_FALSE(profile->Flush(&readOnly));
    EXPECT_TRUE(log.Contains("Could not save the profile (Failed to open file (Profile.save) for writing: "
                             "Read-only file system (EROFS))"));
}

// A documents folder that cannot be written fails the save at every frame's retry: the failure
// is logged once, then counted.
TEST_F(ProfileTest, AnUnwritableDocumentsFolderIsLoggedOnce)
{
    std::filesystem::remove_all(t.folder / t.DocumentFolder());
    // A plain file takes the folder's name, so the folder cannot be created until that file is
    // removed.
    t.folder.Write("data/skyrally/Documents", "a file where the folder belongs");
    auto profile = NewProfile();
    LogCapture log;
    EXPECT_FALSE(profile->Flush(t.io.get()));
    // How many lines the first failure writes is left open; what matters is that the retries add
    // none.
    const size_t firstLines = log.Lines().size();
    EXPECT_GE(firstLines, 1u);
    // Each pass moves the clock by a full second, so each retry is due and really tries to write.
    // With shorter steps some calls would merely wait, and the 600 failures expected below would
    // not be reached.
    for (int frame = 0; frame < 600; ++frame)
    {
        clock.monotonicSeconds += 1.0;
        EXPECT_FALSE(profile->ProcessPendingSave(t.io.get()));
    }
    EXPECT_EQ(log.Lines().size(), firstLines);
    EXPECT_TRUE(log.Contains("Could not save the profile"));

    std::filesystem::remove(t.folder / "data/skyrally/Documents");
    clock.monotonicSeconds += 1.0;
    EXPECT_TRUE(profile->ProcessPendingSave(t.io.get()));
    EXPECT_TRUE(log.Contains("Profile.save works again after 600 more failures"));
}

// Puts many good and bad keys into one well-formed file, then checks the loaded values, the log
// and what is written back. One bad value must cost no more than itself: the rest of the file
// still loads.
TEST_F(ProfileTest, BadKeysKeepTheirDefaultsAndUnknownOnesAreWrittenBack)
{
    const mObject futureEntry{{"Level", 3}, {"Parts", mArray{1, "two"}}};
    struct Row
    {
        const char* key;
        mValue inFile;
        // Null means that the table does not check the written value; Odyssey is checked on the
        // loaded profile instead.
        mValue writtenBack;
    };
    // Numbers above a limit are lowered to it: UnlockedLevel 9 becomes 5 and a specialty's Level 7
    // becomes 4. List entries that do not fit are dropped one by one, so ["a", "a", 3, "b"] keeps
    // "a" and "b", losing the repeat and the number. Unknown names under UnlockedTowers and at the
    // top level are kept, while the mistyped TackTower entry vanishes.
    const Row rows[] = {
        {"Rank", 3, 3},
        {"Tokens", "lots", 0},          // mistyped: the default
        {"GamePlaysSinceAd", -5, 0},    // negative count
        {"ZedezoMoney", 1500.75, 1500}, // real for an integer
        {"CurrentRankXP", -20, 0.0},    // negative amount
        {"Timers", 17, mObject{{"SeenServerTime", false}, {"FirstServerTime", 0}, {"OfflineTimer", 0}}},
        {"UnlockedTowers", mObject{{"ZodaZuzeve", true}, {"FutureTower", true}},
         mObject{{"ZodaZuzeve", true}, {"FutureTower", true}}},
        {"Towers", mObject{{"ZodaZuzeve", 12.5}, {"TackTower", "x"}}, mObject{{"ZodaZuzeve", 12.5}}},
        {"ViewedScreenHelp", mArray{"a", "a", 3, "b"}, mArray{"a", "b"}},
        {"Mastery", mObject{{"Enabled", true}, {"UnlockedLevel", 9}},
         mObject{{"Enabled", true}, {"UnlockedLevel", 5}}},
        {"Specialties",
         mArray{mObject{{"Type", "SpecialtyLand.json"}, {"Level", 7}}, "junk",
                mObject{{"Type", "SpecialtyWater.json"}, {"Level", "high"}}},
         mArray{mObject{{"Type", "SpecialtyLand.json"}, {"Level", 4}}}},
        {"Odyssey",
         mObject{{"CurrentID", "o1"},
                 {"InProgress", true},
                 {"PathIndex", 7},
                 {"Progress", mArray{1, 2, 3, 4, 5}}},
         mValue()},                                 // checked below
        {"PendingLevelUpTower", "FutureTower", ""}, // a type this version lacks: none
        {"FromANewerVersion", futureEntry, futureEntry},
    };
    mObject file;
    for (const Row& row : rows)
        file[row.key] = row.inFile;
    // Written through CSaveFile so that the file itself is intact and just its contents are odd;
    // otherwise loading would end in recovery and not reach the keys.
    ASSERT_EQ(CSaveFile(t.io.get(), "Profile.save").Write(mValue(file)).status, FILEIO_SUCCESS);

    LogCapture log;
    bool found = false;
    auto loaded = Loaded(&found);
    ASSERT_TRUE(found);
    EXPECT_EQ(loaded->Rank, 3);
    // Progress is cut from five entries to three, and PathIndex 7 comes down to 2, the last index
    // of those three.
    EXPECT_EQ(loaded->Odyssey.PathIndex, 2);
    EXPECT_EQ(loaded->Odyssey.Progress, (std::vector<int32_t>{1, 2, 3}));
    // The log names a bad value by its path: a slash leads to a member and [] stands for an entry
    // of a list.
    for (const char* key : {"\"Tokens\"", "\"Timers\"", "\"Towers/TackTower\"", "\"ViewedScreenHelp[]\"",
                            "\"Specialties[]/Level\""})
        EXPECT_TRUE(log.Contains(key)) << key;

    ASSERT_TRUE(loaded->Flush(t.io.get()));
    const mObject written = SavedObject();
    for (const Row& row : rows)
        if (!row.writtenBack.is_null())
        {
            EXPECT_EQ(written.at(row.key), row.writtenBack) << row.key;
        }
    // The rest of the file holds a new profile's values.
    auto fresh = NewProfile();
    // RankXP is skipped because the loaded rank is 3 and not a new profile's 1, and DateTime
    // because it depends on when a profile was stamped.
    for (const auto& [key, value] : fresh->ToJSON())
        if (!file.contains(key) && key != "DateTime" && key != "RankXP")
        {
            EXPECT_EQ(written.at(key), value) << key;
        }

    // Reset forgets the unknown keys, but keeps what start-up set.
    loaded->VersionMajor = 7;
    loaded->Reset();
    EXPECT_FALSE(loaded->ToJSON().contains("FromANewerVersion"));
    EXPECT_EQ(loaded->VersionMajor, 7);
    EXPECT_EQ(loaded->m_fileName, "Profile.save");
    EXPECT_EQ(loaded->Rank, 1);
    // Back at rank 1 the level ends at 100 again, so the rank table is still in place after Reset.
    EXPECT_EQ(loaded->RankProgress.levelEnd, 100.0);
}

namespace
{
// A documents folder that cannot be written.
class ReadOnlyFileIO : public CLinuxFileIO
{
public:
    // Refusing the folder is the one difference from the normal Linux file interface.
    bool CreateDirectoryForPath(const std::string&) override { return false; }
};
} // namespace

// Runs one profile through a sequence in which each step builds on the time and the pending state
// left by the one before, so steps cannot be reordered or removed alone.
TEST_F(ProfileTest, SavesAreSpacedBySecondsOfAMonotonicClock)
{
    auto profile = NewProfile();
    ReadOnlyFileIO readOnly;
    LogCapture log;
    struct Step
    {
        double advance;       // monotonic seconds before the step
        int64_t deviceChange; // device clock seconds before the step
        enum
        {
            Save,
            Process,
            Flush
        } action;
        CBaseFileIO* io;
        bool result;
        bool pending;
        uint64_t tokensInFile; // 0: no file yet
    };
    CBaseFileIO* good = t.io.get();
    // The first save writes token 1. At 0.5 and 0.9 seconds nothing is written; at 1.1 seconds the
    // pending save goes out with 4 tokens, the count at that moment and not the 2 of the request.
    // Near the end, the attempt after a failure waits in the same way: 0.5 seconds is too early,
    // 1.1 is enough.
    const Step steps[] = {
        {0.0, 0, Step::Save, good, true, false, 1},
        {0.5, 0, Step::Save, good, false, true, 1},       // the same second: waits
        {0.4, 0, Step::Process, good, false, true, 1},    // still within the second
        {0.2, 0, Step::Process, good, true, false, 4},    // past it: written
        {0.1, 0, Step::Flush, good, true, false, 5},      // a flush does not wait
        {2.0, -86'400, Step::Save, good, true, false, 6}, // the device's date went back a day
        {2.0, 0, Step::Save, &readOnly, false, true, 6},  // a failed write waits, logged once
        {2.0, 0, Step::Process, &readOnly, false, true, 6},
        {0.5, 0, Step::Process, good, false, true, 6}, // retried a second after the failure
        {0.6, 0, Step::Process, good, true, false, 10},
    };
    uint64_t tokens = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "step with " << tokens + 1 << " tokens");
        clock.monotonicSeconds += step.advance;
        clock.deviceUtcSeconds += step.deviceChange;
        // The count rises with each step, so the number found in the file tells which step wrote
        // it last.
        profile->Tokens = ++tokens;
        bool result = step.action == Step::Save      ? profile->InternalSave(step.io, true, true)
                      : step.action == Step::Process ? profile->ProcessPendingSave(step.io)
                                                     : profile->Flush(step.io);
        EXPECT_EQ(result, step.result);
        EXPECT_EQ(profile->HasPendingSave(), step.pending);
        mObject saved = SavedObject();
        EXPECT_EQ(saved.at("Tokens").get_uint64(), step.tokensInFile);
        // The device clock changes just at one step, and that step saves at once, so the stamp
        // matches also after steps that wrote nothing.
        EXPECT_EQ(saved.at("DateTime").get_int64(), clock.deviceUtcSeconds);
    }
    int failures = 0;
    for (const std::string& line : log.Lines())
        failures += line.find("Could not save the profile") != std::string::npos;
    // Two writes failed in a row, but the second is counted and not logged.
    EXPECT_EQ(failures, 1);

    // With the server's time known, the stamp follows it.
    clock.serverTimeSynced = true;
    clock.monotonicSeconds += 2.0;
    ASSERT_TRUE(profile->InternalSave(good, true, true));
    // The server's time is in milliseconds and the stamp in whole seconds.
    EXPECT_EQ(SavedObject().at("DateTime").get_int64(), clock.serverTimeMs / 1000);
    clock.monotonicSeconds += 2.0;
    ASSERT_TRUE(profile->InternalSave(good, false, true));
    EXPECT_EQ(SavedObject().at("DateTime").get_int64(), clock.serverTimeMs / 1000);
}

TEST_F(ProfileTest, RankRisesThroughTheGatewayTable)
{
    auto profile = NewProfile();
    struct Row
    {
        float xp;
        int32_t rank;
        double value;
        double levelEnd;
        bool rose;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    // The rows add up on one profile. After 50, another 250 makes 300: 100 closes rank 1 and 200
    // closes rank 2, leaving 0 of 300 at rank 3. Then 10,000 less 300 leaves 9,700 at rank 4, past
    // the table's last entry. Negative, NaN and infinite amounts change nothing, and a huge one
    // stops at RankXPBeyondTable.
    const Row rows[] = {
        {50.0f, 1, 50.0, 100.0, false},
        {250.0f, 3, 0.0, 300.0, true}, // 100 closes rank 1, 200 closes rank 2 exactly
        {10'000.0f, 4, 9'700.0, CPlayerProfileV1::RankXPBeyondTable, true},
        {-5.0f, 4, 9'700.0, CPlayerProfileV1::RankXPBeyondTable, false},
        {std::nanf(""), 4, 9'700.0, CPlayerProfileV1::RankXPBeyondTable, false},
        {infinity, 4, 9'700.0, CPlayerProfileV1::RankXPBeyondTable, false},
        {2.0e9f, 4, CPlayerProfileV1::RankXPBeyondTable, CPlayerProfileV1::RankXPBeyondTable, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.xp);
        EXPECT_EQ(profile->AddRankXP(row.xp), row.rose);
        EXPECT_EQ(profile->Rank, row.rank);
        EXPECT_EQ(profile->RankProgress.value, row.value);
        EXPECT_EQ(profile->RankProgress.levelEnd, row.levelEnd);
    }

    // Without a table the rank stays where it is, whatever is added.
    TestFileIO noAssets;
    LogCapture log;
    auto stuck = NewProfile(noAssets.io.get());
    EXPECT_TRUE(log.Contains("has no \"RankXP\" list"));
    EXPECT_FALSE(stuck->AddRankXP(1.0e6f));
    EXPECT_FALSE(stuck->AddRankXP(3.0e9f));
    EXPECT_EQ(stuck->Rank, 1);
    // The amounts added without a table are still collected, up to the same limit.
    EXPECT_EQ(stuck->RankProgress.value, CPlayerProfileV1::RankXPBeyondTable);

    // Entries that could stop the rank from ever moving on count as 1.
    noAssets.folder.Write(noAssets.AssetFolder() + CPlayerProfileV1::RankGatewaysFile,
                          R"({"RankXP":[0, -3, "x", 0.25, 2]})");
    auto odd = NewProfile(noAssets.io.get());
    // The table reads as 1, 1, 1, 1, 2, since 0, -3, "x" and 0.25 each count as 1. Four points
    // therefore pay for four ranks, from 1 to 5, with nothing left over and 2 needed for the next.
    EXPECT_TRUE(odd->AddRankXP(4.0f));
    EXPECT_EQ(odd->Rank, 5);
    EXPECT_EQ(odd->RankProgress.value, 0.0);
    EXPECT_EQ(odd->RankProgress.levelEnd, 2.0);
}

namespace
{
// Counts the announcements that a profile was refreshed. It is declared after the event manager it
// subscribes to, so it is destroyed before it.
struct RefreshCounter : CObserver<SProfileRefreshedEvent>
{
    void HandleEvent(SProfileRefreshedEvent*) override { ++count; }
    int count = 0;
};
} // namespace

TEST_F(ProfileTest, LoadingThroughTheRegistryAnnouncesTheProfile)
{
    CEventManager events;
    RefreshCounter refreshed;
    refreshed.Subscribe(&events);
    IBasePointers services;
    services.m_pFileIO = t.io.get();
    services.m_pEventManager = &events;
    // release() ends the unique_ptr's ownership before the registry gets the raw pointer, and the
    // test deletes nothing afterwards.
    auto* profile = NewProfile().release();
    CGameSystemPointers registry(services, {.PlayerProfile = profile});
    EXPECT_EQ(profile->m_pSystemPointers, &registry);
    registry.LoadPlayerProfile();
    // Nothing was on disk, so the profile is fresh, and it is announced all the same: listeners
    // hear of a new player's profile too.
    EXPECT_TRUE(profile->m_bFreshProfile);
    EXPECT_EQ(refreshed.count, 1);
    EXPECT_EQ(profile->RankProgress.levelEnd, 100.0);
}

namespace
{
// A live profile in a registry with a local-folder cloud, as the game has them.
class ProfileCloudTest : public ProfileTest
{
protected:
    // Members are built in the order of their declaration, so the container and the queue exist
    // before the cloud that is given them. The cloud is started last, since StartCloud needs the
    // finished registry.
    ProfileCloudTest() : cloud(t.io.get(), queue, container.Path(), true)
    {
        refreshed.Subscribe(&events);
        services.m_pFileIO = t.io.get();
        services.m_pEventManager = &events;
        profile = NewProfile().release();
        registry = std::make_unique<CGameSystemPointers>(
            services, SGameSystemMembers{.PlayerProfile = profile, .CloudSave = &cloud});
        StartCloud(cloud, queue, registry.get());
    }

    // The next run on this machine: its cloud opens what the container holds.
    void RestartCloud()
    {
        // emplace destroys the cloud of an earlier restart, so the registry has to be pointed at
        // the new one before it is used again. The member named cloud stays as it was and is no
        // longer the registry's.
        restarted.emplace(t.io.get(), queue, container.Path(), true);
        StartCloud(*restarted, queue, registry.get());
        registry->m_pCloudSave = &*restarted;
    }

    // The registry's cloud becomes one the platform does not report.
    void SwitchCloudOff()
    {
        StartCloud(offCloud, queue, registry.get());
        registry->m_pCloudSave = &offCloud;
    }

    // Puts a profile file where the cloud's copy arrives.
    void PutCloudCopy(const mObject& object)
    {
        // Goes through CSaveFile, so the copy is a well-formed protected file and a refusal must
        // come from its contents or from the cloud's state.
        ASSERT_EQ(CSaveFile(t.io.get(), "CloudSave").Write(mValue(object)).status, FILEIO_SUCCESS);
    }

    TempFolder container;
    CMainThreadQueue queue;
    CLocalCloudSave cloud;
    CLocalCloudSave offCloud{t.io.get(), queue, container.Path(), false};
    std::optional<CLocalCloudSave> restarted;
    CEventManager events;
    RefreshCounter refreshed;
    IBasePointers services;
    CPlayerProfileV1* profile;
    // Declared last and so destroyed first, while the clouds, the events and the file interface it
    // was given still exist.
    std::unique_ptr<CGameSystemPointers> registry;
};
} // namespace

// Follows a save out to the container, then brings another machine's save back in and makes it the
// current profile.
TEST_F(ProfileCloudTest, SavingToTheCloudHandsOverTheFreshlyWrittenFile)
{
    ASSERT_TRUE(cloud.IsUsable());
    profile->Tokens = 5;
    ASSERT_TRUE(profile->InternalSave(t.io.get(), true, true));
    profile->Tokens = 6;
    EXPECT_FALSE(profile->InternalSave(t.io.get(), true, true)); // waits for its second
    // The save just before is still waiting for its second, and handing over the file as it stood
    // would send 5 tokens. SaveToCloud writes the pending state first, so both files hold 6 and
    // nothing stays pending.
    EXPECT_TRUE(profile->SaveToCloud());
    const std::string written = Bytes("Profile.save");
    EXPECT_EQ(Decode(written).at("Tokens").get_uint64(), 6u);
    EXPECT_EQ(Bytes("CloudSave"), written);
    EXPECT_FALSE(profile->HasPendingSave());
    // Up to here the save is a CloudSave file in the documents folder; the update is what carries
    // it to the container.
    RunCloudUpdate(cloud, queue);
    EXPECT_EQ(container.Read("Documents/CloudSave"), written);

    // Another machine's save reaches this one when its cloud next starts, and can be made current.
    mObject other = Decode(written);
    other["Tokens"] = 77;
    other["Rank"] = 3;
    container.Write("Documents/CloudSave",
                    CJSONWrapper::EncodeFileData(write(mValue(other)), ENCRYPTION_PROTECTED));
    RestartCloud();
    EXPECT_EQ(Decode(Bytes("CloudSave")).at("Tokens").get_int(), 77);
    // Sets the device clock apart from the time of the earlier save, so the checks below can tell
    // a new stamp from one copied out of the cloud file.
    clock.deviceUtcSeconds += 60;
    ASSERT_TRUE(profile->LoadCloudProfile(true));
    EXPECT_EQ(profile->Tokens, 77u);
    EXPECT_EQ(profile->Rank, 3);
    EXPECT_EQ(profile->RankProgress.levelEnd, 300.0);
    EXPECT_EQ(profile->DateTime, clock.deviceUtcSeconds);
    // The monotonic clock has not moved since the last write, so making a cloud profile current
    // does not wait for the one-second spacing.
    EXPECT_EQ(SavedObject().at("Tokens").get_int(), 77);
    EXPECT_EQ(SavedObject().at("DateTime").get_int64(), clock.deviceUtcSeconds);
    EXPECT_EQ(Bytes("Profile.save.bak"), written); // the file it replaced
    EXPECT_EQ(refreshed.count, 1);
}

// Memory, the save file, the backup and the listeners must all be untouched when a cloud copy is
// refused. The cases share one profile and run in order: the first replaces the cloud, and the
// last leaves it off for the checks after the loop.
TEST_F(ProfileCloudTest, AnUnusableCloudCopyChangesNothing)
{
    MakeMidProfile(*profile);
    ASSERT_TRUE(profile->Flush(t.io.get()));
    const std::string file = Bytes("Profile.save");
    const SPlayerProfileData before = Data(*profile);
    mObject rankless = Decode(file);
    rankless.erase("Rank");
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
    };
    // The first opens a document, so that the copies that follow are all the cloud's.
    const Case cases[] = {
        {"a cloud document that is not a profile",
         [&]
         {
             container.Write("Documents/CloudSave", "not a profile");
             RestartCloud();
             ASSERT_TRUE(restarted->GetLastResult());
             ASSERT_EQ(Bytes("CloudSave"), "not a profile");
         }},
        {"no copy", [&] { std::filesystem::remove(t.folder / Path("CloudSave")); }},
        {"unreadable copy", [&] { Put("CloudSave", "JZDATA00000000{\"Rank\":5}"); }},
        {"truncated copy", [&] { Put("CloudSave", file.substr(0, file.size() / 2)); }},
        {"copy without a rank", [&] { PutCloudCopy(rankless); }},
        {"cloud turned off",
         [&]
         {
             // A good copy is put in place, so the refusal can come from nothing but the cloud
             // being off.
             PutCloudCopy(Decode(StageProfileBytes("late")));
             SwitchCloudOff();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_FALSE(profile->LoadCloudProfile(true));
        EXPECT_TRUE(Data(*profile) == before);
        EXPECT_EQ(Bytes("Profile.save"), file);
        // The profile was saved once, which makes no backup, so a backup appearing here would give
        // away a second write.
        EXPECT_FALSE(Exists("Profile.save.bak"));
        EXPECT_EQ(refreshed.count, 0);
    }
    // Nothing reaches a cloud that is off.
    EXPECT_FALSE(profile->SaveToCloud());
    RunCloudUpdate(offCloud, queue);
    // The text put there by the first case is still in the container, so the save attempted with
    // the cloud off never arrived.
    EXPECT_EQ(container.Read("Documents/CloudSave"), "not a profile");
}

TEST_F(ProfileCloudTest, PeekingReadsTheCopyAndWritesNothing)
{
    PutCloudCopy(Decode(StageProfileBytes("late")));
    container.Write("Documents/CloudSave", Bytes("CloudSave"));
    RestartCloud();
    CPlayerProfileV1 card; // the cloud card's temporary profile
    card.SetClock(&clock);
    card.LoadRankGateways(t.io.get());
    card.m_pSystemPointers = registry.get();
    // False asks for a look only: the data and its DateTime stay as they are in the copy, where
    // passing true stamps the profile anew, saves it and announces it.
    ASSERT_TRUE(card.LoadCloudProfile(false));
    SPlayerProfileData late;
    MakeLateProfile(late);
    EXPECT_TRUE(Data(card) == late);
    EXPECT_EQ(card.ReadCloudFileDateTime(), late.DateTime);
    EXPECT_FALSE(Exists("TestProfile"));
    EXPECT_FALSE(Exists("Profile.save"));
    EXPECT_EQ(refreshed.count, 0);

    // Without a registry, a temporary profile reaches nothing and breaks nothing.
    CPlayerProfileV1 alone;
    EXPECT_FALSE(alone.LoadCloudProfile(false));
    EXPECT_FALSE(alone.LoadCloudProfile(true));
    EXPECT_FALSE(alone.SaveToCloud());
    EXPECT_EQ(alone.ReadCloudFileDateTime(), 0);
    // The limits are set so that rank 1 would pass the rank test, which leaves the missing
    // registry as the reason for the refusal.
    EXPECT_FALSE(alone.ShouldShowCloudPrompt(0, 30, "CloudPrompt"));
    EXPECT_EQ(alone.Rank, 1);
    EXPECT_FALSE(Exists("TestProfile"));
}

// Two clocks are involved: the time since the last prompt is measured on the game clock, while the
// age of the cloud copy is measured from its DateTime on the device clock.
TEST_F(ProfileCloudTest, TheCloudPromptComesBackAfterItsDays)
{
    const int64_t day = 86'400;
    struct Case
    {
        const char* name;
        int32_t rank;
        int64_t promptShownAt; // game clock s; 0 for never
        bool promptRecorded;   // the prompt's id is among the viewed help
        int64_t cloudCopyAge;  // s; -1 for no copy
        bool shows;
    };
    // With the game clock at day 45 and a limit of 30 days, a prompt shown on day 40 is 5 days old
    // and stays away, and one from day 5 is 40 days old and returns. Day 40 without the recorded
    // id counts as never shown. A cloud copy 29 days old holds the prompt back; one of 31 days
    // does not.
    const Case cases[] = {
        {"rank too low", 9, 0, false, -1, false},
        {"never shown, no copy", 10, 0, false, -1, true},
        {"shown recently", 10, 40 * day, true, -1, false},
        {"shown long ago", 10, 5 * day, true, -1, true},
        {"time kept but never recorded", 10, 40 * day, false, -1, true},
        {"recent cloud copy", 10, 0, false, 29 * day, false},
        {"old cloud copy", 10, 0, false, 31 * day, true},
    };
    // OfflineTimer counts milliseconds, while LastCloudSavePromptTime is in seconds, hence the
    // factor of 1000.
    profile->Timers.OfflineTimer = 45 * day * 1000; // the game clock
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        profile->Rank = c.rank;
        profile->LastCloudSavePromptTime = c.promptShownAt;
        profile->ViewedScreenHelp =
            c.promptRecorded ? std::vector<std::string>{"CloudPrompt"} : std::vector<std::string>{};
        std::filesystem::remove(t.folder / Path("CloudSave"));
        if (c.cloudCopyAge >= 0)
            PutCloudCopy(mObject{{"Rank", 1}, {"DateTime", clock.deviceUtcSeconds - c.cloudCopyAge}});
        EXPECT_EQ(profile->ShouldShowCloudPrompt(10, 30, "CloudPrompt"), c.shows);
    }
    // The last case left the profile in a state that shows the prompt, so the false below is due
    // to the cloud being off.
    SwitchCloudOff();
    EXPECT_FALSE(profile->ShouldShowCloudPrompt(10, 30, "CloudPrompt"));
}
