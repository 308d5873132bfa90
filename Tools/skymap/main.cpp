// skymap <maps folder> <asset root>: makes the level files of every map; exits 1 on an error.
#include "SkyMap.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: skymap <maps folder> <asset root>\n");
        return 2;
    }
    std::vector<std::string> errors;
    const bool built = CSkyMap::BuildAll(argv[1], argv[2], errors);
    for (const std::string& error : errors)
        std::fprintf(stderr, "skymap: %s\n", error.c_str());
    return built ? 0 : 1;
}
