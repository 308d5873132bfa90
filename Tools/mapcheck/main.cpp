// mapcheck [--asset-root DIR] [--placement TYPE] <map id> [distance ...]: describes a map's path
// and mask as the game loads them, from the data archive when the asset root holds one; with
// --placement, where a tower of the type may stand instead.
#include "MapCheck.h"

#include "Platform/Linux/LinuxFileIO.h"
#include "Utilities/Compression/ZipArchive.h"
#include "Utilities/Logger.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// The result is main's exit code: 2 stands for a bad command line, while 1 is kept for a map that
// could not be described.
int Usage()
{
    std::fprintf(stderr, "usage: mapcheck [--asset-root DIR] [--placement TYPE] <map id> [distance ...]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    std::string root = SKYRALLY_DEFAULT_ASSET_ROOT;
    std::string id;
    std::string placement;
    std::vector<float> distances;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // An option given as the last argument has no value, so it falls through to the checks
        // below and ends in the usage text.
        if (arg == "--asset-root" && i + 1 < argc)
        {
            root = argv[++i];
            continue;
        }
        if (arg == "--placement" && i + 1 < argc)
        {
            placement = argv[++i];
            continue;
        }
        // The first argument without a leading dash is the map id. Later ones are distances, so
        // "-5" is refused before the id but read as the number -5 after it.
        if (id.empty() && !arg.empty() && arg[0] != '-')
        {
            id = arg;
            continue;
        }
        // strtof leaves end at the first character it cannot use: "12.5" ends on the terminator,
        // "12x" stops at the x and is refused. An empty argument would also end on the terminator,
        // hence its own test.
        char* end = nullptr;
        const float distance = std::strtof(arg.c_str(), &end);
        if (id.empty() || arg.empty() || *end != '\0')
            return Usage();
        distances.push_back(distance);
    }
    if (id.empty())
        return Usage();

    // The logger holds the address of this local, so it has to be taken off again before main
    // returns.
    CStderrLogOutput log;
    CLogger::GetInstance()->AddOutput(&log);
    CLinuxFileIO files;
    // The root has to be set before GetFullPath, which builds the archive's path from it.
    files.SetAssetRoot(root);
    const std::string archivePath = files.GetFullPath(eFileLocation::Asset, "Assets/ZLT5.jet");
    C_ZipArchive* archive = std::filesystem::is_regular_file(archivePath)
                                ? files.OpenArchive(archivePath, 0, FILE_READ)
                                : nullptr;
    if (archive)
        files.AssetPolicy.AddPath(CFilePolicy::ENTRY_ARCHIVE, archivePath);
    // The map's mask being in the archive decides only the line printed here; the calls below get
    // the file layer itself, not this flag.
    const bool packed = archive && archive->HasFile(CMapCheck::LevelPath(id) + ".mask");
    std::printf("%s read from %s\n", id.c_str(),
                packed ? ("the data archive " + archivePath).c_str() : root.c_str());
    std::string text;
    const bool described = placement.empty() ? CMapCheck::Describe(files, id, distances, text)
                                             : CMapCheck::DrawPlacement(files, id, placement, text);
    // The text holds the description or the reason for failing, so it goes to stdout or stderr to
    // match.
    std::fputs(text.c_str(), described ? stdout : stderr);
    CLogger::GetInstance()->RemoveOutput(&log);
    return described ? 0 : 1;
}
