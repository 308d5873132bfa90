#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// What the demo's bridge logged, in order, without the log lines' places.
std::vector<std::string> AccountDemoLines(const TempFolder& folder)
{
    std::ifstream file(folder / "cache/skyrally/skyrally.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        if (const size_t at = line.find("Account demo: "); at != std::string::npos)
            lines.push_back(line.substr(at + std::string("Account demo: ").size()));
    return lines;
}
} // namespace

// The login view on the local server's login page, its links pressed by id: each navigation the
// view hands the bridge (the path only), what the page reported, the outside page handed to the
// browser, and the close that takes the view down. The run ends once the view has gone.
TEST(AccountDemoGameTest, TheLinksOfTheLoginPageReachTheBridgeInOrder)
{
    TempFolder folder;
    const SCommandRun run =
        RunLauncher(folder, "--headless --local-server --fixed-dt 0.05 --frames 1200 --demo account "
                            "--account-clicks link-apple,linked,restore,login-existing,outside,close");
    ASSERT_EQ(run.status, 0);
    const std::vector<std::string> expected = {
        "navigation /sdk/",
        "navigation /sdk/loaded",
        "page loaded",
        "page shown",
        "navigation /sdk/linking",
        "provider request 6, action 2",
        "navigation /sdk/linked",
        "user data of 68 bytes",
        "navigation /sdk/restored",
        "navigation /sdk/login",
        "login data of 116 bytes, new account no",
        "navigation /skyrally",
        "browser https://www.example.org/skyrally",
        "navigation /sdk/close",
        "close",
        "dismissed",
    };
    EXPECT_EQ(AccountDemoLines(folder), expected);
}
