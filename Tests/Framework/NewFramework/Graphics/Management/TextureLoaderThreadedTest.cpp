/*
 * Drives CTextureLoader with image files on disk and checks its queue, texture states and events.
 * A texture takes one of two ways: QueueTextureAsync leaves decoding to a loader thread, while
 * QueueTexture with LoadTextureNow decodes on the calling thread. Either way Process, called by
 * the test, hands the result over. The loader thread reports an empty queue and then ends, and
 * ProcessUntilEmpty waits for that report. Events and hooks can therefore arrive from another
 * thread while the test is running.
 */
#include "Graphics/Management/TextureLoader.h"
#include "Platform/Core.h"
#include "Support/LogCapture.h"
#include "Support/SheetFixture.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace
{
// Notes its hooks: the queued textures, and the thread each thread hook ran on together with the
// queue-empty reports heard by then.
class HookRecordingLoader : public CTextureLoader
{
public:
    HookRecordingLoader(CBaseFileIO* fileIO, TextureEventRecorder& events)
        : CTextureLoader(fileIO), m_events(events)
    {
    }
    // The thread has to end while this class is still whole. Once this destructor is done, the
    // lock and the lists that the hooks use are gone, and virtual calls reach the base class only.
    ~HookRecordingLoader() override { Shutdown(); }

    struct SThreadHook
    {
        bool started;
        std::thread::id thread;
        // Taken when the hook runs, which fixes the order of hook and report.
        size_t emptyReports;
    };
    std::vector<CTexture*> Queued()
    {
        // Returns a copy made under the lock, so the caller can read it while hooks go on adding
        // entries.
        std::lock_guard<std::mutex> lock(m_lock);
        return m_queued;
    }
    std::vector<SThreadHook> ThreadHooks()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_threadHooks;
    }

protected:
    void OnTextureQueued(CTexture* texture) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queued.push_back(texture);
    }
    void OnThreadStarted() override { NoteThreadHook(true); }
    void OnThreadFinished() override { NoteThreadHook(false); }

private:
    void NoteThreadHook(bool started)
    {
        // Asked before m_lock is taken, so no call into the recorder is made while the lock is
        // held.
        const size_t emptyReports = m_events.Count(TEXTURE_EVENT_QUEUE_EMPTY);
        std::lock_guard<std::mutex> lock(m_lock);
        m_threadHooks.push_back({started, std::this_thread::get_id(), emptyReports});
    }

    // Not owned; the recorder must outlive the loader, so the fixture declares it first.
    TextureEventRecorder& m_events;
    std::mutex m_lock;
    std::vector<CTexture*> m_queued;
    std::vector<SThreadHook> m_threadHooks;
};

class TextureLoaderTest : public testing::Test
{
protected:
    TextureLoaderTest() { loader.AddListener(&events); }
    // The textures are declared after the loader and so are destroyed before it. Shutting down
    // here stops the thread while the textures it may be working on still exist.
    ~TextureLoaderTest() override { loader.Shutdown(); }

    // Only builds the object; writing an image and queueing are left to the test. The reference
    // stays valid as the list grows, because each texture has its own heap allocation.
    CTexture& Texture(const std::string& name, eTextureType type = TEXTURE_TYPE_PNG)
    {
        auto texture = std::make_unique<CTexture>();
        texture->m_name = name;
        texture->m_path = "Assets/Textures/Low/" + name + "." + (type == TEXTURE_TYPE_JPG ? "jpg" : "png");
        texture->m_type = type;
        textures.push_back(std::move(texture));
        return *textures.back();
    }

    // Hands decoded textures over, as the render thread does once a frame, until the loader
    // reports its queue empty.
    void ProcessUntilEmpty()
    {
        // Without a limit, a report that never comes would hang the run. After 20 seconds the loop
        // gives up and the caller's checks decide.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // emptyReports counts the reports already waited for, so each call waits for a new one:
        // the second call starts at 1 and goes on while the recorder still counts 1.
        while (events.Count(TEXTURE_EVENT_QUEUE_EMPTY) == emptyReports &&
               std::chrono::steady_clock::now() < deadline)
        {
            loader.Process();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The report comes from the loader thread and can fall between two passes, so one more
        // pass follows it.
        loader.Process();
        ++emptyReports;
    }

    TestFileIO files;
    SheetWriter sheets{files};
    TextureEventRecorder events;
    HookRecordingLoader loader{files.io.get(), events};
    std::vector<std::unique_ptr<CTexture>> textures;
    size_t emptyReports = 0;
    LogCapture log;
};
} // namespace

TEST_F(TextureLoaderTest, TheLoaderThreadDecodesInOrderAndHandsOverOneAtATime)
{
    CTexture* queued[3];
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "t" + std::to_string(i);
        // Widths 4, 5 and 6 tell the three results apart.
        sheets.Image("Low/" + name + ".png", 4 + i, 4, CRGBA(10, 20, 30, 255));
        queued[i] = &Texture(name);
        loader.QueueTextureAsync(queued[i]);
    }
    ProcessUntilEmpty();

    std::vector<TextureEventRecorder::SEvent> seen = events.Events();
    // Three loads and a single empty report. Process is first called when all three textures are
    // queued.
    ASSERT_EQ(seen.size(), 4u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(seen[i].event, TEXTURE_EVENT_LOADED);
        EXPECT_EQ(seen[i].texture, queued[i]);
        EXPECT_EQ(queued[i]->m_loadState, TEXTURE_STATE_READY);
        EXPECT_EQ(queued[i]->m_width, 4u + i);
        // Width times 4 rows times 4 bytes per pixel; for i = 1 that is 5 * 4 * 4 = 80.
        EXPECT_EQ(queued[i]->m_dataSize, (4u + i) * 16u);
    }
    EXPECT_EQ(seen[3].event, TEXTURE_EVENT_QUEUE_EMPTY);
    EXPECT_EQ(seen[3].texture, nullptr);
    EXPECT_EQ(seen[3].thread, THREAD_TEX_LOADER);
    EXPECT_FALSE(loader.HasQueuedTextures());

    // The thread has ended; another queueing starts a new one.
    sheets.Image("Low/t3.png", 2, 2, CRGBA(1, 2, 3, 4));
    loader.QueueTextureAsync(&Texture("t3"));
    ProcessUntilEmpty();
    // The recorder is not cleared in between, so these totals include the first three loads and
    // the first report.
    EXPECT_EQ(events.Count(TEXTURE_EVENT_LOADED), 4u);
    EXPECT_EQ(events.Count(TEXTURE_EVENT_QUEUE_EMPTY), 2u);
}

TEST_F(TextureLoaderTest, PremultipliesFourChannelPixels)
{
    sheets.Image("Low/glass.png", 2, 2, CRGBA(200, 100, 50, 128));
    CTexture& texture = Texture("glass");
    texture.m_premultiply = true;
    loader.QueueTexture(&texture);
    ASSERT_TRUE(loader.LoadTextureNow(&texture));
    EXPECT_EQ(texture.m_loadState, TEXTURE_STATE_LOADED);
    // Each colour is scaled by 128 / 255 and cut to a whole number: 200 gives 100.4, 100 gives
    // 50.2 and 50 gives 25.1. Alpha itself stays 128.
    const uint8_t expected[4] = {100, 50, 25, 128};
    // The image has a single colour, so its first pixel stands for the rest.
    EXPECT_EQ(std::vector<uint8_t>(texture.m_pixels, texture.m_pixels + 4),
              std::vector<uint8_t>(expected, expected + 4));
    // The loader never uploads: the pixels wait for the listeners.
    loader.Process();
    EXPECT_EQ(events.Count(TEXTURE_EVENT_LOADED), 1u);
}

// Three different causes, one outcome: a failed texture sends its event, gets no texture id and
// does not keep the queue from running empty.
TEST_F(TextureLoaderTest, FailuresAreReportedAndRemoved)
{
    CTexture& missing = Texture("missing");
    CTexture& nowhere = Texture("nowhere");
    // The image exists, so the storage location is the only thing that can fail here.
    sheets.Image("Low/nowhere.png", 2, 2, CRGBA(1, 2, 3, 4));
    nowhere.m_storageLocation = 4; // no policy stands for it
    CTexture& untyped = Texture("untyped");
    untyped.m_type = static_cast<eTextureType>(9);
    for (CTexture* texture : {&missing, &nowhere, &untyped})
        loader.QueueTextureAsync(texture);
    ProcessUntilEmpty();
    EXPECT_EQ(events.Count(TEXTURE_EVENT_FAILED), 3u);
    for (CTexture* texture : {&missing, &nowhere, &untyped})
    {
        EXPECT_EQ(texture->m_loadState, TEXTURE_STATE_FAILED);
        EXPECT_EQ(texture->m_textureId, 0u);
    }
    EXPECT_TRUE(log.Contains("has no file policy"));
    EXPECT_TRUE(
        log.Contains("CTextureLoader::LoadTexture No File Type Supplied: Assets/Textures/Low/untyped.png"));
}

TEST_F(TextureLoaderTest, RemovingTheOnlyQueuedTextureStillReportsItUnloaded)
{
    CTexture& texture = Texture("t");
    loader.QueueTexture(&texture);
    // Removal sends the unloaded event at once, but only marks the entry; Process takes it out of
    // the queue.
    EXPECT_TRUE(loader.RemoveTexture(&texture));
    EXPECT_TRUE(loader.HasQueuedTextures()) << "the first entry may be being read";
    EXPECT_EQ(events.Count(TEXTURE_EVENT_UNLOADED), 1u);
    loader.Process();
    EXPECT_FALSE(loader.HasQueuedTextures()) << "cancelled entries are dropped silently";
    // Still just the unloaded event: dropping the last entry in Process adds no queue-empty
    // report.
    EXPECT_EQ(events.Events().size(), 1u);

    CTexture& second = Texture("u");
    loader.QueueTexture(&texture);
    loader.QueueTexture(&second);
    // Queued twice but removed once below; the final check shows that no second entry is left
    // over.
    loader.QueueTexture(&second);
    loader.RemoveTexture(&second);
    EXPECT_EQ(second.m_loadState, TEXTURE_STATE_CANCELLED);
    loader.Process();
    EXPECT_TRUE(loader.HasQueuedTextures()) << "the first texture is still queued";
    loader.RemoveTexture(&texture);
    loader.Process();
    EXPECT_FALSE(loader.HasQueuedTextures());
}

TEST_F(TextureLoaderTest, KeptPixelsReloadWithoutTheFile)
{
    sheets.Image("Low/kept.png", 2, 2, CRGBA(9, 8, 7, 255));
    CTexture& texture = Texture("kept");
    texture.m_keepPixels = true;
    loader.QueueTexture(&texture);
    ASSERT_TRUE(loader.LoadTextureNow(&texture));
    loader.Process();
    // Remembered to show that neither the removal nor the second load replaces the buffer.
    const uint8_t* pixels = texture.m_pixels;
    loader.RemoveTexture(&texture);
    EXPECT_EQ(texture.m_pixels, pixels);

    // With the file gone, the load below can succeed only from the kept pixels.
    std::filesystem::remove(sheets.Path("Low/kept.png"));
    loader.QueueTexture(&texture);
    EXPECT_TRUE(loader.LoadTextureNow(&texture));
    EXPECT_EQ(texture.m_loadState, TEXTURE_STATE_LOADED);
    EXPECT_EQ(texture.m_pixels, pixels);
}

// Both threads go for the same texture in each round, and either may get there first.
// LoadTextureNow has to return true in both cases.
TEST_F(TextureLoaderTest, ASynchronousLoadAndTheLoaderThreadNeverDecodeOneTextureTwice)
{
    sheets.Image("Low/shared.png", 64, 64, CRGBA(5, 6, 7, 255));
    for (int round = 0; round < 20; ++round)
    {
        CTexture& texture = Texture("shared");
        loader.QueueTextureAsync(&texture);
        EXPECT_TRUE(loader.LoadTextureNow(&texture));
        ProcessUntilEmpty();
        EXPECT_EQ(texture.m_loadState, TEXTURE_STATE_READY);
    }
    // One load event per round; handing a texture over twice would raise the count.
    EXPECT_EQ(events.Count(TEXTURE_EVENT_LOADED), 20u);
}

TEST_F(TextureLoaderTest, HooksSeeEachQueueingAndEachLoaderThreadStartAndFinish)
{
    for (const char* name : {"a", "b", "c"})
        sheets.Image(std::string("Low/") + name + ".png", 2, 2, CRGBA(1, 2, 3, 255));
    CTexture& a = Texture("a");
    CTexture& b = Texture("b");
    CTexture& c = Texture("c");
    loader.QueueTextureAsync(&a);
    loader.QueueTextureAsync(&b);
    ProcessUntilEmpty();
    // A synchronous queueing is seen too, and starts no thread.
    loader.QueueTexture(&c);
    ASSERT_TRUE(loader.LoadTextureNow(&c));
    loader.Process();
    // Read before a is queued again, so each texture appears once, in queueing order.
    EXPECT_EQ(loader.Queued(), (std::vector<CTexture*>{&a, &b, &c}));

    // Each loader thread runs its hooks itself: started first, finished after its queue-empty
    // report. A later queueing starts a second thread.
    loader.QueueTextureAsync(&a);
    ProcessUntilEmpty();
    const std::vector<HookRecordingLoader::SThreadHook> hooks = loader.ThreadHooks();
    ASSERT_EQ(hooks.size(), 4u);
    for (size_t i = 0; i < hooks.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(hooks[i].started, i % 2 == 0);
        EXPECT_NE(hooks[i].thread, std::this_thread::get_id());
        // i - i % 2 is the start hook of the same pair, so 3 is compared with 2. The pairs are not
        // compared with each other, as a new thread may get the id of one that has ended.
        EXPECT_EQ(hooks[i].thread, hooks[i - i % 2].thread);
        // For i from 0 to 3 this gives 0, 1, 1, 2: a start sees the reports of earlier threads, a
        // finish also its own.
        EXPECT_EQ(hooks[i].emptyReports, (i + 1) / 2);
    }
}
