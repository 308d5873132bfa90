// skyart <Content/Art folder> <asset root> [--ultra]: draws the sprite sheets (see SkyArt.h).
// skyart --picture <recipe> <Content/Art folder> <out folder>: draws one picture in the four size
// classes.
#include "SkyArt.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

namespace
{
int DrawPicture(char** argv)
{
    const std::vector<std::filesystem::path> files = WritePicture(argv[2], argv[3], argv[4], PictureClasses);
    std::printf("skyart: %zu pictures of %s\n", files.size(), argv[2]);
    return 0;
}

int DrawSheets(int argc, char** argv)
{
    std::vector<SSizeClass> classes{LowClass, HighClass};
    if (argc == 4)
        classes.push_back(UltraClass);
    const size_t sheets = BuildArt(argv[1], argv[2], classes);
    std::printf("skyart: %zu sheets in %zu size classes\n", sheets, classes.size());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const bool picture = argc == 5 && std::strcmp(argv[1], "--picture") == 0;
    if (!picture && (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--ultra") != 0)))
    {
        std::fprintf(stderr, "usage: skyart <art folder> <asset root> [--ultra]\n"
                             "       skyart --picture <recipe> <art folder> <out folder>\n");
        return 2;
    }
    int status = 0;
    try
    {
        status = picture ? DrawPicture(argv) : DrawSheets(argc, argv);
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
