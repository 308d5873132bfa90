/*
 * Exercises the cloud save base class through a recording back end. Init hands the context to
 * Initialise, Process decides when Update runs, and ImportFile reads a document file, passes it to
 * SaveData and writes a local copy. The files live in the folder that TestFileIO provides.
 */
#include "Networking/CloudSave/CloudSaveSystem.h"

#include "Support/TestFileIO.h"

#include <gtest/gtest.h>

namespace
{
// A back end that records what the base hands it.
class RecordingCloud : public CCloudSaveSystem
{
public:
    using CCloudSaveSystem::CCloudSaveSystem;

    bool Initialise(void* context) override
    {
        contexts.push_back(context);
        // The base class paces Update by this interval, in seconds.
        m_interval = 5.0f;
        return true;
    }
    void Update() override { ++updates; }
    bool SaveData(const void* bytes, int32_t size) override
    {
        // Copies the bytes by size, so the record does not depend on the buffer after the call.
        saved.emplace_back(static_cast<const char*>(bytes), size);
        return true;
    }
    void SetStatus(uint32_t first, uint32_t second)
    {
        m_statusWords[0] = first;
        m_statusWords[1] = second;
    }

    std::vector<void*> contexts;
    std::vector<std::string> saved;
    int updates = 0;
};
} // namespace

TEST(CloudSaveSystem, InitialisesOnceAndPacesItsUpdates)
{
    TestFileIO t;
    RecordingCloud cloud(t.io.get());
    int context = 0;
    cloud.Init("CloudSave", &context);
    cloud.Init("Other", nullptr);
    EXPECT_EQ(cloud.GetName(), "CloudSave");
    EXPECT_EQ(cloud.contexts, std::vector<void*>{&context});
    EXPECT_TRUE(cloud.IsInitialised());
    EXPECT_FALSE(cloud.IsUsable()); // the back end has not found the cloud available

    // The first call runs it; then it runs once the steps since add up to more than 5 s.
    const float steps[] = {0.016f, 2.0f, 2.0f, 1.0f, 0.5f, 4.6f, 0.5f};
    const int updatesAfter[] = {1, 1, 1, 1, 2, 2, 3};
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        cloud.Process(steps[i]);
        EXPECT_EQ(cloud.updates, updatesAfter[i]) << i;
    }

    EXPECT_EQ(cloud.GetStatusText(), "");
    // Two zero words give an empty text; otherwise both appear in lowercase hex without padding.
    cloud.SetStatus(1, 255);
    EXPECT_EQ(cloud.GetStatusText(), "0x1:0xff");
}

TEST(CloudSaveSystem, ImportsWholeFilesAndKeepsTheLocalCopy)
{
    TestFileIO t;
    RecordingCloud cloud(t.io.get());
    t.folder.Write(t.DocumentFolder() + "Profile.save", "profile bytes");
    t.folder.Write(t.DocumentFolder() + "Empty.save", "");
    cloud.ImportFile("Profile.save"); // not initialised yet
    EXPECT_TRUE(cloud.saved.empty());

    cloud.Init("CloudSave", nullptr);
    // An empty or missing file is neither passed on nor copied, so it cannot replace a good local
    // copy.
    cloud.ImportFile("Empty.save");
    cloud.ImportFile("Missing.save");
    EXPECT_TRUE(cloud.saved.empty());
    EXPECT_FALSE(t.folder.Exists(t.DocumentFolder() + "CloudSave"));
    cloud.ImportFile("Profile.save");
    EXPECT_EQ(cloud.saved, std::vector<std::string>{"profile bytes"});
    // The local copy takes its file name from the name given to Init.
    EXPECT_EQ(t.folder.Read(t.DocumentFolder() + "CloudSave"), "profile bytes");
}
