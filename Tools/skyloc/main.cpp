// skyloc [--test] <Content/Loc folder> <Content/Fonts/fonts.json> <output folder>: builds "Languages.xml" and
// the language files; exits 1 and writes nothing when the sources have problems.
#include "skyloc/LocCompiler.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    SLocCompileOptions options;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--test") == 0)
    {
        options.testTexts = true;
        first = 2;
    }
    if (argc - first != 3)
    {
        std::fprintf(stderr, "usage: skyloc [--test] <loc sources> <font config> <output folder>\n");
        return 2;
    }
    const std::vector<std::string> errors =
        CompileLocalisation(argv[first], argv[first + 1], argv[first + 2], options);
    for (const std::string& error : errors)
        std::fprintf(stderr, "skyloc: %s\n", error.c_str());
    return errors.empty() ? 0 : 1;
}
