#pragma once

#include "Graphics/FrameObserver.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CMainThreadQueue;

// What the recorder tells its interface, on the main thread.
class IScreenRecorderListener
{
public:
    virtual ~IScreenRecorderListener() = default;
    virtual void OnRecordingStarted() = 0;
    virtual void OnRecordingEnded() = 0;
    virtual void OnRecorderPreviewShown() = 0;
    virtual void OnRecorderPreviewDismissed() = 0;
};

// Writes a recording's frames as numbered PNG files on a thread of its own ("Rec Writer"),
// halving each frame's size. Its queue holds a few frames: a frame that finds it full is dropped
// and counted. A frame that cannot be written marks the recording failed and ends the writing.
class CRecordingWriter
{
public:
    static constexpr size_t DefaultCapacity = 8;

    CRecordingWriter(std::string folder, size_t capacity = DefaultCapacity);
    // Writes what is queued, then ends the thread.
    ~CRecordingWriter();
    CRecordingWriter(const CRecordingWriter&) = delete;
    CRecordingWriter& operator=(const CRecordingWriter&) = delete;

    // Any thread: false when the frame was dropped (the queue full, or the writing failed).
    bool Push(uint32_t width, uint32_t height, std::vector<uint8_t> rgba);
    // Waits until every queued frame is written or the writing failed.
    void Finish();

    uint64_t GetDropped() const { return m_dropped; }
    uint64_t GetWritten() const { return m_written; }
    bool HasFailed() const { return m_failed; }
    const std::string& GetFolder() const { return m_folder; }

private:
    struct SFrame
    {
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> rgba;
    };
    void Run();
    bool Write(const SFrame& frame, uint64_t index);

    const std::string m_folder;
    const size_t m_capacity;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<SFrame> m_frames;
    bool m_stopping = false;
    bool m_busy = false;
    std::atomic<uint64_t> m_dropped{0};
    std::atomic<uint64_t> m_written{0};
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

// The desktop's screen recorder: a start takes effect 2.0 s after it is asked, a stop 0.4 s after,
// both on the main thread's queue. While recording, at most 10 frames a second (on the frame
// clock) are read back just before they are presented, 600 in all, and written to
// "<root>/<n>/", which becomes the last recording when the recording stops. A refusing recorder
// (or a folder it cannot make) ends each start at once with a log line; a recording whose frames
// could not be written ends without a recording. Main thread, but for the frame observer's
// operations, which run on the render thread.
class CScreenRecorder : public IFrameObserver
{
public:
    static constexpr double StartDelay = 2.0;
    static constexpr double StopDelay = 0.4;
    static constexpr double CaptureInterval = 0.1;
    static constexpr uint32_t MaxFrames = 600;

    struct SSettings
    {
        std::string root;
        bool refuse = false;
        // Headless, the preview is a log line and goes on the next frame.
        bool headless = true;
        size_t queueCapacity = CRecordingWriter::DefaultCapacity;
    };

    CScreenRecorder(CMainThreadQueue& queue, SSettings settings);
    ~CScreenRecorder() override;

    void SetListener(IScreenRecorderListener* listener) { m_pListener = listener; }

    void StartRecording();
    void StopRecording();
    void ShowLastRecording();
    bool IsRecording() const { return m_bRecording; }
    bool HasLastRecording() const { return !m_lastRecording.empty(); }
    const std::string& GetLastRecording() const { return m_lastRecording; }
    // Frames dropped by the running (or last) recording's writer.
    uint64_t GetDroppedFrames() const { return m_droppedFrames; }
    uint32_t GetCapturedFrames() const { return m_captured; }

    // A frame to record, from whatever thread reads it back: queued for the writer while a
    // recording runs and has room for it (the frame observer reads back only the frames due).
    void SubmitFrame(uint32_t width, uint32_t height, std::vector<uint8_t> rgba);

    bool ReadsNextFrame() override;
    void BeforePresent(uint32_t framebuffer, uint32_t width, uint32_t height) override;

private:
    void BeginRecording();
    void EndRecording();
    void Tick();
    std::string NextFolder() const;

    CMainThreadQueue& m_queue;
    const SSettings m_settings;
    IScreenRecorderListener* m_pListener = nullptr;
    bool m_bRecording = false;
    bool m_bStopAsked = false;
    std::string m_lastRecording;
    uint64_t m_droppedFrames = 0;
    double m_lastCapture = -1.0;
    std::atomic<uint32_t> m_captured{0};
    // Raised on the main thread when a frame is due, taken by the frame that is read back.
    std::atomic<bool> m_frameDue{false};
    std::mutex m_writerLock;
    std::unique_ptr<CRecordingWriter> m_writer;
    // Ticks and delayed steps ask whether the recorder they were posted by still stands.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
