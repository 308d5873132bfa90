#include "Game/Application/GameAnalytics.h"

#include "Analytics/JZAnalytics_Redshift.h"
#include "Game/Application/GameWebApi.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Utilities/Logger.h"
#include "Utilities/SecretSettings.h"

std::unique_ptr<JZAnalytics_Redshift> StartGameAnalytics(IHttpRequestManager* requestManager,
                                                         CEventManager* events, const CBaseFileIO* fileIO,
                                                         const SVersionNumber& version)
{
    auto uploader = std::make_unique<JZAnalytics_Redshift>(requestManager, events, true, true, true);
    const std::string base = WMEndpoints::GetAnalyticsBaseURL(WebApiEnvironment);
    uploader->Setup(base, AnalyticsGameId, ReadSecretSetting(AnalyticsKeySetting, fileIO));
    uploader->SetSource(AnalyticsFrameworkSource, 1);
    uploader->SetSource(AnalyticsAccountSource, 2);
    if (base.empty())
    {
        const std::string log = CLinuxFileIO::CacheFolder() + "/" + AnalyticsOfflineLogName;
        uploader->SetOfflineLog(log);
        SKY_LOG("Analytics: no analytics host; events are written to %s", log);
    }
    JZAnalytics& front = *JZAnalytics::GetInstance();
    front.AddAnalyticsInterface(uploader.get(), JZAnalytics_Redshift::BackEndName, version, true);
    front.SetSessionID(uploader->GetSessionID());
    return uploader;
}
