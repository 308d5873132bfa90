#pragma once

#include <array>
#include <string>

class CBaseFileIO;

// Where the web services of one environment live: base URLs without a trailing "/". An empty
// text means the service has no host there.
struct SWMServiceHosts
{
    std::string webApiBase;
    std::string staticBase;
    std::string staticPriorityBase;
    std::string timeService;
    std::string analyticsBase;

    bool operator==(const SWMServiceHosts&) const = default;
};

// The hosts of environments 0 to 3 and the certificate authorities that vouch for them (empty:
// the system's). Configuration, never secret; none at all means the game works offline.
struct SWMServices
{
    static constexpr int EnvironmentCount = 4;

    std::array<SWMServiceHosts, EnvironmentCount> environments;
    std::string caBundle;

    bool IsEmpty() const { return environments == decltype(environments)() && caBundle.empty(); }
};

// The optional services file of the documents folder.
inline constexpr const char* WMServicesFileName = "services.json";

// A services file: {"ca_bundle": FILE, "environments": {"3": {"web_api": URL, "static": URL,
// "static_priority": URL, "time_service": URL, "analytics": URL}}}, every member optional. URLs are
// http or https (https only for environments 2 and 3); a missing "static_priority" is the
// "static" host. False, with a log line naming the problem, for anything else; services is then
// left empty.
bool ReadWMServicesFile(const std::string& path, SWMServices& services);

// The services of this run: the file named (the launcher's), else the services file of the
// documents folder when there is one. With neither, or a bad file, none: one log line says the
// game works offline.
SWMServices LoadWMServices(const std::string& servicesFile, const CBaseFileIO* fileIO);
