#pragma once

#include "BaseApplication/BasePointers.h"
#include "Events/EventManager.h"
#include "Networking/Http/CurlHttpRequestManager.h"
#include "Networking/WMAPI/WMFileClient.h"
#include "Utilities/JsonSpirit.h"

#include <memory>

class CBaseFileIO;
class WebServicesServer;

// The remote settings as the game reads them from a started local server: the web API pointed at
// it through a real request manager, the real file client on the test's file IO, and the settings
// cycle of app 9, SKU 902. Everything is put back when it goes.
class PublishedSettings
{
public:
    PublishedSettings() = default;
    ~PublishedSettings();
    PublishedSettings(const PublishedSettings&) = delete;
    PublishedSettings& operator=(const PublishedSettings&) = delete;

    // Connects to the server and starts the settings; false when they cannot start.
    bool Connect(const WebServicesServer& server, CBaseFileIO* fileIO);
    // Runs the requests until the settings download has ended and delivers its events; false when
    // nothing was downloaded.
    bool Read();
    // The settings' "events".
    json_spirit::mValue Events() const;

    CCurlHttpRequestManager http;
    CEventManager eventManager;
    IBasePointers pointers;

private:
    std::shared_ptr<IWMFileClientImpl> m_previousClient;
    bool m_connected = false;
};
