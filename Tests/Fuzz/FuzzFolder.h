#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// A fresh folder under the system's temporary folder for the files a target reads.
inline std::filesystem::path MakeFuzzFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "skyrally-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

// The test pack's asset root, laid out and with its maps made as scripts/fuzz does, named by
// SKYRALLY_FUZZ_PACK.
inline std::filesystem::path FuzzPackRoot()
{
    const char* pack = std::getenv("SKYRALLY_FUZZ_PACK");
    if (!pack)
        std::abort();
    return pack;
}

// The documents and the cache go to a fresh folder of the target's own; set before a file IO
// reads where they live.
inline void UseFuzzUserFolders()
{
    const std::filesystem::path folder = MakeFuzzFolder();
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
}
