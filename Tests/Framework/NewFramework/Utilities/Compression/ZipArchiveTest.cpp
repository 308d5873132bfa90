/*
 * Builds real archives with the zip program and reads them back, both through C_ZipArchive and
 * through the file policies of t.io. SetUp writes a small tree and packs it at archivePath; the
 * tests then split, damage or re-encrypt such archives to reach the refusals. Archives opened
 * through t.io stay mounted after a test ends, while files returned by OpenFile belong to the
 * caller. The zip and split programs must be available to run.
 */
#include "Utilities/Compression/ZipArchive.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"
#include "Utilities/Compression/ArchivePartSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

namespace fs = std::filesystem;

namespace
{
// Archives made with Info-ZIP at test time: a few texts, an incompressible 100 kB entry that
// any split of the archive cuts through, a folder tree and an empty file.
class ZipArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixed seed makes the content repeatable. Random bytes do not deflate, so the entry
        // still takes about 100000 bytes inside the archive.
        std::mt19937 random(7);
        big.resize(100000);
        for (char& c : big)
            c = static_cast<char>(random());
        t.folder.Write("pack/Assets/Text/hello.txt", "hello archive");
        t.folder.Write("pack/Assets/Text/sixty.txt", std::string(60, 's'));
        t.folder.Write("pack/Assets/Data/big.bin", big);
        t.folder.Write("pack/Assets/Data/Deep/leaf.json", "{}");
        t.folder.Write("pack/Assets/Both.txt", "archive copy");
        t.folder.Write("pack/Assets/empty.txt", "");
        t.folder.Write("pack/readme.txt", "top");
        // The / is applied before the +, so "Assets" is appended as plain text and AssetFolder()
        // has to end with a separator. The folder must exist before zip writes its output there.
        fs::create_directories(t.folder / t.AssetFolder() + "Assets");
        archivePath = t.io->GetFullPath(eFileLocation::Asset, "Assets/ZLT5.jet");
        Zip(ArchivePassword(), archivePath);
    }

    // Stored entries leave damaged bytes to the CRC check alone (no inflate error first).
    void Zip(const std::string& password, const std::string& output, bool store = false)
    {
        // Running inside "pack" keeps that folder out of the entry names, which therefore start
        // with "Assets/" or are just "readme.txt". Recursing with -r also adds entries for the
        // folders themselves, such as "Assets/Data/Deep/".
        ASSERT_EQ(RunProgram({"zip", "-q", "-r", store ? "-0" : "-6", "-P", password, output, "Assets",
                              "readme.txt"},
                             t.folder / "pack"),
                  0);
    }

    // Plain byte slices named "<path>.0001" onwards; returns how many.
    int Split(const std::string& path, int bytesPerPart)
    {
        // split runs in the file's own folder with the bare file name as prefix, so the parts land
        // beside the whole file.
        fs::path file(path);
        EXPECT_EQ(RunProgram({"split", "-b", std::to_string(bytesPerPart), "-a", "4", "--numeric-suffixes=1",
                              file.filename().string(), file.filename().string() + "."},
                             file.parent_path().string()),
                  0);
        // Rounds up so that a shorter last part is counted: 100500 bytes at 30000 per part give
        // 130499 / 30000 = 4.
        return static_cast<int>((fs::file_size(file) + bytesPerPart - 1) / bytesPerPart);
    }

    // A failure comes back as the error text in angle brackets, so a failed comparison prints the
    // reason instead of an empty string.
    static std::string ReadEntry(C_ZipArchive& archive, const std::string& name)
    {
        std::string error;
        std::unique_ptr<IFile> file(archive.OpenFile(name, error));
        std::string text;
        if (!file || !file->ReadString(text))
            return "<" + error + ">";
        return text;
    }

    std::string ReadAsset(const std::string& name)
    {
        std::unique_ptr<IFile> file(t.io->OpenFile(name, t.io->AssetPolicy, FILE_READ));
        std::string text;
        return file && file->ReadString(text) ? text : "<none>";
    }

    TestFileIO t;
    std::string big;
    std::string archivePath;
};
} // namespace

TEST_F(ZipArchiveTest, AssetPolicyReadsCacheThenArchiveThenLooseFolder)
{
    // Both.txt exists in the archive and in the loose folder with different text, so the text read
    // back tells which source answered.
    t.folder.Write(t.AssetFolder() + "Assets/Both.txt", "loose copy");
    t.folder.Write(t.AssetFolder() + "Assets/LooseOnly.txt", "loose only");

    // As the game mounts its data: the archive, then the cache, in front of the asset folder.
    ASSERT_NE(t.io->OpenArchive(archivePath, 0, FILE_READ), nullptr);
    // Sources added later are asked first. The archive thus wins over the asset folder, and the
    // cache added below wins over both.
    t.io->AssetPolicy.AddPath(CFilePolicy::ENTRY_ARCHIVE, archivePath);
    EXPECT_EQ(ReadAsset("Assets/Both.txt"), "archive copy");
    t.io->AssetPolicy.AddLocation(eFileLocation::Cache);

    EXPECT_EQ(ReadAsset("Assets/Text/hello.txt"), "hello archive");
    EXPECT_EQ(ReadAsset("Assets/Data/big.bin"), big);
    // The cache is in front by now but holds no Both.txt yet, so the lookup falls through to the
    // archive.
    EXPECT_EQ(ReadAsset("Assets/Both.txt"), "archive copy");
    EXPECT_EQ(ReadAsset("Assets/LooseOnly.txt"), "loose only");
    t.folder.Write(t.CacheFolder() + "Assets/Both.txt", "cache copy");
    EXPECT_EQ(ReadAsset("Assets/Both.txt"), "cache copy");

    EXPECT_TRUE(t.io->FileExists("Assets/Text/hello.txt", t.io->AssetPolicy));
    EXPECT_FALSE(t.io->FileExists("assets/text/hello.txt", t.io->AssetPolicy)); // names are case-sensitive
    LogCapture log;
    // A write request gives null even though the name exists in the archive, and the log names the
    // policy.
    EXPECT_EQ(t.io->OpenFile("Assets/Text/hello.txt", t.io->AssetPolicy, FILE_WRITE), nullptr);
    EXPECT_TRUE(log.Contains("in write mode using Asset policy"));
}

TEST_F(ZipArchiveTest, SplitArchiveReadsAcrossPartsAndNeedsEveryPart)
{
    int parts = Split(archivePath, 30000);
    // The big entry alone needs four parts, since 100000 / 30000 is more than 3, so reading it
    // must cross several part boundaries.
    ASSERT_GE(parts, 4);
    std::string splitPath = t.folder / "split/ZLT5.jet";
    fs::create_directories(t.folder / "split");
    // The new folder receives the parts without the whole archive, so a successful read can only
    // come from joining them.
    for (int part = 1; part <= parts; ++part)
        fs::copy_file(ArchivePartName(archivePath, part), ArchivePartName(splitPath, part));

    // The second argument is the number of parts; the calls that pass 0 open one whole file.
    C_ZipArchive* archive = t.io->OpenArchive(splitPath, parts, FILE_READ);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(ReadEntry(*archive, "Assets/Data/big.bin"), big);
    EXPECT_EQ(ReadEntry(*archive, "readme.txt"), "top");
    t.io->AssetPolicy.AddPath(CFilePolicy::ENTRY_ARCHIVE, splitPath);
    EXPECT_EQ(ReadAsset("Assets/Text/hello.txt"), "hello archive");

    LogCapture log;
    std::string gapPath = t.folder / "gap/ZLT5.jet";
    fs::create_directories(t.folder / "gap");
    // Leaves a hole at part 2 while the count passed to OpenArchive still includes it.
    for (int part = 1; part <= parts; ++part)
        if (part != 2)
            fs::copy_file(ArchivePartName(archivePath, part), ArchivePartName(gapPath, part));
    EXPECT_EQ(t.io->OpenArchive(gapPath, parts, FILE_READ), nullptr);
    // Here the parts present are complete, but the count asks for one more than split produced.
    EXPECT_EQ(t.io->OpenArchive(archivePath, parts + 1, FILE_READ), nullptr);
    EXPECT_TRUE(log.Contains("ZipCpp: Couldn't load zip file at " + gapPath));
    EXPECT_TRUE(log.Contains("ZLT5.jet.0002"));
}

TEST_F(ZipArchiveTest, WrongPasswordAndDamagedDataFailCleanly)
{
    std::string wrongPath = t.folder / "wrong.jet";
    Zip("not-the-password", wrongPath);
    // Opening succeeds because the list of entries can be read without a password; the wrong one
    // shows up when an entry is opened.
    C_ZipArchive* wrong = t.io->OpenArchive(wrongPath, 0, FILE_READ);
    ASSERT_NE(wrong, nullptr);
    for (const char* name : {"Assets/Text/hello.txt", "Assets/Data/big.bin", "readme.txt"})
    {
        std::string error;
        EXPECT_EQ(wrong->OpenFile(name, error), nullptr) << name;
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(error.rfind("ZipCpp: ", 0), 0u) << error;
    }
    std::string error;
    // The third argument supplies a password for this call, so the same archive that refused the
    // entry above now opens it.
    std::unique_ptr<IFile> right(wrong->OpenFile("readme.txt", error, "not-the-password"));
    ASSERT_NE(right, nullptr) << error;

    // One byte in the middle of the archive lies inside the big entry's data.
    std::string damagedPath = t.folder / "damaged.jet";
    Zip(ArchivePassword(), damagedPath, true);
    std::string bytes = t.folder.Read("damaged.jet");
    bytes[bytes.size() / 2] ^= 0x01;
    t.folder.Write("damaged.jet", bytes);
    C_ZipArchive* damaged = t.io->OpenArchive(damagedPath, 0, FILE_READ);
    ASSERT_NE(damaged, nullptr);
    EXPECT_EQ(damaged->OpenFile("Assets/Data/big.bin", error), nullptr);
    EXPECT_EQ(error, "ZipCpp: Failed to decompress file: Assets/Data/big.bin (code:-1)");
    // The damage stays confined to the entry that holds the changed byte; its neighbours still
    // open.
    EXPECT_EQ(ReadEntry(*damaged, "Assets/Text/hello.txt"), "hello archive");

    LogCapture log;
    t.folder.Write("not-a-zip.jet", "this is not an archive at all");
    EXPECT_EQ(t.io->OpenArchive(t.folder / "not-a-zip.jet", 0, FILE_READ), nullptr);
    EXPECT_EQ(t.io->OpenArchive(t.folder / "absent.jet", 0, FILE_READ), nullptr);
    // This archive is sound and is refused for the write mode alone.
    EXPECT_EQ(t.io->OpenArchive(archivePath, 0, FILE_WRITE), nullptr);
    EXPECT_TRUE(log.Contains("ZipCpp: Couldn't load zip file at " + t.folder / "not-a-zip.jet"));
}

// A zero-byte, truncated or entry-less archive is refused with the same line; an empty entry name
// is no entry; a damaged entry says why before loose files serve its name.
TEST_F(ZipArchiveTest, UnreadableArchivesAndEntriesAreRefusedWithTheirReason)
{
    const std::string whole = t.folder.Read(t.AssetFolder() + "Assets/ZLT5.jet");
    // An end record of 4 + 18 = 22 bytes with all counts at zero: a well-formed zip that contains
    // nothing.
    const std::string emptyZip("PK\x05\x06" + std::string(18, '\0'));
    // Cutting the archive in half removes the central directory, which a zip keeps at its end, so
    // its entries cannot be listed.
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"zero.jet", ""},
                                      {"truncated.jet", whole.substr(0, whole.size() / 2)},
                                      {"no-entries.jet", emptyZip}})
    {
        SCOPED_TRACE(name);
        t.folder.Write(name, bytes);
        LogCapture log;
        EXPECT_EQ(t.io->OpenArchive(t.folder / name, 0, FILE_READ), nullptr);
        // Asking again does not count it as mounted either.
        EXPECT_EQ(t.io->OpenArchive(t.folder / name, 0, FILE_READ), nullptr);
        EXPECT_TRUE(log.Contains("ZipCpp: Couldn't load zip file at " + t.folder / name));
    }

    C_ZipArchive* archive = t.io->OpenArchive(archivePath, 0, FILE_READ);
    ASSERT_NE(archive, nullptr);
    std::string error;
    EXPECT_FALSE(archive->HasFile(""));
    EXPECT_EQ(archive->OpenFile("", error), nullptr);
    EXPECT_EQ(error, "ZipCpp: cannot find file: ");
    t.io->AssetPolicy.AddPath(CFilePolicy::ENTRY_ARCHIVE, archivePath);
    EXPECT_FALSE(t.io->FileExists("", t.io->AssetPolicy));

    // The same archive under another name, with a password that opens no entry, over a loose copy.
    std::string lockedPath = t.folder / "locked.jet";
    Zip("not-the-password", lockedPath);
    t.folder.Write(t.AssetFolder() + "Assets/Text/hello.txt", "loose hello");
    CFilePolicy policy("LockedThenLoose");
    // The archive is added last and is therefore asked first. Its entry cannot be decrypted, so
    // the lookup logs the reason and goes on to the loose copy.
    policy.AddLocation(eFileLocation::Asset);
    policy.AddPath(CFilePolicy::ENTRY_ARCHIVE, lockedPath);
    ASSERT_NE(t.io->OpenArchive(lockedPath, 0, FILE_READ), nullptr);
    // Capturing starts after the archive is mounted, so the single line expected below must come
    // from the lookup.
    LogCapture log;
    std::unique_ptr<IFile> file(t.io->OpenFile("Assets/Text/hello.txt", policy, FILE_READ));
    ASSERT_NE(file, nullptr);
    std::string text;
    ASSERT_TRUE(file->ReadString(text));
    EXPECT_EQ(text, "loose hello");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("Couldn't load Assets/Text/hello.txt from data archive " + lockedPath),
              std::string::npos);
}

TEST_F(ZipArchiveTest, UnsupportedMethodsAreRefused)
{
    ASSERT_EQ(RunProgram({"zip", "-q", "-0", t.folder / "methods.jet", "readme.txt", "Assets/Text/hello.txt"},
                         t.folder / "pack"),
              0);
    // Rewrite the central directory: readme.txt claims "imploded" data, hello.txt strong
    // encryption.
    std::string bytes = t.folder.Read("methods.jet");
    // Visits the central directory records by their signature; continuing at + 4 steps past the
    // signature just found, without which the loop would not end.
    for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4))
    {
        // The name length is stored low byte first, and the name itself starts 46 bytes into the
        // record. For readme.txt the two bytes are 10 and 0, giving 10 | 0 << 8 = 10. The casts
        // keep a char above 127 from turning negative.
        size_t nameLength = static_cast<uint8_t>(bytes[at + 28]) | static_cast<uint8_t>(bytes[at + 29]) << 8;
        if (bytes.compare(at + 46, nameLength, "readme.txt") == 0)
            bytes[at + 10] = 6;
        else
            bytes[at + 8] |= 0x41;
    }
    t.folder.Write("methods.jet", bytes);
    // Not mounted: closing the archive at the end lets the leak checker see what libzip keeps.
    C_ZipArchive archive;
    ASSERT_TRUE(archive.Init(t.folder / "methods.jet", 0, FILE_READ));
    std::string error;
    EXPECT_EQ(archive.OpenFile("readme.txt", error), nullptr);
    // The number in brackets tells the causes apart: 16 for the compression method here, 24 for
    // the encryption method below.
    EXPECT_EQ(error, "ZipCpp: Error while opening file: readme.txt (16)");
    EXPECT_EQ(archive.OpenFile("Assets/Text/hello.txt", error), nullptr);
    EXPECT_EQ(error, "ZipCpp: Error while opening file: Assets/Text/hello.txt (24)");
}

TEST_F(ZipArchiveTest, EntriesIndexAndInMemoryFiles)
{
    C_ZipArchive* archive = t.io->OpenArchive(archivePath, 0, FILE_READ);
    ASSERT_NE(archive, nullptr);
    // Opening a mounted path again returns the same object, so the pointer is shared and must not
    // be deleted by the caller.
    EXPECT_EQ(t.io->OpenArchive(archivePath, 0, FILE_READ), archive);
    EXPECT_EQ(C_ZipArchiveManager::GetInstance()->FindArchive(archivePath), archive);
    // Other tests' archives stay mounted too: any of them may answer, none for an unknown name.
    EXPECT_NE(C_ZipArchiveManager::GetInstance()->FindArchiveWithFile("Assets/Data/Deep/leaf.json"), nullptr);
    EXPECT_EQ(C_ZipArchiveManager::GetInstance()->FindArchiveWithFile("Assets/nowhere.txt"), nullptr);

    std::string error;
    // An entry without bytes counts as a failed read, so it gives null with code 0, whereas the
    // damaged entry above gave -1.
    EXPECT_EQ(archive->OpenFile("Assets/empty.txt", error), nullptr);
    EXPECT_EQ(error, "ZipCpp: Failed to decompress file: Assets/empty.txt (code:0)");
    EXPECT_EQ(archive->OpenFile("Assets/TEXT/hello.txt", error), nullptr);
    EXPECT_EQ(error, "ZipCpp: cannot find file: Assets/TEXT/hello.txt");
    EXPECT_TRUE(archive->HasFile("readme.txt"));
    EXPECT_EQ(ReadEntry(*archive, "readme.txt"), "top");

    std::unique_ptr<IFile> sixty(archive->OpenFile("Assets/Text/sixty.txt", error));
    ASSERT_NE(sixty, nullptr);
    EXPECT_EQ(sixty->GetSize(), 60u);
    EXPECT_EQ(sixty->GetPath(), "Assets/Text/sixty.txt");
    char buffer[100];
    // Starting at 50 of 60 bytes, a request for 100 returns the 10 that are left and the next one
    // returns 0. The request for 5 after that is reported as incomplete.
    sixty->SetPosition(50);
    EXPECT_EQ(sixty->ReadBytes(buffer, 100), 10u);
    EXPECT_EQ(sixty->ReadBytes(buffer, 100), 0u);
    SFileIOResult result = sixty->ReadBytesWithResult(buffer, 5);
    EXPECT_EQ(result.status, FILEIO_INCOMPLETE);
    std::string text;
    // ReadString returns the whole content although the position already stands at the end.
    EXPECT_TRUE(sixty->ReadString(text));
    EXPECT_EQ(text, std::string(60, 's'));
    // Files from an archive are read-only: both ways of writing report failure.
    EXPECT_FALSE(sixty->WriteString("x", IFile::WRITE_SYNC));
    EXPECT_EQ(sixty->WriteBytesWithResult("x", 1, IFile::WRITE_SYNC).status, FILEIO_INCOMPLETE);
    // Closing drops access to the content, so later reads fail even though the object still
    // exists.
    sixty->Close(IFile::WRITE_NO_SYNC);
    EXPECT_FALSE(sixty->ReadString(text));
    EXPECT_EQ(sixty->ReadBytes(buffer, 1), 0u);

    std::vector<std::string> names = archive->GetEntryNames();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // Folders are listed too, with a trailing slash that sets them apart from files.
    EXPECT_NE(std::find(names.begin(), names.end(), "Assets/Data/Deep/"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "readme.txt"), names.end());

    // Both maps use the folder path without a trailing slash as key and hold bare names, not full
    // paths.
    const C_ZipArchive::FolderMap& files = archive->GetFilesByFolder();
    const C_ZipArchive::FolderMap& folders = archive->GetFoldersByFolder();
    EXPECT_EQ(files.at("Assets/Data"), std::vector<std::string>{"big.bin"});
    EXPECT_EQ(files.at("Assets/Data/Deep"), std::vector<std::string>{"leaf.json"});
    EXPECT_EQ(folders.at("Assets/Data"), std::vector<std::string>{"Deep"});
    // Data and Text. Deep is missing here because it is listed under its direct parent,
    // "Assets/Data".
    EXPECT_EQ(folders.at("Assets").size(), 2u);
    EXPECT_EQ(files.count(""), 0u); // top-level files are only in the entries
    EXPECT_EQ(folders.count(""), 0u);
}
