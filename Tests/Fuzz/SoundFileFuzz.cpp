// The sound decoder from arbitrary bytes, written as a file as the sound manager reads one: a
// decoded sound holds whole frames of 16-bit samples in one or two channels, as many bytes as
// it says, at a rate OpenAL takes.
#include "FuzzFolder.h"
#include "Platform/Linux/OpenALAudioData.h"

#include <AL/al.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = (MakeFuzzFolder() / "sound").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    SOpenALAudioData sound;
    if (!MyGetOpenALAudioData(path, sound))
        return 0;
    const size_t channels = sound.format == AL_FORMAT_STEREO16 ? 2 : 1;
    if ((sound.format != AL_FORMAT_MONO16 && sound.format != AL_FORMAT_STEREO16) || sound.samples.empty() ||
        sound.samples.size() % channels != 0 || sound.size != sound.samples.size() * sizeof(int16_t) ||
        sound.sampleRate <= 0)
        std::abort();
    return 0;
}
