/*
 * Sets up and takes down what the web API code shares. SetUpGameServices stores the request
 * manager, file IO and hosts; StartGameWebApi and StartGameFileClient then bring up the manager
 * and the file client on them, and StopGameWebApi lets go of them again. The other two functions
 * serve the remote settings with SKU names and with settings read from a local file.
 */
#include "Game/Application/GameWebApi.h"

#include "Networking/WMAPI/Impl/WMFileClientImpl.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMManager.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Networking/WMAPI/WMSecurity.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/SecretSettings.h"
#include "Utilities/VersionNumber.h"

#include <fstream>
#include <sstream>

void SetUpGameServices(IHttpRequestManager* requestManager, CBaseFileIO* fileIO, const std::string& servicesFile)
{
    WMEndpoints::SetHttpRequestManager(requestManager);
    WMEndpoints::SetFileIO(fileIO);
    WMEndpoints::SetServices(LoadWMServices(servicesFile, fileIO));
}

void StartGameWebApi(CBaseFileIO* fileIO, CTextureManager* textureManager, CEventManager* events)
{
    const std::string platform = CScreenInfo::GetInstance()->tablet == 1 ? "iphoneos-hd" : "iphoneos";
    WMManager& manager = *WMManager::GetInstance();
    manager.Init(WebApiAppId, WebApiSkuId, ReadSecretSetting(WMClientKeySetting, fileIO), WebApiEnvironment,
                 fileIO, textureManager, events, platform, {});
    manager.SyncServerTime(true);
}

void StartGameFileClient(CBaseFileIO* fileIO, CEventManager* events)
{
    // Installed before Initialise, so that the call has an implementation to work on.
    WMFileClient::SetImplementation(std::make_shared<WMFileClientImpl>());
    WMFileClient::Initialise(fileIO, events);
}

void StopGameWebApi()
{
    // The file client and the manager are dropped while the request manager and file IO are still
    // set, so that ending their work can still reach both.
    WMFileClient::SetImplementation(nullptr);
    WMManager::GetInstance()->Reset();
    WMEndpoints::SetHttpRequestManager(nullptr);
    WMEndpoints::SetFileIO(nullptr);
}

std::vector<std::string> GameSKUNames(const SVersionNumber& version)
{
    return WMSKUSettings::BuildCandidates(version.text, version.major, version.minor, "linux", "desktop");
}

std::optional<json_spirit::mObject> ReadLocalSettingsFile(const std::string& path, CBaseFileIO* fileIO)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    json_spirit::mValue value;
    CJSONWrapper json(fileIO);
    // A file that did not open leaves its stream failed. Text that does not parse gives nothing
    // either, nor does valid JSON whose root is, say, an array.
    if (!file || !json.ParseUnencryptedJSONData(text.str(), value, true) || value.type() != json_spirit::obj_type)
    {
        SKY_LOG("Settings: %s is not a JSON object of settings", path);
        return std::nullopt;
    }
    return value.get_obj();
}
