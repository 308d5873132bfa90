#include "Platform/Linux/LocalCloudSave.h"

#include "Support/FaultyFileIO.h"
#include "Support/LocalCloudRun.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// A documents folder, a container folder and the main thread's queue, which the test runs.
struct CloudFolders
{
    std::string Local() const { return t.folder.Read(t.DocumentFolder() + "CloudSave"); }
    bool HasLocal() const { return t.folder.Exists(t.DocumentFolder() + "CloudSave"); }

    TestFileIO t;
    TempFolder container;
    CMainThreadQueue queue;
};
} // namespace

// The check runs on its own thread while the main thread reads the flags; the container's folder is
// made when missing, and one that cannot be made leaves the cloud unavailable.
TEST(LocalCloudSave, TheCheckSetsTheFlagsFromItsOwnThread)
{
    struct Case
    {
        const char* name;
        const char* container; // below the temporary folder
        bool blocked;          // a file stands where the container should be
        bool available;
    };
    const Case cases[] = {
        {"there", "cloud", false, true},
        {"missing", "absent/cloud", false, true},
        {"a file in its place", "cloud", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CloudFolders f;
        const std::string container = f.container / c.container;
        if (c.blocked)
            f.container.Write(c.container, "not a folder");
        CLocalCloudSave cloud(f.t.io.get(), f.queue, container, true);
        LogCapture log;
        cloud.Init("CloudSave", nullptr);
        EXPECT_FALSE(cloud.SaveData("x", 1)) << "nothing is open yet";
        for (int read = 0; read < 1000 && !cloud.IsInitialised(); ++read)
            (void)cloud.IsUsable();
        cloud.FinishCheck();
        EXPECT_TRUE(cloud.IsInitialised());
        EXPECT_EQ(cloud.IsAvailable(), c.available);
        EXPECT_EQ(std::filesystem::is_directory(container + "/Documents"), c.available);
        EXPECT_EQ(log.Contains("cannot be reached"), !c.available);
        EXPECT_EQ(cloud.Shutdown(), !c.available) << "true only for a cloud that was unavailable";
    }
    // A cloud that goes while its check may still run waits for it.
    CloudFolders f;
    auto cloud = std::make_unique<CLocalCloudSave>(f.t.io.get(), f.queue, f.container.Path(), true);
    cloud->Init("CloudSave", nullptr);
    cloud.reset();
}

// Without a container, or with the platform reporting none, nothing is searched, made or saved.
TEST(LocalCloudSave, WithoutAContainerNothingIsSearchedOrSaved)
{
    for (const bool named : {false, true})
    {
        SCOPED_TRACE(named ? "a folder the platform does not report" : "no folder");
        CloudFolders f;
        f.container.Write("Documents/CloudSave", "from elsewhere");
        CLocalCloudSave cloud(f.t.io.get(), f.queue, named ? f.container.Path() : "", !named);
        cloud.Init("CloudSave", nullptr);
        cloud.FinishCheck();
        for (int update = 0; update < 3; ++update)
        {
            cloud.Process(CLocalCloudSave::UpdateInterval + 0.1f);
            EXPECT_EQ(f.queue.GetPendingCount(), 0u) << "no search";
            EXPECT_FALSE(cloud.SaveData("mine", 4));
        }
        EXPECT_FALSE(cloud.IsUsable());
        EXPECT_FALSE(f.HasLocal());
        EXPECT_EQ(f.container.Read("Documents/CloudSave"), "from elsewhere");
        EXPECT_TRUE(cloud.Shutdown());
    }
}

// Data handed over before the search has ended is only kept; handed over once the document is open
// (none was there: the save makes it), it is written at the next update.
TEST(LocalCloudSave, ASaveBeforeTheSearchEndsOnlyKeepsItsCopy)
{
    CloudFolders f;
    CLocalCloudSave cloud(f.t.io.get(), f.queue, f.container.Path(), true);
    cloud.Init("CloudSave", nullptr);
    cloud.FinishCheck();
    EXPECT_FALSE(cloud.SaveData("early", 5));
    cloud.Process(0.1f); // the first update starts the search
    EXPECT_FALSE(cloud.SaveData("early", 5)) << "the search has not ended";
    RunQueueDry(f.queue);
    EXPECT_TRUE(cloud.IsDocumentOpen());
    RunCloudUpdate(cloud, f.queue);
    EXPECT_FALSE(f.container.Exists("Documents/CloudSave")) << "a kept copy waits for a later save";

    EXPECT_TRUE(cloud.SaveData("later", 5));
    EXPECT_TRUE(cloud.IsSavePending());
    EXPECT_FALSE(f.container.Exists("Documents/CloudSave")) << "saved at the next update";
    RunCloudUpdate(cloud, f.queue);
    EXPECT_EQ(f.container.Read("Documents/CloudSave"), "later");
    EXPECT_FALSE(f.container.Exists("Documents/CloudSave.tmp"));
    EXPECT_TRUE(cloud.GetLastResult());
    EXPECT_FALSE(cloud.IsSavePending());
    EXPECT_FALSE(f.HasLocal()) << "the base keeps the local copy of what it hands over";
    EXPECT_FALSE(cloud.Shutdown());
}

// A save under way refuses new data; a container that refuses the write fails the save, which is
// tried again at each update with the copy it had, until the container takes it.
TEST(LocalCloudSave, AFailedSaveIsRetriedWithItsCopyUntilTheContainerTakesIt)
{
    CloudFolders f;
    FaultyFileIO readOnly;
    readOnly.FailOpens("CloudSave.tmp", FILE_WRITE, EROFS, 2); // mounted read-only for two saves
    CLocalCloudSave cloud(&readOnly, f.queue, f.container.Path(), true);
    StartCloud(cloud, f.queue);
    ASSERT_TRUE(cloud.SaveData("first", 5));

    LogCapture log;
    cloud.Process(CLocalCloudSave::UpdateInterval + 0.1f);
    EXPECT_TRUE(cloud.IsSaving());
    EXPECT_FALSE(cloud.SaveData("second", 6)) << "a save is under way";
    RunQueueDry(f.queue);
    EXPECT_FALSE(cloud.IsSaving());
    EXPECT_TRUE(cloud.IsSavePending());
    EXPECT_FALSE(cloud.GetLastResult());
    EXPECT_FALSE(f.container.Exists("Documents/CloudSave"));
    EXPECT_TRUE(log.Contains("could not be saved"));
    EXPECT_TRUE(log.Contains("Read-only file system"));

    RunCloudUpdate(cloud, f.queue);
    EXPECT_EQ(log.Count("could not be saved"), 1u) << "a failure that goes on is logged once";
    EXPECT_FALSE(f.container.Exists("Documents/CloudSave"));
    RunCloudUpdate(cloud, f.queue); // writable again
    EXPECT_EQ(f.container.Read("Documents/CloudSave"), "first");
    EXPECT_TRUE(cloud.GetLastResult());
    EXPECT_FALSE(cloud.IsSavePending());
    EXPECT_TRUE(log.Contains("CloudSave saved"));
    EXPECT_EQ(readOnly.FailedOpens(), 2);
}

// The search looks for the document and its conflict copies: exactly one is opened and becomes the
// local copy, and the saves go to it; none or several open nothing, and the next save makes the
// document.
TEST(LocalCloudSave, TheSearchOpensExactlyOneDocument)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> documents;
        const char* localCopy; // null: none written
        const char* savedTo;
    };
    const Case cases[] = {
        {"the document", {"CloudSave"}, "CloudSave", "CloudSave"},
        {"one conflict copy", {"CloudSave (conflict 1)"}, "CloudSave (conflict 1)", "CloudSave (conflict 1)"},
        {"none", {}, nullptr, "CloudSave"},
        {"a copy and its conflict", {"CloudSave", "CloudSave (conflict 2)"}, nullptr, "CloudSave"},
        {"other names only", {"CloudSave.bak", "CloudSave2", "Other"}, nullptr, "CloudSave"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CloudFolders f;
        for (const std::string& document : c.documents)
            f.container.Write("Documents/" + document, "bytes of " + document);
        CLocalCloudSave cloud(f.t.io.get(), f.queue, f.container.Path(), true);
        StartCloud(cloud, f.queue);
        EXPECT_TRUE(cloud.IsDocumentOpen());
        EXPECT_TRUE(cloud.IsUsable());
        if (c.localCopy)
        {
            EXPECT_EQ(f.Local(), std::string("bytes of ") + c.localCopy);
            EXPECT_TRUE(cloud.GetLastResult());
        }
        else
            EXPECT_FALSE(f.HasLocal());

        ASSERT_TRUE(cloud.SaveData("mine", 4));
        RunCloudUpdate(cloud, f.queue);
        EXPECT_EQ(f.container.Read(std::string("Documents/") + c.savedTo), "mine");
        for (const std::string& document : c.documents)
        {
            if (document != c.savedTo)
            {
                EXPECT_EQ(f.container.Read("Documents/" + document), "bytes of " + document);
            }
        }
        // The search runs once a run: a document that turns up later is not opened.
        f.container.Write("Documents/CloudSave (conflict 9)", "late");
        RunCloudUpdate(cloud, f.queue);
        EXPECT_EQ(f.HasLocal(), c.localCopy != nullptr);
    }
}

// A document too big or empty leaves the local copy as it was; a failed open is tried again at
// each update, and the saves go on meanwhile.
TEST(LocalCloudSave, ABadDocumentLeavesTheLocalCopyAlone)
{
    CloudFolders f;
    f.t.folder.Write(f.t.DocumentFolder() + "CloudSave", "the good copy");
    f.container.Write("Documents/CloudSave", "");
    std::filesystem::resize_file(f.container / "Documents/CloudSave", CJSONWrapper::MaxFileSize + 1);
    CLocalCloudSave cloud(f.t.io.get(), f.queue, f.container.Path(), true);
    LogCapture log;
    StartCloud(cloud, f.queue);
    EXPECT_TRUE(cloud.IsDocumentOpen()) << "it counts as open";
    EXPECT_FALSE(cloud.GetLastResult());
    EXPECT_TRUE(log.Contains("could not be opened"));
    EXPECT_EQ(f.Local(), "the good copy");

    f.container.Write("Documents/CloudSave", "");
    RunCloudUpdate(cloud, f.queue);
    EXPECT_EQ(log.Count("could not be opened"), 1u);
    EXPECT_TRUE(log.Contains("is empty"));
    EXPECT_TRUE(cloud.GetLastResult());
    EXPECT_EQ(f.Local(), "the good copy");

    EXPECT_TRUE(cloud.SaveData("mine", 4));
    RunCloudUpdate(cloud, f.queue);
    EXPECT_EQ(f.container.Read("Documents/CloudSave"), "mine");
}

// Completions still queued when the cloud shuts down, or goes, do nothing.
TEST(LocalCloudSave, CompletionsAfterShutdownDoNothing)
{
    CloudFolders f;
    f.container.Write("Documents/CloudSave", "from elsewhere");
    {
        CLocalCloudSave cloud(f.t.io.get(), f.queue, f.container.Path(), true);
        cloud.Init("CloudSave", nullptr);
        cloud.FinishCheck();
        cloud.Process(0.1f);
        EXPECT_EQ(f.queue.GetPendingCount(), 1u);
    }
    RunQueueDry(f.queue);
    EXPECT_FALSE(f.HasLocal());

    CLocalCloudSave cloud(f.t.io.get(), f.queue, f.container.Path(), true);
    StartCloud(cloud, f.queue);
    ASSERT_TRUE(cloud.SaveData("mine", 4));
    cloud.Process(CLocalCloudSave::UpdateInterval + 0.1f);
    EXPECT_FALSE(cloud.Shutdown());
    RunQueueDry(f.queue);
    EXPECT_TRUE(cloud.IsSaving()) << "the save's completion did not run";
    EXPECT_FALSE(cloud.SaveData("later", 5));
    EXPECT_FALSE(cloud.IsDocumentOpen());
}
