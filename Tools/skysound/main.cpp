// skysound RECIPES_DIR ASSET_ROOT: renders every *.synth.json of RECIPES_DIR into
// ASSET_ROOT/Assets/Audio/.
#include "Recipe.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Reads each recipe in the folder, renders its outputs and writes them, and goes on after a bad
// recipe or output so that the others still get made. The exit status is 0 when nothing failed, 1
// when something did and 2 for a wrong argument count.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: skysound RECIPES_DIR ASSET_ROOT\n");
        return 2;
    }
    const fs::path target = fs::path(argv[2]) / "Assets" / "Audio";
    std::error_code error;
    fs::create_directories(target, error);
    int failures = 0;
    for (const auto& entry : fs::directory_iterator(argv[1], error))
    {
        const std::string name = entry.path().filename().string();
        // The suffix is 11 characters long; the size test keeps the subtraction from wrapping
        // round on shorter names.
        if (name.size() < 11 || name.compare(name.size() - 11, 11, ".synth.json") != 0)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        SkySound::SRecipe recipe;
        std::string message;
        if (!SkySound::ReadRecipe(text.str(), recipe, message))
        {
            std::fprintf(stderr, "skysound: %s: %s\n", name.c_str(), message.c_str());
            ++failures;
            continue;
        }
        for (const SkySound::SOutput& output : recipe.outputs)
            if (!SkySound::WriteSoundFile((target / output.file).string(),
                                          SkySound::RenderOutput(recipe, output), message))
            {
                std::fprintf(stderr, "skysound: %s: %s\n", name.c_str(), message.c_str());
                ++failures;
            }
    }
    // The iterator's constructor resets the error, so this tells of the recipe folder only. A
    // target folder that could not be made shows up as failed writes.
    if (error)
    {
        std::fprintf(stderr, "skysound: cannot read %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    return failures ? 1 : 0;
}
