/*
 * Points the process-wide settings object and file client at a local server for one test. Connect
 * swaps the client in and starts the settings, Read runs requests until the download ends, and the
 * destructor undoes Connect in reverse order.
 */
#include "Support/PublishedSettings.h"

#include "Networking/WMAPI/Impl/WMFileClientImpl.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Support/WebServicesServer.h"

PublishedSettings::~PublishedSettings()
{
    if (!m_connected)
        return;
    WMSKUSettings::GetInstance()->Reset();
    WMFileClient::SetImplementation(m_previousClient);
    WebServicesServer::DisconnectWebApi();
    http.Shutdown();
}

bool PublishedSettings::Connect(const WebServicesServer& server, CBaseFileIO* fileIO)
{
    // Set before any step that can fail, so the destructor also cleans up after a Connect whose
    // Init returned false.
    m_connected = true;
    server.ConnectWebApi(http);
    auto client = std::make_shared<WMFileClientImpl>();
    client->Initialise(fileIO, &eventManager);
    m_previousClient = WMFileClient::SetImplementation(client);
    pointers.m_pFileIO = fileIO;
    pointers.m_pEventManager = &eventManager;
    WMSKUSettings& settings = *WMSKUSettings::GetInstance();
    settings.Reset();
    int32_t appID = 9;
    int32_t skuID = 902;
    return settings.Init(&pointers, appID, skuID, {"0.1-linux", "Default"}, "Assets", {});
}

bool PublishedSettings::Read()
{
    WMSKUSettings& settings = *WMSKUSettings::GetInstance();
    if (!RunRequestsUntil(http, [&settings] { return !settings.IsDownloading(); }))
        return false;
    // Queued events go out before the caller learns the outcome, so observers have already run
    // when this returns.
    eventManager.ProcessQueuedEvents();
    return settings.HasDownloaded();
}

json_spirit::mValue PublishedSettings::Events() const
{
    return WMSKUSettings::GetInstance()->GetValue("events", false);
}
