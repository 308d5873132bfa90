// skyart <Content/Art folder> <asset root> [--ultra]: draws the sprite sheets (see SkyArt.h).
#include "SkyArt.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--ultra") != 0))
    {
        std::fprintf(stderr, "usage: skyart <art folder> <asset root> [--ultra]\n");
        return 2;
    }
    std::vector<SSizeClass> classes{LowClass, HighClass};
    if (argc == 4)
        classes.push_back(UltraClass);
    int status = 0;
    try
    {
        const size_t sheets = BuildArt(argv[1], argv[2], classes);
        std::printf("skyart: %zu sheets in %zu size classes\n", sheets, classes.size());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "skyart: %s\n", e.what());
        status = 1;
    }
    // Cairo and fontconfig keep font caches for the process; let them go so that leak checks
    // of sanitizer builds see only our own memory.
    cairo_debug_reset_static_data();
    FcFini();
    return status;
}
