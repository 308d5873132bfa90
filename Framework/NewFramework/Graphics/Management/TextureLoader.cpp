/*
 * Carries a texture from the queue through decoding to the listeners, tracking progress in its
 * load state. The queue, the decode claims and the stop flag share one mutex, and one condition
 * variable wakes waiters whenever any of them may have changed. Both the loader thread and
 * synchronous loads go through ClaimLocked, then DecodeClaimed, which reads the file unlocked and
 * publishes under the lock. A decoded entry stays at the front of the queue until Process reports
 * and erases it, and that lets the thread move on.
 */
#include "Graphics/Management/TextureLoader.h"

#include "Graphics/Management/ImageFormats/JPEGLoader.h"
#include "Graphics/Management/ImageFormats/JPNGLoader.h"
#include "Graphics/Management/ImageFormats/PNGLoader.h"
#include "Graphics/Management/ImageFormats/PVRLoader.h"
#include "IO/File/BaseFileIO.h"
#include "Platform/Core.h"
#include "Platform/CrashReporter.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// One decode's result. Null pixels mean failure; otherwise the receiver owns the buffer and
// releases it with free. pvrType stays 0 for the other formats.
struct SDecoded
{
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t size = 0;
    uint32_t pvrType = 0;
};

SDecoded Decode(CBaseFileIO* fileIO, const std::string& path, eTextureType type, const CFilePolicy& policy)
{
    SDecoded out;
    switch (type)
    {
    case TEXTURE_TYPE_PNG:
        out.pixels = load_png(fileIO, path, policy, &out.width, &out.height);
        // The PNG reader reports no byte count, so it is worked out at four bytes a pixel: 64 x 32
        // gives 8192.
        out.size = static_cast<uint32_t>(out.width) * static_cast<uint32_t>(out.height) * 4;
        break;
    case TEXTURE_TYPE_PVR:
        out.pixels = LoadPVRTexture(path, &out.width, &out.height, &out.pvrType, &out.size);
        break;
    case TEXTURE_TYPE_JPG:
        out.pixels = LoadJPEGTexture(fileIO, path, policy, &out.width, &out.height, &out.size);
        break;
    case TEXTURE_TYPE_JPNG:
        out.pixels = LoadJPNGTexture(fileIO, path, &out.width, &out.height, &out.size);
        break;
    default:
        break;
    }
    return out;
}

// Colour times alpha, for textures drawn with premultiplied blending.
void Premultiply(uint8_t* pixels, uint32_t size)
{
    // The bound skips an incomplete last pixel. Alpha itself is unchanged, and the division rounds
    // down: colour 200 with alpha 128 becomes 25600 / 255 = 100.
    for (uint32_t i = 0; i + 3 < size; i += 4)
        for (int c = 0; c < 3; ++c)
            pixels[i + c] = static_cast<uint8_t>(pixels[i + c] * pixels[i + 3] / 255);
}
} // namespace

CTextureLoader::CTextureLoader(CBaseFileIO* fileIO) : m_fileIO(fileIO) {}

CTextureLoader::~CTextureLoader()
{
    Shutdown();
}

// Can be called twice, as happens when a derived destructor calls it before the base one: the
// second call finds nothing to join. m_stopping is never cleared, so no thread starts afterwards.
void CTextureLoader::Shutdown()
{
    {
        // Setting the flag under the lock keeps it from falling between the thread's test of
        // m_stopping and its wait, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_stopping = true;
    }
    m_queueChanged.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// The caller holds m_queueLock. The notify wakes both the loader thread's wait and any ClaimLocked
// waiting for another decode.
void CTextureLoader::SetStateLocked(CTexture* texture, eTextureLoadState state)
{
    texture->m_loadState = state;
    m_queueChanged.notify_all();
}

void CTextureLoader::QueueTexture(CTexture* texture)
{
    if (!texture)
        return;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_queue.push_back(texture);
        SetStateLocked(texture, TEXTURE_STATE_QUEUED);
    }
    // Called after the lock is released, so an override may call back into the loader.
    OnTextureQueued(texture);
}

void CTextureLoader::QueueTextureAsync(CTexture* texture)
{
    if (!texture)
        return;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_queue.push_back(texture);
        SetStateLocked(texture, TEXTURE_STATE_QUEUED);
        // Under the same lock as the push: a running thread either sees the new entry before it
        // leaves its loop, or has already cleared m_threadActive and is replaced here. No entry is
        // stranded between the two.
        StartThreadLocked();
    }
    OnTextureQueued(texture);
}

void CTextureLoader::StartThreadLocked()
{
    if (m_threadActive || m_stopping)
        return;
    // A thread that found the queue empty has left its loop under this lock and only returns.
    if (m_thread.joinable())
        m_thread.join();
    // Set here and not by the new thread, so a second queueing before that thread gets going does
    // not start another.
    m_threadActive = true;
    m_thread = std::thread(&CTextureLoader::ThreadMain, this);
}

void CTextureLoader::ThreadMain()
{
    CCrashReporter::PrepareThread();
    CCore::SetThreadName("Tex Loader");
    CCore::SetThreadID(THREAD_TEX_LOADER);
    OnThreadStarted();
    std::unique_lock<std::mutex> lock(m_queueLock);
    // With A and B queued, A is decoded and becomes LOADED but remains first, so the thread waits.
    // Process erases A and notifies; the thread then finds B in front. Every wake-up tests the
    // stop flag and the front entry afresh.
    while (!m_stopping && !m_queue.empty())
    {
        CTexture* first = m_queue.front();
        // A texture being decoded by a synchronous load still has the state QUEUED, so the state
        // alone does not show that it is taken.
        const bool claimed = std::find(m_decoding.begin(), m_decoding.end(), first) != m_decoding.end();
        if (first->m_loadState != TEXTURE_STATE_QUEUED || claimed)
        {
            // Waits for the render thread to hand the texture over (or for a stop).
            m_queueChanged.wait(lock);
            continue;
        }
        const CFilePolicy* policy = PolicyFor(first->m_storageLocation);
        if (!policy)
        {
            // FailTexture takes the queue lock itself, and the mutex is not recursive.
            lock.unlock();
            FailTexture(first);
            lock.lock();
            continue;
        }
        // Claimed before the lock is dropped, so a synchronous load of the same texture waits for
        // this decode instead of running its own.
        const std::optional<SDecodeJob> job = ClaimLocked(first, lock);
        lock.unlock();
        if (job)
            DecodeClaimed(first, *job, *policy);
        lock.lock();
    }
    // Raised with the queue lock still held, so a listener must not call anything here that takes
    // it.
    if (!m_stopping)
        NotifyListeners(TEXTURE_EVENT_QUEUE_EMPTY, nullptr);
    CCore::ClearThreadID();
    OnThreadFinished();
    m_threadActive = false;
}

// Null for any location outside these four; ThreadMain then fails the texture.
const CFilePolicy* CTextureLoader::PolicyFor(int32_t storageLocation) const
{
    switch (static_cast<eFileLocation>(storageLocation))
    {
    case eFileLocation::Document:
        return &m_fileIO->DocumentPolicy;
    case eFileLocation::Cache:
        return &m_fileIO->CachePolicy;
    case eFileLocation::Asset:
        return &m_fileIO->AssetPolicy;
    case eFileLocation::External:
        return &m_fileIO->ExternalPolicy;
    default:
        return nullptr;
    }
}

bool CTextureLoader::FailTexture(CTexture* texture)
{
    SKY_LOG("Texture '%s' is in storage location %d, which has no file policy", texture->m_name,
            texture->m_storageLocation);
    std::lock_guard<std::mutex> lock(m_queueLock);
    SetStateLocked(texture, TEXTURE_STATE_FAILED);
    return false;
}

// Reads through the Asset policy whatever the texture's m_storageLocation says.
bool CTextureLoader::LoadTextureNow(CTexture* texture)
{
    return LoadTexture(texture, m_fileIO->AssetPolicy);
}

// Leaves the queue alone: if the texture is also queued, its entry stays there for Process to
// report.
bool CTextureLoader::LoadTexture(CTexture* texture, const CFilePolicy& policy)
{
    std::unique_lock<std::mutex> lock(m_queueLock);
    const std::optional<SDecodeJob> job = ClaimLocked(texture, lock);
    if (!job)
        return texture->m_loadState == TEXTURE_STATE_LOADED;
    lock.unlock();
    return DecodeClaimed(texture, *job, policy);
}

std::optional<CTextureLoader::SDecodeJob> CTextureLoader::ClaimLocked(CTexture* texture,
                                                                      std::unique_lock<std::mutex>& lock)
{
    bool waited = false;
    while (std::find(m_decoding.begin(), m_decoding.end(), texture) != m_decoding.end())
    {
        // Releases the lock while waiting, which the other thread needs to publish its outcome.
        m_queueChanged.wait(lock);
        waited = true;
    }
    // Another thread has just decoded it: its outcome stands.
    if (waited)
        return std::nullopt;
    // Pixels kept from an earlier decode are offered again without reading the file.
    if (texture->m_keepPixels && texture->m_pixels)
    {
        SetStateLocked(texture, TEXTURE_STATE_LOADED);
        return std::nullopt;
    }
    if (texture->m_type < TEXTURE_TYPE_PNG || texture->m_type > TEXTURE_TYPE_EMPTY)
    {
        SKY_LOG("CTextureLoader::LoadTexture No File Type Supplied: %s", texture->m_path);
        SetStateLocked(texture, TEXTURE_STATE_FAILED);
        return std::nullopt;
    }
    m_decoding.push_back(texture);
    // Path and type are copied under the lock, so the unlocked decode does not read them from the
    // texture.
    return SDecodeJob{texture->m_path, texture->m_type};
}

bool CTextureLoader::DecodeClaimed(CTexture* texture, const SDecodeJob& job, const CFilePolicy& policy)
{
    SDecoded decoded;
    if (job.type == TEXTURE_TYPE_EMPTY)
        SKY_LOG("Texture '%s' has no pixels to decode", texture->m_name);
    else if (!m_fileIO->FileExists(job.path, policy))
        SKY_LOG("Texture file '%s' does not exist", job.path);
    else
        decoded = Decode(m_fileIO, job.path, job.type, policy);
    const uint32_t pixelCount = static_cast<uint32_t>(decoded.width) * static_cast<uint32_t>(decoded.height);
    // Only four-byte pixels are premultiplied. For 64 x 32 = 2048 pixels, 8192 bytes give 4 and
    // pass, while 6144 give 3 and are left alone. The zero test guards the division.
    if (decoded.pixels && texture->m_premultiply && pixelCount != 0 && decoded.size / pixelCount == 4)
        Premultiply(decoded.pixels, decoded.size);

    std::lock_guard<std::mutex> lock(m_queueLock);
    // The claim ends under the same lock that publishes the state, so a woken waiter sees both.
    // ClaimLocked must have added the entry, since erasing the end iterator is undefined.
    m_decoding.erase(std::find(m_decoding.begin(), m_decoding.end(), texture));
    if (!decoded.pixels)
    {
        SetStateLocked(texture, TEXTURE_STATE_FAILED);
        return false;
    }
    texture->m_width = static_cast<uint32_t>(decoded.width);
    texture->m_height = static_cast<uint32_t>(decoded.height);
    texture->m_dataSize = decoded.size;
    texture->m_compressedFormat = job.type == TEXTURE_TYPE_PVR ? decoded.pvrType : 0;
    // The old buffer is freed only once a new one exists; a failed decode leaves the earlier
    // pixels and size in place.
    std::free(texture->m_pixels);
    texture->m_pixels = decoded.pixels;
    // Written last: a reader without the lock that sees LOADED also sees the fields set above.
    SetStateLocked(texture, TEXTURE_STATE_LOADED);
    return true;
}

eTextureLoadState CTextureLoader::GetTextureState(const CTexture* texture)
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return texture->m_loadState;
}

void CTextureLoader::GetTextureStates(std::span<CTexture* const> textures,
                                      std::span<eTextureLoadState> states)
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    // Stops at the shorter span; states beyond it keep their values.
    for (size_t i = 0; i < textures.size() && i < states.size(); ++i)
        states[i] = textures[i] ? textures[i]->m_loadState : TEXTURE_STATE_NONE;
}

void CTextureLoader::MarkTextureReady(CTexture* texture)
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    SetStateLocked(texture, TEXTURE_STATE_READY);
}

// Listeners are called with the queue lock held, so they must not call back into methods that take
// it.
void CTextureLoader::Process()
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    bool removed = false;
    for (auto it = m_queue.begin(); it != m_queue.end();)
    {
        CTexture* texture = *it;
        switch (texture->m_loadState)
        {
        case TEXTURE_STATE_QUEUED:
            ++it;
            continue;
        case TEXTURE_STATE_LOADED:
            texture->m_loadState = TEXTURE_STATE_READY;
            NotifyListeners(TEXTURE_EVENT_LOADED, texture);
            break;
        // Reached when the texture was marked ready while queued, or by the second entry of a
        // texture queued twice, whose first entry has just turned it READY.
        case TEXTURE_STATE_READY:
            NotifyListeners(TEXTURE_EVENT_LOADED, texture);
            break;
        case TEXTURE_STATE_FAILED:
            NotifyListeners(TEXTURE_EVENT_FAILED, texture);
            break;
        // Dropped without an event, as RemoveTexture has already reported the unloading.
        case TEXTURE_STATE_CANCELLED:
            break;
        default:
            SKY_LOG("Unhandled texture state, potential memory leaks and thread locks ahoy!");
            ++it;
            continue;
        }
        it = m_queue.erase(it);
        removed = true;
    }
    // The states above are written without a notify, so this is what wakes the loader thread to
    // look at the new front entry.
    if (removed)
        m_queueChanged.notify_all();
}

bool CTextureLoader::HasQueuedTextures()
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return !m_queue.empty();
}

// Bypasses the queue and the decoding; the event is raised on the calling thread.
void CTextureLoader::CreateEmptyTexture(CTexture* texture)
{
    MarkTextureReady(texture);
    NotifyListeners(TEXTURE_EVENT_LOADED, texture);
}

void CTextureLoader::UpdateTextureData(CTexture* texture)
{
    NotifyListeners(TEXTURE_EVENT_DATA_UPDATED, texture);
}

bool CTextureLoader::RemoveTexture(CTexture* texture)
{
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        SetStateLocked(texture, TEXTURE_STATE_CANCELLED);
        if (m_queue.size() > 1)
        {
            // Removing A from A, B, A leaves A, B. The remaining first entry is still read by
            // Process, so the texture must stay alive until it is dropped there.
            auto keepFirst = m_queue.front() == texture ? std::next(m_queue.begin()) : m_queue.begin();
            m_queue.erase(std::remove(keepFirst, m_queue.end(), texture), m_queue.end());
        }
    }
    NotifyListeners(TEXTURE_EVENT_UNLOADED, texture);
    return true;
}

void CTextureLoader::AddListener(ITextureLoaderListener* listener)
{
    std::lock_guard<std::mutex> lock(m_listenerLock);
    m_listeners.push_back(listener);
}

// Waits for an event being delivered on another thread, so once this returns the listener gets no
// more calls. A listener added twice is removed entirely.
void CTextureLoader::RemoveListener(ITextureLoaderListener* listener)
{
    std::lock_guard<std::mutex> lock(m_listenerLock);
    std::erase(m_listeners, listener);
}

void CTextureLoader::NotifyListeners(eTextureLoaderEvent event, CTexture* texture)
{
    std::lock_guard<std::mutex> lock(m_listenerLock);
    for (ITextureLoaderListener* listener : m_listeners)
        listener->TextureEvent(event, texture);
}
