#pragma once

#include "IO/File/BaseFileIO.h"

// The file IO of a Linux desktop. Documents live in "$XDG_DATA_HOME/skyrally/Documents"
// (default "~/.local/share/skyrally/Documents"), the cache in "$XDG_CACHE_HOME/skyrally"
// (default "~/.cache/skyrally"), temporary files in "$TMPDIR" (default "/tmp"). The asset
// root is the folder that holds "Assets/"; the launcher sets it.
class CLinuxFileIO : public CBaseFileIO
{
public:
    static constexpr const char* GameFolder = "skyrally";

    CLinuxFileIO();

    // The cache folder's root, for what runs before any file IO exists (the crash log).
    static std::string CacheFolder();

    // Replaces the asset root; call it during start-up, before anything is read.
    void SetAssetRoot(const std::string& folder);
    // Moves the documents and the cache into "<folder>/Documents" and "<folder>/Cache": for a
    // program that must not write into the user's own.
    void SetWritableRoot(const std::string& folder);

    uint64_t GetFreeDiskSpace(const std::string& path) override;
    SFileIOResult CreateEmptyFile(const std::string& name, const CFilePolicy& policy,
                                  uint64_t length) override;
    bool CreateDirectoryForPath(const std::string& path) override;
};
