#pragma once

#include "Platform/Linux/LinuxFileIO.h"
#include "Support/TempFolder.h"

#include <cstdlib>
#include <memory>

// The Linux file IO with its documents ("data/skyrally/Documents"), cache ("cache/skyrally")
// and assets ("assets") inside a temporary folder, found the way the game finds them.
struct TestFileIO
{
    TestFileIO()
    {
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
        io = std::make_unique<CLinuxFileIO>();
        io->SetAssetRoot(folder / "assets");
    }

    static std::string DocumentFolder() { return "data/skyrally/Documents/"; }
    static std::string CacheFolder() { return "cache/skyrally/"; }
    static std::string AssetFolder() { return "assets/"; }

    TempFolder folder;
    std::unique_ptr<CLinuxFileIO> io;
};
