// skyevents: the special events as the game sees them at a moment.
#include "SkyEvents.h"

#include "Utilities/Logger.h"

#include <cstdio>
#include <iostream>

// Exit status is 0 for help, 2 for a bad command line, and otherwise whatever RunSkyEvents
// returns.
int main(int argc, char** argv)
{
    // The logger is given this object's address, so static storage keeps it valid beyond main's
    // scope.
    static CStderrLogOutput stderrOutput;
    CLogger::GetInstance()->AddOutput(&stderrOutput);
    SSkyEventsOptions options;
    // Set before parsing, which receives the same options.
    options.assetRoot = SKYRALLY_DEFAULT_ASSET_ROOT;
    std::string error;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h"))
    {
        std::cout << SkyEventsUsage();
        return 0;
    }
    if (!ParseSkyEventsArguments(arguments, options, error))
    {
        std::fprintf(stderr, "skyevents: %s\n%s", error.c_str(), SkyEventsUsage().c_str());
        return 2;
    }
    return RunSkyEvents(options, std::cout);
}
