// Process entry of the game on Linux desktops.
#include "Game/Application/CoopLink.h"
#include "Game/Application/SkyrallyGame.h"
#include "Game/Demo/AccountDemoScreen.h"
#include "Game/Demo/CardsDemoScreen.h"
#include "Game/Demo/LoadingDemoScreen.h"
#include "Game/Demo/MapDemoScreen.h"
#include "Game/Demo/OdysseyDemoScreen.h"
#include "Game/Demo/PopupsDemoScreen.h"
#include "Game/Demo/SocialDemoScreen.h"
#include "Game/Simulation/ScriptedPlayer.h"
#include "IAP/LocalStore.h"
#include "IO/File/BaseFileIO.h"
#include "Networking/Legacy/LegacyMatchmakingClient.h"
#include "Platform/Core.h"
#include "Platform/Linux/DesktopRunner.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Platform/Linux/LocalWebServices.h"
#include "Platform/Linux/ServerProcess.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"
#include "Utilities/UTCClock.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
bool ParseSeed(const std::string& text, SGameStartOptions& start)
{
    uint32_t seed = 0;
    const char* end = text.data() + text.size();
    // from_chars takes plain decimal digits, without leading spaces or a plus sign. It reports
    // 4294967296 as out of range where a wrapping conversion would give 0.
    const auto result = std::from_chars(text.data(), end, seed);
    // The whole text has to be used up: "12x" stops at the x and is refused. Empty text fails with
    // an error code.
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    start.seed = seed;
    return true;
}

bool ParseQuickPlay(const std::string& text, SGameStartOptions& start)
{
    std::string error;
    // The parsed game is stored even when it is empty. That is harmless, since a false return
    // makes main stop with the usage text.
    start.quickPlay = ParseQuickPlayGame(text, error);
    if (!start.quickPlay)
        std::fprintf(stderr, "skyrally: --game %s: %s\n", text.c_str(), error.c_str());
    return start.quickPlay.has_value();
}

// "quick", "join" or "host:MAP:DIFFICULTY".
bool ParseCoopLobby(const std::string& text, SGameStartOptions& start)
{
    using eCoopLobby = SGameStartOptions::eCoopLobby;
    // Hosting is the one form with fields after it; the other two are matched as whole words
    // below.
    constexpr std::string_view HostPrefix = "host:";
    if (text == "quick" || text == "join")
    {
        start.coopLobby = text == "quick" ? eCoopLobby::QuickMatch : eCoopLobby::Join;
        return true;
    }
    // Exactly two colons are asked for, the one in the prefix and the one between map and
    // difficulty. This keeps out the extra fields that --game accepts, such as a second coop side.
    if (!text.starts_with(HostPrefix) || std::count(text.begin(), text.end(), ':') != 2)
        return false;
    std::string error;
    // The --game parser is reused by adding the hosting side: "host:MAP:Hard" is parsed as
    // "MAP:Hard:coop=0". The result goes to coopHostGame and not to quickPlay, because main
    // refuses --coop together with a quickPlay game.
    start.coopHostGame = ParseQuickPlayGame(text.substr(HostPrefix.size()) + ":coop=0", error);
    if (!start.coopHostGame)
    {
        std::fprintf(stderr, "skyrally: --coop %s: %s\n", text.c_str(), error.c_str());
        return false;
    }
    // Set last, so that a lobby marked Host comes with a parsed game.
    start.coopLobby = eCoopLobby::Host;
    return true;
}

// "ID" or "ID:OUTCOME" (purchased, cancelled, failed or deferred).
bool ParseStoreBuy(const std::string& text, SGameStartOptions& start)
{
    const size_t colon = text.find(':');
    // Without a colon find returns npos, and substr then yields the whole text as the product.
    const std::string product = text.substr(0, colon);
    // "ID" alone means purchased, while "ID:" hands an empty outcome to the parser and does not
    // fall back to the default.
    const std::optional<ePurchaseOutcome> outcome = colon == std::string::npos
                                                        ? ePurchaseOutcome::Purchased
                                                        : ParsePurchaseOutcome(text.substr(colon + 1));
    if (product.empty() || !outcome)
    {
        std::fprintf(stderr, "skyrally: --store-buy %s: ID[:purchased|cancelled|failed|deferred]\n",
                     text.c_str());
        return false;
    }
    start.storeBuy = std::make_pair(product, *outcome);
    return true;
}

// "approve" or "decline", then ":SECONDS" of the game's clock (default 3).
bool ParseStoreParent(const std::string& text, SGameStartOptions& start)
{
    const size_t colon = text.find(':');
    const std::string answer = text.substr(0, colon);
    // Stands when no colon follows the answer, so "approve" alone waits the default time.
    float seconds = CLocalStore::DefaultParentSeconds;
    bool valid = answer == "approve" || answer == "decline";
    if (valid && colon != std::string::npos)
    {
        char* end = nullptr;
        // The number needs a named string, because strtof sets end to point into its characters
        // and end is read on the next line.
        const std::string number = text.substr(colon + 1);
        seconds = std::strtof(number.c_str(), &end);
        // Each test stops something strtof lets through. Empty text leaves end on the terminator,
        // "5s" leaves it on the s, and "inf" and "nan" are accepted as numbers. Negative times are
        // refused as well, and 0 is allowed.
        valid = !number.empty() && *end == '\0' && std::isfinite(seconds) && seconds >= 0.0f;
    }
    if (!valid)
    {
        std::fprintf(stderr, "skyrally: --store-parent %s: approve|decline[:SECONDS]\n", text.c_str());
        return false;
    }
    // The pair holds whether the parent approves, then the delay in seconds.
    start.storeParent = std::make_pair(answer == "approve", seconds);
    return true;
}

bool ParsePromptAnswer(const std::string& text, SGameStartOptions& start)
{
    if (text != "wait" && text != "cancel")
    {
        std::fprintf(stderr, "skyrally: --prompt-answer %s: wait|cancel\n", text.c_str());
        return false;
    }
    // Both words are accepted answers, so the result is stored as a yes or no: "wait" stores
    // false.
    start.promptCancel = text == "cancel";
    return true;
}

// "FORMAT=FILL": rewarded, interstitial or offerwall; available, nofill or capped.
bool ParseAdFillOption(const std::string& text, SGameStartOptions& start)
{
    static const std::map<std::string, eAdFormat> Formats = {{"interstitial", ADFORMAT_INTERSTITIAL},
                                                             {"rewarded", ADFORMAT_REWARDED},
                                                             {"offerwall", ADFORMAT_OFFERWALL}};
    const size_t equals = text.find('=');
    // Without an equals sign the whole text is looked up as the format, and the fill below stays
    // empty, so "rewarded" alone is refused by the check that follows.
    const auto format = Formats.find(text.substr(0, equals));
    const std::optional<eAdFill> fill =
        equals == std::string::npos ? std::nullopt : ParseAdFill(text.substr(equals + 1));
    if (format == Formats.end() || !fill)
    {
        std::fprintf(stderr,
                     "skyrally: --ad-fill %s: rewarded|interstitial|offerwall=available|nofill|capped\n",
                     text.c_str());
        return false;
    }
    // Stored by format, so the option can be repeated for different formats, and repeating one
    // format replaces its earlier fill.
    start.adFill[format->second] = *fill;
    return true;
}

// A JSON object with the "Rules" and "Setup" of a mode file.
bool ReadQuickPlayMode(const std::string& path, SGameStartOptions& start)
{
    std::string error;
    const std::optional<std::string> text = ReadScriptFile(path, error);
    json_spirit::mValue mode;
    // A file that could not be read skips the JSON check, so the reader's own error message is
    // kept.
    if (text && (!json_spirit::read(*text, mode) || mode.type() != json_spirit::obj_type))
        error = "is not a JSON object";
    // The error text doubles as the failure flag. It is printed straight after the path, which is
    // why the message above starts with a verb: "FILE is not a JSON object".
    if (!error.empty())
    {
        std::fprintf(stderr, "skyrally: --quick-play-mode %s %s\n", path.c_str(), error.c_str());
        return false;
    }
    // get_obj needs a value of object type, which the check above has established.
    start.quickPlayMode = mode.get_obj();
    return true;
}

bool ParseClock(const std::string& text, SGameStartOptions& start)
{
    // Text that is not a valid time leaves the start empty, and that emptiness is the return
    // value.
    start.clockStartMS = ParseUTCTimeText(text);
    return start.clockStartMS.has_value();
}

// The same address stands in the help text of --local-server, and the --matchmaking default names
// the same port. Changing it here means changing those too.
constexpr const char* LocalRelayAddress = "127.0.0.1:2337";

// The local web-services server lives as long as the launcher, far beyond any play session.
constexpr double LocalServicesMaxSeconds = 24 * 60 * 60;

// Starts the local web services and points the game at them; false with a message.
bool StartLocalServices(CLocalWebServices& services, SGameStartOptions& start)
{
    CLinuxFileIO fileIO;
    std::string error;
    // A travelling run's server starts at the game's instant, and hears of each jump.
    std::vector<std::string> knobs;
    // Options may come in any order, so the clock is read here, after parsing, and not while
    // --local-server is handled. Without --clock the list stays empty.
    if (start.clockStartMS)
        knobs = {"--time-ms", std::to_string(*start.clockStartMS)};
    if (!services.StartForThisRun(&fileIO, LocalServicesMaxSeconds, error, knobs))
    {
        std::fprintf(stderr, "skyrally: --local-server: %s\n", error.c_str());
        return false;
    }
    // The game finds the local server through the same field that --services fills, so nothing
    // later has to tell the two apart. Both fields are set only after the server has started.
    start.servicesFile = services.GetServicesFile();
    start.serverClockControl = services.GetControlURL();
    return true;
}

// The co-op relay built beside the game, on this machine's matchmaking port; a relay already
// there (another game's) is used as it is. It ends with the launcher.
void StartLocalRelay(CServerProcess& relay)
{
    std::error_code ignored;
    // Linux links /proc/self/exe to the running program, so the relay is found beside the game
    // whatever the working directory is. With the error code argument a failed lookup gives an
    // empty path and does not throw.
    const std::filesystem::path program =
        std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path() / "coop_relay";
    std::string error;
    // A relay that does not start is no error for the launch: the port may already be held by
    // another game's relay, which then serves this game too. That is why this function returns
    // nothing and just logs.
    if (relay.Start({program.string(), "--listen", LocalRelayAddress, "--exit-on-stdin-eof"}, {},
                    std::chrono::seconds(10), error))
        SKY_LOG("Co-op relay started on %s", LocalRelayAddress);
    else
        SKY_LOG("Co-op relay not started on %s (%s); co-op games meet at the one there", LocalRelayAddress,
                error);
}

// The game's options and demo scenes: each issue adds its own rows.
SGameLaunchTable MakeGameLaunchTable(SGameStartOptions& start, std::string& scriptFile, bool& localServer)
{
    // The option handlers below hold references to start, scriptFile and localServer and run
    // later, during parsing. The caller has to keep those three alive for as long as it uses the
    // table.
    SGameLaunchTable table;
    // A row holds the option's name, the placeholder of its value, its help text and its handler,
    // which returns false to refuse the value. Rows with an empty placeholder are plain switches,
    // and their handlers ignore the argument.
    table.options.push_back({"--seed", "N", "start the game's random generator from N (0 to 4294967295)",
                             [&start](const std::string& value) { return ParseSeed(value, start); }});
    table.options.push_back(
        {"--game", "MAP:DIFFICULTY[:FIELD...]",
         "start a new game on MAP (Easy, Medium, Hard or Zarodazeze) in the splash's place, as the "
         "menus start it; each FIELD is mode=Vuraravori|Deflation|Sandbox (played on Medium), "
         "fasttrack, reverse, classic, mastery=N (1 to 5), coop=SIDE (0 hosts, 1 joins) or a FILE.mode "
         "read after the map's",
         [&start](const std::string& value) { return ParseQuickPlay(value, start); }});
    // The assignment is reached only for one of the two known words; the comma then makes the
    // result true. Any other word leaves eventGame as it was.
    table.options.push_back(
        {"--event-game", "crucible|mixnmatch",
         "start the current cycle's game of the active crucible or mix-and-match event in the splash's "
         "place, as its tile starts it, once the event list and the settings are in",
         [&start](const std::string& value)
         { return (value == "crucible" || value == "mixnmatch") && (start.eventGame = value, true); }});
    table.options.push_back(
        {"--quick-play-mode", "FILE",
         "read the mode file FILE (a test's rules and setup) after the mode files of every game the "
         "menus' quick play starts",
         [&start](const std::string& value) { return ReadQuickPlayMode(value, start); }});
    // Just the name is kept here. The file is read in main after parsing, because the way the
    // script starts depends on whether --game was given as well.
    table.options.push_back({"--script", "FILE",
                             "play from the launch (or the --game game) by the JSON steps in FILE, print its "
                             "RESULT line and quit (status 0 only when every expectation held)",
                             [&scriptFile](const std::string& value)
                             { return scriptFile = value, !value.empty(); }});
    table.options.push_back(
        {"--store-buy", "ID[:OUTCOME]",
         "buy the product ID from the local store at start-up, ending purchased (the default), "
         "cancelled, failed or deferred",
         [&start](const std::string& value) { return ParseStoreBuy(value, start); }});
    table.options.push_back(
        {"--store-parent", "approve|decline[:SECONDS]",
         "a parent answers each deferred payment after SECONDS (default 3) of the game's clock",
         [&start](const std::string& value) { return ParseStoreParent(value, start); }});
    // The assignment is itself the result, so the switch sets its flag and reports success in one
    // step.
    table.options.push_back({"--store-restore", "", "restore the local store's purchases at start-up",
                             [&start](const std::string&) { return start.storeRestore = true; }});
    // The value is stored first and then tested, so empty text is refused although it has been
    // written. The other rows of this shape work the same way.
    table.options.push_back(
        {"--store-promote", "ID", "the local store offers the product ID on its own at start-up",
         [&start](const std::string& value) { return start.storePromote = value, !value.empty(); }});
    table.options.push_back(
        {"--prompt-answer", "wait|cancel",
         "how the deferred-purchase alert is answered without a display (default wait)",
         [&start](const std::string& value) { return ParsePromptAnswer(value, start); }});
    table.options.push_back(
        {"--ad-fill", "FORMAT=FILL",
         "what the local ad network has for the ad format (rewarded, interstitial or offerwall): "
         "available, nofill or capped, over the settings' \"fill\"; once per format",
         [&start](const std::string& value) { return ParseAdFillOption(value, start); }});
    // The value must be one digit from 0 to 3, and subtracting '0' turns the character '2' into
    // the number 2. It goes straight to CCore and not through the start options, so it takes
    // effect during parsing.
    table.options.push_back({"--ad-tracking", "0|1|2|3",
                             "the player's answer to the system's ad-tracking question: 0 not asked (the "
                             "default), 1 restricted, 2 denied, 3 authorised",
                             [](const std::string& value)
                             {
                                 if (value.size() != 1 || value[0] < '0' || value[0] > '3')
                                     return false;
                                 CCore::SetTrackingAuthorisationStatus(value[0] - '0');
                                 return true;
                             }});
    table.options.push_back(
        {"--signin-fixture", "FILE",
         "the identity provider answers each sign-in with the credential in FILE (a JSON object of "
         "\"user\", \"email\", \"identityToken\" and \"fullName\"); without it every sign-in fails",
         [&start](const std::string& value) { return start.signInFixture = value, !value.empty(); }});
    table.options.push_back(
        {"--settings-file", "FILE", "read the remote settings from the JSON object in FILE",
         [&start](const std::string& value) { return start.settingsFile = value, !value.empty(); }});
    table.options.push_back(
        {"--scripted", "PATH", "open the scripted popup running the archive's script PATH over the main menu",
         [&start](const std::string& value) { return start.scriptedPopup = value, !value.empty(); }});
    table.options.push_back(
        {"--measure", "",
         "keep the measuring overlay on screen: three taps at one point draw a 10-point grid, "
         "a drag or R with the mouse measures",
         [&start](const std::string&) { return start.measure = true; }});
    table.options.push_back(
        {"--clock", "YYYY-MM-DDThh:mm:ssZ",
         "start the device clock at this UTC instant and run on from there (with "
         "--fixed-dt by the frame time of each frame); the local server's clock travels too",
         [&start](const std::string& value) { return ParseClock(value, start); }});
    // Parsing only notes the wish. Main starts the servers after its checks of the other options,
    // so a refused command line leaves no server running.
    table.options.push_back({"--local-server", "",
                             "start the local web services and the co-op relay (127.0.0.1:2337) on this "
                             "machine and play against them",
                             [&localServer](const std::string&) { return localServer = true; }});
    table.options.push_back({"--attribution-token", "T",
                             "the platform's install-attribution token, which the main menu hands to the "
                             "payment service (default: none, and no request)",
                             [](const std::string& value)
                             { return CCore::SetAttributionToken(value), !value.empty(); }});
    // ParseServer is called just to check the text; the override is given the text itself. A
    // malformed address is refused before it can replace the default.
    table.options.push_back({"--matchmaking", "HOST:PORT",
                             "the co-op matchmaking server and relay (default: this machine, port 2337)",
                             [](const std::string& value)
                             {
                                 if (!CLegacyMatchmakingClient_ZLT5::ParseServer(value))
                                     return false;
                                 CLegacyMatchmakingClient_ZLT5::SetDefaultServerOverride(value);
                                 return true;
                             }});
    // The name alone is checked here. That a co-op --game comes with it is tested in main, since
    // either option may come first.
    table.options.push_back(
        {"--coop-link", "NAME",
         "meet the partner of a --game co-op game (coop=0 creates, coop=1 looks for) in the "
         "private match NAME (1 to 64 printable characters) on the --matchmaking server",
         [&start](const std::string& value)
         { return start.coopLink = value, CCoopLink::IsValidName(value); }});
    // The comparison is made twice: once for the stored flag and once, after the comma, for the
    // result that refuses other words.
    table.options.push_back({"--recorder", "refuse",
                             "the screen recorder refuses every start, as a player who declines it",
                             [&start](const std::string& value)
                             { return start.refuseRecording = value == "refuse", value == "refuse"; }});
    table.options.push_back({"--coop", "quick|join|host:MAP:DIFFICULTY",
                             "open a co-op lobby over the main menu once the start-up work is done, on the "
                             "--matchmaking server: the quick match, the private match's join popup, or its "
                             "host popup for a co-op game of MAP at DIFFICULTY",
                             [&start](const std::string& value) { return ParseCoopLobby(value, start); }});
    table.options.push_back({"--cloud-folder", "DIR",
                             "keep the cloud save in DIR (a folder shared with other machines; default: the "
                             "variable SKYRALLY_CLOUD_FOLDER, and without either no cloud)",
                             [&start](const std::string& value)
                             { return start.cloudFolder = value, !value.empty(); }});
    // The field is written only when the option is given, so the default described in the help
    // text can still apply without it.
    table.options.push_back({"--cloud-available", "0|1",
                             "whether the platform reports the cloud save (default: 1 when a folder is named)",
                             [&start](const std::string& value)
                             {
                                 if (value != "0" && value != "1")
                                     return false;
                                 start.cloudAvailable = value == "1";
                                 return true;
                             }});
    table.options.push_back({"--social-file", "FILE",
                             "keep the game service's player, friends, leaderboards and challenges in FILE "
                             "(default: social.json in the documents folder, made for a new player)",
                             [&start](const std::string& value) { return start.socialFile = value, !value.empty(); }});
    // The id has to pass the file layer's plain-name test, or the option is refused.
    table.options.push_back({"--invite-friend", "ID",
                             "without a window, the friend the game service's invite chooser picks (default: "
                             "the first friend)",
                             [&start](const std::string& value)
                             { return start.inviteFriend = value, CBaseFileIO::IsPlainName(value); }});
    table.options.push_back({"--accept-invites", "",
                             "without a window, accept the game service's co-op invitations (default: later)",
                             [&start](const std::string&) { return start.acceptInvites = true; }});
    table.options.push_back(
        {"--services", "FILE", "reach the web services whose hosts FILE names (a server started by hand)",
         [&start](const std::string& value) { return start.servicesFile = value, !value.empty(); }});
    table.demos.push_back({CMapDemoScreen::DemoName,
                           "a map with its props, entry arrows and the first towers",
                           [](const SLaunchOptions& launch) { return new CMapDemoScreen(launch.map); }});
    table.demos.push_back({CLoadingDemoScreen::DemoName,
                           "a menu screen that opens a second one through the loading screen, music changing",
                           [](const SLaunchOptions&) { return new CLoadingDemoScreen(); }});
    table.demos.push_back({CPopupsDemoScreen::DemoName,
                           "popups opening over each other, answered by name, beside the menu widgets",
                           [](const SLaunchOptions&) { return new CPopupsDemoScreen(); }});
    table.demos.push_back({CSocialDemoScreen::DemoName,
                           "the two received-challenge popups, answered with Accept and Later",
                           [](const SLaunchOptions&) { return new CSocialDemoScreen(); }});
    table.demos.push_back({CCardsDemoScreen::DemoName,
                           "a deck of tower cards, a two-sided card turning over, a reward and text input",
                           [](const SLaunchOptions&) { return new CCardsDemoScreen(); }});
    table.demos.push_back(
        {COdysseyDemoScreen::DemoName,
         "the loaded odyssey's path strip: cards popping in, the ship on the current map, the chest",
         [](const SLaunchOptions&) { return new COdysseyDemoScreen(); }});
    // The list is shared because two lambdas need it after this function has returned: the option
    // handler fills it during parsing, and the demo's maker reads it when the demo opens. A local
    // vector captured by reference would be gone by then.
    auto accountClicks = std::make_shared<std::vector<std::string>>();
    table.options.push_back({"--account-clicks", "ID,...",
                             "the account demo presses the links of these ids on its pages, in order",
                             [accountClicks](const std::string& value)
                             {
                                 // Emptied first, so that a repeated option replaces the earlier
                                 // list and does not add to it.
                                 accountClicks->clear();
                                 StringHelper::Split(value, ",", *accountClicks);
                                 return !accountClicks->empty();
                             }});
    // The list is read when the demo is made, not when this row is added, so the clicks parsed in
    // between are seen.
    table.demos.push_back(
        {CAccountDemoScreen::DemoName,
         "the account login web view over the game, on the web services' login page (with --local-server)",
         [accountClicks](const SLaunchOptions& launch)
         { return new CAccountDemoScreen(*accountClicks, launch.headless); }});
    return table;
}
} // namespace

// Parses the command line into the launch and game options, checks the combinations no single
// option can judge, starts the local servers if asked and hands over to the desktop runner.
// Returns 0 after help, 2 for a command line or script it cannot use, 1 when the local web
// services fail to start, and otherwise what the runner returns.
int main(int argc, char** argv)
{
    // The logger is given a pointer to this output. Being static, it outlives main's own locals,
    // whose destructors may still log.
    static CStderrLogOutput stderrOutput;
    CLogger::GetInstance()->AddOutput(&stderrOutput);

    SLaunchOptions options;
    // Set before parsing, so the built-in folder stands unless the parser changes it.
    options.assetRoot = SKYRALLY_DEFAULT_ASSET_ROOT;
    SGameStartOptions start;
    std::string scriptFile;
    bool localServer = false;
    // Made after the three variables it refers to, and kept for the usage texts and the runner.
    const SGameLaunchTable game = MakeGameLaunchTable(start, scriptFile, localServer);
    std::string error;
    if (!ParseLaunchOptions(std::vector<std::string>(argv + 1, argv + argc), options, error, game))
    {
        std::fprintf(stderr, "skyrally: %s\n%s", error.c_str(), LaunchUsage(game).c_str());
        return 2;
    }
    // Help that was asked for goes to standard output with status 0, while usage after an error
    // goes to standard error with status 2.
    if (options.help)
    {
        std::fputs(LaunchUsage(game).c_str(), stdout);
        return 0;
    }
    // A link name makes sense only for a game with a co-op side, so both a missing --game and a
    // --game without coop=SIDE are refused. The first test keeps quickPlay from being read when it
    // is empty.
    if (!start.coopLink.empty() && !(start.quickPlay && QuickPlayCoopSide(*start.quickPlay)))
    {
        std::fprintf(stderr, "skyrally: --coop-link needs a --game MAP:DIFFICULTY:coop=SIDE game\n%s",
                     LaunchUsage(game).c_str());
        return 2;
    }
    // The lobby opens over the main menu, but a --game game takes the splash's place and starts at
    // once, so the two cannot be combined.
    if (start.coopLobby != SGameStartOptions::eCoopLobby::None && start.quickPlay)
    {
        std::fprintf(stderr, "skyrally: --coop meets its partner from the main menu, without --game\n%s",
                     LaunchUsage(game).c_str());
        return 2;
    }
    // A demo scene named on the command line takes the place of the splash.
    start.openSplash = options.demo.empty();
    start.windowed = !options.headless;
    if (!scriptFile.empty())
    {
        // The script is read before any server or window is started, so a bad file ends the launch
        // early.
        auto steps = ReadPlayerScript(scriptFile, error);
        if (!steps)
        {
            std::fprintf(stderr, "skyrally: --script %s\n", error.c_str());
            return 2;
        }
        // With --game the script's first step belongs to the start of that game; without it the
        // steps run from the launch, menus included.
        start.driver = std::make_shared<CScriptedPlayer>(std::move(*steps),
                                                         start.quickPlay ? CScriptedPlayer::eStart::GameStart
                                                                         : CScriptedPlayer::eStart::Launch);
    }
    // Both are declared before the runner, so they are destroyed after it and the servers outlast
    // the game. They stay idle unless --local-server is given.
    CLocalWebServices localServices;
    CServerProcess localRelay;
    if (localServer)
    {
        // Has to come before StartLocalServices, which writes its own file name into servicesFile
        // and would silently replace the one from --services.
        if (!start.servicesFile.empty())
        {
            std::fprintf(stderr, "skyrally: --local-server and --services exclude each other\n");
            return 2;
        }
        // The web services are required once asked for, so their failure ends the launch, unlike a
        // relay that does not start.
        if (!StartLocalServices(localServices, start))
            return 1;
        StartLocalRelay(localRelay);
        // The services run on this machine, so the network is there whatever the routes say.
        options.localServices = true;
    }
    CDesktopRunner runner(options, game);
    // The game is made inside Run from the finished start options. The lambda holds them by
    // reference, which is valid because main does not leave before Run returns.
    return runner.Run([&start] { return std::make_unique<CSkyrallyGame>(start); });
}
