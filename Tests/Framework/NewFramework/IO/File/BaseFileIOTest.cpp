/*
 * Checks CBaseFileIO and its file policies on real files in a temporary folder. A policy is a list
 * of locations and paths searched from the latest added to the earliest, and a single archive or
 * asset entry makes the whole policy read-only. The tests that touch the disk make their own
 * TestFileIO, act through t.io and look at the result through t.folder, so the outcome is not
 * judged by the code that produced it. Refusals appear as a null file, a false or failed result,
 * and often a log line.
 */
#include "IO/File/BaseFileIO.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace
{
// Takes ownership of the file, so a call to OpenFile can be passed straight in. A null file or a
// failed read gives "<no file>", which cannot be mistaken for an empty file.
std::string ReadAll(IFile* file)
{
    std::unique_ptr<IFile> owned(file);
    std::string text;
    if (!owned || !owned->ReadString(text))
        return "<no file>";
    return text;
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. On a null file it
// stops here instead of using it, but the calling test goes on.
void WriteThrough(CBaseFileIO& io, const std::string& name, const CFilePolicy& policy,
                  const std::string& text)
{
    std::unique_ptr<IFile> file(io.OpenFile(name, policy, FILE_WRITE));
    ASSERT_TRUE(file) << name;
    EXPECT_TRUE(file->WriteString(text, IFile::WRITE_SYNC));
}
} // namespace

TEST(FilePolicy, LaterEntriesGoFirstAndArchivesOrAssetsMakeItReadOnly)
{
    CFilePolicy policy;
    EXPECT_EQ(policy.GetName(), "Unnamed");
    EXPECT_TRUE(policy.IsWritable());
    policy.AddLocation(eFileLocation::Document);
    // Added last, so it takes the first place in the entries; the missing slash at the end is
    // supplied.
    policy.AddPath(CFilePolicy::ENTRY_DIRECTORY, "/some/folder");
    ASSERT_EQ(policy.GetEntries().size(), 2u);
    EXPECT_EQ(policy.GetEntries()[0].path, "/some/folder/");
    EXPECT_EQ(policy.GetEntries()[1].location, eFileLocation::Document);
    EXPECT_TRUE(policy.IsWritable());

    CFilePolicy withArchive;
    withArchive.AddLocation(eFileLocation::Cache);
    // The cache alone could be written; the archive beside it is what makes the policy read-only.
    withArchive.AddPath(CFilePolicy::ENTRY_ARCHIVE, "/x/data.jet");
    EXPECT_FALSE(withArchive.IsWritable());
    CFilePolicy withAssets;
    withAssets.AddLocation(eFileLocation::Asset);
    EXPECT_FALSE(withAssets.IsWritable());
}

TEST(FileIO, OpenTriesTheEntriesInOrder)
{
    TestFileIO t;
    t.folder.Write(t.DocumentFolder() + "a.txt", "from documents");
    t.folder.Write("extra/a.txt", "from folder");
    CFilePolicy policy("Mixed");
    policy.AddLocation(eFileLocation::Document);
    // Added after the documents, so this folder's copy hides the one in the documents until it is
    // removed below.
    policy.AddPath(CFilePolicy::ENTRY_DIRECTORY, t.folder / "extra");
    EXPECT_EQ(ReadAll(t.io->OpenFile("a.txt", policy, FILE_READ)), "from folder");
    EXPECT_TRUE(t.io->FileExists("a.txt", policy));

    std::filesystem::remove(t.folder / "extra/a.txt");
    // With the first entry's copy gone, the search falls through to the next.
    EXPECT_EQ(ReadAll(t.io->OpenFile("a.txt", policy, FILE_READ)), "from documents");

    LogCapture log;
    EXPECT_EQ(t.io->OpenFile("missing.txt", policy, FILE_READ), nullptr);
    EXPECT_FALSE(t.io->FileExists("missing.txt", policy));
    EXPECT_TRUE(log.Contains("Error loading file (missing.txt) using Mixed policy."));
}

TEST(FileIO, ReadOnlyPoliciesRefuseEveryChange)
{
    TestFileIO t;
    t.folder.Write(t.CacheFolder() + "kept.txt", "keep me");
    CFilePolicy policy("CacheAndAssets");
    policy.AddLocation(eFileLocation::Cache);
    // One asset entry is enough to refuse changes even to a file that lives in the cache.
    policy.AddLocation(eFileLocation::Asset);

    LogCapture log;
    // The file exists in the cache, so these failures come from the policy and not from a missing
    // file.
    EXPECT_EQ(t.io->OpenFile("kept.txt", policy, FILE_WRITE), nullptr);
    EXPECT_FALSE(t.io->FileDelete("kept.txt", policy));
    EXPECT_FALSE(t.io->FileRename("kept.txt", "other.txt", policy));
    // The source policy is writable; it is the destination's policy that refuses the copy.
    EXPECT_FALSE(t.io->FileCopy("kept.txt", t.io->CachePolicy, "copy.txt", policy, IFile::WRITE_SYNC));
    EXPECT_EQ(t.folder.Read(t.CacheFolder() + "kept.txt"), "keep me");
    EXPECT_TRUE(
        log.Contains("Attempted to open file (kept.txt) in write mode using CacheAndAssets policy which "
                     "contains non-writable locations or archives"));
    EXPECT_TRUE(log.Contains("Attempted to delete file (kept.txt) using CacheAndAssets policy"));
    EXPECT_TRUE(log.Contains("Attempted to rename file (kept.txt) using CacheAndAssets policy"));
    EXPECT_TRUE(
        log.Contains("Attempted to copy file (kept.txt) to (copy.txt) using CacheAndAssets policy which "
                     "contains non-writeable locations or archives"));

    // The same file through the cache alone can be read (and the policy is writable).
    EXPECT_EQ(ReadAll(t.io->OpenFile("kept.txt", policy, FILE_READ)), "keep me");
}

TEST(FileIO, WritesMakeFoldersAndDeletesReachEveryEntry)
{
    TestFileIO t;
    // The saves folder does not exist yet; opening for writing creates it.
    WriteThrough(*t.io, "saves/a.json", t.io->DocumentPolicy, "{}");
    EXPECT_EQ(t.folder.Read(t.DocumentFolder() + "saves/a.json"), "{}");

    CFilePolicy both("Both");
    both.AddLocation(eFileLocation::Document);
    both.AddLocation(eFileLocation::Cache);
    t.folder.Write(t.DocumentFolder() + "x.dat", "1");
    t.folder.Write(t.CacheFolder() + "x.dat", "2");
    // A delete does not stop at the first entry that has the file. If it did, the copy in the
    // cache would come to light as soon as the other was gone.
    EXPECT_TRUE(t.io->FileDelete("x.dat", both));
    EXPECT_FALSE(t.folder.Exists(t.DocumentFolder() + "x.dat"));
    EXPECT_FALSE(t.folder.Exists(t.CacheFolder() + "x.dat"));
    EXPECT_TRUE(t.io->FileDelete("x.dat", both)); // nothing left to remove is still success
}

TEST(FileIO, CopyMoveAndRename)
{
    TestFileIO t;
    // The pattern shifts by one every 251 bytes, so it does not simply repeat every 256: byte 0 is
    // 0, byte 256 is 1 and byte 4096 is 16. A block copied twice or to the wrong place would
    // therefore differ, and the zero bytes would expose a copy that treats the data as text.
    std::string bytes(40000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    t.folder.Write(t.DocumentFolder() + "big.bin", bytes);

    EXPECT_TRUE(t.io->FileCopy("big.bin", t.io->DocumentPolicy, "copies/big.bin", t.io->CachePolicy,
                               IFile::WRITE_SYNC));
    EXPECT_EQ(t.folder.Read(t.CacheFolder() + "copies/big.bin"), bytes);

    EXPECT_TRUE(t.io->FileMove("big.bin", t.io->DocumentPolicy, "moved.bin", t.io->DocumentPolicy,
                               IFile::WRITE_NO_SYNC));
    // What tells a move from a copy: the source must be gone.
    EXPECT_FALSE(t.folder.Exists(t.DocumentFolder() + "big.bin"));
    EXPECT_TRUE(t.io->FileRename("moved.bin", "renamed.bin", t.io->DocumentPolicy));
    EXPECT_EQ(t.folder.Read(t.DocumentFolder() + "renamed.bin"), bytes);

    LogCapture log;
    EXPECT_FALSE(
        t.io->FileCopy("absent.bin", t.io->DocumentPolicy, "x.bin", t.io->DocumentPolicy, IFile::WRITE_SYNC));
    EXPECT_TRUE(log.Contains("Cannot open source file (absent.bin) for copying"));

    // A file copied or moved onto itself, by the same name or through another policy reaching the
    // same folder, stays whole and the copy fails.
    CFilePolicy documentsAgain("DocumentsAgain");
    // Reaches the documents folder by its path instead of its location, so comparing policies or
    // names alone would not notice that source and destination are one file.
    documentsAgain.AddPath(CFilePolicy::ENTRY_DIRECTORY, t.folder / t.DocumentFolder());
    for (const CFilePolicy* destination : {&t.io->DocumentPolicy, &documentsAgain})
    {
        SCOPED_TRACE(destination->GetName());
        EXPECT_FALSE(t.io->FileCopy("renamed.bin", t.io->DocumentPolicy, "renamed.bin", *destination,
                                    IFile::WRITE_SYNC));
        EXPECT_FALSE(t.io->FileMove("renamed.bin", t.io->DocumentPolicy, "renamed.bin", *destination,
                                    IFile::WRITE_SYNC));
        // Opening the destination for writing could empty the very file still to be read, so the
        // contents are compared in full after both attempts.
        EXPECT_EQ(t.folder.Read(t.DocumentFolder() + "renamed.bin"), bytes);
    }
    EXPECT_TRUE(log.Contains("Cannot copy file (renamed.bin) onto itself"));
}

TEST(FileIO, ReadAndWriteResults)
{
    TestFileIO t;
    t.folder.Write(t.DocumentFolder() + "empty.txt", "");
    t.folder.Write(t.DocumentFolder() + "ten.txt", "0123456789");
    std::unique_ptr<IFile> empty(t.io->OpenFile("empty.txt", t.io->DocumentPolicy, FILE_READ));
    // Starts with old text to show that reading an empty file clears the target. That read is a
    // success with a message, not an error.
    std::string text = "old";
    SFileIOResult result = empty->ReadStringWithResult(text);
    EXPECT_EQ(result.status, FILEIO_SUCCESS);
    EXPECT_EQ(result.message, "File is empty (zero length)");
    EXPECT_EQ(text, "");

    std::unique_ptr<IFile> ten(t.io->OpenFile("ten.txt", t.io->DocumentPolicy, FILE_READ));
    char buffer[16] = {};
    EXPECT_EQ(ten->ReadBytesWithResult(nullptr, 4).status, FILEIO_NULL_TARGET);
    EXPECT_EQ(ten->ReadBytesWithResult(buffer, 0).status, FILEIO_ZERO_LENGTH_READ);
    // The file was opened for reading, so a write to it is refused.
    EXPECT_EQ(ten->WriteBytesWithResult("x", 1, IFile::WRITE_SYNC).status, FILEIO_SANITY_CHECK_FAILED);
    // From position 6 of 10 only 4 bytes are left. Asking for 8 succeeds with 4 transferred and a
    // warning, and leaves the position at 10, so a caller must look at transferred and not just at
    // the status.
    ten->SetPosition(6);
    result = ten->ReadBytesWithResult(buffer, 8);
    EXPECT_EQ(result.status, FILEIO_SUCCESS);
    EXPECT_EQ(result.transferred, 4u);
    EXPECT_EQ(result.message, "Warning: Attempted to read past end of file");
    EXPECT_EQ(ten->GetPosition(), 10u);

    std::unique_ptr<IFile> out(t.io->OpenFile("out.txt", t.io->DocumentPolicy, FILE_WRITE));
    EXPECT_EQ(out->WriteBytesWithResult(nullptr, 3, IFile::WRITE_SYNC).status, FILEIO_NULL_SOURCE);
    EXPECT_EQ(out->WriteBytesWithResult("abc", 0, IFile::WRITE_SYNC).status, FILEIO_ZERO_LENGTH_WRITE);
    result = out->WriteStringWithResult("abc", IFile::WRITE_SYNC);
    EXPECT_EQ(result.status, FILEIO_SUCCESS);
    // Just the three bytes of the good write: the two refused ones added nothing.
    EXPECT_EQ(out->GetSize(), 3u);
    // After Close the object still exists but refuses further writes.
    out->Close(IFile::WRITE_SYNC);
    EXPECT_EQ(out->WriteBytesWithResult("abc", 3, IFile::WRITE_SYNC).status, FILEIO_SANITY_CHECK_FAILED);

    LogCapture log;
    EXPECT_EQ(t.io->OpenFile("append.txt", t.io->DocumentPolicy, FILE_APPEND), nullptr);
    EXPECT_TRUE(log.Contains("Append isn't (yet) supported on this platform"));
}

TEST(FileIO, ListDirectoryMatchesWholeSuffixes)
{
    TestFileIO t;
    // Of the four names one matches: ".json" is nothing but the suffix, and "a.json.bak" has it in
    // the middle.
    for (const char* name : {"list/a.json", "list/.json", "list/a.json.bak", "list/b.txt"})
        t.folder.Write(name, "x");
    std::filesystem::create_directories(t.folder / "list/sub");
    std::vector<std::string> files, folders;
    // The suffix filters the files only; sub is listed although it does not end in ".json".
    EXPECT_TRUE(t.io->ListDirectory(t.folder / "list", ".json", &files, &folders));
    EXPECT_EQ(files, std::vector<std::string>{"a.json"});
    EXPECT_EQ(folders, std::vector<std::string>{"sub"});

    std::filesystem::create_directories(t.folder / "only/deeper");
    files.clear();
    folders.clear();
    // The result says whether files were found, so a directory holding nothing but folders gives
    // false while its folders are still filled in.
    EXPECT_FALSE(t.io->ListDirectory(t.folder / "only/", "", &files, &folders));
    EXPECT_EQ(folders, std::vector<std::string>{"deeper"});
    EXPECT_FALSE(t.io->ListDirectory(t.folder / "absent", "", &files, nullptr));
}

TEST(FileIO, RootsAndExternalNames)
{
    TestFileIO t;
    std::string documents = t.io->GetLocationRoot(eFileLocation::Document);
    // The root is already set, and a later call does not replace it.
    t.io->SetLocationRoot(eFileLocation::Document, "/elsewhere");
    EXPECT_EQ(t.io->GetLocationRoot(eFileLocation::Document), documents);
    EXPECT_EQ(t.io->GetFullPath(eFileLocation::Document, "a"), t.folder / (t.DocumentFolder() + "a"));

    t.folder.Write("outside.txt", "external");
    // For the external location the name is itself the full path, with no root put in front.
    EXPECT_EQ(t.io->GetFullPath(eFileLocation::External, t.folder / "outside.txt"), t.folder / "outside.txt");
    EXPECT_EQ(ReadAll(t.io->OpenFile(t.folder / "outside.txt", t.io->ExternalPolicy, FILE_READ)), "external");
    EXPECT_EQ(t.io->GetPolicy("Document"), &t.io->DocumentPolicy);
    EXPECT_EQ(t.io->GetPolicy("Nope"), nullptr);
}

TEST(FileIO, NamesThatLeaveTheirFolderAreRefused)
{
    for (const char* safe : {"Profile.save", "saves/a.json", "a.b.c"})
        EXPECT_TRUE(CBaseFileIO::IsSafeName(safe)) << safe;
    // The explicit length 3 keeps the zero byte inside the string; without it the name would end
    // at "a". Names such as "x/.." and "..hidden" are refused too, although neither would climb
    // above the folder.
    const std::string unsafe[] = {
        "../escape.txt", "saves/../../escape.txt", "/etc/passwd", "a\\b", std::string("a\0b", 3), "", "x/..",
        "..hidden"};
    TestFileIO t;
    t.folder.Write("data/skyrally/escape.txt", "outside the documents");
    LogCapture log;
    for (const std::string& name : unsafe)
    {
        EXPECT_FALSE(CBaseFileIO::IsSafeName(name)) << name;
        EXPECT_EQ(t.io->OpenFile(name, t.io->DocumentPolicy, FILE_WRITE), nullptr) << name;
        EXPECT_FALSE(t.io->FileExists(name, t.io->CachePolicy)) << name;
        // Deleting reports success because nothing is left to remove under such a name, as with a
        // missing file. The check after the loop shows that the file outside was not touched.
        EXPECT_TRUE(t.io->FileDelete(name, t.io->DocumentPolicy)) << name;
    }
    EXPECT_EQ(t.folder.Read("data/skyrally/escape.txt"), "outside the documents");
    EXPECT_TRUE(log.Contains("Refused the file name (../escape.txt)"));
}

// One name of one folder, as a server reply, a saved game or a download names it.
TEST(FileIO, APlainNameIsOneSafeNameWithoutControlCharacters)
{
    // Stricter than IsSafeName, which accepts "saves/a.json": here a slash is refused, as are
    // control characters and 0x7f. Bytes above that, such as the UTF-8 pair in the fifth name, are
    // allowed, and so is a single leading dot.
    const struct
    {
        std::string name;
        bool plain;
    } cases[] = {
        {"Profile.save", true},
        {"zedezo_lane", true},
        {"a.b.c", true},
        {"two words", true},
        {"caf\xc3\xa9-1", true},
        {".hidden", true},
        {"", false},
        {".", false},
        {"..", false},
        {"...", false},
        {"a..b", false},
        {"a/b", false},
        {"/etc", false},
        {"a\\b", false},
        {std::string("a\0b", 3), false},
        {"line\nforged", false},
        {"tab\there", false},
        {"del\x7f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBaseFileIO::IsPlainName(c.name), c.plain) << c.name;
}

TEST(FileIO, WholeFileWritesReplaceTheFileAndKeepAsideNeverOverwrites)
{
    TestFileIO t;
    const char first[] = "first version";
    const char second[] = "second";
    // The lengths 13 and 6 leave out the terminating zero. The second text is shorter, so a
    // leftover end of the first would show in the comparison.
    ASSERT_EQ(t.io->WriteWholeFile("w.txt", t.io->DocumentPolicy, first, 13, IFile::WRITE_SYNC).status, 0);
    ASSERT_EQ(t.io->WriteWholeFile("w.txt", t.io->DocumentPolicy, second, 6, IFile::WRITE_SYNC).status, 0);
    EXPECT_EQ(t.folder.Read(t.DocumentFolder() + "w.txt"), "second");
    // No temporary file may remain beside the finished one.
    EXPECT_FALSE(t.folder.Exists(t.DocumentFolder() + "w.txt.tmp"));

    std::string path = t.folder / (t.DocumentFolder() + "w.txt");
    EXPECT_EQ(t.io->KeepAside(path, ".corrupt"), path + ".corrupt");
    // KeepAside has moved the file away, so it is written again for the second round. The name
    // ".corrupt" is now taken, and the next copy gets ".corrupt.2" instead of replacing the first.
    t.folder.Write(t.DocumentFolder() + "w.txt", "third");
    EXPECT_EQ(t.io->KeepAside(path, ".corrupt"), path + ".corrupt.2");
    EXPECT_EQ(t.folder.Read(t.DocumentFolder() + "w.txt.corrupt"), "second");
    EXPECT_EQ(t.folder.Read(t.DocumentFolder() + "w.txt.corrupt.2"), "third");
    LogCapture log;
    // The file has been moved away a second time, so there is nothing to keep; the empty result
    // tells the caller so.
    EXPECT_EQ(t.io->KeepAside(path, ".corrupt"), "");
    EXPECT_TRUE(log.Contains("Could not keep"));
}
