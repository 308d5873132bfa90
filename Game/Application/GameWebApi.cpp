#include "Game/Application/GameWebApi.h"

#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMManager.h"
#include "Networking/WMAPI/WMSecurity.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/SecretSettings.h"

void StartGameWebApi(IHttpRequestManager* requestManager, CBaseFileIO* fileIO,
                     const std::string& servicesFile, CTextureManager* textureManager, CEventManager* events)
{
    WMEndpoints::SetHttpRequestManager(requestManager);
    WMEndpoints::SetFileIO(fileIO);
    WMEndpoints::SetServices(LoadWMServices(servicesFile, fileIO));
    const std::string platform = CScreenInfo::GetInstance()->tablet == 1 ? "iphoneos-hd" : "iphoneos";
    WMManager& manager = *WMManager::GetInstance();
    manager.Init(WebApiAppId, WebApiSkuId, ReadSecretSetting(WMClientKeySetting, fileIO), WebApiEnvironment,
                 fileIO, textureManager, events, platform, {});
    manager.SyncServerTime(true);
}

void StopGameWebApi()
{
    WMManager::GetInstance()->Reset();
    WMEndpoints::SetHttpRequestManager(nullptr);
    WMEndpoints::SetFileIO(nullptr);
}
