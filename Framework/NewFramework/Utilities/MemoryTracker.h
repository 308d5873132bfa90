#pragma once

#include "Platform/AudioListener.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// A byte count, split for display.
struct SMemoryCounter
{
    static SMemoryCounter FromBytes(uint32_t byteCount);

    uint32_t byteCount = 0;
    uint32_t megabytes = 0; // whole MiB
    uint32_t kilobytes = 0; // whole KiB beyond the megabytes
    uint32_t bytes = 0;     // bytes beyond the kilobytes

    bool operator==(const SMemoryCounter&) const = default;
};

// What memory listeners receive.
struct SMemoryReport
{
    SMemoryCounter ram;
    SMemoryCounter textures;
};

class IMemoryTrackerListener
{
public:
    virtual ~IMemoryTrackerListener() = default;
    virtual void MemoryTracker(const SMemoryReport& report) = 0;
};

// Prints each report as one line on standard output.
class CMemoryTrackerTTY : public IMemoryTrackerListener
{
public:
    void MemoryTracker(const SMemoryReport& report) override;

    // "MemoryTracker: RAM (0MB 0KB 0B) TEX (1MB 512KB 0B)"
    static std::string FormatReport(const SMemoryReport& report);
};

enum eMemoryCounter : int32_t
{
    MEMORY_RAM = 0, // nothing feeds it yet
    MEMORY_TEXTURES = 1,
    MEMORY_SOUNDS = 2,
    MEMORY_MUSIC = 3,
    MEMORY_COUNTER_COUNT = 4,
};

// Running byte counts of what the engine has loaded, fed by the loaders' notifications; it never
// reads the system's state itself. The counts may change on any thread (textures come from the
// render thread); reports are made on demand, on the main thread.
class CMemoryTracker : public IAudioListener
{
public:
    // The texture-loader events that move the texture count.
    static constexpr int32_t TextureLoadedEvent = 0;
    static constexpr int32_t TextureUnloadedEvent = 2;

    void AddListener(IMemoryTrackerListener* listener) { m_memoryListeners.push_back(listener); }

    // A texture-loader event with the texture's byte size: loaded adds, unloaded subtracts,
    // other events change nothing. The tracker's texture-loader listener forwards here.
    void CountTextureEvent(int32_t textureEvent, uint32_t byteSize);
    void SoundMemoryEvent(int32_t kind, uint32_t byteCount) override;
    void MusicMemoryEvent(int32_t kind, uint32_t byteCount) override;

    SMemoryCounter GetCounter(eMemoryCounter counter) const;

    // Hands the RAM and texture counts to every listener, in order of registration.
    void Report() const;

private:
    void Count(eMemoryCounter counter, int32_t kind, int32_t addKind, int32_t subtractKind,
               uint32_t byteCount);

    std::vector<IMemoryTrackerListener*> m_memoryListeners;
    std::array<std::atomic<uint32_t>, MEMORY_COUNTER_COUNT> m_byteCounts{};
};
