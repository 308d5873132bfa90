/*
 * Carries out launch steps for the runner and holds what must outlast them. BeforeWindow creates
 * the crash reporter and registers it with the analytics singleton, and the destructor withdraws
 * it. StartNetworkCheck gives the application its first network state and stores the flag that
 * PollNetwork reads in later frames. AfterStartUp uses the application's file IO and event
 * manager, so those must be set up by then.
 */
#include "Platform/Linux/DesktopLaunchServices.h"

#include "Analytics/AttributionInit.h"
#include "Analytics/JZAnalytics_CrashReporter.h"
#include "BaseApplication/App.h"
#include "Events/EventManager.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Platform/OpenedURL.h"
#include "Platform/RatingPrompt.h"
#include "Utilities/Logger.h"
#include "Utilities/SecretSettings.h"
#include "Utilities/VersionNumber.h"

#include <filesystem>

namespace
{
constexpr SRatingPromptSettings RatingPromptSetup{
    .previewMode = false, .daysUntilPrompt = 2.0, .eventsUntilPrompt = 1, .remindPeriodDays = 7.0,
    .promptAtLaunch = false};
constexpr SSecretSetting AttributionSecret{"attribution_developer_secret", "SKYRALLY_ATTRIBUTION_SECRET"};

// Links may carry tokens in their query or fragment: the log keeps only what comes before.
std::string WithoutQuery(const std::string& url)
{
    // "a/b?t=1#c" becomes "a/b"; with neither character present the whole text is kept.
    return url.substr(0, url.find_first_of("?#"));
}
} // namespace

CDesktopLaunchServices::CDesktopLaunchServices() = default;

CDesktopLaunchServices::~CDesktopLaunchServices()
{
    // The singleton was given a raw pointer, so it has to let go before the member frees the
    // reporter.
    if (m_crashReporter)
        JZAnalytics::GetInstance()->RemoveAnalyticsInterface(m_crashReporter.get());
}

int32_t CDesktopLaunchServices::BeforeWindow()
{
    CRatingPrompt::Configure(RatingPromptSetup);
    const int32_t version = SVersionNumber::ParseVersionText(SKYRALLY_VERSION);
    CLogger::GetInstance()->Log("%s, Version %s(%d)", "Skyrally", SKYRALLY_VERSION, version);

    const std::string folder = CLinuxFileIO::CacheFolder();
    std::error_code error;
    // This overload reports failure through the error code instead of throwing, so the launch goes
    // on.
    std::filesystem::create_directories(folder, error);
    m_crashReporter = std::make_unique<JZAnalytics_CrashReporter>(folder + "/" + CrashLogName);
    JZAnalytics::GetInstance()->AddAnalyticsInterface(m_crashReporter.get(), CrashReporterKey,
                                                      SVersionNumber(version), true);
    return version;
}

void CDesktopLaunchServices::StartNetworkCheck(CApp& app, bool localServices)
{
    m_localServices = localServices;
    const int32_t state = localServices ? REACHABILITY_WIFI : CNetworkReachability::ReadState();
    m_reachability.Reported(state);
    app.SetReachability(state);
}

void CDesktopLaunchServices::PollNetwork(CApp& app)
{
    int32_t state = REACHABILITY_NONE;
    // With local services the flag is tested first and Poll is not called, so the Wi-Fi state set
    // at launch stands.
    if (!m_localServices && m_reachability.Poll(state))
        app.SetReachability(state);
}

void CDesktopLaunchServices::AfterStartUp(CApp& app, const std::string& openedUrl)
{
    AttributionInit::Initialise(AttributionAccount, ReadSecretSetting(AttributionSecret, app.m_pFileIO));
    if (openedUrl.empty())
        return;
    CLogger::GetInstance()->Log("url: %s", WithoutQuery(openedUrl));
    // Stored before the event goes out, so that a handler can already find the link.
    COpenedURL::Set(openedUrl);
    if (app.m_pEventManager)
        app.m_pEventManager->SendEvent(new CEvent_AppHandledURL());
}
