/*
 * Turns the launcher's command line into an SLaunchOptions and writes the matching help text.
 * ParseLaunchOptions goes through the arguments once from left to right, and small parsers check
 * numbers, sizes, positions and insets. The first bad argument ends the parse with a message,
 * while whatever earlier arguments set stays in the options. The game's launch table adds demo
 * names and options to both functions, and its options are tried after the launcher's own.
 */
#include "Platform/Linux/LaunchOptions.h"

#include "Utilities/UrlHelper.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace
{
// Accepts the text only if the number uses it up to its last character: "12a" stops at the "a" and
// fails, as do an empty text, a leading space or plus sign, and a value too large for the type.
// For a floating-point type "inf" and "nan" do parse, so callers test for a finite value
// themselves.
template <typename T> bool ParseNumber(const std::string& text, T& out)
{
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

bool ParseSize(const std::string& text, uint32_t& width, uint32_t& height)
{
    // "1136x640" splits at the first x into 1136 and 640; in "800x600x2" the second part is
    // "600x2", which is no whole number, so it fails.
    size_t x = text.find('x');
    return x != std::string::npos && ParseNumber(text.substr(0, x), width) &&
           ParseNumber(text.substr(x + 1), height) && width >= 16 && height >= 16 && width <= 16384 &&
           height <= 16384;
}
// "X,Y": two whole numbers of pixels, each from -16384 to 16384.
bool ParsePosition(const std::string& text, std::pair<int32_t, int32_t>& position)
{
    // "-40,25" gives -40 and 25. A second comma stays in the second part and makes it fail to
    // parse.
    const size_t comma = text.find(',');
    return comma != std::string::npos && ParseNumber(text.substr(0, comma), position.first) &&
           ParseNumber(text.substr(comma + 1), position.second) && std::abs(position.first) <= 16384 &&
           std::abs(position.second) <= 16384;
}
// "L,T,R,B": four insets in points, each finite and from 0 to 16384.
bool ParseInsets(const std::string& text, SSafeAreaInsets& insets)
{
    float* const values[] = {&insets.left, &insets.top, &insets.right, &insets.bottom};
    size_t start = 0;
    for (size_t i = 0; i < 4; ++i)
    {
        const size_t comma = text.find(',', start);
        // A comma must follow each of the first three values and none may follow the fourth, so
        // both three and five values are refused. "0,47,0,34" is read from positions 0, 2, 5 and
        // 7.
        if ((comma == std::string::npos) != (i == 3))
            return false;
        float& value = *values[i];
        // For the last value comma is npos, and substr then runs to the end of the text.
        if (!ParseNumber(text.substr(start, comma - start), value) || !std::isfinite(value) || value < 0.0f ||
            value > 16384.0f)
            return false;
        start = comma + 1;
    }
    return true;
}
} // namespace

std::string LaunchUsage(const SGameLaunchTable& game)
{
    std::string usage =
        "Usage: skyrally [options]\n"
        "  --headless          run without a display (EGL surfaceless, offscreen framebuffer)\n"
        "  --frames N          stop after N frames\n"
        "  --fixed-dt S        advance a synthetic clock by S seconds per frame (reproducible runs;\n"
        "                      frames spent loading a screen's assets are not counted)\n"
        "  --size WxH          window or framebuffer size in pixels (default 1136x640)\n"
        "  --window-position X,Y  the window's top-left corner on the desktop (default centred)\n"
        "  --capture K:FILE    write frame K (counting from 0) as a PNG file; may be repeated\n"
        "  --asset-root DIR    folder holding the game's Assets/ (default: the build's content)\n"
        "  --tablet            lay the screens out as on a tablet\n"
        "  --play-music FILE   loop FILE of Assets/Audio from start-up (hear the music player)\n"
        "  --play-sound FILE   play FILE of Assets/Audio once at start-up (hear the sound player)\n"
        "  --demo NAME         open a demo scene (render, sprites, text, widgets, or one of the game's);\n"
        "                      --demo webpopup URL shows the web popup over the game with the page URL\n"
        "  --map NAME          the map a game's demo scene shows\n"
        "  --safe-area L,T,R,B safe-area insets in points, as a notched phone reports them\n"
        "  skyrally://...      open the game with this link (as the system hands it over)\n"
        "  --help              show this text\n";
    // Pads the left part to 22 columns, where the help of the launcher's own options starts: "
    // --seed N" has 10 characters and gets 12 spaces. A left part of 22 or more still gets one
    // space.
    auto addLine = [&usage](const std::string& left, const std::string& help) {
        const std::string item = "  " + left;
        usage += item + std::string(item.size() < 22 ? 22 - item.size() : 1, ' ') + help + "\n";
    };
    if (!game.options.empty())
        usage += "Game options:\n";
    for (const SGameLaunchOption& option : game.options)
        addLine(option.valueName.empty() ? option.name : option.name + " " + option.valueName, option.help);
    if (!game.demos.empty())
        usage += "Game demos (--demo NAME):\n";
    for (const SGameDemo& demo : game.demos)
        addLine(demo.name, demo.help);
    return usage;
}

bool ParseLaunchOptions(const std::vector<std::string>& args, SLaunchOptions& options, std::string& error,
                        const SGameLaunchTable& game)
{
    std::vector<std::string> demos(std::begin(DemoNames), std::end(DemoNames));
    for (const SGameDemo& demo : game.demos)
        demos.push_back(demo.name);
    // Returns false, so that a caller can set the message and leave the parse in one statement.
    auto fail = [&](const std::string& message) {
        error = message;
        return false;
    };
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        // Starts empty for each argument, which is why a game's switch hands an empty value to its
        // accept.
        std::string v;
        // Takes the next argument as the value and moves i past it, so the loop does not read it
        // as an option. It is taken whatever it looks like: "--map --tablet" names a map
        // "--tablet". With no argument left, i stays put and the result is false.
        auto value = [&] {
            if (i + 1 >= args.size())
                return false;
            // The reference arg was bound before i moves, so it still names the option in the
            // messages below.
            v = args[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--headless")
            options.headless = true;
        else if (arg == "--tablet")
            options.tablet = true;
        else if (arg == "--demo")
        {
            if (!value() || std::find(demos.begin(), demos.end(), v) == demos.end())
            {
                std::string names;
                for (const std::string& demo : demos)
                    names += (names.empty() ? "" : ", ") + demo;
                return fail("--demo takes the name of a demo scene: " + names);
            }
            // Stored before the web popup's branch, where value() overwrites v with the address.
            options.demo = v;
            if (v == WebPopupDemoName)
            {
                // This demo takes two values, so "--demo webpopup URL" uses up three arguments.
                if (!value() || v.empty())
                    return fail("--demo webpopup takes the address of a page: --demo webpopup URL");
                options.demoURL = v;
            }
        }
        else if (arg == "--map")
        {
            if (!value() || v.empty())
                return fail("--map takes the name of a map");
            options.map = v;
        }
        else if (arg == "--frames")
        {
            // Zero is accepted but a negative count is not, so the default of -1, running until
            // the window closes, comes only from leaving the option out.
            if (!value() || !ParseNumber(v, options.frames) || options.frames < 0)
                return fail("--frames takes a count of frames");
        }
        else if (arg == "--fixed-dt")
        {
            // Zero is refused because it stands for the real clock in the options. The finite test
            // catches "nan", which would pass both comparisons.
            if (!value() || !ParseNumber(v, options.fixedDt) || !std::isfinite(options.fixedDt) ||
                options.fixedDt <= 0.0 || options.fixedDt > 1.0)
                return fail("--fixed-dt takes seconds above 0 and at most 1");
        }
        else if (arg == "--size")
        {
            if (!value() || !ParseSize(v, options.width, options.height))
                return fail("--size takes WxH, each from 16 to 16384");
        }
        else if (arg == "--window-position")
        {
            // Parsed into a local first, so the option stays unset unless the whole text is good.
            std::pair<int32_t, int32_t> position;
            if (!value() || !ParsePosition(v, position))
                return fail("--window-position takes X,Y, each from -16384 to 16384");
            options.windowPosition = position;
        }
        else if (arg == "--capture")
        {
            size_t colon = std::string::npos;
            SLaunchOptions::SCapture capture{};
            // Splits at the first colon: "120:out/a.png" is frame 120 and the path "out/a.png",
            // and further colons belong to the path. The colon may not be the last character, as
            // the path would be empty.
            if (!value() || (colon = v.find(':')) == std::string::npos || colon + 1 >= v.size() ||
                !ParseNumber(v.substr(0, colon), capture.frame))
                return fail("--capture takes FRAME:FILE.png");
            capture.path = v.substr(colon + 1);
            // Captures add up in the order given, whereas a repeated single-valued option keeps
            // its last value.
            options.captures.push_back(capture);
        }
        else if (arg == "--asset-root")
        {
            if (!value() || v.empty())
                return fail("--asset-root takes a folder");
            options.assetRoot = v;
        }
        else if (arg == "--safe-area")
        {
            if (!value() || !ParseInsets(v, options.safeArea))
                return fail("--safe-area takes L,T,R,B in points, each from 0 to 16384");
        }
        else if (arg.starts_with(OpenedUrlScheme))
        {
            // The link reaches the log: a line feed in it would forge a line.
            if (ContainsControlCharacter(arg))
                return fail("a skyrally:// link may hold no control characters");
            // The link is an argument by itself, kept whole with its scheme.
            options.openedUrl = arg;
        }
        else if (arg == "--play-music" || arg == "--play-sound")
        {
            if (!value() || v.empty())
                return fail(arg + " takes a file of Assets/Audio");
            (arg == "--play-music" ? options.playMusic : options.playSound) = v;
        }
        else if (const auto option = std::find_if(game.options.begin(), game.options.end(),
                                                  [&arg](const SGameLaunchOption& o) { return o.name == arg; });
                 option != game.options.end())
        {
            // Only an option with a value name uses up the next argument; a switch leaves it for
            // the loop.
            if (!option->valueName.empty() && !value())
                return fail(arg + " takes " + option->valueName + ": " + option->help);
            // The game's accept runs during the parse, so its effects remain even if a later
            // argument fails.
            if (!option->accept(v))
                return fail(arg + " " + v + ": " + option->help);
        }
        else
            return fail("unknown option " + arg);
    }
    return true;
}
