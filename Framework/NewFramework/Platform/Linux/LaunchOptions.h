#pragma once

#include "Platform/SafeArea.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CBaseScreen;

// Command-line options of the desktop launcher.
struct SLaunchOptions
{
    struct SCapture
    {
        uint64_t frame;
        std::string path;
    };

    bool help = false;
    bool headless = false;
    int64_t frames = -1;     // frames to run; -1 runs until the window closes
    double fixedDt = 0.0;    // seconds per frame on a synthetic clock; 0 uses the real clock
    uint32_t width = 1136;   // window or framebuffer size
    uint32_t height = 640;
    // Where the window's top-left corner goes on the desktop, in pixels; centred when unset.
    std::optional<std::pair<int32_t, int32_t>> windowPosition;
    std::vector<SCapture> captures;
    std::string assetRoot;   // folder holding "Assets/"; the launcher presets the build's own
    bool tablet = false;     // lay out as the tablet paradigm
    std::string playMusic;   // file under Assets/Audio/ looped from start-up
    std::string playSound;   // file under Assets/Audio/ played once at start-up
    std::string demo;        // a demo scene to open at start-up, over the game
    std::string demoURL;     // the page the web popup's demo scene opens
    std::string map;         // the map a game's demo scene shows
    SSafeAreaInsets safeArea; // stands in for a device's safe-area insets, in points
    std::string openedUrl;   // a "skyrally://" link the game was opened with
    bool localServices = false; // the web services run on this machine: the network counts as the local one
};

// The scheme of the links the game can be opened with.
inline constexpr const char* OpenedUrlScheme = "skyrally://";

// The engine demo scenes --demo opens; a game adds its own through its launch table.
inline constexpr const char* DemoNames[] = {"render", "sprites", "text", "widgets", "webpopup"};
// The demo scene that takes the address of a page after its name.
inline constexpr const char* WebPopupDemoName = "webpopup";

// An option of the game beside the launcher's own: "NAME VALUE", or a switch without a value.
struct SGameLaunchOption
{
    std::string name;      // with its dashes: "--seed"
    std::string valueName; // shown by --help ("N"); empty for a switch
    std::string help;
    // Takes the value (empty for a switch); false refuses it, with the help text as the message.
    std::function<bool(const std::string& value)> accept;
};

// A demo scene of the game, opened by --demo NAME over the game.
struct SGameDemo
{
    std::string name;
    std::string help;
    std::function<CBaseScreen*(const SLaunchOptions&)> make;
};

// What a game adds to the launcher: its options and its demo scenes, all listed by --help.
struct SGameLaunchTable
{
    std::vector<SGameLaunchOption> options;
    std::vector<SGameDemo> demos;
};

// Returns false with a message for an unknown option or a bad value.
bool ParseLaunchOptions(const std::vector<std::string>& args, SLaunchOptions& options, std::string& error,
                        const SGameLaunchTable& game = {});
std::string LaunchUsage(const SGameLaunchTable& game = {});
