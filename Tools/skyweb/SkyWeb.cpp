/*
 * Runs one of the game's web service calls from the command line and prints what came of it.
 * ParseSkyWebArguments fills the options; RunSkyWeb then starts the game's services on a counting
 * request manager, hands over to one command function and shuts everything down again. The
 * commands do not block on the network: they start work and call RunFrames, whose updates drive
 * the requests until a callback or a manager's state shows the end. Each command first lets the
 * server time request finish. A status of 0 means the command got what it asked for, 1 that it did
 * not.
 */
#include "SkyWeb.h"

#include "Analytics/JZAnalytics_Redshift.h"
#include "BaseApplication/BasePointers.h"
#include "Events/EventManager.h"
#include "Events/Observer.h"
#include "Game/Application/GameAnalytics.h"
#include "Game/Application/GameServiceReactions.h"
#include "Game/Application/GameWebApi.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "IO/File/BaseFileIO.h"
#include "Networking/Http/CurlHttpRequestManager.h"
#include "Networking/WMAPI/Impl/WMFileClientImpl.h"
#include "Networking/WMAPI/WMCrossPromo.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMFileClient.h"
#include "Networking/WMAPI/WMManager.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Platform/Linux/LocalWebServices.h"
#include "Utilities/JSON/JSONWrapper.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>

namespace
{
// Three attempts, each resent up to ten times with its own 15-second bound, end well within this.
constexpr auto MaxWait = std::chrono::minutes(10);
// One hour. The longest command, settings, waits at most three times for MaxWait, which is half of
// that.
constexpr double LocalServerMaxSeconds = 3600.0;

// Hands a completion on and keeps the reply.
class CReplyKeeper : public IHttpCallback
{
public:
    explicit CReplyKeeper(IHttpCallback* callback) : m_callback(callback) {}
    void HttpComplete(const SHttpRequest& request) override { Keep(request).HttpComplete(request); }
    void HttpFailed(const SHttpRequest& request) override { Keep(request).HttpFailed(request); }

    // The reply has meaning only once this is true.
    bool replied = false;
    SHttpRequest reply;

private:
    // The reply is stored before the real callback runs, so it is already there for whatever that
    // callback sets off. A further completion would overwrite the earlier one.
    IHttpCallback& Keep(const SHttpRequest& request)
    {
        replied = true;
        reply = request;
        return *m_callback;
    }

    // Not owned. It must not be null and must live until the request ends.
    IHttpCallback* m_callback;
};

// The real request manager, counting what it is asked to send and keeping the replies of the
// requests sent by callbacks that are not the web API's own.
class CCountingRequestManager : public IHttpRequestManager
{
public:
    void SetUserAgent(const std::string& userAgent) override { m_http.SetUserAgent(userAgent); }
    int32_t SendRequest(const SHttpRequest& request, IHttpCallback* callback) override
    {
        // Counts each call, whatever the real manager makes of it, so a resend through this class
        // counts again.
        ++m_sends;
        if (!m_keepReplies)
            return m_http.SendRequest(request, callback);
        // The real manager gets a raw pointer to the keeper, and the commands read replies after
        // completion, so keepers are not removed during the run. Holding them by unique_ptr keeps
        // their addresses fixed while the vector grows.
        m_keepers.push_back(std::make_unique<CReplyKeeper>(callback));
        return m_http.SendRequest(request, m_keepers.back().get());
    }
    void Update() override { m_http.Update(); }
    bool CancelRequest(int32_t requestId) override { return m_http.CancelRequest(requestId); }
    int32_t DetachCallback(IHttpCallback* callback) override { return m_http.DetachCallback(callback); }
    void Shutdown() override { m_http.Shutdown(); }
    bool HasRequestsInFlight() const override { return m_http.HasRequestsInFlight(); }
    void SetCABundlePath(const std::string& path) override { m_http.SetCABundlePath(path); }

    int32_t GetSends() const { return m_sends; }
    // From now on the replies are kept.
    void KeepReplies() { m_keepReplies = true; }
    // In the order of sending, including requests that have no reply yet.
    const std::vector<std::unique_ptr<CReplyKeeper>>& GetKeepers() const { return m_keepers; }

private:
    CCurlHttpRequestManager m_http;
    int32_t m_sends = 0;
    bool m_keepReplies = false;
    std::vector<std::unique_ptr<CReplyKeeper>> m_keepers;
};

// Frames of the request manager until the condition holds or the bound passes.
template <typename Done> bool RunFrames(CCountingRequestManager& http, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + MaxWait;
    // The condition is tested before the first update, so work that has already ended returns true
    // without a sleep.
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Requests move on, and their callbacks get called, from this update; without it the
        // condition would not change.
        http.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The start of the web API asked for the time, as the game's does; every command lets that end
// before its own work, so that nothing is left outstanding when the tool stops.
void WaitForServerTime(CCountingRequestManager& http)
{
    // The result is left aside on purpose: after a timeout the command still runs and reports its
    // own outcome.
    RunFrames(http, [] { return !WMManager::GetInstance()->IsServerTimeRequestPending(); });
}

// Success is judged by the synced state and not by the wait. When there is neither a sync nor a
// recorded error, the wait must have run out, and the message gives its bound, 600 s.
int RunTime(CCountingRequestManager& http, std::ostream& out)
{
    WMManager& manager = *WMManager::GetInstance();
    WaitForServerTime(http);
    if (manager.IsServerTimeSynced())
    {
        out << "synced offset_ms=" << manager.GetServerTimeOffsetMS() << " sends=" << http.GetSends() << "\n";
        return 0;
    }
    if (const std::optional<WMError>& error = manager.GetLastServerTimeError())
        out << error->ToString() << "\n";
    else
        out << "no answer within " << std::chrono::duration_cast<std::chrono::seconds>(MaxWait).count()
            << " s\n";
    return 1;
}

// One event through the game's uploader, once the server's time is known, and the service's reply.
int RunAnalytics(const SSkyWebOptions& options, CCountingRequestManager& http, const CBaseFileIO& fileIO,
                 std::ostream& out)
{
    WaitForServerTime(http);
    CEventManager events;
    // Declared after the event manager, so it is destroyed first, while the manager whose pointer
    // it was given still exists.
    const std::unique_ptr<JZAnalytics_Redshift> uploader =
        StartGameAnalytics(&http, &events, &fileIO, SVersionNumber(SVersionNumber::ParseVersionText(SKYRALLY_VERSION)));
    SAnalyticsEvent event(options.eventName);
    for (const auto& [key, value] : options.parameters)
        event.AddParameter(key, value);
    // Switched on only after the wait for the server time, so that the first keeper belongs to the
    // analytics request and not to the time request.
    http.KeepReplies();
    JZAnalytics::GetInstance()->SendEvent(event, false, eAnalyticsChannel::Global, 2);
    events.ProcessQueuedEvents();
    // By now the event has been queued and processed, so an empty list means that nothing was
    // handed to the request manager.
    if (http.GetKeepers().empty())
    {
        out << "not sent: no analytics host; the event went to " << AnalyticsOfflineLogName << "\n";
        return 1;
    }
    const CReplyKeeper& keeper = *http.GetKeepers().front();
    if (!RunFrames(http, [&] { return keeper.replied; }))
    {
        out << "no answer\n";
        return 1;
    }
    const SHttpRequest& reply = keeper.reply;
    // Tells a request that failed on the way from one the service answered. Any HTTP status, even
    // an error, goes on to the status line below.
    if (reply.resultKind != HTTP_RESULT_COMPLETED)
    {
        out << "failed: " << SHttpRequest::GetErrorString(reply) << "\n";
        return 1;
    }
    out << "status=" << reply.httpStatus << " " << reply.responseBody << "\n";
    // A reply of 200 is not enough: the uploader must also not have the event marked as disabled.
    return reply.httpStatus == 200 && !uploader->IsDisabled(event.name) ? 0 : 1;
}
// One URL download through the game's file client, into the cache folder that later runs share.
int RunDownload(const SSkyWebOptions& options, CCountingRequestManager& http, std::ostream& out)
{
    // Filled by the download callback and polled below; done tells a finished failure from no
    // answer yet.
    struct SResult
    {
        bool done = false;
        bool success = false;
        std::string folder;
        std::string filename;
        std::optional<WMError> error;
    } result;
    WaitForServerTime(http);
    http.KeepReplies();
    const bool started = WMFileClient::Download(
        options.url,
        [&result](bool success, const std::string& folder, const std::string& filename, const WMError* error)
        {
            // The error comes as a pointer that may be null. Its value is copied, so that it can
            // be printed after the callback has returned.
            result = {true, success, folder, filename, std::nullopt};
            if (error)
                result.error = *error;
        },
        SHttpTimeoutOptions(), false, false);
    if (!started)
    {
        out << "not started: the address names no plain file, or the client refused it\n";
        return 1;
    }
    if (!RunFrames(http, [&] { return result.done; }))
    {
        out << "no answer\n";
        return 1;
    }
    // Status 304 means the server found the cached copy still current. It is looked up in the kept
    // replies and matched by address, since other requests may have been kept as well.
    bool notModified = false;
    for (const std::unique_ptr<CReplyKeeper>& keeper : http.GetKeepers())
        notModified = notModified || (keeper->replied && keeper->reply.url == options.url &&
                                      keeper->reply.httpStatus == 304);
    out << "success=" << result.success << " folder=" << result.folder << " file=" << result.filename
        << " etag=" << WMFileClient::GetCachedETag(result.folder + "/" + result.filename)
        << " not_modified=" << notModified << "\n";
    if (result.error)
        out << result.error->ToString() << "\n";
    // A download that reports success together with an error still counts as failed.
    return result.success && !result.error ? 0 : 1;
}

// The file client's records as kept in the cache folder, and whether this start trusted each.
int RunCache(CCountingRequestManager& http, CBaseFileIO& fileIO, std::ostream& out)
{
    WaitForServerTime(http);
    const std::string path = WMEndpoints::GetStoragePrefix() + WMFileClientImpl::MetaDataFileName;
    // No records is a normal state, for instance before the first download, and so not a failure.
    if (!fileIO.FileExists(path, fileIO.CachePolicy))
    {
        out << "no cache records\n";
        return 0;
    }
    std::string text;
    json_spirit::mValue records;
    // The order matters: the text is parsed only if the read succeeded, and the type is looked at
    // only if it parsed. get_obj below relies on the value being an object.
    if (fileIO.ReadWholeFile(path, fileIO.CachePolicy, text, CJSONWrapper::MaxFileSize).status != FILEIO_SUCCESS ||
        !json_spirit::read(text, records) || records.type() != json_spirit::obj_type)
    {
        out << "the cache records do not read\n";
        return 1;
    }
    for (const auto& [file, record] : records.get_obj())
    {
        // A record that is not an object is still listed, with an empty etag, instead of making
        // get_obj throw.
        const json_spirit::mObject* fields = record.type() == json_spirit::obj_type ? &record.get_obj() : nullptr;
        // The default-made iterator is never compared or read, because the test on fields comes
        // first in the condition below.
        auto etag = fields ? fields->find("Etag") : json_spirit::mObject::const_iterator();
        // The etag comes from the file, but "kept" asks the running client, so a record can be
        // listed here with kept=0.
        out << file << " etag="
            << (fields && etag != fields->end() && etag->second.type() == json_spirit::str_type ? etag->second.get_str()
                                                                                              : std::string())
            << " kept=" << WMFileClient::IsFileCached(file) << "\n";
    }
    return 0;
}
// Counts the events of one type and ignores their content; RunSettings only needs to know which
// type arrived.
template <typename T> struct SEventCounter : CObserver<T>
{
    void HandleEvent(T*) override { ++count; }
    int32_t count = 0;
};

// One settings cycle as the game starts it (and a second at the attempt asked for when the first
// brought no settings): the branch, the downloaded keys and the event it ended with.
int RunSettings(const SSkyWebOptions& options, CCountingRequestManager& http, CBaseFileIO& fileIO,
                std::ostream& out)
{
    WaitForServerTime(http);
    CEventManager events;
    SEventCounter<WMSKUSettingsAvailableEvent> available;
    SEventCounter<WMSKUSettingsUpdatedEvent> updated;
    SEventCounter<WMSKUSettingsCacheAvailableEvent> cached;
    // Subscribed before Init, so that events raised during the start are counted too.
    available.Subscribe(&events);
    updated.Subscribe(&events);
    cached.Subscribe(&events);
    IBasePointers pointers;
    pointers.m_pFileIO = &fileIO;
    pointers.m_pEventManager = &events;
    WMSKUSettings& settings = *WMSKUSettings::GetInstance();
    int32_t appID = WebApiAppId;
    int32_t skuID = WebApiSkuId;
    settings.Init(&pointers, appID, skuID,
                  GameSKUNames(SVersionNumber(SVersionNumber::ParseVersionText(SKYRALLY_VERSION))), "Assets", {});
    // Without a host there is no cycle to wait for, so this is reported before any frames run.
    if (settings.IsOffline())
    {
        out << "offline: no static host\n";
        return 1;
    }
    auto cycleEnded = [&settings] { return !settings.IsDownloading(); };
    bool answered = RunFrames(http, cycleEnded);
    // The second cycle runs only if the first ended in time, brought no settings and an attempt
    // was asked for. After a timeout the first may still be going, so no refresh is put on top of
    // it.
    if (answered && !settings.HasDownloaded() && options.attempt > 0)
    {
        settings.Refresh(options.attempt);
        answered = RunFrames(http, cycleEnded);
    }
    // Delivers what is still queued to the three counters, which decide both the printed event and
    // the status.
    events.ProcessQueuedEvents();
    if (!answered)
    {
        out << "no answer\n";
        return 1;
    }
    std::string keys;
    // Lists the names of the settings only, not their values, as "a,b,c" without a leading comma.
    for (const auto& [key, value] : settings.GetSettings())
        keys += (keys.empty() ? "" : ",") + key;
    // Several types may have been counted over the two cycles; the first match in this order is
    // printed, so "available" wins over "updated" and "updated" over "cache".
    const char* event = available.count ? "available" : updated.count ? "updated" : cached.count ? "cache" : "none";
    out << "branch=" << settings.GetBranch() << " keys=" << keys << " event=" << event << "\n";
    return available.count || updated.count || cached.count ? 0 : 1;
}

// The cross-promotion as the settings events start it: the promotion chosen and its texture.
int RunCrossPromotion(CCountingRequestManager& http, CTextureManager& textures, std::ostream& out)
{
    WaitForServerTime(http);
    const WMCrossPromo& promotions = *WMManager::GetInstance()->GetCrossPromo();
    CGameServiceReactions::StartCrossPromotion();
    // Tested straight after the start, before any frame has run: not being busy here means that no
    // download began.
    if (!promotions.IsBusy())
    {
        out << "not started: no static host, or the client refused the index\n";
        return 1;
    }
    if (!RunFrames(http, [&promotions] { return !promotions.IsBusy(); }))
    {
        out << "no answer\n";
        return 1;
    }
    if (promotions.GetPromotions().empty())
    {
        out << "no promotion\n";
        return 1;
    }
    // The first entry is the one reported; any further promotions are ignored.
    const CrossPromotion& chosen = promotions.GetPromotions().front();
    std::string tags;
    for (const std::string& tag : chosen.tags)
        tags += (tags.empty() ? "" : ",") + tag;
    // The lookup uses the same texture manager that RunSkyWeb gave to the web API. Without a
    // texture the line is still printed, with size=none, but the status is 1.
    const CTexture* texture = textures.GetTexture(chosen.textureName);
    out << "app=" << chosen.appID << " texture=" << chosen.textureName
        << " size=" << (texture ? TextureSizeToString(texture->m_sizeClass) : "none")
        << " link=" << chosen.link << " tags=" << tags << "\n";
    return texture ? 0 : 1;
}
} // namespace

namespace
{
// The result is read from the error text, so error must be empty on entry; a message left from
// before would count as a failure.
bool CheckServerChoice(const SSkyWebOptions& options, std::string& error)
{
    if (options.localServer && !options.servicesFile.empty())
        error = "--local-server and --services exclude each other";
    return error.empty();
}

// NAME [KEY=VALUE ...]: the last arguments of the analytics command.
bool ParseAnalyticsEvent(const std::vector<std::string>& arguments, SSkyWebOptions& options, std::string& error)
{
    if (arguments.empty() || arguments[0].empty())
    {
        error = "analytics needs an event name";
        return false;
    }
    options.eventName = arguments[0];
    for (size_t i = 1; i < arguments.size(); ++i)
    {
        // Splits at the first equals sign: "a=b=c" gives the key "a" and the value "b=c", and "a="
        // gives an empty value. "a" and "=b" are refused.
        const size_t equals = arguments[i].find('=');
        if (equals == std::string::npos || equals == 0)
        {
            error = "a parameter is KEY=VALUE, not " + arguments[i];
            return false;
        }
        options.parameters.emplace_back(arguments[i].substr(0, equals), arguments[i].substr(equals + 1));
    }
    return true;
}
bool ParseAttempt(const std::string& text, SSkyWebOptions& options, std::string& error)
{
    char* end = nullptr;
    const long attempt = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "3x" leaves end before the terminator
    // and is refused. Empty text needs its own test, as end then points at the terminator. A
    // number too large for long comes back as the type's limit and fails the range.
    if (text.empty() || *end != '\0' || attempt < 1 || attempt > 100)
    {
        error = "--attempt takes a number from 1 to 100, not " + text;
        return false;
    }
    options.attempt = static_cast<int32_t>(attempt);
    return true;
}
} // namespace

// The command names stand here, in ParseSkyWebArguments and in RunSkyWeb, so a new command has to
// be added in all three places.
std::string SkyWebUsage()
{
    return "Usage: skyweb [--local-server | --services FILE] COMMAND\n"
           "  --local-server   start the local web services and use them\n"
           "  --services FILE  the web services whose hosts FILE names (default: services.json of the\n"
           "                   documents folder, when there is one)\n"
           "Commands:\n"
           "  time             ask for the server's time as the game does; prints\n"
           "                   \"synced offset_ms=<n> sends=<k>\" or the error record\n"
           "  analytics NAME [KEY=VALUE ...]\n"
           "                   send one analytics event through the game's uploader; prints\n"
           "                   \"status=<code> <reply>\"\n"
           "  download URL     download the address through the game's file client into the cache\n"
           "                   folder; prints \"success=<0|1> folder=<f> file=<name> etag=<tag>\n"
           "                   not_modified=<0|1>\"\n"
           "  cache            the file client's records in the cache folder: \"<path> etag=<tag>\n"
           "                   kept=<0|1>\"\n"
           "  settings [--attempt N]\n"
           "                   one SKU settings cycle as the game starts it, and one more at attempt N\n"
           "                   when it brought no settings (3 reads the kept copies); prints\n"
           "                   \"branch=<b> keys=<k,...> event=<available|updated|cache|none>\"\n"
           "  xpromo           the cross-promotion download as the settings start it; prints\n"
           "                   \"app=<id> texture=<name> size=<class> link=<address> tags=<t,...>\"\n";
}

// Options may stand before or after the command, except with analytics, which takes everything
// behind it. Only one command is accepted: once it is set, a second command name falls through to
// the "unexpected argument" error. So does an option whose value is missing.
bool ParseSkyWebArguments(const std::vector<std::string>& arguments, SSkyWebOptions& options,
                          std::string& error)
{
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        if (argument == "--local-server")
            options.localServer = true;
        else if (argument == "--services" && i + 1 < arguments.size() && !arguments[i + 1].empty())
            options.servicesFile = arguments[++i];
        else if (argument == "download" && options.command.empty() && i + 1 < arguments.size() &&
                 !arguments[i + 1].empty())
        {
            options.command = argument;
            options.url = arguments[++i];
        }
        else if (argument == "--attempt" && i + 1 < arguments.size())
        {
            // Accepted along with any command, though only RunSettings uses the number.
            if (!ParseAttempt(arguments[++i], options, error))
                return false;
        }
        else if ((argument == "time" || argument == "analytics" || argument == "cache" ||
                  argument == "settings" || argument == "xpromo") &&
                 options.command.empty())
        {
            options.command = argument;
            // The rest of the line belongs to the event, so parsing ends here and server options
            // must come first: "--local-server analytics start level=3" works, while
            // "--local-server" at the end would be refused as a parameter without a value.
            if (argument == "analytics")
                return ParseAnalyticsEvent({arguments.begin() + static_cast<long>(i) + 1, arguments.end()},
                                           options, error) &&
                       CheckServerChoice(options, error);
        }
        else
        {
            error = "unexpected argument " + argument;
            return false;
        }
    }
    if (options.command.empty())
    {
        error = "no command";
        return false;
    }
    return CheckServerChoice(options, error);
}

int RunSkyWeb(const SSkyWebOptions& options, std::ostream& out)
{
    // Declared first and so destroyed last, since the texture classes and the services are given
    // pointers to it.
    CLinuxFileIO fileIO;
    CLocalWebServices localServices;
    std::string servicesFile = options.servicesFile;
    // Starting the local services yields a services file of its own, which takes the place of the
    // one from the options. A failed start returns before any game service is set up, so there is
    // nothing to shut down.
    if (options.localServer)
    {
        std::string error;
        if (!localServices.StartForThisRun(&fileIO, LocalServerMaxSeconds, error))
        {
            out << "local server: " << error << "\n";
            return 1;
        }
        servicesFile = localServices.GetServicesFile();
    }
    CCountingRequestManager http;
    CTextureLoader textureLoader(&fileIO);
    CTextureManager textures(&textureLoader, &fileIO);
    // The services get the request manager and the hosts first; the web API and the file client
    // are started after that, and the commands rely on all three.
    SetUpGameServices(&http, &fileIO, servicesFile);
    StartGameWebApi(&fileIO, &textures, nullptr);
    StartGameFileClient(&fileIO, nullptr);
    int status = 0;
    if (options.command == "analytics")
        status = RunAnalytics(options, http, fileIO, out);
    else if (options.command == "download")
        status = RunDownload(options, http, out);
    else if (options.command == "cache")
        status = RunCache(http, fileIO, out);
    else if (options.command == "settings")
        status = RunSettings(options, http, fileIO, out);
    else if (options.command == "xpromo")
        status = RunCrossPromotion(http, textures, out);
    else
        status = RunTime(http, out);
    // Reached after failed commands as well. The web API and analytics stop before the request
    // manager, so that it is still working while they shut down.
    StopGameWebApi();
    JZAnalytics::GetInstance()->Shutdown();
    http.Shutdown();
    return status;
}
