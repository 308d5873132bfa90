// skydef [--asset-root DIR] tower NAME [--pair A/B]
// skydef [--asset-root DIR] unlocks --rank R
// skydef [--asset-root DIR] cache [--lazy]
#include "SkyDef.h"

#include "Utilities/Logger.h"

int main(int argc, char** argv)
{
    SSkyDefOptions options;
    options.AssetRoot = SKYRALLY_DEFAULT_ASSET_ROOT;
    std::string error;
    if (!ParseSkyDefArguments(std::vector<std::string>(argv + 1, argv + argc), options, error))
    {
        std::fprintf(
            stderr,
            "skydef: %s\nusage: skydef [--asset-root DIR] tower NAME [--pair A/B] | unlocks --rank R | "
            "cache [--lazy]\n",
            error.c_str());
        return 2;
    }
    CStderrLogOutput log;
    CLogger::GetInstance()->AddOutput(&log);
    const int status = RunSkyDef(options, stdout);
    CLogger::GetInstance()->RemoveOutput(&log);
    return status;
}
