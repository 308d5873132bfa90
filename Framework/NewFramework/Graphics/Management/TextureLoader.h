#pragma once

#include "Graphics/Management/Texture.h"

#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

class CBaseFileIO;
class CFilePolicy;

enum eTextureLoaderEvent : int32_t
{
    TEXTURE_EVENT_LOADED = 0, // pixels ready to upload, or an empty texture to create
    TEXTURE_EVENT_FAILED = 1,
    TEXTURE_EVENT_UNLOADED = 2,
    TEXTURE_EVENT_QUEUE_EMPTY = 3,    // the texture is null; raised on the loader thread
    TEXTURE_EVENT_ALREADY_LOADED = 4, // raised on the thread that asked for the load
    TEXTURE_EVENT_DATA_UPDATED = 5,
};

// Hears what becomes of textures. Called with the loader's listener lock held: a listener must
// not queue textures or add or remove listeners from inside TextureEvent.
class ITextureLoaderListener
{
public:
    virtual ~ITextureLoaderListener() = default;
    virtual void TextureEvent(eTextureLoaderEvent event, CTexture* texture) = 0;
};

// Turns textures into pixels. Queued textures are decoded in order on the "Tex Loader" thread
// (or at once, for synchronous loads), and the render thread's Process hands each decoded
// texture to the listeners, which upload it. The thread decodes the next texture only after the
// previous one has been handed over, so at most one is uploaded per frame; it sleeps while it
// waits, and ends when the queue is empty (a later queueing starts a new one).
class CTextureLoader
{
public:
    explicit CTextureLoader(CBaseFileIO* fileIO);
    // Stops and joins the loader thread.
    virtual ~CTextureLoader();
    CTextureLoader(const CTextureLoader&) = delete;
    CTextureLoader& operator=(const CTextureLoader&) = delete;

    // Marks the texture queued and appends it; null is ignored. The async form also starts the
    // loader thread when none runs.
    void QueueTexture(CTexture* texture);
    void QueueTextureAsync(CTexture* texture);
    void MarkTextureReady(CTexture* texture);
    // Decodes one texture on the calling thread; false (state failed) when it cannot.
    bool LoadTexture(CTexture* texture, const CFilePolicy& policy);
    bool LoadTextureNow(CTexture* texture);
    eTextureLoadState GetTextureState(const CTexture* texture);
    // The states of many textures under one lock; a null texture's is TEXTURE_STATE_NONE.
    void GetTextureStates(std::span<CTexture* const> textures, std::span<eTextureLoadState> states);

    // Render thread, once a frame while HasQueuedTextures: hands decoded textures to the
    // listeners and drops finished entries.
    void Process();
    bool HasQueuedTextures();
    void CreateEmptyTexture(CTexture* texture);
    void UpdateTextureData(CTexture* texture);
    // Cancels the texture's load, drops it from the queue (unless it is first: the loader thread
    // may be reading it) and reports it unloaded.
    bool RemoveTexture(CTexture* texture);

    void AddListener(ITextureLoaderListener* listener);
    void RemoveListener(ITextureLoaderListener* listener);
    void NotifyListeners(eTextureLoaderEvent event, CTexture* texture);

    // Stops the loader thread after the texture it is decoding; the queue is left as it is.
    void Shutdown();

protected:
    // Hooks for a platform's loader; the queue lock is not held unless said. A loader that
    // overrides them calls Shutdown in its own destructor, before its members go.
    // After a texture joined the queue, on the queueing thread.
    virtual void OnTextureQueued(CTexture* texture) {}
    // First thing on a new loader thread, once it is named.
    virtual void OnThreadStarted() {}
    // Last thing on the loader thread, with the queue lock held (so it must not call the loader):
    // the queue is empty or the loader stops, and a later queueing starts a new thread.
    virtual void OnThreadFinished() {}

private:
    void StartThreadLocked();
    void ThreadMain();
    const CFilePolicy* PolicyFor(int32_t storageLocation) const;
    void SetStateLocked(CTexture* texture, eTextureLoadState state);
    bool FailTexture(CTexture* texture);
    struct SDecodeJob
    {
        std::string path;
        eTextureType type;
    };
    // With the queue lock held: waits out another thread's decode of the texture, then either
    // settles it here (kept pixels, no file type, or the other decode's outcome) or marks it
    // as being decoded by the caller and answers what to read.
    std::optional<SDecodeJob> ClaimLocked(CTexture* texture, std::unique_lock<std::mutex>& lock);
    // Reads and decodes a claimed texture without the lock, then publishes the outcome.
    bool DecodeClaimed(CTexture* texture, const SDecodeJob& job, const CFilePolicy& policy);

    std::thread m_thread;
    bool m_threadActive = false; // a loader thread is running its loop
    bool m_stopping = false;
    // The texture system's locks are taken in this order and never the other way round:
    //   CTextureManager's texture lock -> m_queueLock -> m_listenerLock -> a listener's own lock
    //   (CAssetBag's).
    // The render thread hands textures over with all four held in turn; so nobody calls the
    // texture manager or the loader while holding a listener's lock, or the texture manager while
    // holding the queue lock.
    std::mutex m_queueLock;
    std::mutex m_listenerLock;
    std::condition_variable m_queueChanged;
    std::list<CTexture*> m_queue;
    // Textures whose file some thread is reading, so that two never decode one texture.
    std::vector<const CTexture*> m_decoding;
    std::vector<ITextureLoaderListener*> m_listeners;
    CBaseFileIO* m_fileIO;
};
