// Archive reading from arbitrary bytes: the part stream, libzip's parsing behind it, the index
// and every entry's decompression. The input is mounted whole and as two parts split at a
// point its first byte picks.
#include "Utilities/Compression/ArchivePartSource.h"
#include "Utilities/Compression/ZipArchive.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
constexpr size_t MaxEntriesPerInput = 64;

const std::string& Folder()
{
    static const std::string folder = []
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "skyrally-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return folder;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
}

void ReadEveryEntry(const std::string& path, int32_t parts)
{
    C_ZipArchive archive;
    if (!archive.Init(path, parts, FILE_READ))
        return;
    size_t opened = 0;
    for (const std::string& name : archive.GetEntryNames())
    {
        if (++opened > MaxEntriesPerInput)
            break;
        std::string error;
        std::unique_ptr<IFile> file(archive.OpenFile(name, error));
        if (!file)
            continue;
        std::string text;
        file->ReadString(text);
        if (text.size() != file->GetSize())
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string whole = Folder() + "/whole.jet";
    WriteFile(whole, data, size);
    ReadEveryEntry(whole, 0);

    const std::string split = Folder() + "/split.jet";
    size_t cut = size > 0 ? data[0] * size / 256 : 0;
    WriteFile(ArchivePartName(split, 1), data, cut);
    WriteFile(ArchivePartName(split, 2), data + cut, size - cut);
    ReadEveryEntry(split, 2);
    return 0;
}
