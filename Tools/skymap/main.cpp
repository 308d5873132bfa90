// skymap <maps folder> <asset root> [--palette FILE]: makes the level files of every map, and with
// the palette of the art sources its map sheet; exits 1 on an error.
#include "SkyMap.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const bool withPalette = argc == 5 && std::string(argv[3]) == "--palette";
    if (argc != 3 && !withPalette)
    {
        std::fprintf(stderr, "usage: skymap <maps folder> <asset root> [--palette FILE]\n");
        return 2;
    }
    std::vector<std::string> errors;
    const bool built = CSkyMap::BuildAll(argv[1], argv[2], errors, withPalette ? argv[4] : "");
    for (const std::string& error : errors)
        std::fprintf(stderr, "skymap: %s\n", error.c_str());
    return built ? 0 : 1;
}
