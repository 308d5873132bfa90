#pragma once

#include "Networking/WMAPI/WMServices.h"
#include "Platform/Linux/LocalWebServices.h"
#include "Support/TempFolder.h"
#include "Utilities/JsonSpirit.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class IHttpRequestManager;

// Frames of the request manager, every 5 ms, until done holds; false after the bound.
bool RunRequestsUntil(IHttpRequestManager& http, const std::function<bool()>& done,
                      std::chrono::seconds bound = std::chrono::seconds(60));

// The local web-services server for one test: its own client key and knobs, its request log read
// back, its knobs changed while it runs.
class WebServicesServer
{
public:
    // Starts it (bounded); false with Error() saying why.
    bool Start(const std::vector<std::string>& knobs, const std::string& clientKey);
    void Stop() { m_services.Stop(); }
    const std::string& Error() const { return m_error; }

    // Its services file, and the hosts it names.
    std::string GetServicesFile() const { return m_services.GetServicesFile(); }
    SWMServices ReadServices() const;
    // One object per request it answered, oldest first.
    std::vector<json_spirit::mObject> LoggedRequests() const;
    // Its knob route, as the launcher hands it to the game.
    std::string GetControlURL() const { return m_services.GetControlURL(); }
    // Posts knobs (a JSON object) to its control route; false when they are refused.
    bool Control(const std::string& knobs);
    // Points the web API at it through the request manager: a fresh manager for app 9, SKU 902 on
    // the local environment, signing with the test client key. DisconnectWebApi undoes it.
    void ConnectWebApi(IHttpRequestManager& http) const;
    static void DisconnectWebApi();

private:
    TempFolder m_folder;
    CLocalWebServices m_services;
    std::string m_error;
};
