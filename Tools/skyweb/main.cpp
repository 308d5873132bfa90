// skyweb: the game's web-API client on the command line.
#include "SkyWeb.h"

#include "Utilities/Logger.h"

#include <cstdio>
#include <iostream>

int main(int argc, char** argv)
{
    // Static, so the pointer handed to the logger stays valid even after main returns.
    static CStderrLogOutput stderrOutput;
    CLogger::GetInstance()->AddOutput(&stderrOutput);
    SSkyWebOptions options;
    std::string error;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Help is recognised only as the sole argument; alongside others, it goes to the parser like
    // the rest.
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h"))
    {
        std::cout << SkyWebUsage();
        return 0;
    }
    if (!ParseSkyWebArguments(arguments, options, error))
    {
        // Errors go to stderr, keeping stdout for requested output.
        std::fprintf(stderr, "skyweb: %s\n%s", error.c_str(), SkyWebUsage().c_str());
        return 2;
    }
    return RunSkyWeb(options, std::cout);
}
