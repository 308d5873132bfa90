#pragma once

#include <memory>

class CBaseFileIO;
class CEventManager;
class IHttpRequestManager;
class JZAnalytics_Redshift;
struct SVersionNumber;

// The game's id at the analytics service, its first source; the two others name the framework's
// and the account service's events.
inline constexpr const char* AnalyticsGameId = "zlt5";
inline constexpr const char* AnalyticsFrameworkSource = "framework";
inline constexpr const char* AnalyticsAccountSource = "vyrn";
// Where the uploader writes what it would send while no analytics host is configured, in the
// cache folder.
inline constexpr const char* AnalyticsOfflineLogName = "analytics.log";

// The analytics uploader as the game starts it, on the services set up: the analytics host of the
// game's environment (none: the offline log), the game id, the configured analytics key, the
// sources, joined to the analytics front end, whose session id becomes the uploader's. It leaves
// the front end when it is destroyed.
std::unique_ptr<JZAnalytics_Redshift> StartGameAnalytics(IHttpRequestManager* requestManager,
                                                         CEventManager* events, const CBaseFileIO* fileIO,
                                                         const SVersionNumber& version);
