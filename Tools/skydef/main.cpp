// skydef [--asset-root DIR] tower NAME
// skydef [--asset-root DIR] unlocks --rank R
#include "SkyDef.h"

#include "Utilities/Logger.h"

int main(int argc, char** argv)
{
    SSkyDefOptions options;
    options.AssetRoot = SKYRALLY_DEFAULT_ASSET_ROOT;
    std::string error;
    if (!ParseSkyDefArguments(std::vector<std::string>(argv + 1, argv + argc), options, error))
    {
        std::fprintf(stderr, "skydef: %s\nusage: skydef [--asset-root DIR] tower NAME | unlocks --rank R\n",
                     error.c_str());
        return 2;
    }
    CStderrLogOutput log;
    CLogger::GetInstance()->AddOutput(&log);
    const int status = RunSkyDef(options, stdout);
    CLogger::GetInstance()->RemoveOutput(&log);
    return status;
}
