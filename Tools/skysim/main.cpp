// skysim [--asset-root DIR] [--map ID] [--difficulty NAME | --modes A,B,...] [--wave SPEC]
//        [--round N] [--rounds A-B] [--pop-every S] [--seconds S] [--seed N] [--reverse]
//        [--cache-weapons] [--place TYPE@X,Y ...] [--script FILE]
#include "SkySim.h"

#include "Utilities/Logger.h"

int main(int argc, char** argv)
{
    SSkySimOptions options;
    options.AssetRoot = SKYRALLY_DEFAULT_ASSET_ROOT;
    std::string error;
    if (!ParseSkySimArguments(std::vector<std::string>(argv + 1, argv + argc), options, error))
    {
        std::fprintf(stderr,
                     "skysim: %s\nusage: skysim [--asset-root DIR] [--map ID] [--difficulty NAME | --modes "
                     "A,B,...] [--wave SPEC] [--round N] [--rounds A-B] [--pop-every S] [--seconds S] "
                     "[--seed N] [--reverse] [--cache-weapons] [--place TYPE@X,Y ...] [--script FILE]\n",
                     error.c_str());
        return 2;
    }
    CStderrLogOutput log;
    CLogger::GetInstance()->AddOutput(&log);
    const int status = RunSkySim(options, stdout);
    CLogger::GetInstance()->RemoveOutput(&log);
    return status;
}
