/*
 * Feeds argument lists to ParseLaunchOptions and checks the filled SLaunchOptions on success, or
 * the refusal and its error text on failure. Built-in options and demos are parsed without a
 * table; a game adds its own through an SGameLaunchTable, passed both to the parser and to
 * LaunchUsage. Most cases start from fresh options and a fresh error string, so that one result
 * can't hide another.
 */
#include "Platform/Linux/LaunchOptions.h"

#include <gtest/gtest.h>

TEST(LaunchOptions, ParsesEveryOption)
{
    SLaunchOptions options;
    std::string error;
    ASSERT_TRUE(
        ParseLaunchOptions({"--headless", "--frames", "120", "--fixed-dt", "0.016", "--size", "800x480",
                            "--window-position", "960,-20",
                            "--capture", "60:/tmp/a.png", "--capture", "0:b:c.png", "--asset-root", "pack",
                            "--play-music", "loop.ogg", "--play-sound", "pop.wav", "--demo", "render",
                            "--safe-area", "44,0,44.5,21", "skyrally://open/shop?item=3"},
                           options, error))
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frames, 120);
    EXPECT_DOUBLE_EQ(options.fixedDt, 0.016);
    EXPECT_EQ(options.width, 800u);
    EXPECT_EQ(options.height, 480u);
    // A negative offset is a valid position, so a value starting with a minus sign must not be
    // taken for another option.
    EXPECT_EQ(options.windowPosition, std::make_pair(960, -20));
    // A repeated --capture adds to the list in order. Only the first colon splits frame from path:
    // "0:b:c.png" is frame 0 and path "b:c.png".
    ASSERT_EQ(options.captures.size(), 2u);
    EXPECT_EQ(options.captures[0].frame, 60u);
    EXPECT_EQ(options.captures[1].path, "b:c.png");
    EXPECT_EQ(options.assetRoot, "pack");
    EXPECT_EQ(options.playMusic, "loop.ogg");
    EXPECT_EQ(options.playSound, "pop.wav");
    EXPECT_EQ(options.demo, "render");
    // The four insets come in the order left, top, right, bottom, and fractions are kept.
    EXPECT_FLOAT_EQ(options.safeArea.left, 44.0f);
    EXPECT_FLOAT_EQ(options.safeArea.top, 0.0f);
    EXPECT_FLOAT_EQ(options.safeArea.right, 44.5f);
    EXPECT_FLOAT_EQ(options.safeArea.bottom, 21.0f);
    EXPECT_EQ(options.openedUrl, "skyrally://open/shop?item=3");
}

TEST(LaunchOptions, RefusesBadValues)
{
    // Each list must fail by itself. Numbers are read to their end ("12x" fails), must be finite
    // and in range ("nan", "0" and "-3" fail), and comma lists need the exact number of filled
    // parts. Addresses need the game's own scheme and no control characters, here a newline and
    // 0x7f, even when the rest is well formed.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},         {"--frames", "-3"},      {"--frames", "12x"},
        {"--fixed-dt", "0"},  {"--fixed-dt", "nan"},   {"--size", "800"},
        {"--size", "8x8"},    {"--size", "99999x100"}, {"--window-position", "10"},
        {"--window-position", "10,y"}, {"--window-position", "20000,0"}, {"--capture", "60"},
        {"--capture", "x:f"}, {"--capture", "5:"},     {"--asset-root"},
        {"--play-music"},     {"--play-sound", ""},    {"--demo"},
        {"--demo", "nothing"}, {"--bogus"},           {"--safe-area"},
        {"--safe-area", "1,2,3"}, {"--safe-area", "1,2,3,4,5"}, {"--safe-area", "1,-2,3,4"},
        {"--safe-area", "1,nan,3,4"}, {"--safe-area", "1,,3,4"}, {"http://elsewhere"},
        {"skyrally://open/shop\n2026-12-19 forged line"}, {std::string("skyrally://open/\x7f")}};
    for (const auto& args : bad)
    {
        SLaunchOptions options;
        std::string error;
        EXPECT_FALSE(ParseLaunchOptions(args, options, error)) << args[0];
        // A refusal without a message would leave the user with nothing to act on, so the text is
        // required too.
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(LaunchOptions, AcceptsEveryDemoScene)
{
    for (const char* demo : DemoNames)
    {
        SLaunchOptions options;
        std::string error;
        const bool page = std::string(demo) == WebPopupDemoName;
        std::vector<std::string> args = {"--demo", demo};
        if (page)
            args.push_back("http://127.0.0.1:8080/page");
        EXPECT_TRUE(ParseLaunchOptions(args, options, error)) << demo << ": " << error;
        EXPECT_EQ(options.demo, demo);
        EXPECT_EQ(options.demoURL, page ? "http://127.0.0.1:8080/page" : "");
    }
    // The web popup's scene needs its page.
    {
        SLaunchOptions options;
        std::string error;
        EXPECT_FALSE(ParseLaunchOptions({"--demo", WebPopupDemoName}, options, error));
        EXPECT_NE(error.find("--demo webpopup URL"), std::string::npos) << error;
    }
    // A game's demo is known once the game names it; its map comes with it.
    SLaunchOptions options;
    std::string error;
    // Without the game's table "map" is unknown, and the error lists the built-in scenes to choose
    // from.
    EXPECT_FALSE(ParseLaunchOptions({"--demo", "map"}, options, error));
    EXPECT_NE(error.find("render, sprites, text, widgets"), std::string::npos) << error;
    SGameLaunchTable game;
    game.demos.push_back({"map", "a map", nullptr});
    EXPECT_TRUE(ParseLaunchOptions({"--demo", "map", "--map", "meadow"}, options, error, game)) << error;
    EXPECT_EQ(options.demo, "map");
    EXPECT_EQ(options.map, "meadow");
    // --map needs a value even when the demo itself is known.
    EXPECT_FALSE(ParseLaunchOptions({"--demo", "map", "--map"}, options, error, game));
}

// A game's own options go through its table: a value reaches the option's taker, a value it
// refuses or a missing value fails with the option's help, and --help lists the table.
TEST(LaunchOptions, GameOptionsComeFromTheGamesTable)
{
    // Both takers write here by reference, so it is declared before the table that holds them.
    std::string taken;
    SGameLaunchTable game;
    game.options.push_back({"--seed", "N", "start from N", [&taken](const std::string& value) {
                                taken = value;
                                return value != "bad";
                            }});
    // An empty value name marks a plain switch: it takes no following argument, and its taker
    // still runs, with an empty value.
    game.options.push_back({"--quiet", "", "say less", [&taken](const std::string& value) {
                                taken = "quiet" + value;
                                return true;
                            }});
    game.demos.push_back({"loading", "the loading screen", nullptr});
    struct SCase
    {
        std::vector<std::string> args;
        bool accepted;
        std::string taken;
    };
    // The taker runs before its answer is known, so "--seed bad" leaves "bad" behind although it
    // is refused. With the value missing, or the option unknown, no taker runs and the string
    // stays empty.
    const SCase cases[] = {
        {{"--seed", "42"}, true, "42"},
        {{"--quiet"}, true, "quiet"},
        {{"--seed", "bad"}, false, "bad"},
        {{"--seed"}, false, ""},
        {{"--loud"}, false, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        // Shared by all the cases, so what the last one left must go first.
        taken.clear();
        SLaunchOptions options;
        std::string error;
        EXPECT_EQ(ParseLaunchOptions(c.args, options, error, game), c.accepted);
        EXPECT_EQ(taken, c.taken);
        // Only --seed has an entry whose help can be quoted; --loud matches nothing in the table.
        if (!c.accepted && c.args[0] == "--seed")
        {
            EXPECT_NE(error.find("start from N"), std::string::npos) << error;
        }
    }
    SLaunchOptions options;
    std::string error;
    EXPECT_TRUE(ParseLaunchOptions({"--demo", "loading"}, options, error, game)) << error;
    const std::string usage = LaunchUsage(game);
    for (const char* line : {"--seed N", "start from N", "--quiet", "loading", "the loading screen"})
        EXPECT_NE(usage.find(line), std::string::npos) << line;
    // With no table given, the usage text holds no trace of the game's options.
    EXPECT_EQ(LaunchUsage().find("--seed"), std::string::npos);
}
