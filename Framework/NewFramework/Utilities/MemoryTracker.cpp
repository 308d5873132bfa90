/*
 * Keeps one atomic byte count per kind of memory and reports two of them. The texture, sound and
 * music events all end in Count, each naming which event kind adds and which subtracts. Report
 * splits the RAM and texture counts into units and passes them to the listeners; the sound and
 * music counts are read through GetCounter.
 */
#include "Utilities/MemoryTracker.h"

#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <cstdio>
#include <limits>

// The parts add up to the byte count again: 3670530 gives 3 MB, 512 KB and 514 bytes.
SMemoryCounter SMemoryCounter::FromBytes(uint32_t byteCount)
{
    SMemoryCounter counter;
    counter.byteCount = byteCount;
    counter.megabytes = byteCount / 1048576;
    counter.kilobytes = (byteCount / 1024) % 1024;
    counter.bytes = byteCount % 1024;
    return counter;
}

std::string CMemoryTrackerTTY::FormatReport(const SMemoryReport& report)
{
    return StringHelper::Format("MemoryTracker: RAM (%dMB %dKB %dB) TEX (%dMB %dKB %dB)",
                                report.ram.megabytes, report.ram.kilobytes, report.ram.bytes,
                                report.textures.megabytes, report.textures.kilobytes, report.textures.bytes);
}

void CMemoryTrackerTTY::MemoryTracker(const SMemoryReport& report)
{
    std::printf("%s\n", FormatReport(report).c_str());
    std::fflush(stdout);
}

void CMemoryTracker::CountTextureEvent(int32_t textureEvent, uint32_t byteSize)
{
    Count(MEMORY_TEXTURES, textureEvent, TextureLoadedEvent, TextureUnloadedEvent, byteSize);
}

void CMemoryTracker::SoundMemoryEvent(int32_t kind, uint32_t byteCount)
{
    Count(MEMORY_SOUNDS, kind, AUDIO_MEMORY_LOADED, AUDIO_MEMORY_RELEASED, byteCount);
}

void CMemoryTracker::MusicMemoryEvent(int32_t kind, uint32_t byteCount)
{
    Count(MEMORY_MUSIC, kind, AUDIO_MEMORY_LOADED, AUDIO_MEMORY_RELEASED, byteCount);
}

void CMemoryTracker::Count(eMemoryCounter counter, int32_t kind, int32_t addKind, int32_t subtractKind,
                           uint32_t byteCount)
{
    if (kind != addKind && kind != subtractKind)
        return;
    // Counts saturate: a release of something loaded before the tracker existed must not wrap
    // the count round to 4 GiB.
    std::atomic<uint32_t>& total = m_byteCounts[counter];
    uint32_t current = total.load();
    uint32_t next;
    do
    {
        // Both branches compare before they calculate, since the unsigned sum or difference would
        // already have wrapped afterwards.
        if (kind == addKind)
            next = byteCount > std::numeric_limits<uint32_t>::max() - current
                       ? std::numeric_limits<uint32_t>::max()
                       : current + byteCount;
        else
            next = byteCount > current ? 0 : current - byteCount;
    } while (!total.compare_exchange_weak(current, next));
    // A failed exchange reloads current and the loop recalculates; after success current holds the
    // count that was replaced. Releasing 150 with 100 held therefore stores 0 and logs 100.
    if (kind == subtractKind && byteCount > current)
        SKY_LOG("Memory counter %d released %u bytes but held %u", static_cast<int32_t>(counter), byteCount,
                current);
}

SMemoryCounter CMemoryTracker::GetCounter(eMemoryCounter counter) const
{
    return SMemoryCounter::FromBytes(m_byteCounts[counter].load());
}

void CMemoryTracker::Report() const
{
    // The two counts are loaded one after the other, so a change in between may show in only one.
    const SMemoryReport report{GetCounter(MEMORY_RAM), GetCounter(MEMORY_TEXTURES)};
    for (IMemoryTrackerListener* listener : m_memoryListeners)
        listener->MemoryTracker(report);
}
