#include "Platform/Linux/OpenALAudioData.h"

#include "Platform/Linux/SoundFile.h"
#include "Utilities/Logger.h"

namespace
{
// Effects are short; a header claiming more than this is damaged or not an effect.
constexpr int64_t MaxDecodedBytes = 64ll * 1024 * 1024;
} // namespace

bool MyGetOpenALAudioData(const std::string& path, SOpenALAudioData& data)
{
    CSoundFile file;
    if (!file.Open(path))
        return false;
    const int64_t bytes = file.GetFrameCount() * file.GetBytesPerFrame();
    if (bytes > MaxDecodedBytes)
    {
        SKY_LOG("MyGetOpenALAudioData: %s is too long to decode whole (%lld bytes)", path,
                static_cast<long long>(bytes));
        return false;
    }
    data.samples.assign(static_cast<size_t>(file.GetFrameCount()) * file.GetChannels(), 0);
    // A file shorter than its header says keeps what could be read.
    const int64_t read = file.ReadFrames(data.samples.data(), file.GetFrameCount());
    if (read == 0)
    {
        SKY_LOG("MyGetOpenALAudioData: cannot read the audio of %s", path);
        return false;
    }
    data.samples.resize(static_cast<size_t>(read) * file.GetChannels());
    data.size = static_cast<uint32_t>(read * file.GetBytesPerFrame());
    data.format = file.GetALFormat();
    data.sampleRate = static_cast<int32_t>(file.GetSampleRate());
    return true;
}
