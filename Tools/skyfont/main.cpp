// skyfont <fonts.json> <TrueType file> <output folder>: renders the game's font atlases and
// their ".fnt" definitions into "<output>/<Class>/"; exits 1 on any problem.
#include "skyfont/FontBaker.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: skyfont <fonts.json> <font.ttf> <output folder>\n");
        return 2;
    }
    SFontConfig config;
    std::string error;
    if (!ReadFontConfig(argv[1], config, error))
    {
        std::fprintf(stderr, "skyfont: %s\n", error.c_str());
        return 1;
    }
    const std::vector<std::string> errors = BakeFonts(config, argv[2], argv[3]);
    for (const std::string& problem : errors)
        std::fprintf(stderr, "skyfont: %s\n", problem.c_str());
    return errors.empty() ? 0 : 1;
}
