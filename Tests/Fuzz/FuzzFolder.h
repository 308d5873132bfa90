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
