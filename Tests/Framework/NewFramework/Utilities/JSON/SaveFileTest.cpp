/*
 * Runs CSaveFile and the file layer below it against real files in a test folder and compares the
 * bytes left on disk. The tests place the main file and its .bak and .tmp copies, call Write, Read
 * or Delete through a TestFileIO or a FaultyFileIO, and check which copy survived. A round number
 * stands for a whole file, since Encoded turns it into the exact expected bytes. Loops over save
 * cases wipe the document folder before each case, because a file left by one would change what
 * the next one reads.
 */
#include "Utilities/JSON/SaveFile.h"

#include "Support/FaultyFileIO.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace json_spirit;

namespace
{
// GoogleTest builds a new fixture for each test, so no test sees the TestFileIO of another.
class SaveFileTest : public ::testing::Test
{
protected:
    // The result is relative to t.folder, the form its Read, Write and Exists take. The parts are
    // simply concatenated, so the separator has to come from DocumentFolder.
    std::string Path(const std::string& name) const { return t.DocumentFolder() + name; }
    std::string Bytes(const std::string& name) const { return t.folder.Read(Path(name)); }
    bool Exists(const std::string& name) const { return t.folder.Exists(Path(name)); }
    void Put(const std::string& name, const std::string& bytes) const { t.folder.Write(Path(name), bytes); }
    // Whole files are compared with this result, so encoding the same round twice has to give the
    // same bytes.
    static std::string Encoded(int round)
    {
        return CJSONWrapper::EncodeFileData(write(mValue(mObject{{"Round", round}})), ENCRYPTION_PROTECTED);
    }
    // Gives -1 when there is no Round, as after a read that found nothing usable. Rounds put into
    // test files are therefore never negative.
    static int RoundOf(const CSaveFile::SReadResult& read)
    {
        return read.object.contains("Round") ? read.object.at("Round").get_int() : -1;
    }

    TestFileIO t;
};
} // namespace

TEST_F(SaveFileTest, EachWriteKeepsThePreviousFileAsItsBackup)
{
    CSaveFile save(t.io.get(), "Game.save", CSaveFile::eRecovery::BackupWhenDamaged);
    ASSERT_EQ(save.Write(mValue(mObject{{"Round", 1}})).status, FILEIO_SUCCESS);
    EXPECT_EQ(Bytes("Game.save"), Encoded(1));
    // Nothing stood under the name before the first write, so there was nothing to back up.
    EXPECT_FALSE(Exists("Game.save.bak"));
    ASSERT_EQ(save.Write(mValue(mObject{{"Round", 2}})).status, FILEIO_SUCCESS);
    EXPECT_EQ(Bytes("Game.save"), Encoded(2));
    EXPECT_EQ(Bytes("Game.save.bak"), Encoded(1));
    // A leftover .tmp would matter later: TemporaryThenBackup takes it for the save when the main
    // file is gone.
    EXPECT_FALSE(Exists("Game.save.tmp"));

    // A damaged file is kept aside rather than backed up or replaced; the backup stays.
    Put("Game.save", "JZDATA0000000012345");
    // The damaged bytes have overwritten round 2, so round 1 in .bak is the last good copy. Moving
    // the damaged file into .bak, as is done with a good one, would destroy it.
    ASSERT_EQ(save.Write(mValue(mObject{{"Round", 3}})).status, FILEIO_SUCCESS);
    EXPECT_EQ(Bytes("Game.save.corrupt"), "JZDATA0000000012345");
    EXPECT_EQ(Bytes("Game.save.bak"), Encoded(1));
    EXPECT_EQ(Bytes("Game.save"), Encoded(3));

    // Deleting removes the working copies but what was kept aside.
    Put("Game.save.tmp", Encoded(4));
    save.Delete();
    for (const char* name : {"Game.save", "Game.save.tmp", "Game.save.bak"})
        EXPECT_FALSE(Exists(name)) << name;
    EXPECT_TRUE(Exists("Game.save.corrupt"));
    // And the first save after it leaves no stale backup behind.
    Put("Game.save.bak", Encoded(1));
    // No main file exists now, so the .bak belongs to a save that was deleted. If it stayed, later
    // damage to round 5 would bring round 1 back.
    ASSERT_EQ(save.Write(mValue(mObject{{"Round", 5}})).status, FILEIO_SUCCESS);
    EXPECT_FALSE(Exists("Game.save.bak"));
}

TEST_F(SaveFileTest, ReadsFallBackAsTheirKindOfSaveAllows)
{
    using eSource = CSaveFile::eSource;
    struct Case
    {
        const char* name;
        // Each pair holds a suffix added to X.save and the bytes of that file; a copy that is not
        // listed does not exist.
        std::vector<std::pair<std::string, std::string>> files;
        // The source expected under TemporaryThenBackup; gameSource is the one expected under
        // BackupWhenDamaged.
        eSource profileSource;
        eSource gameSource;
        // A number from 0 up holds for both recoveries, and -1 expects no object from either.
        int round;
        // Depends on the main file alone, so a missing main file does not count as damaged.
        bool damaged;
    };
    // A good save cut off after 20 bytes. Encoded(9) has to be longer than that, or this would be
    // a valid file.
    const std::string damaged = Encoded(9).substr(0, 20);
    // The recoveries part ways once the main file is unusable. If it is damaged, with round 2 in
    // .bak and round 4 in .tmp, the profile takes .tmp and yields 4 while the game save takes .bak
    // and yields 2. If it is missing, the profile still recovers but the game save yields nothing,
    // so a deleted game save does not return from its backup.
    const Case cases[] = {
        {"good file",
         {{"", Encoded(3)}, {".bak", Encoded(2)}, {".tmp", Encoded(4)}},
         eSource::Main,
         eSource::Main,
         3,
         false},
        {"damaged file",
         {{"", damaged}, {".bak", Encoded(2)}, {".tmp", Encoded(4)}},
         eSource::Temporary,
         eSource::Backup,
         -2,
         true},
        {"damaged file, damaged copies",
         {{"", damaged}, {".bak", "{"}, {".tmp", damaged}},
         eSource::None,
         eSource::None,
         -1,
         true},
        {"no file",
         {{".bak", Encoded(2)}, {".tmp", Encoded(4)}},
         eSource::Temporary,
         eSource::None,
         -2,
         false},
        {"only a backup", {{".bak", Encoded(2)}}, eSource::Backup, eSource::None, -2, false},
        {"a list, not an object", {{"", "[1,2]"}}, eSource::None, eSource::None, -1, true},
        {"plain text", {{"", R"({"Round":7})"}}, eSource::Main, eSource::Main, 7, false},
        {"nothing", {}, eSource::None, eSource::None, -1, false},
    };
    for (const Case& c : cases)
    {
        for (CSaveFile::eRecovery recovery :
             {CSaveFile::eRecovery::TemporaryThenBackup, CSaveFile::eRecovery::BackupWhenDamaged})
        {
            const bool profile = recovery == CSaveFile::eRecovery::TemporaryThenBackup;
            SCOPED_TRACE(testing::Message() << c.name << (profile ? ", profile" : ", game save"));
            // Reading has side effects: a damaged file leaves X.save.corrupt behind, which would
            // fail the check of a later undamaged case.
            std::filesystem::remove_all(t.folder / t.DocumentFolder());
            for (const auto& [suffix, bytes] : c.files)
                Put("X.save" + suffix, bytes);
            // Created anew for each run, so that a message from an earlier case cannot satisfy the
            // check below.
            LogCapture log;
            CSaveFile::SReadResult read = CSaveFile(t.io.get(), "X.save", recovery).Read();
            const eSource expected = profile ? c.profileSource : c.gameSource;
            EXPECT_EQ(read.source, expected);
            EXPECT_EQ(read.damaged, c.damaged);
            // -2: whichever copy the kind of save recovers from.
            int round = c.round != -2                    ? c.round
                        : expected == eSource::Temporary ? 4
                        : expected == eSource::Backup    ? 2
                                                         : -1;
            EXPECT_EQ(RoundOf(read), round);
            // The read alone already puts the damaged file aside; no write is needed for that.
            EXPECT_EQ(Exists("X.save.corrupt"), c.damaged);
            EXPECT_EQ(log.Contains("is damaged"), c.damaged);
        }
    }
}

TEST_F(SaveFileTest, WholeFileReadsAreBounded)
{
    // With 64 bytes the file is one over a limit of 63 and exactly at a limit of 64, which shows
    // that the limit is inclusive.
    Put("big.json", std::string(64, 'x'));
    std::string bytes, fullPath;
    SFileIOResult read = t.io->ReadWholeFile("big.json", t.io->DocumentPolicy, bytes, 63, &fullPath);
    EXPECT_EQ(read.status, FILEIO_SANITY_CHECK_FAILED);
    // The path is filled in although the read failed, so a caller can still name the file.
    EXPECT_EQ(fullPath, t.folder / Path("big.json"));
    EXPECT_EQ(t.io->ReadWholeFile("big.json", t.io->DocumentPolicy, bytes, 64).status, FILEIO_SUCCESS);
    EXPECT_EQ(bytes.size(), 64u);
    EXPECT_EQ(t.io->ReadWholeFile("none.json", t.io->DocumentPolicy, bytes, 64).status, FILEIO_OPEN_FAILED);
    EXPECT_EQ(t.io->ReplaceFile("none.json", "big.json", t.io->DocumentPolicy, IFile::WRITE_NO_SYNC).status,
              FILEIO_ERROR_NOTHING_TRANSFERRED);
    // Under AssetPolicy the call fails too. The last check shows that neither attempt cost
    // big.json its bytes.
    EXPECT_EQ(t.io->ReplaceFile("big.json", "x", t.io->AssetPolicy, IFile::WRITE_NO_SYNC).status,
              FILEIO_ERROR_NOTHING_TRANSFERRED);
    EXPECT_EQ(Bytes("big.json"), std::string(64, 'x'));
}

// Every fault of every file the save protocol writes (its temporary file, then the backup's), and
// each of its renames: the write reports failure and the previous save stays byte for byte, with
// a good earlier save as its backup; the next write goes through.
TEST_F(SaveFileTest, AWriteThatDoesNotReachTheDiskFailsAndKeepsThePreviousFile)
{
    using eFault = FaultyFileIO::eFault;
    // Starts every row with round 1 in the main file and round 0 in the backup, so the bytes tell
    // how far a failed write got.
    auto setUp = [&]
    {
        std::filesystem::remove_all(t.folder / t.DocumentFolder());
        Put("Profile.save", Encoded(1));
        Put("Profile.save.bak", Encoded(0));
    };
    const mValue next(mObject{{"Round", 2}});
    setUp();
    // A run without faults counts the files written and the renames, and the rows below are built
    // from these counts so that each step gets its turn to fail.
    FaultyFileIO counting;
    ASSERT_EQ(CSaveFile(&counting, "Profile.save").Write(next).status, FILEIO_SUCCESS);
    ASSERT_EQ(counting.FilesWritten(), 2);
    ASSERT_EQ(counting.Renames(), 2);

    struct Row
    {
        eFault fault;
        // Zero-based index of the written file, or of the rename, that the fault hits.
        int occurrence;
    };
    // With two files and two renames, n file faults give 2n + 2 rows.
    std::vector<Row> rows;
    for (eFault fault : FaultyFileIO::FileFaults)
        for (int file = 0; file < counting.FilesWritten(); ++file)
            rows.push_back({fault, file});
    for (int rename = 0; rename < counting.Renames(); ++rename)
        rows.push_back({eFault::FailedRename, rename});
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << FaultyFileIO::Name(row.fault) << " at " << row.occurrence);
        setUp();
        FaultyFileIO faulty(row.fault, row.occurrence);
        SFileIOResult result = CSaveFile(&faulty, "Profile.save").Write(next);
        // Ties the failure to the planned fault; a write that failed for another reason would
        // prove nothing about this row.
        EXPECT_TRUE(faulty.Injected());
        EXPECT_NE(result.status, FILEIO_SUCCESS);
        EXPECT_FALSE(result.message.empty());
        EXPECT_EQ(Bytes("Profile.save"), Encoded(1));
        const std::string backup = Bytes("Profile.save.bak");
        // Both are correct: a fault before the backup is replaced leaves round 0, a later one
        // leaves a copy of round 1. A missing or partial backup is not.
        EXPECT_TRUE(backup == Encoded(0) || backup == Encoded(1));
        EXPECT_FALSE(Exists("Profile.save.bak.tmp"));

        // Goes through t.io, which injects nothing. Whatever the failed attempt left must not get
        // in the way, and both possible backup states have to end with 2 in the main file and 1 in
        // the backup.
        ASSERT_EQ(CSaveFile(t.io.get(), "Profile.save").Write(next).status, FILEIO_SUCCESS);
        EXPECT_EQ(Bytes("Profile.save"), Encoded(2));
        EXPECT_EQ(Bytes("Profile.save.bak"), Encoded(1));
    }
}

// The same faults on the other write paths: whole-file writes (plain JSON, cloud copies, the
// vendor id) and file copies report failure and leave their target as it was.
TEST_F(SaveFileTest, WholeFileWritesAndCopiesReportFaultsAndKeepTheirTarget)
{
    using eFault = FaultyFileIO::eFault;
    std::vector<eFault> faults(std::begin(FaultyFileIO::FileFaults), std::end(FaultyFileIO::FileFaults));
    // Added so that the step putting the finished file in place of its target is made to fail as
    // well.
    faults.push_back(eFault::FailedRename);
    const std::string id = "0A1B2C3D-new";
    for (eFault fault : faults)
    {
        SCOPED_TRACE(FaultyFileIO::Name(fault));
        Put("VendorID", "old id");
        Put("Source", "copied bytes");
        Put("Copy", "old copy");
        // Each operation gets its own FaultyFileIO, so Injected speaks for that operation alone.
        FaultyFileIO written(fault, 0);
        SFileIOResult result = written.WriteWholeFile("VendorID", written.DocumentPolicy, id.data(),
                                                      id.size(), IFile::WRITE_SYNC);
        EXPECT_TRUE(written.Injected());
        EXPECT_NE(result.status, FILEIO_SUCCESS);
        EXPECT_EQ(Bytes("VendorID"), "old id");
        EXPECT_FALSE(Exists("VendorID.tmp"));

        FaultyFileIO copied(fault, 0);
        EXPECT_FALSE(copied.FileCopy("Source", copied.DocumentPolicy, "Copy", copied.DocumentPolicy,
                                     IFile::WRITE_SYNC));
        EXPECT_TRUE(copied.Injected());
        EXPECT_EQ(Bytes("Copy"), "old copy");
        EXPECT_FALSE(Exists("Copy.tmp"));
    }
    // The same copy without a fault does change the target, so the unchanged bytes above are due
    // to the faults and not to a copy that never works.
    ASSERT_TRUE(
        t.io->FileCopy("Source", t.io->DocumentPolicy, "Copy", t.io->DocumentPolicy, IFile::WRITE_SYNC));
    EXPECT_EQ(Bytes("Copy"), "copied bytes");
}

// A save that is there but will not open (too many open files) is not a missing one: a read
// tries again, and while it still will not open nothing writes over it, deletes it or its
// backup, and the reason is named.
TEST_F(SaveFileTest, ASaveThatWillNotOpenIsNeitherMissingNorWrittenOver)
{
    struct Case
    {
        const char* name;
        CSaveFile::eRecovery recovery;
        bool backup;
        int failures; // opens that fail before one works; -1: every one
        CSaveFile::eSource read;
    };
    using eRecovery = CSaveFile::eRecovery;
    using eSource = CSaveFile::eSource;
    // While the main file never opens, only the profile falls back to its backup; the game save
    // returns nothing even with a good one beside it. The last row fails ReadAttempts - 1 times
    // and still expects Main, so the final attempt has to be a real one.
    const Case cases[] = {
        {"game save, no backup", eRecovery::BackupWhenDamaged, false, -1, eSource::None},
        {"game save with a backup", eRecovery::BackupWhenDamaged, true, -1, eSource::None},
        {"profile, no backup", eRecovery::TemporaryThenBackup, false, -1, eSource::None},
        {"profile with a backup", eRecovery::TemporaryThenBackup, true, -1, eSource::Backup},
        {"one failed open", eRecovery::BackupWhenDamaged, true, 1, eSource::Main},
        {"failed opens but the last attempt", eRecovery::TemporaryThenBackup, false,
         CSaveFile::ReadAttempts - 1, eSource::Main},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(t.folder / t.DocumentFolder());
        Put("X.save", Encoded(7));
        if (c.backup)
            Put("X.save.bak", Encoded(6));
        FaultyFileIO io;
        // Only opens of X.save for reading fail. Its backup stays readable and writing is not
        // blocked, so a file left untouched is the save's own decision and not an effect of the
        // fault.
        io.FailOpens("X.save", FILE_READ, EMFILE, c.failures);
        CSaveFile save(&io, "X.save", c.recovery);
        LogCapture log;
        const CSaveFile::SReadResult read = save.Read();
        EXPECT_EQ(read.source, c.read);
        EXPECT_EQ(read.unreadable, c.failures < 0);
        // Content that was never read cannot be called damaged, and so the file must not be put
        // aside as .corrupt either.
        EXPECT_FALSE(read.damaged);
        if (c.failures >= 0)
        {
            EXPECT_EQ(RoundOf(read), 7);
            continue;
        }
        EXPECT_NE(read.reason.find("EMFILE"), std::string::npos) << read.reason;
        // The opens still fail here, so the write is refused, even for the profile that has just
        // recovered round 6 from its backup.
        const SFileIOResult written = save.Write(mValue(mObject{{"Round", 8}}));
        EXPECT_NE(written.status, FILEIO_SUCCESS);
        EXPECT_NE(written.message.find("could not be read"), std::string::npos) << written.message;
        EXPECT_NE(written.message.find("EMFILE"), std::string::npos) << written.message;
        save.Delete();
        EXPECT_EQ(Bytes("X.save"), Encoded(7));
        EXPECT_EQ(Exists("X.save.bak"), c.backup);
        if (c.backup)
        {
            EXPECT_EQ(Bytes("X.save.bak"), Encoded(6));
        }
        EXPECT_FALSE(Exists("X.save.tmp"));
        EXPECT_FALSE(Exists("X.save.corrupt"));
        EXPECT_TRUE(log.Contains("Too many open files (EMFILE)"));
    }
}

// With every numbered name of the damaged copies taken, a damaged save still goes aside, under
// a name that carries the time, and the new save never replaces it unkept.
TEST_F(SaveFileTest, ADamagedSaveIsKeptAsideWhenEveryNumberedNameIsTaken)
{
    // This and the loop take .corrupt and .corrupt.2 to .corrupt.100, a hundred names with
    // different contents, so that an overwritten copy would show.
    Put("Profile.save.corrupt", "kept 1");
    for (int copy = 2; copy <= 100; ++copy)
        Put("Profile.save.corrupt." + std::to_string(copy), "kept " + std::to_string(copy));
    Put("Profile.save", "JZDATA00000000damaged");
    CSaveFile save(t.io.get(), "Profile.save");
    LogCapture log;
    const CSaveFile::SReadResult read = save.Read();
    EXPECT_TRUE(read.damaged);
    ASSERT_FALSE(read.keptAs.empty());
    EXPECT_NE(read.keptAs.find("Profile.save.corrupt."), std::string::npos);
    // keptAs is a full path while t.folder reads names relative to itself, hence the conversion.
    EXPECT_EQ(t.folder.Read(std::filesystem::relative(read.keptAs, t.folder.Path()).string()),
              "JZDATA00000000damaged");
    EXPECT_TRUE(log.Contains("Kept the unreadable file"));
    EXPECT_EQ(Bytes("Profile.save.corrupt.100"), "kept 100");
    // The damaged bytes are kept under keptAs by now, so replacing the main file loses nothing.
    ASSERT_EQ(save.Write(mValue(mObject{{"Round", 1}})).status, FILEIO_SUCCESS);
    EXPECT_EQ(Bytes("Profile.save"), Encoded(1));
}
