// Process entry of the game on Linux desktops.
#include "Game/Application/MapDemoScreen.h"
#include "Game/Application/SkyrallyGame.h"
#include "Platform/Linux/DesktopRunner.h"
#include "Utilities/Logger.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    static CStderrLogOutput stderrOutput;
    CLogger::GetInstance()->AddOutput(&stderrOutput);

    SLaunchOptions options;
    options.assetRoot = SKYRALLY_DEFAULT_ASSET_ROOT;
    std::string error;
    if (!ParseLaunchOptions(std::vector<std::string>(argv + 1, argv + argc), options, error,
                            {CMapDemoScreen::DemoName}))
    {
        std::fprintf(stderr, "skyrally: %s\n%s", error.c_str(), LaunchUsage());
        return 2;
    }
    if (options.help)
    {
        std::fputs(LaunchUsage(), stdout);
        return 0;
    }
    CDesktopRunner runner(options);
    runner.AddDemo(CMapDemoScreen::DemoName,
                   [](const SLaunchOptions& launch) { return new CMapDemoScreen(launch.map); });
    return runner.Run([] { return std::make_unique<CSkyrallyGame>(); });
}
