// skyart <Content/Art folder> <asset root> [--ultra]: draws the sprite sheets (see SkyArt.h).
// skyart --picture <recipe> <Content/Art folder> <out folder> [--size-folders]: draws one picture in
// the four size classes, as <name>_<CLASS>.png or, with --size-folders, as <CLASS>/<name>.png.
// skyart --textures <recipe folder> <Content/Art folder> <asset root> [--ultra]: draws each recipe
// of the folder as a texture of its own, Assets/Textures/<Class>/<name>.png.
// skyart --resources <recipe folder> <Content/Art folder> <asset root>: draws each recipe of the
// folder once, at two pixels per point, as the loose resource Resources/<name>.png (outside the
// archive): a picture whose size in points is half its size in pixels.
#include "SkyArt.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

namespace
{
int DrawPicture(int argc, char** argv)
{
    const ePictureLayout layout = argc == 6 ? ePictureLayout::CapitalFolders : ePictureLayout::ClassSuffix;
    const std::vector<std::filesystem::path> files = WritePicture(argv[2], argv[3], argv[4], PictureClasses, layout);
    std::printf("skyart: %zu pictures of %s\n", files.size(), argv[2]);
    return 0;
}

// The folder's recipes in name order.
std::vector<std::filesystem::path> RecipesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> recipes;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().string().ends_with(RecipeSuffix))
            recipes.push_back(entry.path());
    std::sort(recipes.begin(), recipes.end());
    return recipes;
}

int DrawTextures(int argc, char** argv)
{
    std::vector<SSizeClass> classes{LowClass, HighClass};
    if (argc == 6)
        classes.push_back(UltraClass);
    const std::vector<std::filesystem::path> recipes = RecipesIn(argv[2]);
    const std::filesystem::path textures = std::filesystem::path(argv[4]) / "Assets" / "Textures";
    for (const std::filesystem::path& recipe : recipes)
        WritePicture(recipe, argv[3], textures, classes, ePictureLayout::ClassFolders);
    std::printf("skyart: %zu textures of %s\n", recipes.size(), argv[2]);
    return 0;
}

int DrawResources(char** argv)
{
    const std::vector<std::filesystem::path> recipes = RecipesIn(argv[2]);
    const std::filesystem::path resources = std::filesystem::path(argv[4]) / "Resources";
    for (const std::filesystem::path& recipe : recipes)
        WritePicture(recipe, argv[3], resources, {HighClass}, ePictureLayout::NameOnly);
    std::printf("skyart: %zu resources of %s\n", recipes.size(), argv[2]);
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
    const bool picture = (argc == 5 || (argc == 6 && std::strcmp(argv[5], "--size-folders") == 0)) &&
                         std::strcmp(argv[1], "--picture") == 0;
    const bool textures = (argc == 5 || (argc == 6 && std::strcmp(argv[5], "--ultra") == 0)) &&
                          std::strcmp(argv[1], "--textures") == 0;
    const bool resources = argc == 5 && std::strcmp(argv[1], "--resources") == 0;
    const bool sheets = argc >= 3 && argc <= 4 && (argc == 3 || std::strcmp(argv[3], "--ultra") == 0);
    if (!picture && !textures && !resources && !sheets)
    {
        std::fprintf(stderr, "usage: skyart <art folder> <asset root> [--ultra]\n"
                             "       skyart --picture <recipe> <art folder> <out folder> [--size-folders]\n"
                             "       skyart --textures <recipe folder> <art folder> <asset root> [--ultra]\n"
                             "       skyart --resources <recipe folder> <art folder> <asset root>\n");
        return 2;
    }
    int status = 0;
    try
    {
        status = picture     ? DrawPicture(argc, argv)
                 : textures  ? DrawTextures(argc, argv)
                 : resources ? DrawResources(argv)
                             : DrawSheets(argc, argv);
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
