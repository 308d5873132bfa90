/*
 * Records the game as numbered PNG files, one folder for each recording. Control runs through the
 * main-thread queue: starts and stops are posted with a delay, and Tick posts itself again while
 * recording, raising m_frameDue whenever a capture is due. BeforePresent takes that flag, reads
 * the framebuffer and passes the pixels to CRecordingWriter, whose own thread shrinks and writes
 * them. m_writerLock guards the writer pointer wherever frames, ticks, starts and ends meet.
 * Ending waits for the queued frames before the listener is told.
 */
#include "Platform/ScreenRecorder.h"

#include "Graphics/FrameCapture.h"
#include "Graphics/PngWriter.h"
#include "Platform/Core.h"
#include "Platform/MainThreadQueue.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <SDL.h>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace
{
// Each 2 x 2 block of the frame becomes one pixel, opaque as the screen shows it.
std::vector<uint8_t> HalveFrame(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
                                uint32_t& halfWidth, uint32_t& halfHeight)
{
    // Halving rounds down, so a width of 5 gives 2 and the last column is left out; a width of 1
    // stays 1.
    halfWidth = std::max(1u, width / 2);
    halfHeight = std::max(1u, height / 2);
    std::vector<uint8_t> half(static_cast<size_t>(halfWidth) * halfHeight * 4);
    for (uint32_t y = 0; y < halfHeight; ++y)
        for (uint32_t x = 0; x < halfWidth; ++x)
            for (uint32_t c = 0; c < 3; ++c)
            {
                uint32_t sum = 0;
                for (uint32_t dy = 0; dy < 2; ++dy)
                    for (uint32_t dx = 0; dx < 2; ++dx)
                    {
                        // The clamp matters only for a frame one pixel wide or high, where the
                        // same column or row is read twice.
                        const uint32_t sx = std::min(width - 1, x * 2 + dx);
                        const uint32_t sy = std::min(height - 1, y * 2 + dy);
                        sum += rgba[(static_cast<size_t>(sy) * width + sx) * 4 + c];
                    }
                // Four bytes add up to at most 1020, so the average fits a byte. It rounds down:
                // 10, 20, 30 and 41 give 25.
                half[(static_cast<size_t>(y) * halfWidth + x) * 4 + c] = static_cast<uint8_t>(sum / 4);
            }
    for (size_t alpha = 3; alpha < half.size(); alpha += 4)
        half[alpha] = 255;
    return half;
}
} // namespace

CRecordingWriter::CRecordingWriter(std::string folder, size_t capacity)
    : m_folder(std::move(folder)), m_capacity(std::max<size_t>(capacity, 1))
{
    // The thread starts in the body, once the folder and the capacity are set. The capacity is at
    // least 1, because with 0 the queue would count as full and refuse every frame.
    m_thread = std::thread(&CRecordingWriter::Run, this);
}

// Frames still queued are written before the join returns, as Run leaves its loop only when the
// queue is empty.
CRecordingWriter::~CRecordingWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

// Never waits for the disk: when the queue is full the new frame is dropped and counted. A buffer
// whose size does not match, such as anything but 16 bytes for 2 x 2, is refused without being
// counted.
bool CRecordingWriter::Push(uint32_t width, uint32_t height, std::vector<uint8_t> rgba)
{
    if (width == 0 || height == 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_failed || m_stopping || m_frames.size() >= m_capacity)
        {
            ++m_dropped;
            return false;
        }
        m_frames.push_back({width, height, std::move(rgba)});
    }
    m_changed.notify_all();
    return true;
}

void CRecordingWriter::Finish()
{
    std::unique_lock<std::mutex> lock(m_lock);
    // An empty queue is not enough, because the last frame may have been taken out and still be on
    // its way to disk; m_busy covers that gap. A failure also ends the wait.
    m_changed.wait(lock, [this] { return m_failed || (m_frames.empty() && !m_busy); });
}

void CRecordingWriter::Run()
{
    CCore::SetThreadName("Rec Writer");
    uint64_t index = 0;
    std::unique_lock<std::mutex> lock(m_lock);
    while (true)
    {
        m_changed.wait(lock, [this] { return m_stopping || !m_frames.empty(); });
        // Waking with nothing queued means the writer is stopping.
        if (m_frames.empty())
            break;
        SFrame frame = std::move(m_frames.front());
        m_frames.pop_front();
        m_busy = true;
        // The lock is released while writing, so Push can go on adding frames during slow disk
        // work.
        lock.unlock();
        // Numbers are given out here rather than in Push, so dropped frames leave no gaps in the
        // file names.
        const bool written = Write(frame, index++);
        lock.lock();
        m_busy = false;
        if (!written)
        {
            // One failed write ends the work: the queue is emptied and Push refuses everything
            // from then on.
            m_failed = true;
            m_frames.clear();
        }
        m_changed.notify_all();
    }
}

bool CRecordingWriter::Write(const SFrame& frame, uint64_t index)
{
    uint32_t width = 0;
    uint32_t height = 0;
    const std::vector<uint8_t> half = HalveFrame(frame.width, frame.height, frame.rgba, width, height);
    const std::string path =
        StringHelper::Format("%s/frame_%05llu.png", m_folder, static_cast<unsigned long long>(index));
    if (WritePNG(path, width, height, half.data()))
    {
        ++m_written;
        return true;
    }
    SKY_LOG("Error during recording: (%d) %s : %s.", -5803, "The frame could not be written", path);
    return false;
}

CScreenRecorder::CScreenRecorder(CMainThreadQueue& queue, SSettings settings)
    : m_queue(queue), m_settings(std::move(settings))
{
}

// Queued callbacks hold weak pointers to m_alive and do nothing once it has gone with this object.
// Resetting the writer joins its thread, so this can wait for frames still being written.
CScreenRecorder::~CScreenRecorder()
{
    *m_alive = false;
    std::lock_guard<std::mutex> lock(m_writerLock);
    m_writer.reset();
}

void CScreenRecorder::StartRecording()
{
    // The previous recording is forgotten at once, even if this start fails later.
    m_lastRecording.clear();
    std::weak_ptr<bool> alive = m_alive;
    m_queue.PostAfter(StartDelay,
                      [this, alive]
                      {
                          if (!alive.expired())
                              BeginRecording();
                      });
}

void CScreenRecorder::StopRecording()
{
    if (!m_bRecording || m_bStopAsked)
        return;
    m_bStopAsked = true;
    std::weak_ptr<bool> alive = m_alive;
    m_queue.PostAfter(StopDelay,
                      [this, alive]
                      {
                          // Checked again because a failed write may have ended the recording
                          // during the delay.
                          if (!alive.expired() && m_bRecording)
                              EndRecording();
                      });
}

std::string CScreenRecorder::NextFolder() const
{
    int64_t last = 0;
    std::error_code error;
    // With the error code overload, a missing root gives an empty loop instead of an exception,
    // and the first folder is then 1.
    for (const auto& entry : std::filesystem::directory_iterator(m_settings.root, error))
    {
        const std::string name = entry.path().filename().string();
        int64_t number = 0;
        const auto parsed = std::from_chars(name.data(), name.data() + name.size(), number);
        // Only names that are numbers to the last character count: with 3, 12 and 40a present, the
        // next folder is 13.
        if (parsed.ec == std::errc() && parsed.ptr == name.data() + name.size())
            last = std::max(last, number);
    }
    return (std::filesystem::path(m_settings.root) / std::to_string(last + 1)).string();
}

void CScreenRecorder::BeginRecording()
{
    // A failed start is reported as an ended recording, which is what clears the listener's
    // pending start.
    auto fail = [this](int32_t code, const std::string& description, const std::string& reason)
    {
        SKY_LOG("Error starting recording: (%d) %s : %s.", code, description, reason);
        if (m_pListener)
            m_pListener->OnRecordingEnded();
    };
    if (m_settings.refuse)
        return fail(-5801, "The user declined application recording", "recording was refused");
    if (m_settings.root.empty())
        return fail(-5803, "No folder for recordings", "the cache folder is unknown");
    const std::string folder = NextFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return fail(-5803, "The recording folder could not be made", folder + ": " + error.message());
    {
        std::lock_guard<std::mutex> lock(m_writerLock);
        m_writer = std::make_unique<CRecordingWriter>(folder, m_settings.queueCapacity);
    }
    m_bRecording = true;
    m_bStopAsked = false;
    m_captured = 0;
    m_droppedFrames = 0;
    // A negative time means nothing has been captured yet, so the Tick below asks for the first
    // frame immediately.
    m_lastCapture = -1.0;
    Tick();
    if (m_pListener)
        m_pListener->OnRecordingStarted();
}

void CScreenRecorder::Tick()
{
    if (!m_bRecording)
        return;
    bool failed = false;
    {
        std::lock_guard<std::mutex> lock(m_writerLock);
        failed = m_writer && m_writer->HasFailed();
    }
    if (failed)
        return EndRecording();
    const double now = m_queue.GetTime();
    // The small tolerance keeps rounding in the clock from pushing a capture to a later tick. Once
    // MaxFrames is reached, the recording stays open but asks for no more frames.
    if (m_captured < MaxFrames && (m_lastCapture < 0.0 || now - m_lastCapture >= CaptureInterval - 1e-9))
    {
        m_lastCapture = now;
        m_frameDue = true;
    }
    std::weak_ptr<bool> alive = m_alive;
    m_queue.Post(
        [this, alive]
        {
            if (!alive.expired())
                Tick();
        });
}

void CScreenRecorder::EndRecording()
{
    m_bRecording = false;
    m_bStopAsked = false;
    m_frameDue = false;
    // The writer is moved out under the lock and finished outside it, so SubmitFrame finds no
    // writer and returns instead of waiting for the disk.
    std::unique_ptr<CRecordingWriter> writer;
    {
        std::lock_guard<std::mutex> lock(m_writerLock);
        writer = std::move(m_writer);
    }
    if (writer)
    {
        writer->Finish();
        // Read after Finish and before the writer is destroyed at the end of this function.
        m_droppedFrames = writer->GetDropped();
        if (writer->HasFailed())
            SKY_LOG("The recording in %s could not be written; there is no recording", writer->GetFolder());
        else
            m_lastRecording = writer->GetFolder();
    }
    if (m_pListener)
        m_pListener->OnRecordingEnded();
}

void CScreenRecorder::ShowLastRecording()
{
    if (m_lastRecording.empty())
        return;
    std::weak_ptr<bool> alive = m_alive;
    m_queue.Post(
        [this, alive]
        {
            if (alive.expired())
                return;
            // The listener hears of the preview first, because the message box blocks until the
            // player closes it.
            const std::string text = "The recording is in " + m_lastRecording;
            if (m_pListener)
                m_pListener->OnRecorderPreviewShown();
            if (m_settings.headless)
                SKY_LOG("%s", text);
            else
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Recording", text.c_str(), nullptr);
            // Headless nobody closes it: it goes on the next frame.
            m_queue.Post(
                [this, alive]
                {
                    if (!alive.expired() && m_pListener)
                        m_pListener->OnRecorderPreviewDismissed();
                });
        });
}

void CScreenRecorder::SubmitFrame(uint32_t width, uint32_t height, std::vector<uint8_t> rgba)
{
    std::lock_guard<std::mutex> lock(m_writerLock);
    if (!m_writer || m_captured >= MaxFrames)
        return;
    // Counted before the push, so frames the writer drops also use up the MaxFrames allowance.
    ++m_captured;
    m_writer->Push(width, height, std::move(rgba));
}

bool CScreenRecorder::ReadsNextFrame()
{
    // Only looks at the flag; BeforePresent is what clears it.
    return m_frameDue;
}

// Exchanging the flag gives one read at most for each request. A request that meets an empty
// drawable is used up, and the next one comes from a later Tick.
void CScreenRecorder::BeforePresent(uint32_t, uint32_t width, uint32_t height)
{
    // An empty drawable has nothing to read.
    if (m_frameDue.exchange(false) && width > 0 && height > 0)
        SubmitFrame(width, height, ReadFramebufferPixels(width, height));
}
